/*
 * Tests Manipulation, a tree of actions whose root is rootAction(), whose leaves are Morphology
 * selectors and whose actions() list holds every action of the tree. The helpers read the tree
 * back through input(i) and toAction(): describe prints it, consistent checks that the tree, the
 * list and the back links agree, and postOrder checks the order of the list. The tests cover
 * inserting and removing actions, area point indices, the rows a save writes, loading, copying,
 * assignment, comparison tolerances and trees loaded from damaged rows. Each test runs once per
 * engine row from initTestCase_data; init opens a new library in a new temporary directory and
 * cleanup closes the database before deleting that directory.
 */
#include "Manipulation.h"

#include "ActionAreaPoint.h"
#include "Catalogue.h"
#include "CropAction.h"
#include "DB.h"
#include "DBElementData.h"
#include "IrradiationAction.h"
#include "JoinAction.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "MorphologyAction.h"
#include "RelocateAction.h"
#include "RemoveAction.h"
#include "ReverseAction.h"
#include "TestSupport.h"

#include <QApplication>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;
using Kind = ManipulationAction::Kind;

namespace {

constexpr int Salamander = 1;

QString kindName(const ManipulationAction* action)
{
    // The action's table name without its last six characters: a table "JoinAction" gives "Join".
    return QString::fromLatin1(action->kindInfo().table).chopped(6);
}

QStringList kinds(const QList<ManipulationAction*>& actions)
{
    QStringList names;
    for (const ManipulationAction* action : actions)
        names.append(kindName(action));
    return names;
}

// "Join(Reverse(Morphology),-)": the tree below action, "-" for a missing input.
QString describe(const ManipulationAction* action)
{
    // A missing input prints as "-", so a join whose second input is absent reads
    // "Join(Morphology,-)"; an action without inputs prints its kind alone.
    if (!action)
        return QStringLiteral("-");
    QStringList inputs;
    for (int i = 0; i < action->inputCount(); ++i)
        inputs.append(describe(action->input(i)));
    return inputs.isEmpty() ? kindName(action) : kindName(action) + '(' + inputs.join(',') + ')';
}

// Collects in pre-order, each action before its inputs and the inputs from first to last; missing
// inputs are skipped, so they add nothing to the count.
void collectTree(ManipulationAction* action, QList<ManipulationAction*>& tree)
{
    if (!action)
        return;
    tree.append(action);
    for (int i = 0; i < action->inputCount(); ++i)
        collectTree(action->input(i), tree);
}

// Every action of the list is in the tree exactly once and vice versa, and the
// links between consumers and inputs agree.
bool consistent(const Manipulation& manipulation)
{
    // A null root gives an empty tree, which agrees only with an empty list.
    QList<ManipulationAction*> tree;
    collectTree(manipulation.rootAction(), tree);
    if (tree.size() != manipulation.actions().size())
        return false;
    for (ManipulationAction* action : tree) {
        if (!manipulation.actions().contains(action) || action->manipulation() != &manipulation)
            return false;
        for (int i = 0; i < action->inputCount(); ++i) {
            // Each present input must name this action as its consumer.
            if (action->input(i) && action->input(i)->toAction() != action)
                return false;
        }
    }
    // The root must have no consumer.
    return !manipulation.rootAction() || !manipulation.rootAction()->toAction();
}

// Inputs come before their consumer.
bool postOrder(const QList<ManipulationAction*>& actions)
{
    for (int i = 0; i < actions.size(); ++i) {
        for (int j = 0; j < actions.at(i)->inputCount(); ++j) {
            // indexOf returns -1 for a missing input, so a null input never fails this check; an
            // input found at or after its consumer does.
            if (actions.indexOf(actions.at(i)->input(j)) >= i)
                return false;
        }
    }
    return true;
}

int count(DB& db, const QString& sql)
{
    std::unique_ptr<QSqlQuery> query(db.exec(sql));
    // -1 when the query yields no row.
    return query->next() ? query->value(0).toInt() : -1;
}

QVariant scalar(DB& db, const QString& sql)
{
    std::unique_ptr<QSqlQuery> query(db.exec(sql));
    // A null QVariant when the query yields no row.
    return query->next() ? query->value(0) : QVariant();
}

ManipulationAction* insertAction(Manipulation& manipulation, Kind kind, ManipulationAction* after,
                                 Morphology* morphology)
{
    // Only a join takes the morphology, for its second selector; Kind::Morphology yields nullptr
    // because this helper inserts no selectors.
    switch (kind) {
    case Kind::Remove:
        return manipulation.addRemoveAction(after);
    case Kind::Crop:
        return manipulation.addCropAction(after);
    case Kind::Irradiation:
        return manipulation.addIrradiationAction(after);
    case Kind::Reverse:
        return manipulation.addReverseAction(after);
    case Kind::Relocate:
        return manipulation.addRelocateAction(after);
    case Kind::Join:
        return manipulation.addJoinAction(after, morphology);
    case Kind::Morphology:
        break;
    }
    return nullptr;
}

ManipulationAction* firstOfKind(const Manipulation& manipulation, Kind kind)
{
    // The first action of that kind in the list's order, or nullptr if none.
    for (ManipulationAction* action : manipulation.actions()) {
        if (action->kind() == kind)
            return action;
    }
    return nullptr;
}

// Pre-order of the fixture's twelve actions, the order a copy lists them in. With the input counts
// of each kind the tree reads
// Relocate(Join(Join(Crop(Remove(Morphology)),Reverse(Irradiation(Morphology))),Join(Morphology,Morphology))).
const QStringList TreeOrder = {"Relocate",   "Join",       "Join",       "Crop",
                               "Remove",     "Morphology", "Reverse",    "Irradiation",
                               "Morphology", "Join",       "Morphology", "Morphology"};
// The same tree in post-order, each action after its inputs, the order a loaded manipulation lists
// them in, ending with the root Relocate.
const QStringList PostOrder = {"Morphology",  "Remove",  "Crop", "Morphology",
                               "Irradiation", "Reverse", "Join", "Morphology",
                               "Morphology",  "Join",    "Join", "Relocate"};

} // namespace

class ManipulationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every case on a file and on a server.
    void initTestCase_data() { Test::addEngineRows(); }
    void init();
    void cleanup();

    void newManipulationStartsWithOneSelector_data();
    void newManipulationStartsWithOneSelector();
    void insertAfter_data();
    void insertAfter();
    void insertRefusesForeignActions();
    void removeActionReconnectsChain();
    void removeActionRefusals();
    void removeJoinDropsSecondBranch();
    void areaPointsKeepTheirIndices();
    void saveNewManipulationWritesEveryRow();
    void roundTripEveryKind();
    void copyContentFromReplacesActionRows();
    void assignmentTakesOverRows();
    void removeDeletesTreeButNotMorphologies();
    void referenceReadsItsRowAlone();
    void comparison_data();
    void comparison();
    void damagedTree_data();
    void damagedTree();

private:
    // A new directory and library for each test, so rows and Ids from one test never reach the
    // next.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DB> m_db;
};

void ManipulationTest::init()
{
    Test::useGlobalEngine();
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<DB>();
    QVERIFY(Test::openLibrary(*m_db, Test::createLibrary(*m_dir)));
}

void ManipulationTest::cleanup()
{
    // The database is closed before its directory is deleted.
    m_db.reset();
    m_dir.reset();
}

void ManipulationTest::newManipulationStartsWithOneSelector_data()
{
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<bool>("selected");
    QTest::newRow("wild type stored") << QStringLiteral("Wild Type forelimb") << true;
    QTest::newRow("no wild type") << QStringLiteral("Mutant forelimb") << false;
}

// A new manipulation holds one Morphology action, which is both its root and its only list entry.
// In the first row the stored morphology named "Wild Type forelimb" is preselected; otherwise the
// selector holds a morphology with Id 0 and an empty name.
void ManipulationTest::newManipulationStartsWithOneSelector()
{
    QFETCH(QString, storedName);
    QFETCH(bool, selected);
    std::unique_ptr<Morphology> stored(Test::saveMorphology(m_db.get(), storedName));

    Manipulation manipulation(m_db.get(), Catalogue::category(Salamander));
    QCOMPARE(manipulation.actions().size(), 1);
    ManipulationAction* root = manipulation.rootAction();
    QCOMPARE(manipulation.actions().first(), root);
    QCOMPARE(root->kind(), Kind::Morphology);
    QVERIFY(!root->toAction());
    QCOMPARE(root->manipulation(), &manipulation);
    QVERIFY(root->morphology());
    QCOMPARE(root->morphology()->id(), selected ? stored->id() : 0);
    QCOMPARE(root->morphology()->name(), selected ? storedName : QString());
    QCOMPARE(manipulation.usedMorphologies(), QList<Morphology*>{root->morphology()});
}

void ManipulationTest::insertAfter_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("afterRoot");
    const QList<QPair<const char*, Kind>> kinds = {
        {"remove", Kind::Remove},           {"crop", Kind::Crop},
        {"irradiation", Kind::Irradiation}, {"reverse", Kind::Reverse},
        {"relocate", Kind::Relocate},       {"join", Kind::Join}};
    for (const auto& [name, kind] : kinds) {
        QTest::addRow("%s after the root", name) << kind << true;
        QTest::addRow("%s after a non-root action", name) << kind << false;
    }
}

void ManipulationTest::insertAfter()
{
    QFETCH(Kind, kind);
    QFETCH(bool, afterRoot);
    Manipulation manipulation(m_db.get(), Catalogue::category(Salamander));
    ManipulationAction* selector = manipulation.rootAction();
    // For afterRoot there is no consumer; otherwise a reverse action consumes the selector, so the
    // insert must splice the new action in between.
    ManipulationAction* consumer = afterRoot ? nullptr : manipulation.addReverseAction(selector);
    const int before = manipulation.actions().size();

    // Only a join takes this morphology; for every other kind it is deleted below.
    auto* graft = new Morphology(Catalogue::category(Salamander));
    ManipulationAction* added = insertAction(manipulation, kind, selector, graft);
    QVERIFY(added);
    QCOMPARE(added->kind(), kind);
    QCOMPARE(added->manipulation(), &manipulation);
    QCOMPARE(added->input(0), selector);
    QCOMPARE(selector->toAction(), added);
    // A new action goes to the end of the list and starts with zero vector and rotation, not
    // reversed and without area points.
    QCOMPARE(manipulation.actions().last(), added);
    QCOMPARE(added->vect(), QPointF(0, 0));
    QCOMPARE(added->rot(), 0.0);
    QVERIFY(!added->reversed());
    QVERIFY(added->areaPoints().isEmpty());
    if (afterRoot) {
        QCOMPARE(manipulation.rootAction(), added);
        QVERIFY(!added->toAction());
    } else {
        QCOMPARE(manipulation.rootAction(), consumer);
        QCOMPARE(consumer->input(0), added);
        QCOMPARE(added->toAction(), consumer);
    }
    if (kind == Kind::Join) {
        ManipulationAction* second = added->input(1);
        QCOMPARE(second->kind(), Kind::Morphology);
        QCOMPARE(second->morphology(), graft);
        QCOMPARE(second->toAction(), added);
        // A join also adds a selector for its graft, listed just before the join, so the list
        // grows by two.
        QCOMPARE(manipulation.actions().at(manipulation.actions().size() - 2), second);
        QCOMPARE(manipulation.actions().size(), before + 2);
    } else {
        delete graft;
        QCOMPARE(manipulation.actions().size(), before + 1);
    }
    QVERIFY(consistent(manipulation));
}

