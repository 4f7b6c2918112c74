/*
 * Shared drawing helpers for the morphology graph editor's items: an outline pen that depends on
 * selection, text drawn upright under a y-up view, disc-and-connector shapes, and saving and
 * restoring an item's z value around focus.
 */
#include "MGStyle.h"

#include "PictureFont.h"

#include <QGraphicsItem>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

namespace Tessora::MGStyle {

QPen outlinePen(const QColor& colour, const QStyleOptionGraphicsItem* option)
{
    const bool selected = option && option->state.testFlag(QStyle::State_Selected);
    QPen pen(colour, selected ? 2 : 1, selected ? Qt::DotLine : Qt::SolidLine);
    return pen;
}

void drawUprightText(QPainter* painter, const QRectF& rect, const QString& text,
                     const QColor& colour, int flags, int pixelSize)
{
    painter->save();
    // The flip undoes the view's y-up mirror; rect is mirrored too, its bottom becoming the new
    // top, so the text lands where rect lies.
    painter->scale(1, -1);
    painter->setFont(pictureFont(pixelSize));
    painter->setPen(colour);
    const QRectF mirrored(rect.left(), -rect.bottom(), rect.width(), rect.height());
    painter->drawText(mirrored, Qt::AlignCenter | flags, text);
    painter->restore();
}

QPainterPath discShape(double radius, const QLineF& connector)
{
    QPainterPath path;
    path.addEllipse(QRectF(-radius, -radius, 2 * radius, 2 * radius));
    path.moveTo(connector.p1());
    path.lineTo(connector.p2());
    return path;
}

// raise must run before lower, which puts back the z value saved here; that value is kept as an
// int.
void raise(QGraphicsItem* item, int* rememberedZ)
{
    *rememberedZ = int(item->zValue());
    item->setZValue(FocusZ);
}

void lower(QGraphicsItem* item, int rememberedZ)
{
    item->setZValue(rememberedZ);
}

} // namespace Tessora::MGStyle
