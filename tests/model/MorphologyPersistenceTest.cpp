/*
 * Checks that a Morphology graph is kept whole when it is saved to a DB and loaded back, once for
 * each engine row. The graph holds joints with params, and links with digits, nerves (each with a
 * tree of points) and sub joints. Each case gets a new, empty library in init, saves the rich
 * fixture graph and loads it again. The loaded graph is then checked with isEqual, with the
 * depth-first Id list from records and ids, and with selfContained. Some cases attach a
 * QStringList trace to the DB to count or inspect the statements a save or load sends, then detach
 * it with setTrace(nullptr). After each case, cleanup empties the global Catalogue.
 */
#include "Catalogue.h"
#include "DB.h"
#include "Digit.h"
#include "Joint.h"
#include "JointParam.h"
#include "Link.h"
#include "LinkSubJoint.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "MorphologyFixture.h"
#include "Nerve.h"
#include "NervePoint.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QUuid>
#include <memory>

using namespace Tessora;

namespace {

// Counts the trace entries that begin with the prefix, case-sensitively, so "INSERT" also matches
// "INSERT INTO Digit ...". An empty trace gives 0.
int countStatements(const QStringList& trace, const QString& start)
{
    int count = 0;
    for (const QString& statement : trace)
        count += statement.startsWith(start) ? 1 : 0;
    return count;
}

// Every record of the graph, depth first, for comparing Ids and owners.
QList<const DBElement*> records(const Morphology& morphology)
{
    QList<const DBElement*> result;
    // Held in a std::function so the lambda can call itself. A point is appended before its
    // children, so each nerve's tree comes out in pre-order.
    std::function<void(const NervePoint*)> points = [&](const NervePoint* point) {
        result.append(point);
        for (const NervePoint* child : point->children())
            points(child);
    };
    // The order is fixed: every joint followed by its params, then each link followed by its
    // digits, its nerves (each with its whole point tree) and its sub joints. Two graphs give the
    // same list only if their parts are in the same order.
    for (const Joint* joint : morphology.joints()) {
        result.append(joint);
        for (const JointParam* param : joint->params())
            result.append(param);
    }
    for (const Link* link : morphology.links()) {
        result.append(link);
        for (const Digit* digit : link->digits())
            result.append(digit);
        for (const Nerve* nerve : link->nerves()) {
            result.append(nerve);
            points(nerve->rootPoint());
        }
        for (const LinkSubJoint* subJoint : link->subJoints())
            result.append(subJoint);
    }
    return result;
}

// Keeps the order of the records. A record that has never been saved shows 0, as the copies case
// relies on.
QList<int> ids(const QList<const DBElement*>& elements)
{
    QList<int> result;
    for (const DBElement* element : elements)
        result.append(element->id());
    return result;
}

// Each link's joints, each sub joint's joint and each joint's links belong
// to the morphology itself.
bool selfContained(const Morphology& morphology)
{
    // A link fails if its back pointer or either end joint leads outside this morphology. A copy
    // whose links still pointed at the source's joints would be caught here.
    for (const Link* link : morphology.links()) {
        if (link->morphology() != &morphology || !morphology.joints().contains(link->fromJoint()) ||
            !morphology.joints().contains(link->toJoint()))
            return false;
        // Both directions must agree: the sub joint points to its link, and its joint points back
        // to the sub joint.
        for (const LinkSubJoint* subJoint : link->subJoints())
            if (subJoint->link() != link || subJoint->joint()->subJoint() != subJoint ||
                !morphology.joints().contains(subJoint->joint()))
                return false;
    }
    for (const Joint* joint : morphology.joints()) {
        if (joint->morphology() != &morphology)
            return false;
        // Each link a joint lists must be one of this morphology's own links, not a link of the
        // graph it was copied from.
        for (const Link* link : joint->links())
            if (!morphology.links().contains(link))
                return false;
    }
    return true;
}

} // namespace

class MorphologyPersistenceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every case on a file and on a server.
    void initTestCase_data() { Test::addEngineRows(); }
    void init();
    void cleanup();
    void richMorphologyRoundTrip();
    void storedValuesKeptAsStored();
    void loadingReadsEachTableOnce();
    void copies();
    void assignment();
    void replaceContentReplacesRows();
    void removedPartsDeletedAtSave();
    void removeDeletesWholeGraph();
    void defaultMorphology();
    void failedSaveLeavesFileAsItWas();
    void referencesSkipGraphsAndWrites();
    void indexlessFileLoadsTheSameGraph();

private:
    // Returns 0 both when save returns 0 and when the transaction failed, so one id > 0 check at
    // each call covers both failures.
    int saveRich(const QString& name);

    // Holds the library files of every case; each case adds a new file here.
    QTemporaryDir m_dir;
    DB m_db;
};

void MorphologyPersistenceTest::init()
{
    Test::useGlobalEngine();
    QVERIFY(m_dir.isValid());
    // The same DB object is reused, so the previous case's library is closed first. The UUID name
    // means every case starts from empty tables.
    m_db.close();
    QVERIFY(Test::openLibrary(
        m_db, Test::createLibrary(m_dir, QUuid::createUuid().toString(QUuid::Id128))));
}

void MorphologyPersistenceTest::cleanup()
{
    // The catalogue is reached through static calls, so clearing it stops one case's categories
    // and link types from reaching the next.
    Catalogue::clearCatalogue();
}

int MorphologyPersistenceTest::saveRich(const QString& name)
{
    std::unique_ptr<Morphology> rich(Test::richMorphology(name));
    const int id = rich->save(&m_db);
    return m_db.lastTransactionFailed() ? 0 : id;
}

void MorphologyPersistenceTest::richMorphologyRoundTrip()
{
    std::unique_ptr<Morphology> rich(Test::richMorphology(QStringLiteral("Rich")));
    const int id = rich->save(&m_db);
    QVERIFY(id > 0);
    QVERIFY(!m_db.lastTransactionFailed());
    // Ids are read after the save; none is 0, which shows that every record of the graph got a
    // row.
    const QList<int> savedIds = ids(records(*rich));
    QVERIFY(!savedIds.contains(0));
    // The library started empty, so each table count equals the number of such parts in the
    // fixture graph.
    QCOMPARE(m_db.count(QStringLiteral("Joint")), 6);
    QCOMPARE(m_db.count(QStringLiteral("JointParam")), 16);
    QCOMPARE(m_db.count(QStringLiteral("Link")), 4);
    QCOMPARE(m_db.count(QStringLiteral("Digit")), 3);
    QCOMPARE(m_db.count(QStringLiteral("Nerve")), 2);
    QCOMPARE(m_db.count(QStringLiteral("NervePoint")), 7);
    QCOMPARE(m_db.count(QStringLiteral("LinkSubJoint")), 1);
    // Snapshot of every morphology row, compared after the unchanged graph is saved again.
    const QString rows = Test::dumpTables(&m_db, Test::morphologyTables());

    Morphology loaded(id, &m_db);
    QVERIFY(loaded.isEqual(*rich));
    // Same Ids in the same depth-first order, so loading keeps the order of joints, links and each
    // nested list.
    QCOMPARE(ids(records(loaded)), savedIds);
    QVERIFY(selfContained(loaded));
    // For each joint, its links must come back in the saved order, and each param's paramInd must
    // equal its position (0, 1, 2, ...).
    for (int i = 0; i < loaded.joints().size(); ++i) {
        QList<int> loadedOrder, savedOrder;
        for (const Link* link : loaded.joints()[i]->links())
            loadedOrder.append(link->id());
        for (const Link* link : rich->joints()[i]->links())
            savedOrder.append(link->id());
        QCOMPARE(loadedOrder, savedOrder);
        for (int p = 0; p < loaded.joints()[i]->params().size(); ++p)
            QCOMPARE(loaded.joints()[i]->params()[p]->paramInd(), p);
    }
    QCOMPARE(loaded.category(), Catalogue::category(1));
    QCOMPARE(loaded.links()[2]->linkType(), Catalogue::linkType(3));
    QVERIFY(loaded.links()[1]->inverted());
    QVERIFY(loaded.links()[2]->reversed());
    QCOMPARE(loaded.links()[2]->digits()[1]->ang(), 0.7);
    QCOMPARE(loaded.joints()[4]->subJoint(), loaded.links()[0]->subJoints()[0]);
    const NervePoint* root = loaded.links()[1]->nerves()[0]->rootPoint();
    QCOMPARE(root->children().size(), 2);
    QCOMPARE(root->children()[0]->children()[1]->children()[0]->dist(), 3.0);
    QCOMPARE(root->children()[0]->parentPoint(), root);

    // Saving an unchanged loaded graph must keep its Id, send no INSERT or DELETE and leave every
    // row byte for byte as before.
    QStringList trace;
    m_db.setTrace(&trace);
    QCOMPARE(loaded.save(&m_db), id);
    m_db.setTrace(nullptr);
    QVERIFY(!m_db.lastTransactionFailed());
    QCOMPARE(countStatements(trace, QStringLiteral("INSERT")), 0);
    QCOMPARE(countStatements(trace, QStringLiteral("DELETE")), 0);
    QCOMPARE(Test::dumpTables(&m_db, Test::morphologyTables()), rows);
    QVERIFY(Morphology(id, &m_db).isEqual(loaded));
}

