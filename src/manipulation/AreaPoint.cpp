#include "AreaPoint.h"

#include "ActionAreaPoint.h"

#include <QBrush>
#include <QPen>

namespace Tessora {

AreaPoint::AreaPoint(ActionAreaPoint* point, QGraphicsItem* parent)
    : QGraphicsEllipseItem(-5, -5, 10, 10, parent), m_point(point)
{
    setPen(QPen(Qt::black));
    setBrush(QColor(255, 255, 0, 255));
    // Above the veil, the outline and a relocate's graft: a handle is always
    // what a press on it reaches.
    setZValue(4);
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIgnoresTransformations |
             ItemSendsGeometryChanges);
    place();
}

void AreaPoint::place()
{
    m_placing = true;
    setPos(m_point->point());
    m_placing = false;
}

QVariant AreaPoint::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionChange && !m_placing)
        emit dragged(m_point, value.toPointF());
    return QGraphicsEllipseItem::itemChange(change, value);
}

} // namespace Tessora
