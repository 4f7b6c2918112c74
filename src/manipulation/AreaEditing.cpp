#include "AreaEditing.h"

#include "ActionAreaPoint.h"
#include "JoinAction.h"
#include "RelocateAction.h"

#include <QtMath>

namespace Tessora {

void addSquare(ManipulationAction* action)
{
    for (const QPointF& corner :
         {QPointF(50, 50), QPointF(-50, 50), QPointF(-50, -50), QPointF(50, -50)})
        action->addAreaPoint(corner);
}

QPointF newPointPosition(const ManipulationAction& action, int index)
{
    const QVector<QPointF> polygon = action.polygon();
    if (polygon.size() == 1)
        return polygon.at(index) + QPointF(25, 25);
    const QPointF next = polygon.at((index + 1) % polygon.size());
    return (polygon.at(index) + next) / 2;
}

ActionAreaPoint* addPointAfter(ManipulationAction* action, int index)
{
    return action->addAreaPoint(newPointPosition(*action, index), index + 1);
}

void removePoints(ManipulationAction* action, const QList<ActionAreaPoint*>& points)
{
    for (ActionAreaPoint* point : points) {
        if (action->areaPoints().contains(point))
            action->removeAreaPoint(point->pointInd());
    }
}

void movePoint(ActionAreaPoint* point, const QPointF& position)
{
    point->setPoint(position);
}

void placeGraft(RelocateAction* relocate, const QPointF& position, double rotationDegrees)
{
    relocate->setVect(position);
    relocate->setRot(qDegreesToRadians(rotationDegrees));
}

void reverseGraft(RelocateAction* relocate, const QPointF& position)
{
    relocate->setReversed(!relocate->reversed());
    relocate->setVect(position);
}

void placeJoin(JoinAction* join, const QPointF& position, double rotationDegrees)
{
    join->setVect(position);
    join->setRot(qDegreesToRadians(rotationDegrees));
}

double angleAround(const QPointF& centre, const QPointF& point)
{
    const double angle = std::atan2(point.y() - centre.y(), point.x() - centre.x());
    return angle < 0 ? angle + 2 * M_PI : angle;
}

double turnDegrees(double fromAngle, double toAngle)
{
    return qRadiansToDegrees(std::remainder(toAngle - fromAngle, 2 * M_PI));
}

} // namespace Tessora
