#include "ZoomGraphicsView.h"

#include "SceneImage.h"

#include <QAction>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace Tessora {

namespace {
constexpr double ZoomStep = 1.15;
}

QIcon silkIcon(const char* name)
{
    return QIcon(QStringLiteral(":/Images/famfamfam_silk_icons/%1.png").arg(QLatin1String(name)));
}

ZoomGraphicsView::ZoomGraphicsView(QWidget* parent, bool fitOnResize)
    : QGraphicsView(parent), m_scene(new QGraphicsScene(this)), m_fitOnResize(fitOnResize)
{
    m_scene->setSceneRect(1, 1, 1, 1);
    setScene(m_scene);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                   QPainter::SmoothPixmapTransform);
    scale(1, -1);
    m_saveImageAction = new QAction(silkIcon("picture_save"), tr("Save image..."), this);
    connect(m_saveImageAction, &QAction::triggered, this, &ZoomGraphicsView::saveImage);
    m_fitAction = new QAction(tr("Fit to window"), this);
    m_fitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    m_fitAction->setShortcutContext(Qt::WidgetShortcut);
    connect(m_fitAction, &QAction::triggered, this, &ZoomGraphicsView::fitView);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(m_saveImageAction);
}

ZoomGraphicsView::~ZoomGraphicsView()
{
    // Items may refer back to the view: they go before the view does.
    setScene(nullptr);
    delete m_scene;
}

void ZoomGraphicsView::replaceScene(QGraphicsScene* scene)
{
    setScene(scene);
    delete m_scene;
    m_scene = scene;
    scene->setParent(this);
}

void ZoomGraphicsView::fitView()
{
    if (m_fitting)
        return;
    m_fitting = true;
    resetTransform();
    scale(1, -1);
    const QRectF r = m_scene->itemsBoundingRect();
    m_scene->setSceneRect(r);
    if (m_fitOnResize && !r.isEmpty() && (m_fills || width() < r.width() || height() < r.height()))
        fitInView(r, Qt::KeepAspectRatio);
    m_fitting = false;
}

void ZoomGraphicsView::keepInView()
{
    const QRectF drawing = m_scene->itemsBoundingRect();
    const QRectF visible = mapToScene(viewport()->rect()).boundingRect();
    if (!visible.contains(drawing)) {
        fitView();
        return;
    }
    // A scene rectangle that covers what is on screen keeps it there.
    const QPointF centre = visible.center();
    m_scene->setSceneRect(visible.united(drawing));
    centerOn(centre);
}

void ZoomGraphicsView::saveImage()
{
    saveSceneImage(m_scene, parentWidget());
}

// A right click acts on what is under the pointer: an item not selected yet
// becomes the selection before the menu, which follows the selection, opens.
void ZoomGraphicsView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        for (QGraphicsItem* item : items(event->position().toPoint())) {
            if (!(item->flags() & QGraphicsItem::ItemIsSelectable))
                continue;
            if (!item->isSelected()) {
                m_scene->clearSelection();
                item->setSelected(true);
            }
            break;
        }
    }
    QGraphicsView::mousePressEvent(event);
}

void ZoomGraphicsView::wheelEvent(QWheelEvent* event)
{
    if (!m_ctrlHeld) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    const double factor = event->angleDelta().y() > 0 ? ZoomStep : 1 / ZoomStep;
    scale(factor, factor);
}

// Keys the scene and the scroll bars leave alone (Return, Escape) go on to
// the dialog.
void ZoomGraphicsView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        m_ctrlHeld = true;
    // Handled here rather than as a shortcut: the designers swap the actions
    // their menus show.
    if (QKeySequence(event->keyCombination()) == m_fitAction->shortcut()) {
        fitView();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

void ZoomGraphicsView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        m_ctrlHeld = false;
    QGraphicsView::keyReleaseEvent(event);
}

void ZoomGraphicsView::bindDeleteKey(QAction* action)
{
    action->setShortcut(QKeySequence::Delete);
    action->setShortcutContext(Qt::WidgetShortcut);
}

void ZoomGraphicsView::focusOutEvent(QFocusEvent* event)
{
    // A Ctrl released while another widget had the focus is never reported.
    m_ctrlHeld = false;
    QGraphicsView::focusOutEvent(event);
}

void ZoomGraphicsView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (!m_fitting && !m_ctrlHeld)
        fitView();
}

} // namespace Tessora
