/*
 * Geometry helpers for building and placing pieces: an action's polygon as a path, the left-right
 * mirror of a rectangle, the placement of a joined piece or graft, where a placed graft puts a
 * point, and the polygon a veil covers.
 */
#include "ProductGeometry.h"

#include "ManipulationAction.h"

namespace Tessora {

QPainterPath areaPath(const ManipulationAction& action)
{
    QPainterPath path;
    const QVector<QPointF> points = action.polygon();
    if (!points.isEmpty())
        path.addPolygon(QPolygonF(points));
    return path;
}

QTransform mirrorTransform(const QRectF& r)
{
    const QPolygonF source{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    const QPolygonF target{r.topRight(), r.topLeft(), r.bottomLeft(), r.bottomRight()};
    QTransform mirror;
    // Each corner maps to its horizontal opposite. For r = (0,0,10,5), (0,0) goes to (10,0) and
    // (10,0) to (0,0), so x becomes 10 − x.
    QTransform::quadToQuad(source, target, mirror);
    return mirror;
}

QTransform placementTransform(const QPointF& vect, double rot)
{
    // The rotation acts on a point first and the move second: with vect (5,0) and rot π/2, the
    // point (1,0) turns to (0,1) and lands at (5,1).
    return QTransform::fromTranslate(vect.x(), vect.y()).rotateRadians(rot);
}

QPointF placedGraftPoint(const GraftPlacement& placement, const QRectF& mirrorRect,
                         const QPointF& point)
{
    const QPointF turned = QTransform().rotateRadians(placement.rot).map(point);
    const QPointF mirrored = placement.reversed ? mirrorTransform(mirrorRect).map(turned) : turned;
    return mirrored + placement.vect;
}

QPointF vectKeepingCentre(const GraftPlacement& from, const GraftPlacement& to,
                          const QRectF& mirrorRect, const QPointF& centre)
{
    // `from` puts the centre at P, and to's turn and mirror with no move put it at Q; the vect P −
    // Q therefore brings it back to P.
    const GraftPlacement unmoved{QPointF(), to.rot, to.reversed};
    return placedGraftPoint(from, mirrorRect, centre) -
           placedGraftPoint(unmoved, mirrorRect, centre);
}

QPolygonF veilPolygon(VeilShape shape, const QRectF& pieceRect, const QPolygonF& area)
{
    if (shape == VeilShape::Polygon)
        return area;
    // The piece's rect is widened by a unit on each side before the polygon is cut out of it.
    return QPolygonF(pieceRect.adjusted(-1, -1, 1, 1)).subtracted(area);
}

} // namespace Tessora
