#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace Tessora {

class DB;

// The action trees of every manipulation of a library, read once and walked in
// memory. The walks give the same answers as querying the action tables action
// by action, but a search over thousands of manipulations then costs a handful
// of statements instead of several per action.
class ActionTreeWalk
{
public:
    // Element Id -> the distinct names found for it, in the order found.
    using NameLists = QMap<int, QStringList>;

    // Reference columns of ManipulationAction, in column order.
    enum Kind
    {
        Morphology,
        Remove,
        Crop,
        Join,
        Irradiation,
        Reverse,
        Relocate,
        KindCount
    };

    explicit ActionTreeWalk(const DB* db);

    // For each manipulation whose tree selects a morphology of `morphologies`
    // (Id -> name): those morphologies' names, in the order a depth-first walk
    // from the root meets them (first input of a join first).
    NameLists usingMorphologies(const QHash<int, QString>& morphologies) const;

    // For each morphology selected in the tree of a manipulation of
    // `manipulations` (Id -> name): those manipulations' names, in the order
    // the walks up from the morphology's selectors meet them.
    NameLists usedInManipulations(const QHash<int, QString>& manipulations) const;

    // For each manipulation whose tree holds an action of a kind of `kinds`
    // (Kind -> name): those kinds' names, in the order the walk down meets them.
    NameLists containingKinds(const QHash<int, QString>& kinds) const;

private:
    using References = std::array<int, KindCount>;

    struct Found
    {
        bool matched = false;
        QStringList names;
    };
    // Rows of one table by Id, read in Id order. A library's Ids mostly run
    // without gaps, so an Id is first looked for at its distance from the
    // first; a lookup halves the rows only where rows were deleted.
    template <class Value> struct ById
    {
        std::vector<int> ids;
        std::vector<Value> values;

        void append(int id, const Value& value)
        {
            ids.push_back(id);
            values.push_back(value);
        }
        // The row's place in Id order; -1 when there is no such row.
        qsizetype position(int id) const;
        const Value* find(int id) const
        {
            const qsizetype at = position(id);
            return at < 0 ? nullptr : &values[size_t(at)];
        }
    };

    // The state of one search, by the action's place in m_actions: its
    // result once walked, and whether it is on the path being walked, which
    // a damaged file may lead round in a circle.
    struct Walk
    {
        enum State : char
        {
            Unseen,
            OnPath,
            Done
        };
        std::vector<Found> found;
        std::vector<State> state;
    };

    // What one action contributes by itself, and the actions whose results
    // it takes in: its inputs walking down (at most two), its consumers
    // walking up (at most one per kind but the morphology's).
    struct Step
    {
        Found found;
        std::array<int, KindCount - 1> next{};
        int nextCount = 0;

        void add(int action) { next[size_t(nextCount++)] = action; }
    };

    // The links the walk up follows, derived from the tables only when it runs.
    struct UpLinks
    {
        std::array<QHash<int, int>, KindCount> consumer; // action -> action using it, by kind
        QHash<int, QList<int>> selectors;                // morphology -> selecting actions
    };

    void read(const DB* db);
    // Every morphology's Id, in Id order; only the walk up needs them.
    QList<int> morphologies() const;
    UpLinks upLinks() const;
    // Walks from action, an action of m_actions, through step() with an
    // explicit stack; each action's result is kept in walk, and an action met
    // again on its own path (a loop of a damaged file) adds nothing.
    // follow(input) tells whether an input that step() named is walked at
    // all; it must hold only for actions of m_actions.
    template <class StepOf, class Follow>
    Found walk(int action, Walk& walk, const StepOf& step, const Follow& follow) const;
    // A walk that has met no action yet.
    Walk newWalk() const;
    // Walks down every manipulation's tree; contribution(kind, reference)
    // tells what an action adds by itself.
    template <class Contribution> NameLists walkDown(const Contribution& contribution) const;
    template <class Contribution> Step stepDown(int action, const Contribution& contribution) const;
    Step stepUp(int action, const UpLinks& links, const QHash<int, int>& matchingRoots,
                const QHash<int, QString>& manipulations) const;
    static void merge(Found& into, const Found& from);

    ById<References> m_actions;
    ById<int> m_selectedMorphology;                // MorphologyAction -> Morphology
    std::array<ById<int>, KindCount> m_fromAction; // kind row -> FromAction
    ById<QPair<int, int>> m_joinInputs;            // JoinAction -> FromAction1, 2
    const DB* m_db;
    QList<QPair<int, int>> m_manipulations; // Id, RootAction, by Id
};

} // namespace Tessora
