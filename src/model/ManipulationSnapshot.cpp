/*
 * Records and restores, by object, what the manipulation dialog can change in a manipulation: its
 * name, root, action list and removed list, and for each action its links, placement, area points,
 * removed points and morphology Id, plus each area point's index and position. The constructor
 * records every action the manipulation knows, live or waiting in its removed list, through
 * visit(). restore() first parks the actions the snapshot does not know in the removed list with
 * their links cut, then writes back the manipulation's fields, each recorded action's fields, and
 * last every recorded point's index and position.
 */
#include "ManipulationSnapshot.h"

#include "ActionAreaPoint.h"
#include "Manipulation.h"
#include "ManipulationAction.h"
#include "Morphology.h"

#include <QSet>

namespace Tessora {

namespace {

// The actions a manipulation holds, in its tree or waiting to be deleted.
QList<ManipulationAction*> knownActions(const QList<ManipulationAction*>& live,
                                        const QList<DBElement*>& removed)
{
    // Live actions come first, then removed ones; elements of the removed list that are not
    // actions are skipped.
    QList<ManipulationAction*> actions = live;
    for (DBElement* element : removed) {
        if (auto* action = dynamic_cast<ManipulationAction*>(element))
            actions.append(action);
    }
    return actions;
}

} // namespace

bool ManipulationSnapshot::ActionState::operator==(const ActionState& other) const
{
    // Links and points are compared as pointers, so two states match only when they hold the very
    // same objects; the morphology counts by Id alone.
    return manipulation == other.manipulation && toAction == other.toAction &&
           inputs[0] == other.inputs[0] && inputs[1] == other.inputs[1] && vect == other.vect &&
           rot == other.rot && reversed == other.reversed && points == other.points &&
           removedPoints == other.removedPoints && morphologyId == other.morphologyId;
}

ManipulationSnapshot::ManipulationSnapshot(const Manipulation* manipulation)
    : m_name(manipulation->m_name), m_root(manipulation->m_root),
      m_actions(manipulation->m_actions), m_removed(manipulation->m_data.removedElements())
{
    for (ManipulationAction* action : knownActions(m_actions, m_removed))
        visit(action);
}

void ManipulationSnapshot::visit(ManipulationAction* action)
{
    // operator[] inserts a default state for an action seen the first time; every field is then
    // overwritten.
    ActionState& state = m_actionStates[action];
    state.manipulation = action->m_manipulation;
    state.toAction = action->m_toAction;
    state.inputs[0] = action->m_inputs[0];
    state.inputs[1] = action->m_inputs[1];
    state.vect = action->m_vect;
    state.rot = action->m_rot;
    state.reversed = action->m_reversed;
    state.points = action->m_areaPoints;
    state.removedPoints = action->m_kindData.removedElements();
    state.morphologyId = action->m_morphology ? action->m_morphology->id() : 0;
    // Points already in the kind row's removed list are recorded as well, so one deleted before
    // the snapshot gets its index and position back when a restore returns it to the polygon.
    for (DBElement* element : asElements(state.points) + state.removedPoints) {
        auto* point = static_cast<ActionAreaPoint*>(element);
        m_pointStates.insert(point, {point->pointInd(), point->point()});
    }
}

void ManipulationSnapshot::restore(Manipulation* manipulation, DB* db) const
{
    // Copied before m_actions is overwritten below; wasLive then tells which actions sat in the
    // tree when the restore began.
    const QList<ManipulationAction*> live = manipulation->m_actions;
    const QSet<ManipulationAction*> wasLive(live.cbegin(), live.cend());
    QList<DBElement*> removed = m_removed;
    // Actions made since this snapshot leave the tree and wait, unlinked, in
    // the removed list: deleting one there must not reach into the tree.
    for (ManipulationAction* action : knownActions(live, manipulation->m_data.removedElements())) {
        if (m_actionStates.contains(action))
            continue;
        action->m_manipulation = nullptr;
        action->m_toAction = nullptr;
        // Both inputs are cut as well as the consumer, so freeing the action from the removed list
        // cannot touch an action the snapshot puts back.
        action->m_inputs[0] = action->m_inputs[1] = nullptr;
        removed.append(action);
    }
    manipulation->m_name = m_name;
    manipulation->m_root = m_root;
    manipulation->m_actions = m_actions;
    manipulation->m_data.setRemovedElements(removed);

    for (auto it = m_actionStates.cbegin(); it != m_actionStates.cend(); ++it) {
        ManipulationAction* action = it.key();
        action->m_manipulation = it->manipulation;
        action->m_toAction = it->toAction;
        action->m_inputs[0] = it->inputs[0];
        action->m_inputs[1] = it->inputs[1];
        action->m_vect = it->vect;
        action->m_rot = it->rot;
        action->m_reversed = it->reversed;
        // Points added since wait in the removed list like actions.
        QList<DBElement*> removedPoints = it->removedPoints;
        // Any point the snapshot never saw, whether in the polygon now or already removed, is kept
        // in the removed list rather than dropped.
        for (DBElement* point :
             asElements(action->m_areaPoints) + action->m_kindData.removedElements()) {
            if (!m_pointStates.contains(static_cast<ActionAreaPoint*>(point)))
                removedPoints.append(point);
        }
        action->m_areaPoints = it->points;
        action->m_kindData.setRemovedElements(removedPoints);
        // Only selectors that belong to a manipulation in the snapshot get a morphology; a
        // detached selector keeps what it holds.
        if (action->inputCount() == 0 && it->manipulation) {
            const int heldId = action->m_morphology ? action->m_morphology->id() : 0;
            // A selector is given a morphology anew when it holds another Id, or when it was out
            // of the tree, such as one coming back from the removed list. A recorded Id of 0 calls
            // defaultMorphology with a null db, which returns a new empty morphology of the
            // category.
            if (heldId != it->morphologyId || !wasLive.contains(action))
                action->setMorphology(it->morphologyId > 0
                                          ? new Morphology(it->morphologyId, db)
                                          : defaultMorphology(manipulation->m_category, nullptr));
        }
    }
    // Runs after every action's lists are back, and covers points in polygons and in removed lists
    // alike.
    for (auto it = m_pointStates.cbegin(); it != m_pointStates.cend(); ++it) {
        it.key()->setPointInd(it->index);
        it.key()->setPoint(it->point);
    }
}

} // namespace Tessora
