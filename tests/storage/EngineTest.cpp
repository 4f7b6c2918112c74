/*
 * Tests the Tessora database access layer, running each test once per engine row (a file or a
 * server) so that code above DB cannot tell the two apart. Most tests build a fresh library under
 * the shared temporary directory, open it through DB and check the schema, Ids, transactions, read
 * failures, LIKE matching and change notices. Some tests run the command-line tool through
 * Test::runCli and compare its exit code and error text. The search test keeps the file row's
 * results in a static list and compares the server row's results with them, so the file row must
 * run first. Server-only tests skip on the file row.
 */
#include "DB.h"
#include "LibraryAddress.h"
#include "ListFixture.h"
#include "ListModel.h"
#include "Schema.h"
#include "SearchFixture.h"
#include "SearchStatement.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;

namespace {

using Query = std::unique_ptr<QSqlQuery>;

// Runs the bound statement and collects column 0 of each row as text, giving an empty list when
// nothing matches. It steps with db.next rather than the query itself so that DB can note a failed
// read, as failedReadIsNoted checks.
QStringList firstColumn(DB& db, const QString& sql, const QVariantList& values = {})
{
    Query query(db.execBound(sql, values));
    QStringList texts;
    while (db.next(*query))
        texts.append(query->value(0).toString());
    return texts;
}

// A library holding something else: a table of notes.
QString foreignLibrary(const QTemporaryDir& dir)
{
    // On a server this is a new server database; otherwise it is a file in the given directory.
    const QString location =
        Test::onServer() ? Test::createServerDatabase() : dir.filePath(QStringLiteral("notes.db"));
    DB db;
    // An empty string signals failure, and the caller checks for it.
    if (!db.create(location))
        return {};
    Query made(
        db.exec(QStringLiteral("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Text VARCHAR)")));
    // The location is returned only if the Notes table was really created.
    return made->isActive() ? location : QString();
}

} // namespace

// The access layer on both engines: what is above it must not tell a file
// from a server.
class EngineTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Adds the engine rows, so each test below runs once per engine.
    void initTestCase_data() { Test::addEngineRows(); }
    // Runs before each test and selects the engine of the current row.
    void init() { Test::useGlobalEngine(); }

    void newLibraryIsALibrary();
    void idsFollowTheSeedRows();
    void innerRollbackDoomsTheTransaction();
    void failedReadIsNoted();
    void likeIgnoresCaseAndReadsNumbersAsText();
    void foreignDatabaseRefusedByName();
    void readOnlyOpenCannotWrite();
    void readerRoleSeesReadOnly();
    void othersCommitsAreNoticed();
    void searchesFindTheSameRows();
    void libraryGoesUpAndComesBack();

private:
    // Shared by all tests; each library they create is placed here.
    QTemporaryDir m_dir;
};

void EngineTest::newLibraryIsALibrary()
{
    DB db;
    QCOMPARE(db.open(Test::createLibrary(m_dir)), int(DB::Opened));
    QCOMPARE(db.isServer(), Test::onServer());
    QCOMPARE(Schema::structureProblem(&db), QString());
    QCOMPARE(Schema::structureVersion(&db), Schema::CurrentVersion);
    // SQLite keeps its own sqlite_sequence beside them.
    const QStringList tables =
        db.tables().filter(QRegularExpression(QStringLiteral("^(?!sqlite_)")));
    // Only tables without the sqlite_ prefix are counted, so both engines must match the schema's
    // table list exactly.
    QCOMPARE(tables.size(), Schema::tableNames().size());
    // Names are lowercased so the check does not depend on how an engine cases column names; the
    // order must still match.
    QCOMPARE(db.columns(QStringLiteral("Link")).join(',').toLower(),
             QStringLiteral("id,type,fromjoint,tojoint,dist,ang,side,reversed,inverted,numbones"));
    // Counts of the seeded rows in a new library.
    QCOMPARE(db.count(QStringLiteral("Category")), 5);
    QCOMPARE(db.count(QStringLiteral("LinkType")), 43);
    QVERIFY(db.isWritable());
}