void MorphologyPersistenceTest::storedValuesKeptAsStored()
{
    const int id = saveRich(QStringLiteral("Rich"));
    QVERIFY(id > 0);
    // The query is wrapped in a unique_ptr only so it is deleted at the end of the statement. The
    // raw UPDATE goes around the model to show that a stored 7.5 comes back exactly.
    std::unique_ptr<QSqlQuery>(m_db.exec(QStringLiteral("UPDATE Link SET Ang = 7.5 WHERE Id = %1")
                                             .arg(Morphology(id, &m_db).links()[0]->id())));
    Morphology loaded(id, &m_db);
    QCOMPARE(loaded.links()[0]->ang(), 7.5);

    // The reversed flag of digits takes no part in the comparison.
    Morphology copy(loaded, false);
    // The copy made with false is a fresh copy, so changing it leaves the loaded graph untouched.
    copy.links()[2]->digits()[0]->toggleReversed();
    QVERIFY(copy.isEqual(loaded));
    copy.links()[2]->digits()[0]->setNumBones(9);
    QVERIFY(!copy.isEqual(loaded));
}

// Statements per load must not grow with the number of joints and links, and
// each morphology must get only its own parts when several share the tables.
void MorphologyPersistenceTest::loadingReadsEachTableOnce()
{
    // Three morphologies share the tables, and the second one is loaded. A read that took rows
    // from all of them would break the Id comparison below.
    const int first = saveRich(QStringLiteral("First"));
    std::unique_ptr<Morphology> second(Test::richMorphology(QStringLiteral("Second")));
    const int secondId = second->save(&m_db);
    Morphology small(Catalogue::category(2));
    small.setName(QStringLiteral("Small"));
    small.addJoint();
    const int smallId = small.save(&m_db);
    QVERIFY(first > 0 && secondId > 0 && smallId > 0);

    QStringList richTrace, smallTrace;
    m_db.setTrace(&richTrace);
    Morphology loaded(secondId, &m_db);
    m_db.setTrace(&smallTrace);
    Morphology loadedSmall(smallId, &m_db);
    m_db.setTrace(nullptr);

    QVERIFY(loaded.isEqual(*second));
    QCOMPARE(ids(records(loaded)), ids(records(*second)));
    QVERIFY(loadedSmall.isEqual(small));
    // Nerve points are read a tree level at a time: one statement for the
    // roots and one for the children of each level, the last finding none.
    std::function<int(const NervePoint*)> levels = [&](const NervePoint* point) {
        int below = 0;
        for (const NervePoint* child : point->children())
            below = std::max(below, levels(child));
        return 1 + below;
    };
    int deepest = 0;
    for (const Link* link : loaded.links())
        for (const Nerve* nerve : link->nerves())
            deepest = std::max(deepest, levels(nerve->rootPoint()));
    QVERIFY(deepest >= 3);
    // The small graph has one joint and no nerves, and its load takes 9 statements. The rich load
    // adds one statement for the point roots and one per level, so a deepest of 3 gives 9 + 1 + 3
    // = 13.
    QCOMPARE(smallTrace.size(), 9);
    QCOMPARE(richTrace.size(), smallTrace.size() + 1 + deepest);
}