void ManipulationTest::insertRefusesForeignActions()
{
    Manipulation manipulation(m_db.get(), Catalogue::category(Salamander));
    Manipulation other(m_db.get(), Catalogue::category(Salamander));
    // Inserting after another manipulation's action or after null returns null and changes neither
    // manipulation.
    QVERIFY(!manipulation.addCropAction(other.rootAction()));
    QVERIFY(!manipulation.addRemoveAction(nullptr));
    QVERIFY(!manipulation.addJoinAction(other.rootAction(), new Morphology));
    QCOMPARE(manipulation.actions().size(), 1);
    QCOMPARE(other.rootAction()->toAction(), nullptr);
}

void ManipulationTest::removeActionReconnectsChain()
{
    Manipulation manipulation(m_db.get(), Catalogue::category(Salamander));
    ManipulationAction* selector = manipulation.rootAction();
    RemoveAction* remove = manipulation.addRemoveAction(selector);
    CropAction* crop = manipulation.addCropAction(remove);

    // Removing a middle action hands its input to its consumer, and the removed action no longer
    // belongs to any manipulation.
    QVERIFY(manipulation.removeAction(remove));
    QCOMPARE(crop->fromAction(), selector);
    QCOMPARE(selector->toAction(), crop);
    QVERIFY(!remove->manipulation());
    QCOMPARE(manipulation.actions(), (QList<ManipulationAction*>{selector, crop}));

    // Removing the root makes its input the new root, with no consumer.
    QVERIFY(manipulation.removeAction(crop));
    QCOMPARE(manipulation.rootAction(), selector);
    QVERIFY(!selector->toAction());
    QCOMPARE(manipulation.actions(), QList<ManipulationAction*>{selector});
    QVERIFY(consistent(manipulation));
}

void ManipulationTest::removeActionRefusals()
{
    Manipulation manipulation(m_db.get(), Catalogue::category(Salamander));
    ManipulationAction* rootSelector = manipulation.rootAction();
    // The root selector, both inputs of a join, another manipulation's action and null are all
    // refused, leaving both trees as they were.
    QVERIFY(!manipulation.removeAction(rootSelector));

    JoinAction* join = manipulation.addJoinAction(rootSelector, new Morphology);
    QVERIFY(!manipulation.removeAction(join->fromAction1()));
    QVERIFY(!manipulation.removeAction(join->fromAction2()));
    Manipulation other(m_db.get(), Catalogue::category(Salamander));
    ReverseAction* foreign = other.addReverseAction(other.rootAction());
    QVERIFY(!manipulation.removeAction(foreign));
    QVERIFY(!manipulation.removeAction(nullptr));

    // Root selector, graft selector and join.
    QCOMPARE(manipulation.actions().size(), 3);
    QCOMPARE(manipulation.rootAction(), join);
    QCOMPARE(other.actions().size(), 2);
    QVERIFY(consistent(manipulation));
    QVERIFY(consistent(other));
}

void ManipulationTest::removeJoinDropsSecondBranch()
{
    Manipulation manipulation(m_db.get(), Catalogue::category(Salamander));
    manipulation.setName("Graft");
    ManipulationAction* first = manipulation.rootAction();
    first->morphology()->setName("Graft stump");
    JoinAction* join =
        manipulation.addJoinAction(first, Test::saveMorphology(m_db.get(), "Graft arm"));
    ManipulationAction* second = join->fromAction2();
    CropAction* crop = manipulation.addCropAction(second);
    crop->addAreaPoint({1, 1});
    ReverseAction* reverse = manipulation.addReverseAction(join);
    const int id = manipulation.save(m_db.get());
    QVERIFY(id > 0 && !m_db->lastTransactionFailed());
    // Selector, join, graft selector, crop and reverse.
    QCOMPARE(m_db->count("ManipulationAction"), 5);
    const int morphologies = m_db->count("Morphology");

    // Removing a join keeps its first input, hands it to the join's consumer, and drops the whole
    // second branch, here the graft selector and its crop.
    QVERIFY(manipulation.removeAction(join));
    QCOMPARE(reverse->fromAction(), first);
    QCOMPARE(first->toAction(), reverse);
    QCOMPARE(manipulation.actions(), (QList<ManipulationAction*>{first, reverse}));
    QVERIFY(!second->manipulation());
    QVERIFY(!crop->manipulation());
    QVERIFY(consistent(manipulation));

    // Saving under the same Id deletes the dropped rows, but the graft morphology's row stays, so
    // the Morphology count is unchanged.
    QCOMPARE(manipulation.save(m_db.get()), id);
    QVERIFY(!m_db->lastTransactionFailed());
    QCOMPARE(m_db->count("ManipulationAction"), 2);
    QCOMPARE(m_db->count("JoinAction"), 0);
    QCOMPARE(m_db->count("CropAction"), 0);
    QCOMPARE(m_db->count("CropActionAreaPoint"), 0);
    QCOMPARE(m_db->count("MorphologyAction"), 1);
    QCOMPARE(m_db->count("Morphology"), morphologies);
    QCOMPARE(describe(Manipulation(id, m_db.get()).rootAction()),
             QStringLiteral("Reverse(Morphology)"));
}

