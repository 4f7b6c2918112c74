#include "AreaEdits.h"

#include "AreaEditing.h"

namespace Tessora {

void AreaEdits::addSquare(ManipulationAction* action)
{
    Tessora::addSquare(action);
}

void AreaEdits::addPointAfter(ManipulationAction* action, int index)
{
    Tessora::addPointAfter(action, index);
}

void AreaEdits::removePoints(ManipulationAction* action, const QList<ActionAreaPoint*>& points)
{
    Tessora::removePoints(action, points);
}

void AreaEdits::movePoint(ActionAreaPoint* point, const QPointF& position)
{
    Tessora::movePoint(point, position);
}

void AreaEdits::placeGraft(RelocateAction* relocate, const QPointF& position,
                           double rotationDegrees)
{
    Tessora::placeGraft(relocate, position, rotationDegrees);
}

void AreaEdits::reverseGraft(RelocateAction* relocate, const QPointF& position)
{
    Tessora::reverseGraft(relocate, position);
}

void AreaEdits::placeJoin(JoinAction* join, const QPointF& position, double rotationDegrees)
{
    Tessora::placeJoin(join, position, rotationDegrees);
}

} // namespace Tessora