void MorphologyPersistenceTest::copies()
{
    const int id = saveRich(QStringLiteral("Rich"));
    QVERIFY(id > 0);
    Morphology loaded(id, &m_db);
    const QString rows = Test::dumpTables(&m_db, Test::morphologyTables());

    // A copy made with false has Id 0 on every record, so saving it inserts a full second graph.
    // NervePoint then goes from 7 to 14 rows and JointParam from 16 to 32.
    Morphology fresh(loaded, false);
    QCOMPARE(fresh.id(), 0);
    for (int recordId : ids(records(fresh)))
        QCOMPARE(recordId, 0);
    QVERIFY(fresh.isEqual(loaded));
    QVERIFY(selfContained(fresh));
    fresh.setName(QStringLiteral("Rich - copy"));
    const int freshId = fresh.save(&m_db);
    QVERIFY(freshId > id);
    QVERIFY(!m_db.lastTransactionFailed());
    QCOMPARE(m_db.count(QStringLiteral("NervePoint")), 14);
    QCOMPARE(m_db.count(QStringLiteral("JointParam")), 32);
    Morphology reloaded(freshId, &m_db);
    QVERIFY(reloaded.isEqual(fresh));
    // Once the names match, the reloaded copy equals the original, so the name is the only
    // difference.
    reloaded.setName(loaded.name());
    QVERIFY(reloaded.isEqual(loaded));

    // A copy made with true keeps every Id, so its save updates rows in place. Link stays at 8
    // rows (4 + 4 from the fresh copy), and only dist changes.
    Morphology same(loaded, true);
    QCOMPARE(ids(records(same)), ids(records(loaded)));
    QVERIFY(selfContained(same));
    same.links()[1]->setDist(81);
    QCOMPARE(same.save(&m_db), id);
    QCOMPARE(m_db.count(QStringLiteral("Link")), 8);
    QCOMPARE(Morphology(id, &m_db).links()[1]->dist(), 81.0);
    QVERIFY(Test::dumpTables(&m_db, Test::morphologyTables()) != rows);
}

void MorphologyPersistenceTest::assignment()
{
    const int richId = saveRich(QStringLiteral("Rich"));
    const int otherId = saveRich(QStringLiteral("Other"));
    QVERIFY(richId > 0 && otherId > 0);
    Morphology rich(richId, &m_db);

    Morphology target(otherId, &m_db);
    // Assignment takes over the source's Id, name and graph. Because the target's old parts are
    // not marked removed, the save deletes nothing, and the other morphology keeps its 6 joints
    // (12 in all).
    target = rich;
    QCOMPARE(target.id(), richId);
    QCOMPARE(target.name(), QStringLiteral("Rich"));
    QVERIFY(target.isEqual(rich));
    QCOMPARE(ids(records(target)), ids(records(rich)));
    QVERIFY(selfContained(target));
    // The other morphology's parts were dropped, not removed.
    QVERIFY(target.data().removedElements().isEmpty());

    target.links()[2]->digits()[0]->setNumBones(5);
    QCOMPARE(target.save(&m_db), richId);
    QVERIFY(!m_db.lastTransactionFailed());
    QCOMPARE(Morphology(richId, &m_db).links()[2]->digits()[0]->numBones(), 5);
    QCOMPARE(Morphology(otherId, &m_db).joints().size(), 6);
    QCOMPARE(m_db.count(QStringLiteral("Joint")), 12);
}

