#include "MGDigit.h"

#include "Digit.h"
#include "MGLink.h"
#include "MGStyle.h"
#include "MorphoGraphEditing.h"
#include "MorphoGraphView.h"

#include <QPainter>

namespace Tessora {

namespace {
constexpr double Radius = MorphoGraphEditing::DigitRadius;
const QRectF Circle(-Radius, -Radius, 2 * Radius, 2 * Radius);
const QRectF CaptionRect(-7, -7, 14, 14);
} // namespace

MGDigit::MGDigit(MGLink* link, Digit* digit, MorphoGraphView* view)
    : QGraphicsItem(link), m_view(view), m_link(link), m_digit(digit)
{
    link->m_digits.append(this);
    setZValue(0);
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable | ItemSendsGeometryChanges);
    updatePosition();
}

MGDigit::~MGDigit()
{
    m_link->m_digits.removeOne(this);
}

void MGDigit::updatePosition()
{
    prepareGeometryChange();
    m_updating = true;
    setPos(MorphoGraphEditing::digitPosition(m_digit));
    m_updating = false;
}

QLineF MGDigit::connector() const
{
    return MorphoGraphEditing::connector(Radius, m_digit->dist(), m_digit->ang());
}

QRectF MGDigit::boundingRect() const
{
    return MorphoGraphEditing::discBounds(Radius, connector());
}

QPainterPath MGDigit::shape() const
{
    return MGStyle::discShape(Radius, connector());
}

void MGDigit::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->setPen(MGStyle::outlinePen(QColor(0, 0, 128), option));
    painter->drawLine(connector());
    const bool reversed = m_digit->reversed();
    painter->setBrush(reversed ? QColor(0, 128, 128) : QColor(0, 255, 255));
    painter->drawEllipse(Circle);
    MGStyle::drawUprightText(painter, CaptionRect, QString::number(m_digit->numBones()),
                             reversed ? Qt::white : Qt::black);
}

void MGDigit::focusInEvent(QFocusEvent*)
{
    MGStyle::raise(this, &m_rememberedZ);
}

void MGDigit::focusOutEvent(QFocusEvent*)
{
    MGStyle::lower(this, m_rememberedZ);
}

QVariant MGDigit::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionHasChanged && !m_updating) {
        prepareGeometryChange();
        MorphoGraphEditing::moveDigit(m_digit, pos());
        m_view->itemMoved();
    }
    return QGraphicsItem::itemChange(change, value);
}

} // namespace Tessora
