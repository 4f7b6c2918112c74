#include "MGJointLever.h"

#include "MGJoint.h"
#include "MorphoGraphEditing.h"
#include "MorphoGraphView.h"

#include <QPen>

namespace Tessora {

MGJointLever::MGJointLever(MGJoint* jointItem, int index)
    : QGraphicsEllipseItem(-MorphoGraphEditing::LeverRadius, -MorphoGraphEditing::LeverRadius,
                           2 * MorphoGraphEditing::LeverRadius, 2 * MorphoGraphEditing::LeverRadius,
                           jointItem),
      m_jointItem(jointItem), m_index(index), m_line(new QGraphicsLineItem(this))
{
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    const QPen pen(Qt::black, 1);
    setPen(pen);
    setBrush(QColor(255, 0, 0));
    setZValue(-1);
    m_line->setPen(pen);
    m_line->setFlag(ItemStacksBehindParent);
    updatePosition();
}

void MGJointLever::updatePosition()
{
    m_updating = true;
    setPos(MorphoGraphEditing::leverPosition(m_jointItem->joint(), m_index));
    m_updating = false;
    updateLine();
}

void MGJointLever::updateLine()
{
    const double angle = MorphoGraphEditing::leverAngle(m_jointItem->joint(), m_index);
    // The arm starts at the joint disc's rim.
    m_line->setLine(QLineF(
        MorphoGraphEditing::JointRadius * MorphoGraphEditing::direction(angle) - pos(), QPointF()));
}

QVariant MGJointLever::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionChange && !m_updating) {
        const QPointF p =
            MorphoGraphEditing::moveLever(m_jointItem->joint(), m_index, value.toPointF());
        m_jointItem->view()->itemMoved();
        return p;
    }
    if (change == ItemPositionHasChanged)
        updateLine();
    return QGraphicsEllipseItem::itemChange(change, value);
}

} // namespace Tessora
