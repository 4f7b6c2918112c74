#pragma once

#include "ManipulationAction.h"

namespace Tessora {

// Reverses its input.
class ReverseAction : public ManipulationAction
{
public:
    ReverseAction(Manipulation* manipulation, ManipulationAction* fromAction,
                  ManipulationAction* toAction)
        : ManipulationAction(Kind::Reverse, manipulation, fromAction, nullptr, toAction)
    {
    }
    ReverseAction(ManipulationAction* toAction, Manipulation* manipulation, int kindId,
                  int commonId, DB* db)
        : ManipulationAction(Kind::Reverse, toAction, manipulation, kindId, commonId, db)
    {
    }
    ReverseAction(const ReverseAction& other, Manipulation* manipulation,
                  ManipulationAction* toAction, bool keepIds)
        : ManipulationAction(other, manipulation, toAction, keepIds)
    {
    }

    using ManipulationAction::fromAction;
};

} // namespace Tessora
