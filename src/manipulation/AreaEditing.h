#pragma once

#include <QList>
#include <QPointF>

namespace Tessora {

class ActionAreaPoint;
class ManipulationAction;
class JoinAction;
class RelocateAction;

// The edits of an area action's polygon and of a relocate's graft that the
// designers offer, one function per command.

// Appends the 100 by 100 square centred on the origin: (50, 50), (-50, 50),
// (-50, -50), (50, -50).
void addSquare(ManipulationAction* action);

// Where a vertex added after vertex index goes: halfway to the next vertex
// (the first after the last), or 25 units off along both axes when the polygon
// has only that vertex.
QPointF newPointPosition(const ManipulationAction& action, int index);
// Inserts that vertex after vertex index and returns it.
ActionAreaPoint* addPointAfter(ManipulationAction* action, int index);

// Removes the vertices, reading each one's index when its turn comes (every
// removal renumbers the vertices after it).
void removePoints(ManipulationAction* action, const QList<ActionAreaPoint*>& points);

// Moves a vertex.
void movePoint(ActionAreaPoint* point, const QPointF& position);

// Places the graft at position, turned by rotation degrees.
void placeGraft(RelocateAction* relocate, const QPointF& position, double rotationDegrees);
// Mirrors the graft, or takes the mirror back, and moves it to position (where
// its centre stays put, see vectKeepingCentre).
void reverseGraft(RelocateAction* relocate, const QPointF& position);
// Places the second piece of a join at position, turned by rotation degrees.
void placeJoin(JoinAction* join, const QPointF& position, double rotationDegrees);

// Turning a piece by mouse: the scene angle of point seen from centre, from
// 0 to 2 pi, and the turn in degrees from one such angle to the next, the
// shorter way round (crossing the +x direction is no full turn).
double angleAround(const QPointF& centre, const QPointF& point);
double turnDegrees(double fromAngle, double toAngle);

} // namespace Tessora