void ManipulationTest::areaPointsKeepTheirIndices()
{
    Manipulation manipulation(m_db.get(), Catalogue::category(Salamander));
    manipulation.setName("Cut");
    manipulation.rootAction()->morphology()->setName("Cut stump");
    RelocateAction* relocate = manipulation.addRelocateAction(manipulation.rootAction());
    // Trace of the inserts: no index appends, giving [1]; -1 appends, [1,3]; 0 inserts at the
    // front, [0,1,3]; 2 inserts before {3,0}, [0,1,2,3]; 99 is beyond the end and appends, giving
    // five points.
    relocate->addAreaPoint({1, 0});
    relocate->addAreaPoint({3, 0}, -1);
    relocate->addAreaPoint({0, 0}, 0);
    relocate->addAreaPoint({2, 0}, 2);
    relocate->addAreaPoint({4, 0}, 99);
    QCOMPARE(relocate->polygon(), (QVector<QPointF>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
    // pointInd always matches the position, so the indices are renumbered after every insert.
    for (int i = 0; i < relocate->areaPoints().size(); ++i)
        QCOMPARE(relocate->areaPoints().at(i)->pointInd(), i);
    const int id = manipulation.save(m_db.get());
    QCOMPARE(m_db->count("RelocateActionAreaPoint"), 5);

    // Removing index 1 drops {1,0}; with four points left, 4 and -1 are out of range and refused.
    QVERIFY(relocate->removeAreaPoint(1));
    QVERIFY(!relocate->removeAreaPoint(4));
    QVERIFY(!relocate->removeAreaPoint(-1));
    QCOMPARE(relocate->polygon(), (QVector<QPointF>{{0, 0}, {2, 0}, {3, 0}, {4, 0}}));
    for (int i = 0; i < relocate->areaPoints().size(); ++i)
        QCOMPARE(relocate->areaPoints().at(i)->pointInd(), i);
    manipulation.save(m_db.get());
    QVERIFY(!m_db->lastTransactionFailed());
    // The save rewrites the area point rows, leaving four.
    QCOMPARE(m_db->count("RelocateActionAreaPoint"), 4);
    Manipulation loaded(id, m_db.get());
    QCOMPARE(loaded.rootAction()->polygon(), relocate->polygon());
}

void ManipulationTest::saveNewManipulationWritesEveryRow()
{
    Manipulation manipulation(m_db.get(), Catalogue::category(Salamander));
    manipulation.setName("Cut");
    ManipulationAction* selector = manipulation.rootAction();
    selector->morphology()->setName("Cut stump");
    RemoveAction* remove = manipulation.addRemoveAction(selector);
    remove->addAreaPoint({1, 2});
    remove->addAreaPoint({3, 4});

    QStringList trace;
    m_db->setTrace(&trace);
    const int id = manipulation.save(m_db.get());
    m_db->setTrace(nullptr);
    QVERIFY(id > 0);
    QVERIFY(!m_db->lastTransactionFailed());
    QStringList inserted;
    // The third word of "INSERT INTO Table ..." is the table name.
    for (const QString& statement : std::as_const(trace)) {
        if (statement.startsWith("INSERT INTO "))
            inserted.append(statement.section(' ', 2, 2));
    }
    // Inputs are written before their consumers and kind rows before the common ManipulationAction
    // row, so the Manipulation row, which names the root, comes last.
    QCOMPARE(inserted,
             (QStringList{"Morphology", "MorphologyAction", "ManipulationAction", "RemoveAction",
                          "RemoveActionAreaPoint", "RemoveActionAreaPoint", "ManipulationAction",
                          "Manipulation"}));
    // The whole save is one transaction, with one BEGIN and one COMMIT.
    QCOMPARE(trace.filter(QRegularExpression("^BEGIN")).size(), 1);
    QCOMPARE(trace.count("COMMIT;"), 1);

    // Manipulation.RootAction and RemoveAction.FromAction hold common ManipulationAction Ids, not
    // kind row Ids.
    QCOMPARE(scalar(*m_db, QString("SELECT RootAction FROM Manipulation WHERE Id = %1").arg(id)),
             QVariant(remove->commonId()));
    QCOMPARE(scalar(*m_db,
                    QString("SELECT FromAction FROM RemoveAction WHERE Id = %1").arg(remove->id())),
             QVariant(selector->commonId()));
    // The common row names its kind row in exactly one column and leaves every other kind column
    // NULL.
    QCOMPARE(count(*m_db, QString("SELECT COUNT(*) FROM ManipulationAction WHERE Id = %1 AND "
                                  "RemoveAction = %2 AND MorphologyAction IS NULL AND CropAction "
                                  "IS NULL AND JoinAction IS NULL AND IrradiationAction IS NULL "
                                  "AND ReverseAction IS NULL AND RelocateAction IS NULL")
                              .arg(remove->commonId())
                              .arg(remove->id())),
             1);
    QCOMPARE(count(*m_db, QString("SELECT COUNT(*) FROM RemoveActionAreaPoint WHERE RemoveAction "
                                  "= %1")
                              .arg(remove->id())),
             2);
    QCOMPARE(scalar(*m_db, QString("SELECT Morphology FROM MorphologyAction WHERE Id = %1")
                               .arg(selector->id())),
             QVariant(selector->morphology()->id()));
}

void ManipulationTest::roundTripEveryKind()
{
    std::unique_ptr<Manipulation> built(Test::everyKindManipulation(m_db.get(), "All kinds"));
    QCOMPARE(kinds(built->actions()).size(), TreeOrder.size());
    const int id = built->save(m_db.get());
    QVERIFY(id > 0 && !m_db->lastTransactionFailed());
    const QStringList tables =
        Test::manipulationTables() + QStringList{"Morphology", "Joint", "JointParam", "Link"};
    const QString saved = Test::dumpTables(m_db.get(), tables);

    Manipulation loaded(id, m_db.get());
    // A loaded manipulation lists its actions in post-order with the root last.
    QCOMPARE(kinds(loaded.actions()), PostOrder);
    QVERIFY(postOrder(loaded.actions()));
    QCOMPARE(loaded.actions().last(), loaded.rootAction());
    QVERIFY(consistent(loaded));
    QVERIFY(loaded.isEqual(*built));
    QVERIFY(built->isEqual(loaded));
    QCOMPARE(loaded.rootAction()->commonId(), built->rootAction()->commonId());
    QCOMPARE(loaded.rootAction()->vect(), QPointF(12.0, -4.0));
    QCOMPARE(loaded.rootAction()->rot(), 0.75);
    QVERIFY(loaded.rootAction()->reversed());
    QCOMPARE(loaded.rootAction()->polygon(), built->rootAction()->polygon());
    QStringList used;
    for (const Morphology* morphology : loaded.usedMorphologies())
        used.append(morphology->name());
    QCOMPARE(used, (QStringList{"All kinds arm", "All kinds graft", "All kinds left",
                                "All kinds right"}));

    // Saving an unchanged loaded manipulation keeps its Id and leaves every dumped table exactly
    // as it was.
    QCOMPARE(loaded.save(m_db.get()), id);
    QVERIFY(!m_db->lastTransactionFailed());
    QCOMPARE(Test::dumpTables(m_db.get(), tables), saved);

    // With false the copy carries no Ids, lists its actions in pre-order, and still refers to the
    // same stored morphologies, whose Ids it keeps.
    Manipulation copy(loaded, false);
    QCOMPARE(kinds(copy.actions()), TreeOrder);
    QVERIFY(consistent(copy));
    QVERIFY(copy.isEqual(loaded));
    QCOMPARE(copy.id(), 0);
    for (const ManipulationAction* action : copy.actions())
        QVERIFY(action->id() == 0 && action->commonId() == 0);
    for (int i = 0; i < copy.usedMorphologies().size(); ++i)
        QCOMPARE(copy.usedMorphologies().at(i)->id(), loaded.usedMorphologies().at(i)->id());
}

void ManipulationTest::copyContentFromReplacesActionRows()
{
    // The target's rows come first, so that SQLite cannot hand their Ids out again.
    Manipulation target(m_db.get(), Catalogue::category(Salamander));
    target.setName("Target");
    target.rootAction()->morphology()->setName("Target stump");
    target.addReverseAction(target.rootAction());
    const int targetId = target.save(m_db.get());
    std::unique_ptr<Manipulation> source(Test::everyKindManipulation(m_db.get(), "Source"));
    const int sourceId = source->save(m_db.get());
    QVERIFY(sourceId > 0 && targetId > 0 && !m_db->lastTransactionFailed());
    QList<int> oldCommonIds;
    for (const ManipulationAction* action : target.actions())
        oldCommonIds.append(action->commonId());
    const int morphologies = m_db->count("Morphology");

    Manipulation loadedSource(sourceId, m_db.get());
    // edited is loaded again from its rows, so it carries the Ids the save gave the target.
    Manipulation edited(targetId, m_db.get());
    // Replaces the action tree with copies of the source's actions but keeps the target's Id.
    edited.copyContentFrom(loadedSource);
    // isEqual compares names, so the target's name is set back after the copy.
    edited.setName("Target");
    QCOMPARE(edited.id(), targetId);
    QCOMPARE(kinds(edited.actions()), TreeOrder);
    QVERIFY(consistent(edited));

    QStringList trace;
    m_db->setTrace(&trace);
    QCOMPARE(edited.save(m_db.get()), targetId);
    m_db->setTrace(nullptr);
    QVERIFY(!m_db->lastTransactionFailed());
    // The save updates the existing Manipulation row instead of inserting one, and deletes the old
    // action rows with their common Ids.
    QVERIFY(!trace.filter("UPDATE Manipulation SET").isEmpty());
    QVERIFY(trace.filter("INSERT INTO Manipulation ").isEmpty());
    for (int commonId : std::as_const(oldCommonIds))
        QVERIFY(!m_db->exists("ManipulationAction", "Id", commonId));
    QCOMPARE(m_db->count("Manipulation"), 2);
    // Twelve action rows for the source and twelve for the edited target; the target's old reverse
    // is gone, so the two reverse rows are the source's and its copy.
    QCOMPARE(m_db->count("ManipulationAction"), 2 * TreeOrder.size());
    QCOMPARE(m_db->count("ReverseAction"), 2);
    QCOMPARE(m_db->count("Morphology"), morphologies);

    Manipulation reloaded(targetId, m_db.get());
    // Renamed only so the comparison looks past the name.
    reloaded.setName("Source");
    QVERIFY(reloaded.isEqual(loadedSource));
}

void ManipulationTest::assignmentTakesOverRows()
{
    std::unique_ptr<Manipulation> built(Test::everyKindManipulation(m_db.get(), "Assigned"));
    const int id = built->save(m_db.get());
    const QString saved = Test::dumpTables(m_db.get(), Test::manipulationTables());

    Manipulation assigned(m_db.get(), Catalogue::category(Salamander));
    // The crop gives the target rows of its own to be replaced.
    assigned.addCropAction(assigned.rootAction());
    // Assignment takes the source's Id and its actions' common Ids, so a later save rewrites the
    // same rows.
    assigned = *built;
    QCOMPARE(assigned.id(), id);
    QCOMPARE(kinds(assigned.actions()), TreeOrder);
    QVERIFY(consistent(assigned));
    QVERIFY(assigned.isEqual(*built));
    QCOMPARE(assigned.rootAction()->commonId(), built->rootAction()->commonId());

    QCOMPARE(assigned.save(m_db.get()), id);
    QVERIFY(!m_db->lastTransactionFailed());
    QCOMPARE(Test::dumpTables(m_db.get(), Test::manipulationTables()), saved);
}

void ManipulationTest::removeDeletesTreeButNotMorphologies()
{
    std::unique_ptr<Manipulation> built(Test::everyKindManipulation(m_db.get(), "Removed"));
    const int id = built->save(m_db.get());
    const int morphologies = m_db->count("Morphology");
    Manipulation loaded(id, m_db.get());
    // Every manipulation table is emptied, while the morphologies the tree selected stay.
    QVERIFY(loaded.remove());
    QVERIFY(!m_db->lastTransactionFailed());
    for (const QString& table : Test::manipulationTables())
        QCOMPARE(m_db->count(table), 0);
    QCOMPARE(m_db->count("Morphology"), morphologies);
}

void ManipulationTest::referenceReadsItsRowAlone()
{
    Manipulation manipulation(m_db.get(), Catalogue::category(Salamander));
    manipulation.setName("Cut");
    manipulation.rootAction()->morphology()->setName("Cut stump");
    manipulation.addRemoveAction(manipulation.rootAction())->addAreaPoint({1, 2});
    const int id = manipulation.save(m_db.get());
    QVERIFY(id > 0 && !m_db->lastTransactionFailed());
    const QString rows = Test::dumpTables(m_db.get(), {"Manipulation", "ManipulationAction",
                                                       "RemoveAction", "RemoveActionAreaPoint"});

    std::unique_ptr<Manipulation> reference;
    QStringList trace;
    m_db->setTrace(&trace);
    {
        // While asReference is alive, a manipulation is read as a reference, from its Manipulation
        // row alone.
        const DBElementData::ReferenceLoading asReference;
        reference = std::make_unique<Manipulation>(id, m_db.get());
    }
    // No statement text contains "Action", so no action table was read.
    QVERIFY(!trace.join('\n').contains(QLatin1String("Action")));
    QCOMPARE(reference->name(), QStringLiteral("Cut"));
    QVERIFY(reference->actions().isEmpty());
    // Its rows stay as they are: saving writes nothing, removing is refused.
    trace.clear();
    QCOMPARE(reference->save(m_db.get()), id);
    // A copy made with true keeps the reference's Id and writes nothing either.
    QCOMPARE(Manipulation(*reference, true).save(m_db.get()), id);
    QVERIFY(!reference->remove());
    m_db->setTrace(nullptr);
    QCOMPARE(trace, QStringList());
    QCOMPARE(Test::dumpTables(m_db.get(), {"Manipulation", "ManipulationAction", "RemoveAction",
                                           "RemoveActionAreaPoint"}),
             rows);
    // Without its tree it cannot be written into another library.
    DB other;
    // Same seeded catalogue: the registry loaded from the first library serves it.
    QCOMPARE(other.open(Test::createLibrary(*m_dir, QStringLiteral("other.ldb"))), int(DB::Opened));
    // Saving a reference into another library fails the transaction and adds no Manipulation row.
    reference->save(&other);
    QVERIFY(other.lastTransactionFailed());
    QCOMPARE(other.count(QStringLiteral("Manipulation")), 0);
}

void ManipulationTest::comparison_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("equal");
    QTest::newRow("identical copy") << 0 << true;
    // Each row names one change made to the copy below and whether the two manipulations must
    // still compare equal both ways.
    QTest::newRow("relocate VectX off by 1e-13") << 1 << true;
    // Vectors and area points may differ by 1e-13 but not by 1e-11; rotations differing by 1e-13
    // already count as different.
    QTest::newRow("relocate VectY off by 1e-11") << 2 << false;
    QTest::newRow("relocate Rot off by 1e-13") << 3 << false;
    QTest::newRow("relocate reversed") << 4 << false;
    QTest::newRow("join VectY off by 1e-13") << 5 << true;
    QTest::newRow("join Rot off by 1e-13") << 6 << false;
    QTest::newRow("area point off by 1e-13") << 7 << true;
    QTest::newRow("area point off by 1e-11") << 8 << false;
    QTest::newRow("one more area point") << 9 << false;
    QTest::newRow("selected morphology renamed") << 10 << false;
    // The selected morphologies are compared by name, so adding a joint under the same name leaves
    // the manipulations equal.
    QTest::newRow("selected morphology changed, same name") << 11 << true;
    QTest::newRow("manipulation renamed") << 12 << false;
    QTest::newRow("other category") << 13 << false;
    QTest::newRow("crop in place of remove") << 14 << false;
}

void ManipulationTest::comparison()
{
    QFETCH(int, change);
    QFETCH(bool, equal);
    Manipulation original(m_db.get(), Catalogue::category(Salamander));
    original.setName("Compared");
    original.rootAction()->morphology()->setName("Arm");
    RemoveAction* remove = original.addRemoveAction(original.rootAction());
    remove->addAreaPoint({1.0, 2.0});
    remove->addAreaPoint({3.0, 4.0});
    auto* graft = new Morphology(Catalogue::category(Salamander));
    graft->setName("Graft");
    JoinAction* join = original.addJoinAction(remove, graft);
    join->setVect({0.5, 0.25});
    join->setRot(0.1);
    RelocateAction* relocate = original.addRelocateAction(join);
    relocate->setVect({2.0, 3.0});
    relocate->setRot(0.2);
    relocate->addAreaPoint({5.0, 5.0});

    Manipulation copy(original, false);
    // The casts hold because firstOfKind matched each action's kind.
    auto* copiedRelocate = static_cast<RelocateAction*>(firstOfKind(copy, Kind::Relocate));
    auto* copiedJoin = static_cast<JoinAction*>(firstOfKind(copy, Kind::Join));
    auto* copiedRemove = static_cast<RemoveAction*>(firstOfKind(copy, Kind::Remove));
    switch (change) {
    case 1:
        copiedRelocate->setVect({2.0 + 1e-13, 3.0});
        break;
    case 2:
        copiedRelocate->setVect({2.0, 3.0 + 1e-11});
        break;
    case 3:
        copiedRelocate->setRot(0.2 + 1e-13);
        break;
    case 4:
        copiedRelocate->setReversed(true);
        break;
    case 5:
        copiedJoin->setVect({0.5, 0.25 + 1e-13});
        break;
    case 6:
        copiedJoin->setRot(0.1 + 1e-13);
        break;
    case 7:
        copiedRemove->areaPoints().at(1)->setPoint({3.0 + 1e-13, 4.0});
        break;
    case 8:
        copiedRemove->areaPoints().at(1)->setPoint({3.0, 4.0 - 1e-11});
        break;
    case 9:
        copiedRelocate->addAreaPoint({6.0, 6.0});
        break;
    case 10:
        copiedJoin->fromAction2()->morphology()->setName("Other graft");
        break;
    case 11:
        copiedJoin->fromAction2()->morphology()->addJoint();
        break;
    case 12:
        copy.setName("Renamed");
        break;
    case 13:
        copy.setCategory(Catalogue::category(2));
        break;
    case 14: {
        // With the remove gone, the first Morphology in the copy's pre-order list is the arm
        // selector, so the crop takes the remove's place with the same points and only the kind
        // differs.
        QVERIFY(copy.removeAction(copiedRemove));
        CropAction* crop = copy.addCropAction(firstOfKind(copy, Kind::Morphology));
        crop->addAreaPoint({1.0, 2.0});
        crop->addAreaPoint({3.0, 4.0});
        break;
    }
    }
    // Both directions are checked, so equality must not depend on which side is asked.
    QCOMPARE(original.isEqual(copy), equal);
    QCOMPARE(copy.isEqual(original), equal);
}

void ManipulationTest::damagedTree_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("problem");
    // %1 is the common Id of the root action; "root missing" passes 5, which no row has.
    const QString manipulation = "INSERT INTO Manipulation VALUES(1, 1, 'Damaged', %1)";
    const QString selector = "INSERT INTO MorphologyAction VALUES(%1, 1)";
    // A common ManipulationAction row whose one kind column holds the kind row's Id.
    auto action = [](int commonId, const char* kind, int kindId) {
        return QString("INSERT INTO ManipulationAction (Id, %2) VALUES(%1, %3)")
            .arg(commonId)
            .arg(kind)
            .arg(kindId);
    };
    // A kind row with one input: its own Id, then the common Id of its input.
    auto single = [](const char* kind, int id, int from) {
        return QString("INSERT INTO %1 VALUES(%2, %3)").arg(kind).arg(id).arg(from);
    };
    // A join row: its own Id, then the common Ids of its first and second inputs.
    auto join = [](int id, int from1, int from2) {
        return QString("INSERT INTO JoinAction VALUES(%1, %2, %3, 0, 0, 0)")
            .arg(id)
            .arg(from1)
            .arg(from2);
    };

    // The remove names itself as its input; loading reports it and leaves the input out, so the
    // tree reads "Remove(-)".
    QTest::newRow("action is its own input")
        << QStringList{action(1, "RemoveAction", 1), single("RemoveAction", 1, 1),
                       manipulation.arg(1)}
        << "Remove(-)"
        << "RemoveAction 1: FromAction 1 is met twice in the action tree";
    QTest::newRow("loop further down")
        << QStringList{action(1, "RemoveAction", 1),
                       single("RemoveAction", 1, 2),
                       action(2, "ReverseAction", 1),
                       single("ReverseAction", 1, 3),
                       action(3, "CropAction", 1),
                       single("CropAction", 1, 1),
                       manipulation.arg(1)}
        << "Remove(Reverse(Crop(-)))"
        << "CropAction 1: FromAction 1 is met twice in the action tree";
    // The loop closes through the join's second input; the first input loads, the second is left
    // out.
    QTest::newRow("loop through a join's second input")
        << QStringList{action(1, "ReverseAction", 1),
                       single("ReverseAction", 1, 2),
                       action(2, "JoinAction", 1),
                       join(1, 3, 1),
                       action(3, "MorphologyAction", 1),
                       selector.arg(1),
                       manipulation.arg(1)}
        << "Reverse(Join(Morphology,-))"
        << "JoinAction 1: FromAction2 1 is met twice in the action tree";
    QTest::newRow("join takes one action twice")
        << QStringList{action(1, "JoinAction", 1), join(1, 2, 2), action(2, "MorphologyAction", 1),
                       selector.arg(1), manipulation.arg(1)}
        << "Join(Morphology,-)"
        << "JoinAction 1: FromAction2 2 is met twice in the action tree";
    // Inputs load first to last, so the reverse reaches action 4 first and the crop, meeting it
    // again, is left without an input.
    QTest::newRow("two branches share an action")
        << QStringList{action(1, "JoinAction", 1),
                       join(1, 2, 3),
                       action(2, "ReverseAction", 1),
                       single("ReverseAction", 1, 4),
                       action(3, "CropAction", 1),
                       single("CropAction", 1, 4),
                       action(4, "MorphologyAction", 1),
                       selector.arg(1),
                       manipulation.arg(1)}
        << "Join(Reverse(Morphology),Crop(-))"
        << "CropAction 1: FromAction 4 is met twice in the action tree";
    QTest::newRow("input row missing")
        << QStringList{action(1, "IrradiationAction", 1), single("IrradiationAction", 1, 99),
                       manipulation.arg(1)}
        << "Irradiation(-)"
        << "IrradiationAction 1: FromAction 99 not found";
    // The common row names a crop row that does not exist; the crop action is still made, without
    // an input.
    QTest::newRow("kind row missing")
        << QStringList{action(1, "CropAction", 7), manipulation.arg(1)} << "Crop(-)"
        << "ManipulationAction 1: CropAction 7 not found";
    // A common row whose kind column holds 0 counts as having no kind.
    QTest::newRow("input without kind")
        << QStringList{action(1, "ReverseAction", 1), single("ReverseAction", 1, 2),
                       action(2, "MorphologyAction", 0), manipulation.arg(1)}
        << "Reverse(-)"
        << "ReverseAction 1: FromAction 2 has no kind";
    // Without its root row the tree is empty and describes as "-".
    QTest::newRow("root missing") << QStringList{manipulation.arg(5)} << "-"
                                  << "Manipulation 1: RootAction 5 not found";
}

