#include "ZoomGraphicsView.h"

#include "SceneImage.h"

#include <QAction>
#include <QGraphicsScene>
#include <QKeyEvent>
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
    if (m_fitOnResize && (width() < r.width() || height() < r.height()))
        fitInView(r, Qt::KeepAspectRatio);
    m_fitting = false;
}

void ZoomGraphicsView::saveImage()
{
    saveSceneImage(m_scene, parentWidget());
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

void ZoomGraphicsView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        m_ctrlHeld = true;
}

void ZoomGraphicsView::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        m_ctrlHeld = false;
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
