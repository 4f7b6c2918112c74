#include "AreaDesigner.h"

#include "ActionAreaPoint.h"
#include "AreaEditing.h"
#include "AreaEdits.h"
#include "AreaPoint.h"
#include "ClipPathItem.h"
#include "ManipulationItem.h"
#include "PieceCopyItem.h"
#include "ProductGeometry.h"
#include "Prompt.h"
#include "RelocateAction.h"

#include <QAction>
#include <QCursor>
#include <QGraphicsItemGroup>
#include <QGraphicsPathItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QLocale>
#include <QMouseEvent>
#include <QPen>
#include <QtMath>
#include <cmath>

namespace Tessora {

using Kind = ManipulationAction::Kind;

// What differs between the designers of the four area kinds.
struct AreaDesignerStyle
{
    Kind kind;
    const char* squareCaption;
    const char* removePointsCaption;
    const char* removePointsShortcut;
    VeilShape veilShape;
    QRgb veilBrush;
    // The relocate's outline is drawn with the veil's brush, above the piece;
    // the others pale or mark under a separate outline.
    bool outlineCarriesVeil;
    qreal pieceZ;
    bool fitsAfterLoading;
    bool rubberBand;
};

namespace {

constexpr QRgb Pale = qRgba(255, 255, 255, 200);
constexpr QRgb Irradiated = qRgba(255, 254, 2, 150);

#define DESIGNER_TEXT(text) QT_TRANSLATE_NOOP("Tessora::AreaDesigner", text)

const AreaDesignerStyle Styles[] = {
    {Kind::Crop, DESIGNER_TEXT("Create &square crop"), DESIGNER_TEXT("Remove points"), "Ctrl+R",
     VeilShape::OutsidePolygon, Pale, false, -1, true, true},
    {Kind::Remove, DESIGNER_TEXT("Create &square cut"), DESIGNER_TEXT("&Remove points"), "Ctrl+R",
     VeilShape::Polygon, Pale, false, -1, true, true},
    {Kind::Irradiation, DESIGNER_TEXT("Create &square irradiation"), DESIGNER_TEXT("Remove points"),
     "Ctrl+R", VeilShape::Polygon, Irradiated, false, -1, false, true},
    {Kind::Relocate, DESIGNER_TEXT("Create &square cut"), DESIGNER_TEXT("Remove points"), "Ctrl+V",
     VeilShape::Polygon, Pale, true, 0, true, false},
};

#undef DESIGNER_TEXT

const AreaDesignerStyle& styleOf(Kind kind)
{
    for (const AreaDesignerStyle& style : Styles) {
        if (style.kind == kind)
            return style;
    }
    return Styles[0];
}

} // namespace

AreaDesigner::AreaDesigner(Kind kind, QWidget* parent, const CartoonBuilder& cartoons)
    : ZoomGraphicsView(parent, true), m_style(styleOf(kind)), m_cartoons(cartoons),
      m_ownEdits(std::make_unique<AreaEdits>()), m_edits(m_ownEdits.get())
{
    if (m_style.rubberBand)
        setDragMode(QGraphicsView::RubberBandDrag);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    m_veil = scene()->addPolygon(QPolygonF(), Qt::NoPen, QColor::fromRgba(m_style.veilBrush));
    m_veil->setZValue(0);
    m_outline = scene()->addPolygon(QPolygonF(), QPen(Qt::DashLine));
    if (m_style.outlineCarriesVeil) {
        m_outline->setBrush(QColor::fromRgba(m_style.veilBrush));
        m_outline->setZValue(2);
    } else {
        m_outline->setZValue(1);
    }

    // The pointer shows where a turn of the graft can start.
    if (m_style.kind == Kind::Relocate)
        viewport()->setMouseTracking(true);
    createActions();
    connect(scene(), &QGraphicsScene::selectionChanged, this, &AreaDesigner::updateActions);
    updateActions();
}

AreaDesigner::~AreaDesigner()
{
    // The scene outlives this part of the view.
    disconnect(scene(), nullptr, this, nullptr);
    clear();
}

Kind AreaDesigner::kind() const
{
    return m_style.kind;
}

void AreaDesigner::setEdits(AreaEdits* edits)
{
    m_edits = edits ? edits : m_ownEdits.get();
}

void AreaDesigner::createActions()
{
    auto makeAction = [this](const char* caption, const char* shortcut, const char* icon,
                             void (AreaDesigner::*slot)()) {
        auto* action = new QAction(silkIcon(icon), tr(caption), this);
        action->setShortcut(QKeySequence(QLatin1String(shortcut)));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_squareAction =
        makeAction(m_style.squareCaption, "Ctrl+S", "shape_handles", &AreaDesigner::createSquare);
    m_addPointAction =
        makeAction(QT_TR_NOOP("&Add point"), "Ctrl+A", "bullet_add", &AreaDesigner::addPoint);
    m_removePointAction = makeAction(QT_TR_NOOP("&Remove point"), "Ctrl+R", "bullet_delete",
                                     &AreaDesigner::removeSelectedPoints);
    m_removePointsAction = makeAction(m_style.removePointsCaption, m_style.removePointsShortcut,
                                      "bullet_delete", &AreaDesigner::removeSelectedPoints);
    if (m_style.kind == Kind::Relocate) {
        m_reverseGraftAction = makeAction(QT_TR_NOOP("Reverse graft"), "Ctrl+G", "arrow_undo",
                                          &AreaDesigner::reverseGraft);
        m_rotateGraftAction = makeAction(QT_TR_NOOP("Rotate graft..."), "Ctrl+T",
                                         "arrow_rotate_clockwise", &AreaDesigner::rotateGraft);
    }
}

QPolygonF AreaDesigner::outline() const
{
    return m_outline->polygon();
}

QPolygonF AreaDesigner::veil() const
{
    return m_veil->polygon();
}

RelocateAction* AreaDesigner::relocate() const
{
    return m_action && m_action->kind() == Kind::Relocate ? static_cast<RelocateAction*>(m_action)
                                                          : nullptr;
}

void AreaDesigner::clear()
{
    m_rotationStart = -1;
    qDeleteAll(m_handles);
    m_handles.clear();
    m_outline->setPolygon(QPolygonF());
    m_veil->setPolygon(QPolygonF());
    delete m_graftGroup;
    m_graftGroup = nullptr;
    m_graftClip = nullptr;
    delete m_piece;
    m_piece = nullptr;
    m_heldRoot = nullptr;
    m_heldPiece.reset();
    m_action = nullptr;
}

void AreaDesigner::setAreaAction(ManipulationAction* action)
{
    clear();
    if (!action || action->kind() != m_style.kind) {
        updateActions();
        return;
    }
    m_action = action;
    loadPiece();
    syncHandles();
    redrawArea();
    if (m_style.fitsAfterLoading)
        fitView();
    updateActions();
}

void AreaDesigner::reload()
{
    if (!m_action)
        return;
    syncHandles();
    redrawArea();
    updateActions();
}

// A relocate draws its one built input twice, as the piece and inside the
// graft, just as the product does.
void AreaDesigner::loadPiece()
{
    auto* built = new ManipulationItem(m_action->input(0), m_cartoons);
    if (m_style.kind != Kind::Relocate) {
        m_piece = built;
    } else {
        m_heldRoot = built->product();
        m_heldPiece = PieceCopyItem::holdPiece(m_heldRoot);
        delete built;
        m_piece = new PieceCopyItem(m_heldPiece, m_heldRoot, nullptr);
    }
    m_piece->setZValue(m_style.pieceZ);
    scene()->addItem(m_piece);
}

// One handle per vertex, in vertex order; handles of vertices that stay keep
// their selection.
void AreaDesigner::syncHandles()
{
    QHash<ActionAreaPoint*, AreaPoint*> previous;
    for (AreaPoint* handle : std::as_const(m_handles))
        previous.insert(handle->areaPoint(), handle);
    QList<AreaPoint*> handles;
    for (ActionAreaPoint* point : m_action->areaPoints()) {
        AreaPoint* handle = previous.take(point);
        if (handle) {
            handle->place();
        } else {
            handle = new AreaPoint(point);
            connect(handle, &AreaPoint::dragged, this, &AreaDesigner::pointDragged);
            scene()->addItem(handle);
        }
        handles.append(handle);
    }
    m_handles = handles;
    qDeleteAll(previous);
}

void AreaDesigner::redrawArea()
{
    const QPolygonF area(m_action->polygon());
    m_outline->setPolygon(area);
    if (!m_style.outlineCarriesVeil)
        m_veil->setPolygon(veilPolygon(m_style.veilShape, m_piece->boundingRect(), area));
    if (m_style.kind == Kind::Relocate)
        rebuildGraft();
}

// The graft is made by the product's rule from the action as stored, so the
// designer shows it where the product will draw it.
void AreaDesigner::rebuildGraft()
{
    delete m_graftGroup;
    const Graft graft = buildGraft(m_heldPiece, m_heldRoot, *m_action);
    m_graftGroup = graft.group;
    m_graftClip = graft.clip;
    m_graftGroup->setFlag(QGraphicsItem::ItemIsMovable);
    m_graftGroup->setZValue(3);
    auto* outline = new QGraphicsPathItem(m_graftClip->shape(), m_graftGroup);
    outline->setPen(QPen(QBrush(Qt::yellow), 3, Qt::DotLine));
    scene()->addItem(m_graftGroup);
}

void AreaDesigner::areaEdited()
{
    syncHandles();
    redrawArea();
    updateActions();
    emit areaChanged();
}

QList<AreaPoint*> AreaDesigner::selectedHandles() const
{
    QList<AreaPoint*> handles;
    for (QGraphicsItem* item : scene()->selectedItems()) {
        if (item->type() == AreaPoint::Type)
            handles.append(static_cast<AreaPoint*>(item));
    }
    return handles;
}

void AreaDesigner::updateActions()
{
    for (QAction* action : actions())
        removeAction(action);
    if (m_reverseGraftAction)
        addActions({m_reverseGraftAction, m_rotateGraftAction});
    const qsizetype selected = selectedHandles().size();
    if (selected == 0)
        addAction(m_handles.isEmpty() ? m_squareAction : saveImageAction());
    else if (selected == 1)
        addActions({m_addPointAction, m_removePointAction});
    else
        addAction(m_removePointsAction);
}

void AreaDesigner::createSquare()
{
    if (!m_action || !m_handles.isEmpty())
        return;
    m_edits->addSquare(m_action);
    areaEdited();
}

void AreaDesigner::addPoint()
{
    const QList<AreaPoint*> selected = selectedHandles();
    if (!m_action || selected.size() != 1)
        return;
    m_edits->addPointAfter(m_action, selected.first()->areaPoint()->pointInd());
    areaEdited();
}

void AreaDesigner::removeSelectedPoints()
{
    QList<ActionAreaPoint*> points;
    for (const AreaPoint* handle : selectedHandles())
        points.append(handle->areaPoint());
    if (!m_action || points.isEmpty())
        return;
    m_edits->removePoints(m_action, points);
    areaEdited();
}

void AreaDesigner::reverseGraft()
{
    RelocateAction* graftOf = relocate();
    if (!graftOf || !m_graftGroup)
        return;
    m_edits->reverseGraft(graftOf,
                          vectKeepingCentre(m_graftGroup->rotation(), !graftOf->reversed()));
    redrawArea();
    emit areaChanged();
}

void AreaDesigner::rotateGraft()
{
    if (!relocate() || !m_graftGroup)
        return;
    const QString title = tr("Rotate graft");
    const QString current = QString::number(m_graftGroup->rotation(), 'f', 1);
    bool ok = false;
    const QString answer = Prompt::instance()->text(
        this, title, tr("Angle in degrees, counter-clockwise:"), current, &ok);
    if (!ok || answer.trimmed() == current)
        return;
    bool isNumber = false;
    double degrees = QLocale().toDouble(answer.trimmed(), &isNumber);
    if (!isNumber)
        degrees = answer.trimmed().toDouble(&isNumber);
    if (!isNumber || !std::isfinite(degrees)) {
        Prompt::instance()->message(this, Prompt::Icon::Warning, title,
                                    tr("\"%1\" is not an angle in degrees.").arg(answer),
                                    QMessageBox::Ok);
        return;
    }
    turnGraftTo(degrees);
}

QPointF AreaDesigner::graftCentre() const
{
    return m_graftClip->boundingRect().center();
}

QPointF AreaDesigner::vectKeepingCentre(double rotationDegrees, bool reversed) const
{
    const RelocateAction* graftOf = relocate();
    const GraftPlacement from{m_graftGroup->pos(), qDegreesToRadians(m_graftGroup->rotation()),
                              graftOf->reversed()};
    const GraftPlacement to{QPointF(), qDegreesToRadians(rotationDegrees), reversed};
    // The rectangle the graft was mirrored about when its group was made.
    return Tessora::vectKeepingCentre(from, to, m_graftGroup->boundingRect(), graftCentre());
}

void AreaDesigner::turnGraftTo(double rotationDegrees)
{
    m_graftGroup->setPos(vectKeepingCentre(rotationDegrees, relocate()->reversed()));
    m_graftGroup->setRotation(rotationDegrees);
    graftMoved();
}

void AreaDesigner::pointDragged(ActionAreaPoint* point, const QPointF& position)
{
    m_edits->movePoint(point, position);
    redrawArea();
    emit areaChanged();
}

void AreaDesigner::graftMoved()
{
    RelocateAction* graftOf = relocate();
    if (!graftOf || !m_graftGroup)
        return;
    const QPointF position = m_graftGroup->pos();
    const double rotation = m_graftGroup->rotation();
    if (position == graftOf->vect() && qAbs(qDegreesToRadians(rotation) - graftOf->rot()) < 1e-12)
        return;
    m_edits->placeGraft(graftOf, position, rotation);
    emit areaChanged();
}

bool AreaDesigner::isOverGraft(const QPoint& viewPos) const
{
    for (const QGraphicsItem* item : items(viewPos)) {
        if (item->topLevelItem() == m_graftGroup)
            return true;
    }
    return false;
}

bool AreaDesigner::isOverHandle(const QPoint& viewPos) const
{
    const QList<QGraphicsItem*> under = items(viewPos);
    return std::any_of(under.cbegin(), under.cend(),
                       [](const QGraphicsItem* item) { return item->type() == AreaPoint::Type; });
}

double AreaDesigner::angleFromGraft(const QPointF& scenePos) const
{
    return angleAround(m_graftGroup->mapToScene(graftCentre()), scenePos);
}

bool AreaDesigner::canTurnFrom(const QPoint& viewPos) const
{
    return m_graftGroup && !isOverHandle(viewPos) && !isOverGraft(viewPos) &&
           scene()->selectedItems().isEmpty();
}

void AreaDesigner::showCursorFor(const QPoint& viewPos)
{
    if (canTurnFrom(viewPos))
        viewport()->setCursor(QCursor(
            QPixmap(QStringLiteral(":/Images/famfamfam_silk_icons/arrow_rotate_clockwise.png")), 8,
            8));
    else if (m_graftGroup && !isOverHandle(viewPos) && isOverGraft(viewPos))
        viewport()->setCursor(Qt::OpenHandCursor);
    else
        viewport()->unsetCursor();
}

// A turn of the graft starts from a press beside it and the handles while
// nothing is selected, and ends with the release.
void AreaDesigner::mousePressEvent(QMouseEvent* event)
{
    m_rotationStart = -1;
    if (m_graftGroup && event->button() == Qt::LeftButton) {
        // A press on a handle drags its vertex, whatever lies around it.
        const QPoint at = event->position().toPoint();
        if (canTurnFrom(at))
            m_rotationStart = angleFromGraft(mapToScene(at));
        else if (!isOverHandle(at) && isOverGraft(at))
            // Dragging the graft must not drag selected handles along.
            scene()->clearSelection();
    }
    ZoomGraphicsView::mousePressEvent(event);
}

// Without this the graft would go on turning with every move of the mouse
// (the view tracks it for hovering) until the next press.
void AreaDesigner::mouseReleaseEvent(QMouseEvent* event)
{
    m_rotationStart = -1;
    ZoomGraphicsView::mouseReleaseEvent(event);
}

void AreaDesigner::mouseMoveEvent(QMouseEvent* event)
{
    if (m_rotationStart < 0 || !m_graftGroup) {
        if (event->buttons() == Qt::NoButton)
            showCursorFor(event->position().toPoint());
        ZoomGraphicsView::mouseMoveEvent(event);
        graftMoved();
        return;
    }
    // A reversed graft is mirrored after it is turned: turning it the other
    // way keeps it following the mouse.
    const double angle = angleFromGraft(mapToScene(event->position().toPoint()));
    const double turn = turnDegrees(m_rotationStart, angle);
    turnGraftTo(m_graftGroup->rotation() + (relocate()->reversed() ? -turn : turn));
    m_rotationStart = angle;
}

} // namespace Tessora