void ManipulationTest::damagedTree()
{
    // A server refuses such rows as they are written.
    TESSORA_FILE_ONLY();
    QFETCH(QStringList, rows);
    QFETCH(QString, tree);
    QFETCH(QString, problem);
    QVERIFY(Test::execUnchecked(m_db.get(),
                                QStringList{"INSERT INTO Morphology VALUES(1, 1, 'Arm')"} + rows));
    const QString file = Test::dumpTables(m_db.get(), Test::manipulationTables());
    // One used morphology per selector in the tree: "Reverse(Join(Morphology,-))" expects one.
    const int selectors = tree.count("Morphology");

    // Loading ends, and an action met again is left out.
    QStringList problems;
    DBElementData::setProblemSink(&problems);
    Manipulation loaded(1, m_db.get());
    DBElementData::setProblemSink(nullptr);
    // Exactly one problem is reported for each damaged tree.
    QCOMPARE(problems, QStringList{problem});
    QCOMPARE(describe(loaded.rootAction()), tree);
    QVERIFY(consistent(loaded));
    QVERIFY(postOrder(loaded.actions()));
    QCOMPARE(loaded.usedMorphologies().size(), selectors);

    // No operation trips over the missing inputs.
    Manipulation copy(loaded, true);
    QCOMPARE(describe(copy.rootAction()), tree);
    QVERIFY(copy.isEqual(loaded));
    Manipulation assigned(m_db.get(), Catalogue::category(Salamander));
    assigned = loaded;
    QCOMPARE(describe(assigned.rootAction()), tree);
    Manipulation replaced(m_db.get(), Catalogue::category(Salamander));
    replaced.copyContentFrom(loaded);
    QCOMPARE(describe(replaced.rootAction()), tree);

    // A tree with a hole cannot be written; the file stays as it was.
    loaded.save(m_db.get());
    QVERIFY(m_db->lastTransactionFailed());
    QCOMPARE(Test::dumpTables(m_db.get(), Test::manipulationTables()), file);
    QTemporaryDir otherDir;
    DB other;
    QVERIFY(other.open(Test::createLibrary(otherDir)) == DB::Opened);
    // The copy into a new library fails too, leaving no action rows there.
    copy.save(&other);
    QVERIFY(other.lastTransactionFailed());
    QCOMPARE(other.count("ManipulationAction"), 0);

    // Iterates over a copy of the list because removeAction changes actions(); the refused
    // removals, such as the root, must still leave a consistent tree.
    for (ManipulationAction* action : QList<ManipulationAction*>(assigned.actions()))
        assigned.removeAction(action);
    QVERIFY(consistent(assigned));

    // Whether remove succeeds is left open; the check is that its result agrees with whether the
    // Manipulation row is gone.
    const bool removed = loaded.remove();
    QCOMPARE(removed, !m_db->exists("Manipulation", "Id", 1));
}

TESSORA_TEST_MAIN(ManipulationTest)
#include "ManipulationTest.moc"
