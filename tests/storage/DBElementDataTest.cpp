/*
 * Tests DBElementData, the helper an element uses to load, save and remove its own row and its
 * child rows. Two small elements exercise it. Parent, over table Joint, owns a list of Child
 * records over JointParam and loads them from a single child selection. Parent saves or removes
 * everything inside a transaction that beginSave or beginRemove opens and endSave or endRemove
 * closes with the combined success. A Child can be made to fail by writing a NULL Value. init
 * opens a fresh library holding morphology 1 before each test, and statement traces from
 * DB::setTrace show what each save or remove sends to the file.
 */
#include "DBElementData.h"

#include "DB.h"
#include "DBElement.h"
#include "ModelFixture.h"
#include "TestSupport.h"

#include <QApplication>
#include <QSqlQuery>
#include <QUuid>
#include <memory>

using namespace Tessora;

namespace {

// A record without children over table "JointParam"; failing makes its Value
// NULL, which the NOT NULL constraint refuses.
class Child : public DBElement
{
public:
    // Builds a child that is not in any table yet; its index is saved as ParamInd.
    Child(const DBElement* parent, int index, double value)
        : m_data("JointParam"), m_parent(parent), m_index(index), m_value(value)
    {
    }
    // Reads the parent's current child row, where columns 2 and 3 hold ParamInd and Value in the
    // order save writes them.
    Child(const DBElement* parent, DBElementData& parentData)
        : m_data("JointParam", parentData), m_parent(parent)
    {
        m_index = m_data.value(2).toInt();
        m_value = m_data.value(3).toDouble();
        m_data.releaseQueries();
    }

    int id() const override { return m_data.id(); }
    int save(DB* db) override
    {
        // saveRecord gets the column linking to the parent and the parent itself, then the row's
        // own values.
        return m_data.saveRecord(db, {QStringLiteral("Joint"), m_parent},
                                 {{QStringLiteral("ParamInd"), m_index},
                                  {QStringLiteral("Value"), failing ? QVariant() : m_value}});
    }
    bool remove() override { return m_data.removeSelf(); }

    double value() const { return m_value; }
    void setValue(double value) { m_value = value; }
    bool failing = false;

private:
    DBElementData m_data;
    const DBElement* m_parent;
    int m_index = 0;
    double m_value = 0;
};

// A record with children over table "Joint" (of morphology 1), following the
// framework's save and remove algorithms.
class Parent : public DBElement
{
public:
    Parent() : m_data("Joint") {}
    Parent(int id, DB* db) : m_data("Joint", id, db)
    {
        m_data.selectChildren(QStringLiteral("JointParam"), QStringLiteral("ParamInd"));
        while (m_data.nextChild())
            children.append(new Child(this, m_data));
        m_data.releaseQueries();
    }
    ~Parent() override { qDeleteAll(children); }

    int id() const override { return m_data.id(); }
    int save(DB* db) override
    {
        // Each step runs even after an earlier one failed, because ok stands to the right of &&.
        // endSave then commits or rolls back on the combined result, and the trace in
        // failingChildDoomsWholeSave shows the third child still being written.
        bool ok = m_data.beginSave(db);
        ok = m_data.saveRow({{QStringLiteral("Morphology"), 1}}) && ok;
        ok = m_data.saveAll(children) && ok;
        m_data.endSave(ok);
        // The Id is returned even after a rollback; the caller learns of the failure from
        // lastTransactionFailed.
        return m_data.id();
    }
    bool remove() override
    {
        // Children removed in memory are purged first, then the listed children, then the parent's
        // own row; removeDeletesChildrenFirst checks this order through the DELETE statements.
        m_data.beginRemove();
        bool ok = m_data.purgeRemoved();
        ok = DBElementData::removeAll(children) && ok;
        ok = m_data.deleteRow() && ok;
        m_data.endRemove(ok);
        return ok;
    }
    Child* addChild(double value)
    {
        // The child's position in the list becomes its ParamInd.
        children.append(new Child(this, int(children.size()), value));
        return children.last();
    }
    // The child leaves the list and is handed to markRemoved; its row is deleted at the next save.
    void removeChild(int index) { m_data.markRemoved(children.takeAt(index)); }
    const DBElementData& data() const { return m_data; }

    QList<Child*> children;

private:
    DBElementData m_data;
};

// A library holding morphology 1, open in db.
QString openLibraryWithMorphology(const QTemporaryDir& dir, DB& db, const QString& name)
{
    const QString path = Test::createLibrary(dir, name);
    // An empty path tells the caller that the library did not open.
    if (db.open(path) != DB::Opened)
        return {};
    // The unique_ptr only frees the query exec returns. Parent rows refer to morphology 1.
    std::unique_ptr<QSqlQuery>(db.exec(QStringLiteral("INSERT INTO Morphology VALUES(1, 1, 'M')")));
    return path;
}

QStringList tables()
{
    return {QStringLiteral("Joint"), QStringLiteral("JointParam")};
}

int countStatements(const QStringList& trace, const QString& start)
{
    // Counts the traced statements that begin with start.
    int count = 0;
    for (const QString& statement : trace)
        count += statement.startsWith(start) ? 1 : 0;
    return count;
}

} // namespace

class DBElementDataTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void loadingReadsChildRowsFromTheSelection();
    void saveIntoOwnDbUpdatesIntoAnotherInserts();
    void removedChildIsPurgedAtNextSave();
    void removingUnsavedRecordTouchesNoRow();
    void failingChildDoomsWholeSave_data();
    void failingChildDoomsWholeSave();
    void removeDeletesChildrenFirst();
    void retriedSaveWritesWhatTheRollbackRemoved();
    void retriedSaveDeletesWhatTheRollbackBroughtBack_data();
    void retriedSaveDeletesWhatTheRollbackBroughtBack();
    void saveOfVanishedRowFails();

private:
    QTemporaryDir m_dir;
    DB m_db;
};

void DBElementDataTest::init()
{
    QVERIFY(m_dir.isValid());
    m_db.close();
    // Each test gets a library under a new random name, so no rows carry over from earlier tests.
    QVERIFY(!openLibraryWithMorphology(m_dir, m_db, QUuid::createUuid().toString(QUuid::Id128))
                 .isEmpty());
}

void DBElementDataTest::loadingReadsChildRowsFromTheSelection()
{
    Parent stored;
    for (double value : {1.5, 2.5, 3.5})
        stored.addChild(value);
    QVERIFY(stored.save(&m_db) > 0);

    QStringList trace;
    // Only the statements issued while loading are traced.
    m_db.setTrace(&trace);
    Parent loaded(stored.id(), &m_db);
    m_db.setTrace(nullptr);
    QCOMPARE(loaded.children.size(), 3);
    QCOMPARE(loaded.children[2]->value(), 3.5);
    QCOMPARE(loaded.children[1]->id(), stored.children[1]->id());
    // One selection of the children and nothing per child.
    QCOMPARE(trace.size(), 1);
    QVERIFY(trace[0].contains(QLatin1String("WHERE JointParam.Joint = ")));
}

void DBElementDataTest::saveIntoOwnDbUpdatesIntoAnotherInserts()
{
    Parent record;
    record.addChild(1);
    record.addChild(2);
    const int id = record.save(&m_db);
    QVERIFY(id > 0);
    QVERIFY(!m_db.lastTransactionFailed());
    const int childId = record.children[1]->id();

    Parent loaded(id, &m_db);
    loaded.children[1]->setValue(7);
    QStringList trace;
    m_db.setTrace(&trace);
    QCOMPARE(loaded.save(&m_db), id);
    m_db.setTrace(nullptr);
    QCOMPARE(loaded.children[1]->id(), childId);
    QCOMPARE(countStatements(trace, QStringLiteral("INSERT")), 0);
    // Three UPDATEs, one for the parent row and one for each of its two children, are sent
    // although only one value changed.
    QCOMPARE(countStatements(trace, QStringLiteral("UPDATE")), 3);
    QCOMPARE(m_db.count(QStringLiteral("JointParam")), 2);

    // The other library already has rows, so the new Ids differ.
    DB other;
    QVERIFY(!openLibraryWithMorphology(m_dir, other, QStringLiteral("other.ldb")).isEmpty());
    Parent occupant;
    occupant.addChild(0);
    occupant.addChild(0);
    occupant.addChild(0);
    // other already holds three children, so saving loaded there cannot reuse the Ids it has from
    // m_db.
    QVERIFY(occupant.save(&other) > 0);
    const QString before = Test::dumpTables(&m_db, tables());

    // Saving into a DB other than the record's own inserts every row there and takes on the new
    // Ids. JointParam then holds 3 + 2 = 5 rows, and m_db is untouched.
    const int newId = loaded.save(&other);
    QVERIFY(newId > 0);
    QVERIFY(newId != id);
    QCOMPARE(loaded.id(), newId);
    QVERIFY(loaded.children[1]->id() != childId);
    QCOMPARE(other.count(QStringLiteral("Joint")), 2);
    QCOMPARE(other.count(QStringLiteral("JointParam")), 5);
    QCOMPARE(Parent(newId, &other).children[1]->value(), 7.0);
    QCOMPARE(Test::dumpTables(&m_db, tables()), before);
}

