#include "ActionTreeWalk.h"

#include "DB.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace Tessora {

namespace {

// The tables of the single-input action kinds, in the order the walk up asks
// for the consumers of an action (the join's consumers come last).
struct SingleInputTable
{
    ActionTreeWalk::Kind kind;
    const char* table;
};
const SingleInputTable SingleInputTables[] = {
    {ActionTreeWalk::Crop, "CropAction"},
    {ActionTreeWalk::Remove, "RemoveAction"},
    {ActionTreeWalk::Irradiation, "IrradiationAction"},
    {ActionTreeWalk::Reverse, "ReverseAction"},
    {ActionTreeWalk::Relocate, "RelocateAction"},
};

} // namespace

template <class Value> qsizetype ActionTreeWalk::ById<Value>::position(int id) const
{
    if (ids.empty())
        return -1;
    const qint64 guess = qint64(id) - ids.front();
    if (guess >= 0 && guess < qint64(ids.size()) && ids[size_t(guess)] == id)
        return qsizetype(guess);
    const auto found = std::lower_bound(ids.cbegin(), ids.cend(), id);
    return found != ids.cend() && *found == id ? found - ids.cbegin() : -1;
}

ActionTreeWalk::ActionTreeWalk(const DB* db) : m_db(db)
{
    if (db)
        read(db);
}

void ActionTreeWalk::read(const DB* db)
{
    // NULL reads as 0, which no walk follows. Every table is read in Id
    // order, as ById keeps it.
    db->readIds(QStringLiteral("SELECT Id, MorphologyAction, RemoveAction, CropAction, JoinAction, "
                               "IrradiationAction, ReverseAction, RelocateAction FROM "
                               "ManipulationAction ORDER BY Id"),
                [this](const int* row) {
                    References references;
                    std::copy(row + 1, row + 1 + KindCount, references.begin());
                    m_actions.append(row[0], references);
                });
    db->readIds(QStringLiteral("SELECT Id, Morphology FROM MorphologyAction ORDER BY Id"),
                [this](const int* row) { m_selectedMorphology.append(row[0], row[1]); });
    for (const SingleInputTable& single : SingleInputTables)
        db->readIds(QStringLiteral("SELECT Id, FromAction FROM ") + single.table +
                        QStringLiteral(" ORDER BY Id"),
                    [this, kind = single.kind](const int* row) {
                        m_fromAction[kind].append(row[0], row[1]);
                    });
    db->readIds(QStringLiteral("SELECT Id, FromAction1, FromAction2 FROM JoinAction ORDER BY Id"),
                [this](const int* row) {
                    m_joinInputs.append(row[0], {row[1], row[2]});
                });
    db->readIds(QStringLiteral("SELECT Id, RootAction FROM Manipulation ORDER BY Id"),
                [this](const int* row) {
                    m_manipulations.append({row[0], row[1]});
                });
}

QList<int> ActionTreeWalk::morphologies() const
{
    QList<int> ids;
    if (m_db)
        m_db->readIds(QStringLiteral("SELECT Id FROM Morphology ORDER BY Id"),
                      [&ids](const int* row) { ids.append(row[0]); });
    return ids;
}

ActionTreeWalk::UpLinks ActionTreeWalk::upLinks() const
{
    // Where an action has several consumers of a kind (only a damaged file
    // has), the one taken is the first row SQLite gives when it follows the
    // library's lookup indexes: by the kind row's Id (for joins, first input
    // before second), then by the consuming action's Id. Selectors come in
    // the same order. Every reference column counts, not only the first set.
    using Key = std::tuple<int, int, int>; // input slot, kind row, consuming action
    std::array<QHash<int, Key>, KindCount> first;
    auto offer = [&first](int kind, int input, const Key& key) {
        const auto found = first[kind].constFind(input);
        if (found == first[kind].cend() || key < found.value())
            first[kind].insert(input, key);
    };
    QHash<int, QList<QPair<int, int>>> selectors; // morphology -> selector row, action
    for (size_t at = 0; at < m_actions.ids.size(); ++at) {
        const int action = m_actions.ids[at];
        const References& references = m_actions.values[at];
        const int* selected = m_selectedMorphology.find(references[Morphology]);
        if (references[Morphology] != 0 && selected)
            selectors[*selected].append({references[Morphology], action});
        for (const SingleInputTable& single : SingleInputTables) {
            const int row = references[single.kind];
            const int* input = m_fromAction[single.kind].find(row);
            if (row != 0 && input)
                offer(single.kind, *input, {0, row, action});
        }
        const QPair<int, int>* join = m_joinInputs.find(references[Join]);
        if (references[Join] != 0 && join) {
            offer(Join, join->first, {0, references[Join], action});
            offer(Join, join->second, {1, references[Join], action});
        }
    }
    UpLinks links;
    for (int kind = 0; kind < KindCount; ++kind)
        for (auto it = first[kind].cbegin(); it != first[kind].cend(); ++it)
            links.consumer[kind].insert(it.key(), std::get<2>(it.value()));
    for (auto it = selectors.begin(); it != selectors.end(); ++it) {
        std::sort(it->begin(), it->end());
        for (const auto& selector : std::as_const(*it))
            links.selectors[it.key()].append(selector.second);
    }
    return links;
}

void ActionTreeWalk::merge(Found& into, const Found& from)
{
    if (!from.matched)
        return;
    into.matched = true;
    for (const QString& name : from.names)
        if (!into.names.contains(name))
            into.names.append(name);
}

