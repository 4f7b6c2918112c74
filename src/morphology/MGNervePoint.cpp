#include "MGNervePoint.h"

#include "MGNerve.h"
#include "MGStyle.h"
#include "MorphoGraphEditing.h"
#include "MorphoGraphView.h"
#include "NervePoint.h"

#include <QPainter>

namespace Tessora {

MGNervePoint::MGNervePoint(MGNerve* nerve, MGNervePoint* parent, NervePoint* point,
                           MorphoGraphView* view)
    : QGraphicsItem(nerve), m_nerve(nerve), m_parent(parent), m_point(point), m_view(view),
      m_radius(MorphoGraphEditing::nervePointRadius(point))
{
    if (parent)
        parent->m_children.append(this);
    setZValue(0);
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable | ItemSendsGeometryChanges);
    placeSelf();
}

MGNervePoint::~MGNervePoint()
{
    // Leaves first, so that each goes while its parent is still there.
    QList<MGNervePoint*> below = subtree();
    below.removeFirst();
    for (auto it = below.crbegin(); it != below.crend(); ++it)
        delete *it;
    if (m_parent)
        m_parent->m_children.removeOne(this);
    else if (m_nerve->m_root == this)
        m_nerve->m_root = nullptr;
}

QList<MGNervePoint*> MGNervePoint::subtree()
{
    QList<MGNervePoint*> points{this};
    for (qsizetype i = 0; i < points.size(); ++i)
        points.append(points.at(i)->m_children);
    return points;
}

QPointF MGNervePoint::parentPos() const
{
    return m_parent ? m_parent->pos() : QPointF();
}

void MGNervePoint::placeSelf()
{
    prepareGeometryChange();
    m_updating = true;
    setPos(parentPos() + MorphoGraphEditing::nervePointPosition(m_point));
    m_updating = false;
}

void MGNervePoint::updatePosition()
{
    for (MGNervePoint* point : subtree())
        point->placeSelf();
}

MGNervePoint* MGNervePoint::addChildPoint(NervePoint* child)
{
    return new MGNervePoint(m_nerve, this, child, m_view);
}

QLineF MGNervePoint::connector() const
{
    return MorphoGraphEditing::connector(m_radius, m_point->dist(), m_point->ang());
}

QRectF MGNervePoint::boundingRect() const
{
    return MorphoGraphEditing::discBounds(m_radius, connector());
}

QPainterPath MGNervePoint::shape() const
{
    return MGStyle::discShape(m_radius, connector());
}

void MGNervePoint::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->setPen(MGStyle::outlinePen(QColor(0, 0, 128), option));
    painter->drawLine(connector());
    painter->setBrush(QColor(0, 255, 0));
    painter->drawEllipse(QRectF(-m_radius, -m_radius, 2 * m_radius, 2 * m_radius));
    if (!m_parent) {
        const QRectF caption(3 - m_radius, 3 - m_radius, 2 * m_radius - 6, 2 * m_radius - 6);
        MGStyle::drawUprightText(painter, caption, QStringLiteral("N"), Qt::black);
    }
}

void MGNervePoint::focusInEvent(QFocusEvent*)
{
    MGStyle::raise(this, &m_rememberedZ);
}

void MGNervePoint::focusOutEvent(QFocusEvent*)
{
    MGStyle::lower(this, m_rememberedZ);
}

QVariant MGNervePoint::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionChange && !m_updating) {
        prepareGeometryChange();
        const QPointF p =
            MorphoGraphEditing::moveNervePoint(m_point, value.toPointF() - parentPos());
        m_view->itemMoved();
        return parentPos() + p;
    }
    if (change == ItemPositionHasChanged && !m_updating)
        for (MGNervePoint* child : std::as_const(m_children))
            child->updatePosition();
    return QGraphicsItem::itemChange(change, value);
}

} // namespace Tessora