void EngineTest::idsFollowTheSeedRows()
{
    DB db;
    QCOMPARE(db.open(Test::createLibrary(m_dir)), int(DB::Opened));
    // Treatment starts empty, so the first two inserts get Ids 1 and 2.
    QCOMPARE(
        db.insert(QStringLiteral("Treatment"), {{QStringLiteral("Name"), QStringLiteral("A")}}), 1);
    QCOMPARE(
        db.insert(QStringLiteral("Treatment"), {{QStringLiteral("Name"), QStringLiteral("B")}}), 2);
    // The seeds take Ids 1 to 5 and 1 to 45.
    QCOMPARE(
        db.insert(QStringLiteral("Category"), {{QStringLiteral("Name"), QStringLiteral("Fish")}}),
        6);
    // Category 6 is the row inserted just above; the new LinkType must get the next Id after the
    // seeded ones, not a reused one.
    QCOMPARE(
        db.insert(QStringLiteral("LinkType"), {{QStringLiteral("Category"), 6},
                                               {QStringLiteral("Name"), QStringLiteral("Fin")}}),
        46);
    // A duplicate name is ignored, and no Id of another row is handed back.
    QCOMPARE(db.insert(QStringLiteral("Treatment"), {{QStringLiteral("Name"), QStringLiteral("A")}},
                       true),
             0);
}

void EngineTest::innerRollbackDoomsTheTransaction()
{
    DB db;
    QCOMPARE(db.open(Test::createLibrary(m_dir)), int(DB::Opened));
    QVERIFY(db.beginTransaction());
    QVERIFY(db.insert(QStringLiteral("Treatment"),
                      {{QStringLiteral("Name"), QStringLiteral("Kept?")}}) > 0);
    // The second begin nests inside the first. Rolling it back succeeds, but the outer commit then
    // fails, and the "Kept?" row is lost too, so the count is 0.
    QVERIFY(db.beginTransaction());
    QVERIFY(db.rollbackTransaction());
    QVERIFY(!db.commitTransaction());
    QVERIFY(db.lastTransactionFailed());
    QCOMPARE(db.count(QStringLiteral("Treatment")), 0);
    // The next transaction starts clean.
    QVERIFY(db.beginTransaction());
    QVERIFY(db.insert(QStringLiteral("Treatment"),
                      {{QStringLiteral("Name"), QStringLiteral("Kept")}}) > 0);
    QVERIFY(db.commitTransaction());
    // Only the row from the second, clean transaction remains.
    QCOMPARE(firstColumn(db, QStringLiteral("SELECT Name FROM Treatment")), QStringList{"Kept"});
}

void EngineTest::failedReadIsNoted()
{
    DB db;
    QCOMPARE(db.open(Test::createLibrary(m_dir)), int(DB::Opened));
    // The test expects this statement to fail; next must then return false, and DB records a
    // failure text that names the table.
    Query query(db.exec(QStringLiteral("SELECT * FROM Digits")));
    QVERIFY(!db.next(*query));
    QVERIFY(db.readFailed());
    QCOMPARE(db.readFailure(), QStringLiteral("table Digits could not be read"));
}

void EngineTest::likeIgnoresCaseAndReadsNumbersAsText()
{
    DB db;
    QCOMPARE(db.open(Test::createLibrary(m_dir)), int(DB::Opened));
    QVERIFY(db.insert(QStringLiteral("Publication"),
                      {{QStringLiteral("Title"), QStringLiteral("Axolotl limbs")},
                       {QStringLiteral("Year"), 1998}}) > 0);
    QVERIFY(
        db.insert(QStringLiteral("Publication"), {{QStringLiteral("Title"), QStringLiteral("Newt")},
                                                  {QStringLiteral("Year"), 2004}}) > 0);
    // Uppercase "LIMB" must match "limbs", so LIKE is expected to ignore case on both engines; the
    // text is joined with wildcards through ||.
    QCOMPARE(firstColumn(
                 db,
                 QStringLiteral("SELECT Title FROM Publication WHERE Title LIKE '%' || ? || '%'"),
                 {QStringLiteral("LIMB")}),
             QStringList{"Axolotl limbs"});
    // Year is stored as a number, yet "20%" must match 2004 and not 1998, so LIKE has to read the
    // number as text.
    QCOMPARE(firstColumn(
                 db, QStringLiteral("SELECT Title FROM Publication WHERE Publication.Year LIKE ?"),
                 {QStringLiteral("20%")}),
             QStringList{"Newt"});
}

