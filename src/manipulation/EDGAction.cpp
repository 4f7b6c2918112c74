#include "EDGAction.h"

#include "PictureFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace Tessora {

namespace {

const QRectF BoundingRect(-22.5, -22.5, 45, 45);
const QRectF CircleRect(-22, -22, 44, 44);
const QRectF TextRect(-19, -19, 38, 38);

} // namespace

EDGAction::EDGAction(ManipulationAction* action, QGraphicsItem* parent)
    : QGraphicsItem(parent), m_action(action)
{
    setFlags(ItemIsSelectable | ItemIsFocusable);
}

QRectF EDGAction::boundingRect() const
{
    return BoundingRect;
}

QPainterPath EDGAction::shape() const
{
    QPainterPath path;
    path.addEllipse(CircleRect);
    return path;
}

void EDGAction::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The views show y up; the caption must still read upright.
    painter->scale(1, -1);
    if (isSelected())
        painter->setPen(QPen(m_outlineColor, 2, Qt::DotLine));
    else
        painter->setPen(QPen(m_outlineColor, 1));
    painter->setBrush(m_fillColor);
    painter->drawEllipse(CircleRect);
    painter->setFont(captionFont(m_label));
    painter->setPen(m_labelColor);
    painter->drawText(TextRect, Qt::AlignCenter, m_label);
}

QFont EDGAction::captionFont(const QString& label)
{
    constexpr int UsualPixels = 13;
    constexpr int SmallestPixels = 6;
    for (int pixels = UsualPixels; pixels > SmallestPixels; --pixels) {
        const QFont font = pictureFont(pixels);
        if (QFontMetricsF(font).horizontalAdvance(label) <= captionWidth())
            return font;
    }
    return pictureFont(SmallestPixels);
}

qreal EDGAction::captionWidth()
{
    return TextRect.width();
}

void EDGAction::setLabel(const QString& label)
{
    prepareGeometryChange();
    m_label = label;
    update();
}

void EDGAction::setOutlineColor(const QColor& color)
{
    m_outlineColor = color;
    update();
}

void EDGAction::mousePressEvent(QGraphicsSceneMouseEvent*) {}

} // namespace Tessora
