#pragma once

#include "ManipulationAction.h"

namespace Tessora {

// Joins two pieces; vect and rot place the second relative to the first.
class JoinAction : public ManipulationAction
{
public:
    JoinAction(Manipulation* manipulation, ManipulationAction* fromAction1,
               ManipulationAction* fromAction2, ManipulationAction* toAction)
        : ManipulationAction(Kind::Join, manipulation, fromAction1, fromAction2, toAction)
    {
    }
    JoinAction(ManipulationAction* toAction, Manipulation* manipulation, int kindId, int commonId,
               DB* db)
        : ManipulationAction(Kind::Join, toAction, manipulation, kindId, commonId, db)
    {
    }
    JoinAction(const JoinAction& other, Manipulation* manipulation, ManipulationAction* toAction,
               bool keepIds)
        : ManipulationAction(other, manipulation, toAction, keepIds)
    {
    }

    using ManipulationAction::fromAction1;
    using ManipulationAction::fromAction2;
    using ManipulationAction::setRot;
    using ManipulationAction::setVect;
};

} // namespace Tessora