void EngineTest::foreignDatabaseRefusedByName()
{
    const QString location = foreignLibrary(m_dir);
    QVERIFY(!location.isEmpty());
    DB db;
    // Opening succeeds even though the schema is foreign; only structureProblem reports the
    // missing Treatment table.
    QCOMPARE(db.open(location), int(DB::Opened));
    QCOMPARE(Schema::structureProblem(&db),
             QStringLiteral("not a Tessora library (no table Treatment)"));
    db.close();
    QString err;
    // The CLI must refuse with exit code 1, and its message must carry the location as
    // LibraryAddress shows it.
    QCOMPARE(
        Test::runCli({QStringLiteral("list"), location, QStringLiteral("species")}, nullptr, &err),
        1);
    QCOMPARE(err, QStringLiteral("tessora-cli: not a Tessora library (no table Treatment): %1\n")
                      .arg(LibraryAddress(location).shown()));
}

void EngineTest::readOnlyOpenCannotWrite()
{
    const QString location = Test::createLibrary(m_dir);
    DB db;
    // In a read-only open the insert returns 0 instead of an Id.
    QCOMPARE(db.openReadOnly(location), int(DB::Opened));
    QVERIFY(!db.isWritable());
    QCOMPARE(
        db.insert(QStringLiteral("Treatment"), {{QStringLiteral("Name"), QStringLiteral("A")}}), 0);
    db.close();
    // Reopened for writing only to confirm that nothing was stored.
    QCOMPARE(db.open(location), int(DB::Opened));
    QCOMPARE(db.count(QStringLiteral("Treatment")), 0);
}

