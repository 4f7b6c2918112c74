#pragma once

#include "PictureFont.h"

#include <QColor>
#include <QLineF>
#include <QPainterPath>
#include <QPen>

class QGraphicsItem;
class QPainter;
class QRectF;
class QStyleOptionGraphicsItem;

// What the items of the morphology graph editor share in drawing and focus.
namespace Tessora::MGStyle {

// Solid and 1 wide, or dotted and 2 wide while the item is selected.
QPen outlinePen(const QColor& colour, const QStyleOptionGraphicsItem* option);

// The pixel size of link captions; digits and nerve roots have the small
// caption size.
constexpr int LinkCaptionPixels = 13;

// Draws text centred in rect so that it reads upright in a view whose y axis
// points up.
void drawUprightText(QPainter* painter, const QRectF& rect, const QString& text,
                     const QColor& colour, int flags = 0, int pixelSize = CaptionPixels);

// Digits and nerve points: a disc of the given radius at the item's origin
// with its connector line (MorphoGraphEditing::connector).
QPainterPath discShape(double radius, const QLineF& connector);

// A focused item rises above the others and goes back when it loses focus.
constexpr double FocusZ = 10;
void raise(QGraphicsItem* item, int* rememberedZ);
void lower(QGraphicsItem* item, int rememberedZ);

} // namespace Tessora::MGStyle