void MorphologyPersistenceTest::replaceContentReplacesRows()
{
    const int richId = saveRich(QStringLiteral("Rich"));
    QVERIFY(richId > 0);
    Morphology small(Catalogue::category(1));
    small.setName(QStringLiteral("Small"));
    Joint* joint = small.addJoint();
    // Small has 2 joints and 1 link, which are the 3 records that replaceContent marks removed.
    // Unlike assignment, the target keeps its own Id and name.
    joint->connectTo(Catalogue::linkType(4), small.addJoint(), 5, 0.5, false, false, false, 1);
    const int smallId = small.save(&m_db);
    QVERIFY(smallId > 0);
    const QList<int> oldJoints{small.joints()[0]->id(), small.joints()[1]->id()};

    Morphology rich(richId, &m_db);
    Morphology target(smallId, &m_db);
    target.replaceContent(rich);
    QCOMPARE(target.id(), smallId);
    QCOMPARE(target.name(), QStringLiteral("Small"));
    QCOMPARE(target.data().removedElements().size(), 3);
    QCOMPARE(target.save(&m_db), smallId);
    QVERIFY(!m_db.lastTransactionFailed());
    // Saving the replaced content deletes the old joint rows and inserts the rich graph as new
    // rows under the small morphology's Id.
    for (int oldJoint : oldJoints)
        QVERIFY(!m_db.exists(QStringLiteral("Joint"), QStringLiteral("Id"), oldJoint));
    QCOMPARE(m_db.count(QStringLiteral("Joint")), 12);
    Morphology reloaded(smallId, &m_db);
    reloaded.setName(QStringLiteral("Rich"));
    QVERIFY(reloaded.isEqual(rich));
    QVERIFY(Morphology(richId, &m_db).isEqual(rich));
}

void MorphologyPersistenceTest::removedPartsDeletedAtSave()
{
    const int id = saveRich(QStringLiteral("Rich"));
    QVERIFY(id > 0);
    Morphology loaded(id, &m_db);
    Link* foreArm = loaded.links()[1];
    Link* hand = loaded.links()[2];
    // Removes one child point with its subtree, the second nerve, the hand link and the first
    // link's only sub joint. After the save, Digit is 0, so all 3 digits were on the hand.
    foreArm->nerves()[0]->rootPoint()->children()[0]->removePoint();
    foreArm->removeNerve(foreArm->nerves()[1]);
    QVERIFY(loaded.removeLink(hand));
    loaded.links()[0]->removeSubJoint(loaded.links()[0]->subJoints()[0]);

    QCOMPARE(loaded.save(&m_db), id);
    QVERIFY(!m_db.lastTransactionFailed());
    // After a save the removed list is empty, so a second save would not delete the same rows
    // again.
    QVERIFY(loaded.data().removedElements().isEmpty());
    QCOMPARE(m_db.count(QStringLiteral("Link")), 3);
    QCOMPARE(m_db.count(QStringLiteral("Digit")), 0);
    QCOMPARE(m_db.count(QStringLiteral("Nerve")), 1);
    QCOMPARE(m_db.count(QStringLiteral("NervePoint")), 2);
    QCOMPARE(m_db.count(QStringLiteral("LinkSubJoint")), 0);
    QVERIFY(Morphology(id, &m_db).isEqual(loaded));
}

void MorphologyPersistenceTest::removeDeletesWholeGraph()
{
    const int id = saveRich(QStringLiteral("Rich"));
    QVERIFY(id > 0);
    Morphology loaded(id, &m_db);
    // A digit is removed first, so remove() must also handle a graph that has pending removals.
    // Afterwards the Id is 0 and every table is empty.
    loaded.links()[2]->removeDigit(loaded.links()[2]->digits()[0]);
    QVERIFY(loaded.remove());
    QCOMPARE(loaded.id(), 0);
    for (const QString& table : Test::morphologyTables())
        QCOMPARE(m_db.count(table), 0);
    QVERIFY(!m_db.lastTransactionFailed());
}