void DBElementDataTest::removedChildIsPurgedAtNextSave()
{
    Parent record;
    record.addChild(1);
    record.addChild(2);
    record.addChild(3);
    QVERIFY(record.save(&m_db) > 0);
    Parent loaded(record.id(), &m_db);
    const int removedId = loaded.children[1]->id();
    // Until the next save the removed child is only listed, and its row still counts.
    loaded.removeChild(1);
    QCOMPARE(loaded.data().removedElements().size(), 1);
    QCOMPARE(m_db.count(QStringLiteral("JointParam")), 3);

    QVERIFY(loaded.save(&m_db) > 0);
    QVERIFY(!m_db.lastTransactionFailed());
    QVERIFY(loaded.data().removedElements().isEmpty());
    QCOMPARE(m_db.count(QStringLiteral("JointParam")), 2);
    QVERIFY(!m_db.exists(QStringLiteral("JointParam"), QStringLiteral("Id"), removedId));
}

void DBElementDataTest::removingUnsavedRecordTouchesNoRow()
{
    Parent fresh;
    fresh.addChild(1);
    // A record that was never saved has no rows to delete, so remove reports success.
    QVERIFY(fresh.remove());

    Parent saved;
    saved.addChild(1);
    QVERIFY(saved.save(&m_db) > 0);
    QVERIFY(saved.remove());
    QCOMPARE(saved.id(), 0);
    QCOMPARE(m_db.count(QStringLiteral("Joint")), 0);
    // Removed once, the record has no row any more: removing it again deletes nothing.
    QStringList trace;
    m_db.setTrace(&trace);
    QVERIFY(saved.remove());
    m_db.setTrace(nullptr);
    QCOMPARE(countStatements(trace, QStringLiteral("DELETE")), 0);

    // saveAll with an empty list succeeds, and a parent without children saves too.
    DBElementData data("Joint", 1, &m_db);
    QVERIFY(data.saveAll(QList<Child*>()));
    Parent childless;
    QVERIFY(childless.save(&m_db) > 0);
    QVERIFY(!m_db.lastTransactionFailed());
}

void DBElementDataTest::failingChildDoomsWholeSave_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("new rows") << false;
    QTest::newRow("stored rows") << true;
}

void DBElementDataTest::failingChildDoomsWholeSave()
{
    QFETCH(bool, stored);
    Parent fresh;
    for (double value : {1.0, 2.0, 3.0})
        fresh.addChild(value);
    std::unique_ptr<Parent> record;
    // When stored is set, rows already saved are updated with their values multiplied by 10;
    // otherwise new rows are inserted.
    if (stored) {
        QVERIFY(fresh.save(&m_db) > 0);
        record = std::make_unique<Parent>(fresh.id(), &m_db);
        for (Child* child : record->children)
            child->setValue(child->value() * 10);
    } else {
        record = std::make_unique<Parent>();
        for (double value : {1.0, 2.0, 3.0})
            record->addChild(value);
    }
    // The middle child fails, so one write inside the transaction fails while the other two
    // succeed.
    record->children[1]->failing = true;
    const QString before = Test::dumpTables(&m_db, tables());

    QStringList trace;
    m_db.setTrace(&trace);
    const int id = record->save(&m_db);
    m_db.setTrace(nullptr);

    // The Part's return value stays the in-memory Id; the rollback is the signal.
    QVERIFY(id > 0);
    QVERIFY(m_db.lastTransactionFailed());
    // A depth of 0 shows that the failed save left no transaction open.
    QCOMPARE(m_db.transactionDepth(), 0);
    QCOMPARE(trace.first(), QStringLiteral("BEGIN IMMEDIATE TRANSACTION;"));
    QCOMPARE(trace.last(), QStringLiteral("ROLLBACK;"));
    QCOMPARE(countStatements(trace, QStringLiteral("BEGIN")), 1);
    QCOMPARE(countStatements(trace, QStringLiteral("COMMIT")), 0);
    // The third child was still written, inside the doomed transaction.
    const QString write =
        stored ? QStringLiteral("UPDATE JointParam") : QStringLiteral("INSERT INTO JointParam");
    QCOMPARE(countStatements(trace, write), 3);
    // The rollback leaves both tables exactly as they were before the save.
    QCOMPARE(Test::dumpTables(&m_db, tables()), before);

    record->children[1]->failing = false;
    // A later save commits, showing the failure does not stick to the DB.
    Parent next;
    next.addChild(4);
    QVERIFY(next.save(&m_db) > 0);
    QVERIFY(!m_db.lastTransactionFailed());
}

void DBElementDataTest::removeDeletesChildrenFirst()
{
    Parent record;
    record.addChild(1);
    record.addChild(2);
    QVERIFY(record.save(&m_db) > 0);
    Parent loaded(record.id(), &m_db);
    loaded.removeChild(0);
    QStringList trace;
    m_db.setTrace(&trace);
    QVERIFY(loaded.remove());
    m_db.setTrace(nullptr);
    QCOMPARE(loaded.id(), 0);
    QCOMPARE(m_db.count(QStringLiteral("Joint")), 0);
    QCOMPARE(m_db.count(QStringLiteral("JointParam")), 0);
    QStringList deletes;
    for (const QString& statement : trace)
        if (statement.startsWith(QLatin1String("DELETE")))
            deletes.append(statement.section(' ', 2, 2));
    // First the child removed in memory, then the one still listed, then the parent row.
    QCOMPARE(deletes, QStringList({"JointParam", "JointParam", "Joint"}));
    QCOMPARE(trace.last(), QStringLiteral("COMMIT;"));
}

