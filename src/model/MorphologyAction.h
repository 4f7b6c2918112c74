#pragma once

#include "ManipulationAction.h"

namespace Tessora {

// A leaf of the action tree: selects a whole morphology, which it owns.
class MorphologyAction : public ManipulationAction
{
public:
    // Takes ownership of morphology.
    MorphologyAction(Manipulation* manipulation, Morphology* morphology,
                     ManipulationAction* toAction)
        : ManipulationAction(Kind::Morphology, manipulation, nullptr, nullptr, toAction, morphology)
    {
    }
    MorphologyAction(ManipulationAction* toAction, Manipulation* manipulation, int kindId,
                     int commonId, DB* db)
        : ManipulationAction(Kind::Morphology, toAction, manipulation, kindId, commonId, db)
    {
    }
    MorphologyAction(const MorphologyAction& other, Manipulation* manipulation,
                     ManipulationAction* toAction, bool keepIds)
        : ManipulationAction(other, manipulation, toAction, keepIds)
    {
    }

    using ManipulationAction::setMorphology;
};

} // namespace Tessora