void MorphologyPersistenceTest::defaultMorphology()
{
    Category* salamander = Catalogue::category(1);
    // With nothing saved in the category, an unsaved morphology with Id 0 and that category comes
    // back.
    std::unique_ptr<Morphology> empty(Tessora::defaultMorphology(salamander, &m_db));
    QCOMPARE(empty->id(), 0);
    QCOMPARE(empty->category(), salamander);
    QVERIFY(empty->joints().isEmpty());

    QVERIFY(saveRich(QStringLiteral("Mutant")) > 0);
    const int wildId = saveRich(QStringLiteral("Wild Type forelimb"));
    std::unique_ptr<Morphology> frog(Test::richMorphology(QStringLiteral("Wild Type frog")));
    frog->setCategory(Catalogue::category(2));
    const int frogId = frog->save(&m_db);
    QVERIFY(wildId > 0 && frogId > 0);

    // The test expects the morphology named "Wild Type forelimb" to be chosen over "Mutant" in
    // category 1, and the frog in category 2. Category 4 has nothing saved, so an unsaved one
    // comes back.
    std::unique_ptr<Morphology> wild(Tessora::defaultMorphology(salamander, &m_db));
    QCOMPARE(wild->id(), wildId);
    QCOMPARE(wild->joints().size(), 6);
    std::unique_ptr<Morphology> frogDefault(
        Tessora::defaultMorphology(Catalogue::category(2), &m_db));
    QCOMPARE(frogDefault->id(), frogId);
    std::unique_ptr<Morphology> insect(Tessora::defaultMorphology(Catalogue::category(4), &m_db));
    QCOMPARE(insect->id(), 0);
    QCOMPARE(insect->category(), Catalogue::category(4));
}

void MorphologyPersistenceTest::failedSaveLeavesFileAsItWas()
{
    const int id = saveRich(QStringLiteral("Rich"));
    QVERIFY(id > 0);
    Morphology loaded(id, &m_db);
    const QString rows = Test::dumpTables(&m_db, Test::morphologyTables());

    // Changes, additions, removals and a new joint and link are all made first, so one save has to
    // write all of them.
    for (Link* link : loaded.links())
        link->setDist(link->dist() + 1);
    loaded.links()[2]->addDigit(1, 0.1, 1);
    loaded.links()[1]->removeNerve(loaded.links()[1]->nerves()[1]);
    QVERIFY(loaded.removeLink(loaded.links()[3]));
    Joint* extra = loaded.addJoint();
    extra->connectTo(Catalogue::linkType(2), loaded.joints()[0], 3, 3, false, false, false, 1);
    // The fore arm cannot be written without a type: the save fails part-way.
    loaded.links()[1]->setLinkType(nullptr);

    QStringList trace;
    m_db.setTrace(&trace);
    // The save still returns the old Id; failure shows only in lastTransactionFailed. The
    // transaction depth returns to 0, and ROLLBACK is the last statement.
    QCOMPARE(loaded.save(&m_db), id);
    m_db.setTrace(nullptr);
    QVERIFY(m_db.lastTransactionFailed());
    QCOMPARE(m_db.transactionDepth(), 0);
    QCOMPARE(trace.last(), QStringLiteral("ROLLBACK;"));
    // Writes after the failing link went on inside the doomed transaction.
    QVERIFY(countStatements(trace, QStringLiteral("INSERT INTO Digit")) == 1);
    QCOMPARE(Test::dumpTables(&m_db, Test::morphologyTables()), rows);
}

