#pragma once

#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

namespace Tessora {

class ManipulationAction;

// The polygon of an area action as a path, in vertex order (closed
// implicitly); empty for an action without vertices.
QPainterPath areaPath(const ManipulationAction& action);

// The left-right mirror of r: maps (x, y) to (2 cx - x, y), cx being r's
// horizontal centre.
QTransform mirrorTransform(const QRectF& r);

// Where a join puts its second piece and a relocate its graft: turned by rot
// radians about the origin, then moved by vect.
QTransform placementTransform(const QPointF& vect, double rot);

// How a graft lies: turned by rot radians about the origin, then, when
// reversed, mirrored about the middle line of mirrorRect (the rectangle its
// group reports), then moved by vect: the order in which a graphics item
// applies its rotation, its transform and its position.
struct GraftPlacement
{
    QPointF vect;
    double rot = 0;
    bool reversed = false;
};
// Where a point of the unplaced graft lands.
QPointF placedGraftPoint(const GraftPlacement& placement, const QRectF& mirrorRect,
                         const QPointF& point);
// The vect that keeps the graft's centre (a point of the unplaced graft) where
// `from` puts it when the graft takes to's turn and mirror: a graft turns and
// flips in place.
QPointF vectKeepingCentre(const GraftPlacement& from, const GraftPlacement& to,
                          const QRectF& mirrorRect, const QPointF& centre);

// What an area designer pales over the piece it edits.
enum class VeilShape
{
    // Everything of the piece outside the polygon (a crop keeps only the inside).
    OutsidePolygon,
    // The polygon itself.
    Polygon
};
QPolygonF veilPolygon(VeilShape shape, const QRectF& pieceRect, const QPolygonF& area);

} // namespace Tessora
