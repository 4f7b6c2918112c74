#include "JoinDesigner.h"

#include "AreaEditing.h"
#include "AreaEdits.h"
#include "JoinAction.h"

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QtMath>

namespace Tessora {

JoinDesigner::JoinDesigner(QWidget* parent, const CartoonBuilder& cartoons)
    : ZoomGraphicsView(parent, true), m_cartoons(cartoons),
      m_ownEdits(std::make_unique<AreaEdits>()), m_edits(m_ownEdits.get())
{
    connect(scene(), &QGraphicsScene::changed, this, &JoinDesigner::productChanged);
}

JoinDesigner::~JoinDesigner() = default;

void JoinDesigner::setEdits(AreaEdits* edits)
{
    m_edits = edits ? edits : m_ownEdits.get();
}

void JoinDesigner::setJoinAction(JoinAction* joinAction)
{
    clear();
    m_join = joinAction;
    if (!joinAction)
        return;
    m_piece1 = new ManipulationItem(joinAction->fromAction1(), m_cartoons);
    m_piece2 = new ManipulationItem(joinAction->fromAction2(), m_cartoons);
    m_piece2->setFlag(QGraphicsItem::ItemIsMovable);
    scene()->addItem(m_piece1);
    scene()->addItem(m_piece2);
    m_piece2->setPos(joinAction->vect());
    m_piece2->setRotation(qRadiansToDegrees(joinAction->rot()));
    fitView();
}

void JoinDesigner::clear()
{
    scene()->clear();
    m_join = nullptr;
    m_piece1 = nullptr;
    m_piece2 = nullptr;
    m_rotationStart = -1;
}

// Any change of the scene: the second piece's place is the join's. Only a real
// move is an edit, so that redraws leave the join (and an undo stack) alone.
void JoinDesigner::productChanged(const QList<QRectF>&)
{
    if (!m_piece2)
        return;
    const double rot = qDegreesToRadians(m_piece2->rotation());
    if (m_piece2->pos() == m_join->vect() && qFuzzyCompare(1 + rot, 1 + m_join->rot()))
        return;
    m_edits->placeJoin(m_join, m_piece2->pos(), m_piece2->rotation());
    emit joinChanged();
}

// A left press beside the second piece starts turning it; the release ends
// the turn (the view tracks the mouse for hovering: without the release the
// piece would go on turning with every move).
void JoinDesigner::mousePressEvent(QMouseEvent* event)
{
    m_rotationStart = -1;
    const QPoint at = event->position().toPoint();
    if (m_piece2 && event->button() == Qt::LeftButton &&
        !m_piece2->contains(m_piece2->mapFromScene(mapToScene(at))))
        m_rotationStart = angleAround(m_piece2->pos(), mapToScene(at));
    ZoomGraphicsView::mousePressEvent(event);
}

void JoinDesigner::mouseReleaseEvent(QMouseEvent* event)
{
    m_rotationStart = -1;
    ZoomGraphicsView::mouseReleaseEvent(event);
}

void JoinDesigner::mouseMoveEvent(QMouseEvent* event)
{
    if (m_rotationStart < 0 || !m_piece2) {
        ZoomGraphicsView::mouseMoveEvent(event);
        return;
    }
    const double angle = angleAround(m_piece2->pos(), mapToScene(event->position().toPoint()));
    m_piece2->setRotation(m_piece2->rotation() + turnDegrees(m_rotationStart, angle));
    m_rotationStart = angle;
}

} // namespace Tessora