void MorphologyPersistenceTest::referencesSkipGraphsAndWrites()
{
    const int id = saveRich(QStringLiteral("Rich"));
    QVERIFY(id > 0);
    const QString rows = Test::dumpTables(&m_db, Test::morphologyTables());
    DB other;
    // Same seeded catalogue: the registry loaded from the first library serves it.
    QCOMPARE(other.open(Test::createLibrary(m_dir, QStringLiteral("other.ldb"))), int(DB::Opened));
    QStringList trace;

    // Without its graph: its row alone is read and written back.
    std::unique_ptr<Morphology> named;
    {
        // The guard is a local object, so only the load inside the braces skips the graph.
        const Morphology::GraphSkipping skipping;
        named = std::make_unique<Morphology>(id, &m_db);
    }
    QVERIFY(!named->hasGraph());
    QCOMPARE(named->name(), QStringLiteral("Rich"));
    QVERIFY(named->joints().isEmpty() && named->links().isEmpty());
    QCOMPARE(named->save(&m_db), id);
    QCOMPARE(Test::dumpTables(&m_db, Test::morphologyTables()), rows);
    // Into another library it would arrive empty: refused before any write.
    other.setTrace(&trace);
    // Neither the graphless morphology nor a copy keeping its Id may be saved into another
    // library: both return 0, and the trace stays empty.
    QCOMPARE(Morphology(*named, true).save(&other), 0);
    QCOMPARE(named->save(&other), 0);
    other.setTrace(nullptr);
    QCOMPARE(trace, QStringList());
    QCOMPARE(other.count(QStringLiteral("Morphology")), 0);

    // Loaded as a reference: saved into its own library, it and the copies
    // keeping its Id write nothing; into another, all of it.
    std::unique_ptr<Morphology> reference;
    {
        // Like GraphSkipping, this guard affects only the load inside the braces.
        const DBElementData::ReferenceLoading asReference;
        reference = std::make_unique<Morphology>(id, &m_db);
    }
    Morphology kept(*reference, true);
    m_db.setTrace(&trace);
    QCOMPARE(reference->save(&m_db), id);
    // Saving the reference, or the copy that keeps its Id, into its own library sends no statement
    // at all.
    QCOMPARE(kept.save(&m_db), id);
    m_db.setTrace(nullptr);
    QCOMPARE(trace, QStringList());
    // Into another library the whole graph is written under a new Id. From then on the morphology
    // belongs to that library, so the rename is written there.
    const int copied = reference->save(&other);
    QVERIFY(copied > 0 && !other.lastTransactionFailed());
    QVERIFY(Morphology(copied, &other).isEqual(Morphology(id, &m_db)));
    // Once it belongs to the other library, a change is written as usual.
    reference->setName(QStringLiteral("Renamed"));
    QCOMPARE(reference->save(&other), copied);
    QCOMPARE(Morphology(copied, &other).name(), QStringLiteral("Renamed"));
}

namespace {

QList<int> linkIds(const Morphology& morphology)
{
    QList<int> ids;
    for (const Link* link : morphology.links())
        ids.append(link->id());
    return ids;
}

} // namespace

// Another tool's copy of a library may lack the lookup indexes; SQLite then
// returns joined rows in another order, which must not make a graph differ
// from itself.
void MorphologyPersistenceTest::indexlessFileLoadsTheSameGraph()
{
    // Limited to the file engine; the index-dropping helper works on a copied library file.
    TESSORA_FILE_ONLY();
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    int id = 0;
    {
        DB db;
        QVERIFY(Test::openLibrary(db, path));
        const std::unique_ptr<Morphology> arm(Test::richMorphology(QStringLiteral("Arm")));
        id = arm->save(&db);
        // A link added last from the first joint: its Id comes after the
        // others', its from-joint before theirs.
        QVERIFY(Test::execUnchecked(
            &db, {"INSERT INTO Link (Type, FromJoint, ToJoint, Dist, Ang, Side, Reversed, "
                  "Inverted, NumBones) SELECT 1, MIN(Id), MAX(Id), 5, 0.5, 0, 0, 0, 1 FROM Joint",
                  "INSERT INTO Digit (Link, Dist, Ang, NumBones, Reversed) SELECT MAX(Id), 2, "
                  "0.1, 3, 0 FROM Link",
                  "INSERT INTO Digit (Link, Dist, Ang, NumBones, Reversed) SELECT MAX(Id), 2, "
                  "0.2, 3, 0 FROM Link"}));
    }
    const QString copy = dir.filePath(QStringLiteral("copy.ldb"));
    QVERIFY(QFile::copy(path, copy));
    // The copy loses its lookup indexes. Both files must still give the same link order and equal
    // graphs.
    QVERIFY(Test::dropLookupIndexes(copy));
    DB indexed;
    DB indexless;
    QVERIFY(Test::openLibrary(indexed, path));
    QVERIFY(Test::openLibrary(indexless, copy));
    const Morphology fromIndexed(id, &indexed);
    const Morphology fromIndexless(id, &indexless);
    QCOMPARE(linkIds(fromIndexless), linkIds(fromIndexed));
    QVERIFY(fromIndexless.isEqual(fromIndexed));
}

TESSORA_TEST_MAIN(MorphologyPersistenceTest)
#include "MorphologyPersistenceTest.moc"
