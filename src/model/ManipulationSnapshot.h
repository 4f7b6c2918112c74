#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

namespace Tessora {

class ActionAreaPoint;
class DB;
class DBElement;
class Manipulation;
class ManipulationAction;

// Everything the manipulation dialog can change in a manipulation, remembered
// by object: its name, which actions its tree holds and how they are linked,
// their placements and polygons, the morphology each selector uses, and what
// waits in each removed list. Restoring puts the very same actions and points
// back, so that an action brought back after a deletion keeps its rows (and
// leaves the removed list again) instead of being stored twice.
//
// A selector's morphology is remembered by Id: morphologies are saved from the
// dialog as they are edited, so a selector given back its morphology reads it
// anew rather than holding a copy older than the file.
class ManipulationSnapshot
{
public:
    explicit ManipulationSnapshot(const Manipulation* manipulation);

    // Makes the manipulation what it was when this snapshot was taken; db
    // gives selectors their morphologies. Actions and points created since
    // then stay alive in the removed lists (they have no rows, so a save only
    // frees them), where a later restore finds them. Nothing taken since may
    // have been freed: no save in between.
    void restore(Manipulation* manipulation, DB* db) const;

    bool operator==(const ManipulationSnapshot& other) const = default;

private:
    struct ActionState
    {
        Manipulation* manipulation = nullptr;
        ManipulationAction* toAction = nullptr;
        ManipulationAction* inputs[2] = {nullptr, nullptr};
        QPointF vect;
        double rot = 0;
        bool reversed = false;
        QList<ActionAreaPoint*> points;
        QList<DBElement*> removedPoints;
        int morphologyId = 0;
        bool operator==(const ActionState& other) const;
    };
    struct PointState
    {
        int index = 0;
        QPointF point;
        bool operator==(const PointState&) const = default;
    };

    void visit(ManipulationAction* action);

    QString m_name;
    ManipulationAction* m_root = nullptr;
    QList<ManipulationAction*> m_actions;
    QList<DBElement*> m_removed;
    QHash<ManipulationAction*, ActionState> m_actionStates;
    QHash<ActionAreaPoint*, PointState> m_pointStates;
};

} // namespace Tessora
