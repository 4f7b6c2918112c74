#pragma once

#include <QList>
#include <QPointF>

namespace Tessora {

class ActionAreaPoint;
class ManipulationAction;
class JoinAction;
class RelocateAction;

// The edits an area or join designer makes, as calls a manipulation dialog can take
// over (to put each on an undo stack, say). This one applies each at once
// through the AreaEditing functions; the designer redraws from the action
// after every call, so an override must leave the action edited when it
// returns.
class AreaEdits
{
public:
    virtual ~AreaEdits() = default;

    virtual void addSquare(ManipulationAction* action);
    virtual void addPointAfter(ManipulationAction* action, int index);
    virtual void removePoints(ManipulationAction* action, const QList<ActionAreaPoint*>& points);
    // Called for every step of a handle's drag.
    virtual void movePoint(ActionAreaPoint* point, const QPointF& position);
    // Called for every step of a graft's drag or turn.
    virtual void placeGraft(RelocateAction* relocate, const QPointF& position,
                            double rotationDegrees);
    virtual void reverseGraft(RelocateAction* relocate, const QPointF& position);
    // Called for every step of a drag or turn of a join's second piece.
    virtual void placeJoin(JoinAction* join, const QPointF& position, double rotationDegrees);
};

} // namespace Tessora