ActionTreeWalk::NameLists
ActionTreeWalk::usingMorphologies(const QHash<int, QString>& morphologies) const
{
    return walkDown([&](int kind, int reference) {
        if (kind != Morphology)
            return Found();
        const int* selected = m_selectedMorphology.find(reference);
        if (!selected)
            return Found();
        const auto name = morphologies.constFind(*selected);
        return name != morphologies.cend() ? Found{true, {name.value()}} : Found();
    });
}

ActionTreeWalk::NameLists ActionTreeWalk::containingKinds(const QHash<int, QString>& kinds) const
{
    return walkDown([&](int kind, int) {
        const auto name = kinds.constFind(kind);
        return name != kinds.cend() ? Found{true, {name.value()}} : Found();
    });
}

template <class Contribution>
ActionTreeWalk::NameLists ActionTreeWalk::walkDown(const Contribution& contribution) const
{
    NameLists lists;
    Walk walk = newWalk();
    const auto step = [&](int action) { return stepDown(action, contribution); };
    const auto follow = [this](int input) { return m_actions.position(input) >= 0; };
    for (const auto& [id, rootAction] : m_manipulations) {
        const Found found =
            follow(rootAction) ? this->walk(rootAction, walk, step, follow) : Found();
        if (found.matched)
            lists.insert(id, found.names);
    }
    return lists;
}

ActionTreeWalk::Walk ActionTreeWalk::newWalk() const
{
    Walk walk;
    walk.found.resize(m_actions.ids.size());
    walk.state.resize(m_actions.ids.size(), Walk::Unseen);
    return walk;
}

template <class StepOf, class Follow>
ActionTreeWalk::Found ActionTreeWalk::walk(int action, Walk& walk, const StepOf& step,
                                           const Follow& follow) const
{
    // One frame per action on the path; an explicit stack, as the path is as
    // long as a file makes its chains. Only actions of m_actions are walked.
    struct Frame
    {
        size_t at;
        Step step;
        int next = 0;
    };
    const auto placeOf = [this](int id) { return size_t(m_actions.position(id)); };
    if (const size_t at = placeOf(action); walk.state[at] == Walk::Done)
        return walk.found[at];
    std::vector<Frame> path;
    const auto enter = [&](int id) {
        const size_t at = placeOf(id);
        walk.state[at] = Walk::OnPath;
        path.push_back({at, step(id)});
    };
    enter(action);
    Found result;
    while (!path.empty()) {
        Frame& frame = path.back();
        if (frame.next < frame.step.nextCount) {
            const int input = frame.step.next[size_t(frame.next++)];
            if (!follow(input))
                continue;
            const size_t at = placeOf(input);
            if (walk.state[at] == Walk::Done)
                merge(frame.step.found, walk.found[at]);
            else if (walk.state[at] == Walk::Unseen)
                enter(input);
            continue;
        }
        Frame finished = std::move(path.back());
        path.pop_back();
        walk.state[finished.at] = Walk::Done;
        walk.found[finished.at] = finished.step.found;
        if (path.empty())
            result = std::move(finished.step.found);
        else
            merge(path.back().step.found, finished.step.found);
    }
    return result;
}

template <class Contribution>
ActionTreeWalk::Step ActionTreeWalk::stepDown(int action, const Contribution& contribution) const
{
    Step step;
    const References& references = *m_actions.find(action);
    int kind = 0;
    while (kind < KindCount && references[kind] == 0)
        ++kind;
    if (kind == KindCount)
        return step;
    const int reference = references[kind];
    step.found = contribution(kind, reference);
    if (kind == Join) {
        if (const QPair<int, int>* inputs = m_joinInputs.find(reference)) {
            step.add(inputs->first);
            step.add(inputs->second);
        }
    } else if (kind != Morphology) {
        if (const int* input = m_fromAction[kind].find(reference))
            step.add(*input);
    }
    return step;
}

ActionTreeWalk::NameLists
ActionTreeWalk::usedInManipulations(const QHash<int, QString>& manipulations) const
{
    // The first manipulation (lowest Id) of each root action among those
    // whose name matches.
    QHash<int, int> matchingRoots;
    for (const auto& [id, rootAction] : m_manipulations)
        if (manipulations.contains(id) && !matchingRoots.contains(rootAction))
            matchingRoots.insert(rootAction, id);

    const UpLinks links = upLinks();
    NameLists lists;
    Walk walk = newWalk();
    const auto step = [&](int action) {
        return stepUp(action, links, matchingRoots, manipulations);
    };
    // Selectors and consumers are all actions of m_actions.
    const auto follow = [](int) { return true; };
    for (const int morphology : morphologies()) {
        Found found;
        for (const int selector : links.selectors.value(morphology))
            merge(found, this->walk(selector, walk, step, follow));
        if (found.matched)
            lists.insert(morphology, found.names);
    }
    return lists;
}

ActionTreeWalk::Step ActionTreeWalk::stepUp(int action, const UpLinks& links,
                                            const QHash<int, int>& matchingRoots,
                                            const QHash<int, QString>& manipulations) const
{
    Step step;
    if (const auto root = matchingRoots.constFind(action); root != matchingRoots.cend())
        merge(step.found, {true, {manipulations.value(root.value())}});
    for (const SingleInputTable& single : SingleInputTables) {
        const auto consumer = links.consumer[single.kind].constFind(action);
        if (consumer != links.consumer[single.kind].cend())
            step.add(consumer.value());
    }
    if (const auto consumer = links.consumer[Join].constFind(action);
        consumer != links.consumer[Join].cend())
        step.add(consumer.value());
    return step;
}

} // namespace Tessora
