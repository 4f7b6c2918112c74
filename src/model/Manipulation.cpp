#include "Manipulation.h"

#include "Catalogue.h"
#include "Category.h"
#include "CropAction.h"
#include "DB.h"
#include "IrradiationAction.h"
#include "JoinAction.h"
#include "Morphology.h"
#include "MorphologyAction.h"
#include "PreloadedRows.h"
#include "ReadAhead.h"
#include "RelocateAction.h"
#include "RemoveAction.h"
#include "ReverseAction.h"

#include <QPair>
#include <optional>
#include <utility>

namespace Tessora {

namespace {

const char* const Table = "Manipulation";

// Tree order: an action, then its input subtrees, first input first.
void appendTree(ManipulationAction* action, QList<ManipulationAction*>& actions)
{
    if (action)
        actions += action->subtree();
}

} // namespace

Manipulation::Manipulation(DB* db, Category* category)
    : m_data(Table), m_category(category),
      m_root(new MorphologyAction(this, defaultMorphology(category, db), nullptr)), m_actions{
                                                                                        m_root}
{
}

Manipulation::Manipulation(int id, DB* db) : m_data(Table, id, db)
{
    ReadAhead::prepare(db, ReadAhead::Kind::Manipulation, id);
    // One read transaction for the whole graph, not a lock per statement;
    // rows read ahead need none.
    std::optional<DB::ReadScope> reading;
    if (!PreloadedRows::covers(db, QString::fromLatin1(Table), id))
        reading.emplace(db);
    // A missing row is its referrer's problem; there is nothing to load.
    if (!m_data.value(0).isNull()) {
        const QVariant category = m_data.value(1);
        m_category = Catalogue::category(category.toInt());
        if (!m_category)
            m_data.reportMissing("Category", category);
        m_name = m_data.value(2).toString();
        // A reference is only ever referred to by its Id: its tree stays unread.
        if (!m_data.isReference())
            m_root = loadTree(m_data.value(3));
        m_loadingIds = {};
    }
    m_data.releaseQueries();
}

Manipulation::Manipulation(const Manipulation& other, bool keepIds)
    : m_data(other.m_data, keepIds), m_category(other.m_category), m_name(other.m_name)
{
    adoptTreeOf(other, keepIds);
}

Manipulation& Manipulation::operator=(const Manipulation& other)
{
    if (&other == this)
        return *this;
    qDeleteAll(m_actions);
    m_actions.clear();
    m_data.assign(other.m_data);
    m_category = other.m_category;
    m_name = other.m_name;
    adoptTreeOf(other, true);
    return *this;
}

Manipulation::~Manipulation()
{
    qDeleteAll(m_actions);
}

ManipulationAction* Manipulation::loadTree(const QVariant& rootId)
{
    ManipulationAction* root = loadAction(rootId, nullptr, m_data, "RootAction");
    // Inputs are loaded as a walk down the tree meets them, the first input's
    // subtree before the second.
    QList<QPair<ManipulationAction*, int>> pending;
    // An action whose kind row is missing has read no input Ids (invalid, as
    // opposed to the null of a NULL column) and has no inputs to load.
    auto offerInputs = [&pending](ManipulationAction* action) {
        for (int i = action->inputCount() - 1; i >= 0; --i) {
            if (action->m_inputIds[i].isValid())
                pending.emplaceBack(action, i);
        }
    };
    if (root)
        offerInputs(root);
    while (!pending.isEmpty()) {
        const auto [consumer, slot] = pending.takeLast();
        const QVariant inputId = std::exchange(consumer->m_inputIds[slot], QVariant());
        ManipulationAction* input = loadAction(inputId, consumer, consumer->m_kindData,
                                               consumer->kindInfo().inputColumns[slot]);
        consumer->m_inputs[slot] = input;
        if (input)
            offerInputs(input);
    }
    if (root)
        m_actions = root->subtreeInputsFirst();
    return root;
}

ManipulationAction* Manipulation::loadAction(const QVariant& commonId, ManipulationAction* consumer,
                                             const DBElementData& referrer, const char* column)
{
    const int id = commonId.toInt();
    if (id == 0) {
        referrer.reportMissing(column, commonId);
        return nullptr;
    }
    // A damaged file may point back into the tree (or share a branch): an
    // action met again is treated as missing, so loading always ends and every
    // action has one consumer.
    if (m_loadingIds.contains(id)) {
        referrer.reportProblem(QStringLiteral("%1 %2 is met twice in the action tree")
                                   .arg(QString::fromLatin1(column))
                                   .arg(id));
        return nullptr;
    }
    m_loadingIds.insert(id);
    m_data.selectRelated(QStringLiteral("ManipulationAction"), id);
    if (m_data.relatedValue(0).isNull()) {
        referrer.reportMissing(column, commonId);
        return nullptr;
    }
    for (int kind = 1; kind <= ManipulationAction::KindCount; ++kind) {
        const int kindId = m_data.relatedValue(kind).toInt();
        if (kindId != 0) {
            return ManipulationAction::load(static_cast<ManipulationAction::Kind>(kind), consumer,
                                            this, kindId, id, m_data.db());
        }
    }
    referrer.reportProblem(
        QStringLiteral("%1 %2 has no kind").arg(QString::fromLatin1(column)).arg(id));
    return nullptr;
}

int Manipulation::save(DB* db)
{
    return m_data.saveRecord(db, DBElementData::ParentLink{},
                             DBElementData::Refs{{QStringLiteral("RootAction"), m_root}},
                             DB::Values{{QStringLiteral("Category"),
                                         m_category ? QVariant(m_category->id()) : QVariant()},
                                        {QStringLiteral("Name"), m_name}});
}

bool Manipulation::remove()
{
    // A reference read without its tree would leave its actions behind.
    if (m_data.isReference())
        return false;
    m_data.beginRemove();
    bool ok = m_data.purgeRemoved();
    ok = m_data.deleteRow() && ok;
    if (m_root)
        ok = m_root->remove() && ok;
    m_data.endRemove(ok);
    return ok;
}

template <class Action> Action* Manipulation::insertAfter(ManipulationAction* after)
{
    if (!m_actions.contains(after))
        return nullptr;
    auto* created = new Action(this, after, after->toAction());
    m_actions.append(created);
    link(after, created);
    return created;
}

void Manipulation::link(ManipulationAction* after, ManipulationAction* created)
{
    ManipulationAction* consumer = created->toAction();
    after->setToAction(created);
    if (consumer)
        consumer->replaceFromAction(after, created);
    else
        m_root = created;
}

RemoveAction* Manipulation::addRemoveAction(ManipulationAction* after)
{
    return insertAfter<RemoveAction>(after);
}

CropAction* Manipulation::addCropAction(ManipulationAction* after)
{
    return insertAfter<CropAction>(after);
}

IrradiationAction* Manipulation::addIrradiationAction(ManipulationAction* after)
{
    return insertAfter<IrradiationAction>(after);
}

ReverseAction* Manipulation::addReverseAction(ManipulationAction* after)
{
    return insertAfter<ReverseAction>(after);
}

RelocateAction* Manipulation::addRelocateAction(ManipulationAction* after)
{
    return insertAfter<RelocateAction>(after);
}

JoinAction* Manipulation::addJoinAction(ManipulationAction* after, Morphology* morphology)
{
    if (!m_actions.contains(after)) {
        delete morphology;
        return nullptr;
    }
    auto* selector = new MorphologyAction(this, morphology, nullptr);
    m_actions.append(selector);
    auto* join = new JoinAction(this, after, selector, after->toAction());
    m_actions.append(join);
    selector->setToAction(join);
    link(after, join);
    return join;
}

bool Manipulation::removeAction(ManipulationAction* action)
{
    if (!m_actions.contains(action))
        return false;
    const bool isRoot = action == m_root;
    // A selector has no input to take its place.
    if (action->inputCount() == 0 && (action->toAction() || isRoot))
        return false;
    ManipulationAction* input = action->unlink();
    m_actions.removeOne(action);
    m_data.markRemoved(action);
    if (isRoot)
        m_root = input;
    return true;
}

void Manipulation::takeOut(const QList<ManipulationAction*>& actions)
{
    const QSet<ManipulationAction*> leaving(actions.cbegin(), actions.cend());
    QSet<ManipulationAction*> listed;
    m_actions.removeIf([&](ManipulationAction* action) {
        if (!leaving.contains(action))
            return false;
        listed.insert(action);
        return true;
    });
    for (ManipulationAction* action : actions) {
        if (listed.contains(action))
            m_data.markRemoved(action);
    }
}

void Manipulation::adoptTreeOf(const Manipulation& other, bool keepIds)
{
    m_root = other.m_root ? other.m_root->clone(this, nullptr, keepIds) : nullptr;
    appendTree(m_root, m_actions);
}

void Manipulation::copyContentFrom(const Manipulation& other)
{
    if (&other == this)
        return;
    if (m_root)
        m_root->detach();
    m_category = other.m_category;
    m_name = other.m_name;
    adoptTreeOf(other, false);
}

bool Manipulation::isEqual(const Manipulation& other) const
{
    if (!Catalogue::sameEntry(m_category, other.m_category) || m_name != other.m_name ||
        m_actions.size() != other.m_actions.size())
        return false;
    return m_root && other.m_root ? m_root->isEqual(*other.m_root) : m_root == other.m_root;
}

QList<Morphology*> Manipulation::usedMorphologies() const
{
    return m_root ? m_root->usedMorphologies() : QList<Morphology*>();
}

} // namespace Tessora