void EngineTest::readerRoleSeesReadOnly()
{
    if (!Test::onServer())
        QSKIP("roles are a server's");
    const QString address = Test::createLibrary(m_dir);
    {
        DB owner;
        QCOMPARE(owner.open(address), int(DB::Opened));
        // The owner grants read access on every table to the reader role; the block ends the
        // owner's connection before the reader opens.
        Query grant(owner.exec(
            QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO tessora_reader")));
        QVERIFY(grant->isActive());
    }
    QString asReader = address;
    // Swaps the user in the address, so it relies on the address containing "//tessora@".
    asReader.replace(QStringLiteral("//tessora@"), QStringLiteral("//tessora_reader@"));
    DB reader;
    QCOMPARE(reader.open(asReader), int(DB::Opened));
    QCOMPARE(Schema::structureProblem(&reader), QString());
    QVERIFY(!reader.isWritable());
    QString err;
    // Importing a new file library into the reader's address must fail with exit code 1 and name
    // the read-only address.
    QCOMPARE(Test::runCli({QStringLiteral("import"), asReader, Test::createLibrary(m_dir)}, nullptr,
                          &err),
             1);
    QCOMPARE(err,
             QStringLiteral("tessora-cli: %1 is read-only; nothing was imported\n").arg(asReader));
}

void EngineTest::othersCommitsAreNoticed()
{
    const QString location = Test::createLibrary(m_dir);
    DB watcher;
    DB other;
    QCOMPARE(watcher.open(location), int(DB::Opened));
    QCOMPARE(other.open(location), int(DB::Opened));
    // On a server, the watcher subscribes and a spy listens on its driver's notification signal. A
    // commit by the other connection must raise a notice on DB::ChangesChannel within 5 seconds.
    if (Test::onServer()) {
        QVERIFY(watcher.subscribeToChanges());
        QSignalSpy notified(
            watcher.connection().driver(),
            qOverload<const QString&, QSqlDriver::NotificationSource, const QVariant&>(
                &QSqlDriver::notification));
        QVERIFY(other.beginTransaction());
        QVERIFY(other.insert(QStringLiteral("Treatment"),
                             {{QStringLiteral("Name"), QStringLiteral("A")}}) > 0);
        QVERIFY(other.commitTransaction());
        QVERIFY(notified.wait(5000));
        QCOMPARE(notified.first().at(0).toString(), QLatin1String(DB::ChangesChannel));
        return;
    }
    // On a file, changedElsewhere is polled. It is false while nothing changes, true once after
    // the other connection inserts, then false again, so each change is reported a single time.
    QVERIFY(!watcher.changedElsewhere());
    QVERIFY(!watcher.changedElsewhere());
    QVERIFY(other.insert(QStringLiteral("Treatment"),
                         {{QStringLiteral("Name"), QStringLiteral("A")}}) > 0);
    QVERIFY(watcher.changedElsewhere());
    QVERIFY(!watcher.changedElsewhere());
}

// Every search form with a few texts and every operator, on the search
// library: the rows found (without their Ids) must not depend on the engine.
void EngineTest::searchesFindTheSameRows()
{
    // Static so the file row's results outlive its run and the server row can compare against
    // them.
    static QStringList onFile;
    DB db;
    QCOMPARE(db.open(Test::createSearchLibrary(m_dir)), int(DB::Opened));
    QStringList found;
    const QStringList texts{QStringLiteral("limb"), QStringLiteral("A"), QStringLiteral("2000"),
                            QStringLiteral("1"), QStringLiteral("Normal limb")};
    // Every type, field, operator and text is tried; combinations for which buildSearchStatement
    // gives no statement are skipped.
    for (int type = 0; type < searchTypeLabels().size(); ++type) {
        for (int field = 0; field < searchFieldLabels(type).size(); ++field) {
            for (int op = 0; op < searchOperatorLabels().size(); ++op) {
                for (const QString& text : texts) {
                    const std::optional<SearchStatement> statement =
                        buildSearchStatement(type, field, op, text, &db);
                    if (!statement)
                        continue;
                    const std::unique_ptr<ListModel> model(
                        runSearchStatement(&db, *statement, text));
                    QVERIFY2(!model->lastError().isValid(), qPrintable(statement->text));
                    QStringList rows;
                    for (int row = 0; row < model->rowCount(); ++row) {
                        QStringList cells;
                        // Starts at column 1, leaving the Id column out of the compared text.
                        for (int column = 1; column < model->columnCount(); ++column)
                            cells.append(model->data(model->index(row, column)).toString());
                        rows.append(cells.join('|'));
                    }
                    // Sorted so the order in which an engine returns rows does not matter.
                    rows.sort();
                    // For type 0, field 1, operator 2 and text "limb" the entry reads "0/1/2/limb:
                    // " followed by the sorted rows joined by "; ".
                    found.append(QStringLiteral("%1/%2/%3/%4: %5")
                                     .arg(type)
                                     .arg(field)
                                     .arg(op)
                                     .arg(text, rows.join(QStringLiteral("; "))));
                }
            }
        }
    }
    // Guards against a run where too few combinations produced a statement.
    QVERIFY(found.size() > 200);
    if (!Test::onServer()) {
        onFile = found;
        return;
    }
    // Skipped if the file row did not run first in this process.
    if (onFile.isEmpty())
        QSKIP("the file's rows were not found first");
    // Compared entry by entry; value(i) gives an empty string past the end of onFile, so a longer
    // server list fails instead of reading out of range.
    for (qsizetype i = 0; i < found.size(); ++i)
        QCOMPARE(found.at(i), onFile.value(i));
}

// A file's library uploaded to a server and backed up to a new file again:
// nothing differs, nothing is lost.
void EngineTest::libraryGoesUpAndComesBack()
{
    if (!Test::onServer())
        QSKIP("a server's");
    QTemporaryDir files;
    QString original;
    {
        // The lists' library, as a file.
        const Test::FileLibraries onFile;
        // The block builds the filled lists library as a file; only its file name is kept once the
        // block ends.
        Test::ListFixture fixture;
        DB db;
        QVERIFY(fixture.openFilled(db, files));
        original = db.fileName();
    }
    const QString address = Test::createServerDatabase();
    const QString backup = files.filePath(QStringLiteral("backup.ldb"));
    QString out;
    // Creates an empty server library and an empty file backup, imports the file into the server,
    // then imports the server into the backup.
    QCOMPARE(Test::runCli({QStringLiteral("new"), address}), 0);
    QCOMPARE(Test::runCli({QStringLiteral("new"), backup}), 0);
    QCOMPARE(Test::runCli({QStringLiteral("import"), address, original}), 0);
    QCOMPARE(Test::runCli({QStringLiteral("import"), backup, address}), 0);
    // Importing the original into the backup with --list must print nothing.
    QCOMPARE(
        Test::runCli({QStringLiteral("import"), QStringLiteral("--list"), backup, original}, &out),
        0);
    QCOMPARE(out, QString());
    QCOMPARE(Test::runCli({QStringLiteral("check"), address}, &out), 0);
    QString fromFile;
    QString fromServer;
    QCOMPARE(
        Test::runCli({QStringLiteral("list"), original, QStringLiteral("experiments")}, &fromFile),
        0);
    QCOMPARE(
        Test::runCli({QStringLiteral("list"), address, QStringLiteral("experiments")}, &fromServer),
        0);
    // The experiments list must be identical from the file and from the server.
    QCOMPARE(fromServer, fromFile);
    // Requires more than three lines, so two empty outputs cannot pass the comparison above.
    QVERIFY(fromFile.count('\n') > 3);
}

TESSORA_TEST_MAIN(EngineTest)
#include "EngineTest.moc"