void DBElementDataTest::retriedSaveWritesWhatTheRollbackRemoved()
{
    Parent record;
    for (double value : {1.0, 2.0, 3.0})
        record.addChild(value);
    record.children[1]->failing = true;
    QVERIFY(record.save(&m_db) > 0);
    QVERIFY(m_db.lastTransactionFailed());
    // The rolled-back save left no child rows, although the records may still hold Ids from it.
    QCOMPARE(m_db.count(QStringLiteral("JointParam")), 0);

    // The user mends what failed and saves the same records again.
    record.children[1]->failing = false;
    // The retry must write the rows again rather than update rows the rollback took away, leaving
    // one Joint and three children.
    const int id = record.save(&m_db);
    QVERIFY(!m_db.lastTransactionFailed());
    QVERIFY(id > 0);
    QCOMPARE(m_db.count(QStringLiteral("Joint")), 1);
    QCOMPARE(m_db.count(QStringLiteral("JointParam")), 3);
    const Parent loaded(id, &m_db);
    QCOMPARE(loaded.children.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(loaded.children[i]->value(), record.children[i]->value());
}

void DBElementDataTest::retriedSaveDeletesWhatTheRollbackBroughtBack_data()
{
    QTest::addColumn<bool>("outerRollback");
    QTest::newRow("a child fails") << false;
    QTest::newRow("the caller's transaction is rolled back") << true;
}

// Children removed in memory are deleted from the file by the save; when the
// transaction is rolled back their rows come back, and saving again must
// delete them again.
void DBElementDataTest::retriedSaveDeletesWhatTheRollbackBroughtBack()
{
    QFETCH(bool, outerRollback);
    Parent record;
    for (double value : {1.0, 2.0, 3.0})
        record.addChild(value);
    QVERIFY(record.save(&m_db) > 0);
    Parent loaded(record.id(), &m_db);
    const int removedId = loaded.children[0]->id();
    loaded.removeChild(0);
    const QString before = Test::dumpTables(&m_db, tables());

    // Either an outer transaction wraps the save and is then rolled back, or a failing child rolls
    // back the save itself.
    if (outerRollback) {
        QVERIFY(m_db.beginTransaction());
        QVERIFY(loaded.save(&m_db) > 0);
        QVERIFY(m_db.rollbackTransaction());
    } else {
        loaded.children[0]->failing = true;
        loaded.save(&m_db);
        loaded.children[0]->failing = false;
    }
    // Both ways count as a failed transaction and leave the tables as they were.
    QVERIFY(m_db.lastTransactionFailed());
    QCOMPARE(Test::dumpTables(&m_db, tables()), before);

    QCOMPARE(loaded.save(&m_db), record.id());
    QVERIFY(!m_db.lastTransactionFailed());
    QVERIFY(!m_db.exists(QStringLiteral("JointParam"), QStringLiteral("Id"), removedId));
    QCOMPARE(m_db.count(QStringLiteral("JointParam")), 2);
    // The list of removed children is emptied only after a save that committed.
    QVERIFY(loaded.data().removedElements().isEmpty());
    // Deleted for good: a further save has nothing left to delete.
    QStringList trace;
    m_db.setTrace(&trace);
    QVERIFY(loaded.save(&m_db) > 0);
    m_db.setTrace(nullptr);
    // No DELETE is sent, so the removed child is not deleted a second time.
    QCOMPARE(countStatements(trace, QStringLiteral("DELETE")), 0);
}

// A record whose row was deleted behind its back is not saved: the update
// finds nothing, and the whole save is rolled back.
void DBElementDataTest::saveOfVanishedRowFails()
{
    Parent record;
    record.addChild(1);
    QVERIFY(record.save(&m_db) > 0);
    Parent loaded(record.id(), &m_db);
    // Removing through a second loaded copy deletes the rows without record knowing.
    QVERIFY(loaded.remove());
    record.children[0]->setValue(5);

    // The update of the vanished row changes nothing, which fails the save; the rollback keeps
    // both tables empty rather than recreating the rows.
    record.save(&m_db);
    QVERIFY(m_db.lastTransactionFailed());
    QCOMPARE(m_db.count(QStringLiteral("Joint")), 0);
    QCOMPARE(m_db.count(QStringLiteral("JointParam")), 0);
}

TESSORA_TEST_MAIN(DBElementDataTest)
#include "DBElementDataTest.moc"
