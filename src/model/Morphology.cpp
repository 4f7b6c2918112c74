/*
 * Loads, copies, saves, removes and compares a morphology's graph of joints and links, and edits
 * it in memory. Loading by Id reads the morphology row, then, unless a GraphSkipping scope is
 * active, builds the joints first, indexed by Id, and then the links that refer to them. Their
 * child rows come from a preloaded MorphologyRows batch when one covers the Id, else from rows
 * read for this morphology alone. Copying likewise builds joints before links through a map from
 * source joints to their copies. Removed joints and links are marked in m_data so that the next
 * save deletes their rows.
 */
#include "Morphology.h"

#include "Catalogue.h"
#include "Category.h"
#include "DB.h"
#include "Joint.h"
#include "Link.h"
#include "LinkSubJoint.h"
#include "MorphologyRows.h"
#include "PreloadedRows.h"
#include "ReadAhead.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <memory>
#include <optional>

namespace Tessora {

namespace {
// Shared by every GraphSkipping scope and read by MorphologyRows::graphsSkipped().
bool skipGraphs = false;
}

// The value in force is kept and put back by the destructor, so nested scopes unwind in reverse: a
// false scope inside a true one loads whole graphs until it ends, then skipping resumes.
Morphology::GraphSkipping::GraphSkipping(bool skip) : m_previous(skipGraphs)
{
    skipGraphs = skip;
}

Morphology::GraphSkipping::~GraphSkipping()
{
    skipGraphs = m_previous;
}

bool MorphologyRows::graphsSkipped()
{
    return skipGraphs;
}

Morphology::Morphology(Category* category) : m_data("Morphology"), m_category(category) {}

Morphology::Morphology(int id, DB* db) : m_data("Morphology", id, db)
{
    ReadAhead::prepare(db, ReadAhead::Kind::Morphology, id);
    // One read transaction for the whole graph, not a lock per statement;
    // rows read ahead need none.
    std::optional<DB::ReadScope> reading;
    // A read scope is opened only when the row was not preloaded.
    if (!PreloadedRows::covers(db, QString::fromLatin1("Morphology"), id))
        reading.emplace(db);
    // Column 1 holds the category and column 2 the name; an unknown category is reported and
    // m_category stays null.
    const QVariant category = m_data.value(1);
    m_category = Catalogue::category(category.toInt());
    if (!m_category)
        m_data.reportMissing("Category", category);
    m_name = m_data.value(2).toString();
    // No joints or links are built; with m_hasGraph false, save() writes only into the
    // morphology's own db and remove() refuses.
    if (skipGraphs) {
        m_hasGraph = false;
        m_data.releaseQueries();
        return;
    }

    const MorphologyRows* read = MorphologyRows::covering(db, id);
    std::optional<MorphologyRows> own;
    // A covering batch is used by reference; otherwise rows are read into own, which lives only
    // until the constructor returns.
    const MorphologyRows& rows = read ? *read : own.emplace(db, id);
    // Joints are loaded first so that each link can find its joints by Id.
    Link::JointsById jointsById;
    m_data.selectChildren(QStringLiteral("Joint"));
    while (m_data.nextChild()) {
        auto* joint = new Joint(this, m_data, rows);
        m_joints.append(joint);
        jointsById.insert(joint->id(), joint);
    }
    m_data.selectJoinedChildren(QStringLiteral("Link"), QStringLiteral("FromJoint"),
                                QStringLiteral("Joint"));
    while (m_data.nextChild())
        m_links.append(new Link(this, m_data, jointsById, rows));
    m_data.releaseQueries();
    // The join returns links in the order of the query plan, which depends on
    // the file's indexes; comparison and saving need one order for a graph.
    std::sort(m_links.begin(), m_links.end(), [](const Link* a, const Link* b) {
        // A link without a from-joint sorts as 0, before all others. Links (from 5, Id 9), (from
        // 3, Id 12), (from 5, Id 7) end up as 12, 7, 9.
        const int fromA = a->fromJoint() ? a->fromJoint()->id() : 0;
        const int fromB = b->fromJoint() ? b->fromJoint()->id() : 0;
        return fromA != fromB ? fromA < fromB : a->id() < b->id();
    });
}

Morphology::Morphology(const Morphology& other, bool keepIds)
    : m_data(other.m_data, keepIds), m_category(other.m_category), m_name(other.m_name),
      m_hasGraph(other.m_hasGraph)
{
    copyGraph(other, keepIds);
}

Morphology& Morphology::operator=(const Morphology& other)
{
    // Without this guard deleteGraph would free the very graph about to be copied.
    if (this == &other)
        return *this;
    // The old joints and links are freed outright, not marked removed, so their rows are not
    // deleted on save.
    deleteGraph();
    m_data.assign(other.m_data);
    m_category = other.m_category;
    m_name = other.m_name;
    m_hasGraph = other.m_hasGraph;
    copyGraph(other, true);
    return *this;
}

Morphology::~Morphology()
{
    deleteGraph();
}

void Morphology::copyGraph(const Morphology& other, bool keepIds)
{
    Link::JointCopies copies;
    // Joints must be copied first: each link copy looks up the copies of its joints in this map.
    copies.reserve(other.m_joints.size());
    for (const Joint* joint : other.m_joints) {
        auto* copy = new Joint(*joint, this, keepIds);
        m_joints.append(copy);
        copies.insert(joint, copy);
    }
    for (const Link* link : other.m_links)
        m_links.append(new Link(*link, this, copies, keepIds));
}

void Morphology::deleteGraph()
{
    qDeleteAll(m_links);
    m_links.clear();
    qDeleteAll(m_joints);
    m_joints.clear();
}

int Morphology::save(DB* db)
{
    // When m_data reports the morphology is stored in db, its Id is returned without writing
    // anything.
    if (m_data.storedIn(db))
        return id();
    // A morphology without its graph is written only into its own db and only when it has an Id;
    // otherwise 0 is returned.
    if (!m_hasGraph && (db != m_data.db() || id() == 0))
        return 0;
    bool ok = m_data.beginSave(db);
    // The call comes before && ok, so every step still runs after an earlier failure while ok
    // gathers all failures.
    ok = m_data.saveRow(
             {{QStringLiteral("Category"), m_category ? QVariant(m_category->id()) : QVariant()},
              {QStringLiteral("Name"), m_name}}) &&
         ok;
    // Joints are saved before the links that refer to them.
    ok = m_data.saveAll(m_joints) && ok;
    ok = m_data.saveAll(m_links) && ok;
    m_data.endSave(ok);
    return m_data.id();
}

bool Morphology::remove()
{
    // Without its graph it would leave its joints and links behind.
    if (!m_hasGraph)
        return false;
    m_data.beginRemove();
    bool ok = m_data.purgeRemoved();
    // Links are removed before the joints they refer to, and the row is deleted last.
    ok = DBElementData::removeAll(m_links) && ok;
    ok = DBElementData::removeAll(m_joints) && ok;
    ok = m_data.deleteRow() && ok;
    m_data.endRemove(ok);
    return ok;
}

bool Morphology::isEqual(const Morphology& other) const
{
    // Joints and links are compared pairwise by position, so two equal graphs must hold them in
    // the same order; loading sorts the links for that.
    if (!Catalogue::sameEntry(m_category, other.m_category) || m_name != other.m_name ||
        m_joints.size() != other.m_joints.size() || m_links.size() != other.m_links.size())
        return false;
    for (qsizetype i = 0; i < m_joints.size(); ++i)
        if (!m_joints.at(i)->isEqual(*other.m_joints.at(i)))
            return false;
    for (qsizetype i = 0; i < m_links.size(); ++i)
        if (!m_links.at(i)->isEqual(*other.m_links.at(i)))
            return false;
    return true;
}

int Morphology::graphParts() const
{
    // Counts parts by flood fill with an explicit stack. Joints A, B and C with a single link A–B
    // give 2 parts; a morphology without joints gives 0.
    QSet<const Joint*> reached;
    QList<const Joint*> pending;
    auto reach = [&](const Joint* joint) {
        if (joint && !reached.contains(joint)) {
            reached.insert(joint);
            pending.append(joint);
        }
    };
    auto reachLink = [&](const Link* link) {
        reach(link->fromJoint());
        reach(link->toJoint());
        for (const LinkSubJoint* subJoint : link->subJoints())
            reach(subJoint->joint());
    };
    int parts = 0;
    for (const Joint* start : m_joints) {
        if (reached.contains(start))
            continue;
        ++parts;
        reach(start);
        while (!pending.isEmpty()) {
            // takeLast makes the walk depth-first; the order does not change the count.
            const Joint* joint = pending.takeLast();
            // A link joins its two end joints and the joints of its sub joints; a joint's sub
            // joint draws in the link it lies on.
            for (const Link* link : joint->links())
                reachLink(link);
            if (joint->subJoint() && joint->subJoint()->link())
                reachLink(joint->subJoint()->link());
        }
    }
    return parts;
}

Joint* Morphology::addJoint()
{
    auto* joint = new Joint(this);
    m_joints.append(joint);
    return joint;
}

Link* Morphology::addLink(LinkType* linkType, Joint* from, Joint* to, double dist, double ang,
                          bool side, bool reversed, bool inverted, int numBones)
{
    // Links between joints of different morphologies are refused.
    if (!from || !to || from->morphology() != this || to->morphology() != this)
        return nullptr;
    auto* link = new Link(linkType, from, to, dist, ang, side, reversed, inverted, numBones);
    m_links.append(link);
    return link;
}

bool Morphology::removeLink(Link* link)
{
    if (!m_links.removeOne(link))
        return false;
    link->detach();
    m_data.markRemoved(link);
    return true;
}

bool Morphology::removeJoint(Joint* joint)
{
    if (!m_joints.removeOne(joint))
        return false;
    joint->m_morphology = nullptr;
    if (joint->m_subJoint)
        joint->m_subJoint->detach();
    // A copy is walked so that whatever removeLink does to the joint's list cannot disturb the
    // loop.
    const QList<Link*> links = joint->m_links;
    for (Link* link : links)
        removeLink(link);
    m_data.markRemoved(joint);
    return true;
}

void Morphology::clearContent()
{
    // Links go first, so each removeJoint finds no links left to remove.
    while (!m_links.isEmpty())
        removeLink(m_links.first());
    while (!m_joints.isEmpty())
        removeJoint(m_joints.first());
}

void Morphology::replaceContent(const Morphology& other)
{
    if (this == &other)
        return;
    clearContent();
    // The copies get no Ids and are saved as new rows, while the old parts wait in the removed
    // list.
    copyGraph(other, false);
}

Morphology* defaultMorphology(Category* category, DB* db)
{
    if (category && db) {
        // Both category and db are needed for the lookup; the category Id is placed into the
        // statement as a number.
        std::unique_ptr<QSqlQuery> query(db->exec(
            QStringLiteral("SELECT Id FROM Morphology WHERE Category = %1 AND Name LIKE 'Wild "
                           "Type%' LIMIT 1")
                .arg(category->id())));
        // Without ORDER BY, which match LIMIT 1 returns depends on the query plan.
        if (db->next(*query))
            return new Morphology(query->value(0).toInt(), db);
    }
    // Reached when category or db is null or nothing matches; the result has no Id until it is
    // saved.
    return new Morphology(category);
}

} // namespace Tessora
