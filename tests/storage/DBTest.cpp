/*
 * Qt Test suite that checks DB and Schema against real SQLite library files, each made fresh in a
 * QTemporaryDir by Test::createLibrary or Test::createVersion1Library. Every test opens its file
 * with a DB object and verifies results by running raw SQL through DB::exec via the small helpers
 * in the anonymous namespace. Many tests hand DB a trace list with setTrace to compare the exact
 * SQL text it sends, then detach it with setTrace(nullptr) before reading results back.
 * Data-driven tests pair a slot ending in _data, which builds named rows, with a slot of the same
 * name that reads each row through QFETCH. The slots are grouped into file format, connections,
 * transactions, statement builders and models.
 */
#include "DB.h"

#include "ListModel.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <memory>

using namespace Tessora;

namespace {

using Query = std::unique_ptr<QSqlQuery>;

// The first column of every row of the statement's result, as strings.
QStringList column(DB& db, const QString& sql)
{
    // db.exec hands back a query the caller owns; the Query wrapper deletes it when the helper
    // returns, and a failed statement simply yields an empty list.
    QStringList values;
    Query query(db.exec(sql));
    while (query->next())
        values.append(query->value(0).toString());
    return values;
}

QString scalar(DB& db, const QString& sql)
{
    const QStringList values = column(db, sql);
    return values.isEmpty() ? QString() : values.first();
}

// Success means the query is active after exec; a statement rejected by SQLite, such as one
// breaking a constraint, gives false, which the constraints test compares directly.
bool run(DB& db, const QString& sql)
{
    Query query(db.exec(sql));
    return query->isActive();
}

QByteArray contents(const QString& path)
{
    // A missing or unreadable file gives an empty array, the same as an empty file, so tests that
    // compare bytes before and after first check that the "before" copy is not empty.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Bytes 68 to 71 of an SQLite file's header hold its application id, most
// significant byte first.
QByteArray applicationIdBytes(const QString& path)
{
    // mid returns fewer than 4 bytes, or none, when the file is shorter than 72 bytes.
    return contents(path).mid(68, 4);
}

// Sorted by name and with SQLite's internal tables left out, so the result can be compared with a
// sorted copy of Schema::tableNames.
const QString OwnTables = QStringLiteral(
    "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name");

} // namespace

// QtTest runs each private slot as one test, in declaration order; a slot with a matching _data
// slot runs once per row that slot adds.
class DBTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The file format
    void newLibraryHasSchema();
    void creationOrder();
    void sqliteToolReadsNewLibrary();
    void linkTypeSeeds_data();
    void linkTypeSeeds();
    void structureVersion_data();
    void structureVersion();
    void upgradeBoneCounts_data();
    void upgradeBoneCounts();
    void upgradeAddsColumnsAtTheEnd();
    void upgradeRunsInOneTransaction();
    void upgradeOfOtherVersionsDoesNothing_data();
    void upgradeOfOtherVersionsDoesNothing();
    void failedUpgradeLeavesFileUnchanged();
    void libraryFileSaysWhatItIs_data();
    void libraryFileSaysWhatItIs();
    void openingOlderFileLeavesItsBytes();
    void constraints_data();
    void constraints();
    void deferredReferenceCheckedAtCommit();

    // Connections
    void openMissingFileClosesPrevious();
    void openTwiceUsesFreshConnectionNames();
    void openRefusesNonDatabase_data();
    void openRefusesNonDatabase();
    void connectionSettings();

    // Transactions
    void transactions_data();
    void transactions();
    void rowAfterNestedRollbackIsDiscarded();
    void doomedTransactionDoesNotDoomTheNext();
    void failedCommitEndsTheTransaction();

    // Statement builders
    void insertText_data();
    void insertText();
    void insertEmptyUsesDefaultValues();
    void insertOrIgnoreOfDuplicateReturnsZero();
    void updateText_data();
    void updateText();
    void updateEmptyExecutesNothing();
    void writesStoreWhatTheDriverStores_data();
    void writesStoreWhatTheDriverStores();
    void failedWriteLeavesStatementUsable();
    void selectTexts_data();
    void selectTexts();
    void existsTexts_data();
    void existsTexts();
    void joinedSelect();
    void deleteAllRowsUncheckedKeepsForeignKeysOn();

    // Models
    void modelUtilities();
    void refreshModel();
    void modelKeepsTheDriversValues();
    void unreadableModelShowsNoRows();
    void modelFailingMidwayShowsNoRows();
    void readIdsReadsValuesAsToIntDoes();
    void readIdsNotesAFailedRead();
};

// ---------------------------------------------------------------------------
// The file format

void DBTest::newLibraryHasSchema()
{
    // Checks a brand-new library: table set, seed rows, stored version and SQLite's own integrity
    // checks.
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    QVERIFY(!path.isEmpty());
    DB db;
    QCOMPARE(db.open(path), int(DB::Opened));
    QCOMPARE(column(db, OwnTables).size(), 31);
    // tableNames is in creation order (see creationOrder), so it is sorted before being compared
    // with the name-ordered query.
    QStringList expected = Schema::tableNames();
    expected.sort();
    QCOMPARE(column(db, OwnTables), expected);
    QCOMPARE(column(db, "SELECT Name FROM Category ORDER BY Id"),
             QStringList({"Salamander", "Frog", "Crustacean", "Insect", "Arachnid"}));
    // 43 rows with ids running from 1 to 45 follow from the two missing ids checked next: 45 - 2 =
    // 43.
    QCOMPARE(db.count("LinkType"), 43);
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM LinkType WHERE Id IN (25, 26)"), QString("0"));
    QCOMPARE(scalar(db, "SELECT MIN(Id) || '-' || MAX(Id) FROM LinkType"), QString("1-45"));
    // The Meta table holds exactly one row with 2, and structureVersion reads the same value back.
    QCOMPARE(column(db, "SELECT DBStructVer FROM Meta"), QStringList{"2"});
    QCOMPARE(Schema::structureVersion(&db), 2);
    QCOMPARE(scalar(db, "PRAGMA integrity_check"), QString("ok"));
    // foreign_key_check returns one row per violation, so no rows (a null string from scalar)
    // means every seed reference resolves.
    QCOMPARE(scalar(db, "PRAGMA foreign_key_check"), QString());
}

void DBTest::creationOrder()
{
    // Creation order is not alphabetical: Treatment comes first and Species last, and the list
    // must match exactly.
    const QStringList expected{"Treatment",
                               "MorphologyAction",
                               "RemoveActionAreaPoint",
                               "ResultSet",
                               "Publication",
                               "ResultantMorphology",
                               "IrradiationActionAreaPoint",
                               "Joint",
                               "ExperimentTreatment",
                               "JointParam",
                               "CropActionAreaPoint",
                               "Digit",
                               "Experiment",
                               "CropAction",
                               "IrradiationAction",
                               "JoinAction",
                               "RemoveAction",
                               "ReverseAction",
                               "Link",
                               "Nerve",
                               "NervePoint",
                               "ManipulationAction",
                               "RelocateActionAreaPoint",
                               "RelocateAction",
                               "Category",
                               "Morphology",
                               "Manipulation",
                               "LinkSubJoint",
                               "LinkType",
                               "Meta",
                               "Species"};
    QCOMPARE(Schema::tableNames(), expected);

    const QStringList statements = Schema::creationStatements();
    // The script switches foreign key checks off before it opens its transaction, and its last
    // statement is the COMMIT.
    QCOMPARE(statements.first(), QString("PRAGMA foreign_keys=OFF"));
    QCOMPARE(statements.at(1), QString("BEGIN TRANSACTION"));
    QCOMPARE(statements.last(), QString("COMMIT"));
    // Seed inserts quote the table name and list values positionally, e.g. LinkType's id, category
    // and name.
    QVERIFY(statements.contains("INSERT INTO 'Category' VALUES(1,'Salamander')"));
    QVERIFY(statements.contains("INSERT INTO 'LinkType' VALUES(1,1,'Upper arm')"));
    QVERIFY(statements.contains("INSERT INTO 'Meta' VALUES(2)"));
    // Seed rows follow their table; Meta's row comes before Species.
    QVERIFY(statements.indexOf("INSERT INTO 'Meta' VALUES(2)") <
            statements.indexOf(QRegularExpression("^CREATE TABLE \\[Species\\].*")));
    // 2 opening statements, 31 CREATE TABLE statements, 5 Category rows, 43 LinkType rows, 1 Meta
    // row and the COMMIT give 83 statements, so the script holds nothing else.
    QCOMPARE(statements.size(), 2 + 31 + 5 + 43 + 1 + 1);
}

void DBTest::sqliteToolReadsNewLibrary()
{
    // Checks the file with SQLite's own tool; the test is skipped where the tool is not on the
    // PATH.
    const QString sqlite3 = QStandardPaths::findExecutable("sqlite3");
    if (sqlite3.isEmpty())
        QSKIP("the sqlite3 command-line tool is not installed");
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    QProcess process;
    // -readonly keeps the tool from writing, and -batch with -noheader makes it print only the
    // values, one per line, in query order.
    process.start(sqlite3,
                  {"-batch", "-noheader", "-readonly", path,
                   "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                   "'sqlite_%'; SELECT COUNT(*) FROM Category; SELECT COUNT(*) FROM LinkType; "
                   "SELECT COUNT(*) FROM LinkType WHERE Id IN (25, 26); SELECT DBStructVer FROM "
                   "Meta; PRAGMA integrity_check;"});
    // Waits up to 30 seconds for the tool to exit before failing.
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    // Empty lines are dropped; the six values match newLibraryHasSchema: 31 tables, 5 categories,
    // 43 link types, none with id 25 or 26, version 2 and "ok".
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             QStringList({"31", "5", "43", "0", "2", "ok"}));
}

// Samples the LinkType seeds at the first and last id, on both sides of the 25 to 26 gap, and at
// names repeated across categories (Trunk at 19 and 20, Coxa at 13 and 27, Abdomen at 24 and 45).
void DBTest::linkTypeSeeds_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << 1 << 1 << "Upper arm";
    QTest::newRow("salamander hand") << 3 << 1 << "Hand";
    QTest::newRow("frog foot") << 12 << 2 << "Foot";
    QTest::newRow("crustacean coxa") << 13 << 3 << "Coxa";
    QTest::newRow("salamander trunk") << 19 << 1 << "Trunk";
    QTest::newRow("frog trunk") << 20 << 2 << "Trunk";
    QTest::newRow("fixed finger") << 23 << 3 << "Fixed finger";
    QTest::newRow("before the gap") << 24 << 3 << "Abdomen";
    QTest::newRow("after the gap") << 27 << 4 << "Coxa";
    QTest::newRow("insect thorax") << 34 << 4 << "Thorax";
    QTest::newRow("arachnid patella") << 39 << 5 << "Patella";
    QTest::newRow("last") << 45 << 5 << "Abdomen";
}

void DBTest::linkTypeSeeds()
{
    QFETCH(int, id);
    QFETCH(int, category);
    QFETCH(QString, name);
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    // selectById returns every column in table order, so column 1 is the category and column 2 the
    // name, as in the seed "VALUES(1,1,'Upper arm')".
    Query query(db.selectById("LinkType", id));
    QVERIFY(query->next());
    QCOMPARE(query->value(1).toInt(), category);
    QCOMPARE(query->value(2).toString(), name);
}

// Each row alters a fresh library with setup SQL and gives the version that
// Schema::structureVersion must then report.
void DBTest::structureVersion_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<int>("version");
    // A file without a Meta table reads as version 1, the same as an unrelated SQLite file (last
    // row); this is why an upgrade of version 1 must be able to fail without harm.
    QTest::newRow("no Meta") << QStringList{"DROP TABLE Meta"} << 1;
    QTest::newRow("Meta 2") << QStringList{} << 2;
    // An empty Meta table, and a Meta table lacking DBStructVer, both give -1 rather than the
    // unknown value used for bad contents.
    QTest::newRow("empty Meta") << QStringList{"DELETE FROM Meta"} << -1;
    QTest::newRow("Meta 3") << QStringList{"UPDATE Meta SET DBStructVer = 3"} << 3;
    // Anything but one integer row says nothing about the structure.
    const int unknown = Schema::UnknownVersion;
    QTest::newRow("non-number") << QStringList{"UPDATE Meta SET DBStructVer = 'two'"} << unknown;
    QTest::newRow("NULL") << QStringList{"UPDATE Meta SET DBStructVer = NULL"} << unknown;
    QTest::newRow("fraction") << QStringList{"UPDATE Meta SET DBStructVer = 2.5"} << unknown;
    QTest::newRow("two rows") << QStringList{"INSERT INTO Meta VALUES (2)"} << unknown;
    QTest::newRow("Meta without its column")
        << QStringList{"DROP TABLE Meta", "CREATE TABLE Meta (Other INTEGER)",
                       "INSERT INTO Meta VALUES (2)"}
        << -1;
    QTest::newRow("another program's file")
        << QStringList{"DROP TABLE Meta", "CREATE TABLE Notes (Text VARCHAR)"} << 1;
}

void DBTest::structureVersion()
{
    QFETCH(QStringList, setup);
    QFETCH(int, version);
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    // Setup statements run in order; QVERIFY2 prints the statement that failed.
    for (const QString& sql : setup)
        QVERIFY2(run(db, sql), qPrintable(sql));
    QCOMPARE(Schema::structureVersion(&db), version);
}

// Each pair is a link type and the NumBones value the upgrade must give it; types 1 to 12 get
// counts, while 13, 19, 20 and 45 keep the column default of 0.
void DBTest::upgradeBoneCounts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("numBones");
    const QList<QPair<int, int>> counts{{1, 1},  {2, 2},  {3, 7},  {4, 1},  {5, 2},  {6, 8},
                                        {7, 1},  {8, 1},  {9, 6},  {10, 1}, {11, 1}, {12, 5},
                                        {13, 0}, {19, 0}, {20, 0}, {45, 0}};
    // Rows are named "type 1", "type 2" and so on from the pair's first value.
    for (const auto& [type, bones] : counts)
        QTest::addRow("type %d", type) << type << bones;
}

void DBTest::upgradeBoneCounts()
{
    QFETCH(int, type);
    QFETCH(int, numBones);
    QTemporaryDir dir;
    const QString path = Test::createVersion1Library(dir);
    QVERIFY(!path.isEmpty());
    DB db;
    QCOMPARE(db.open(path), int(DB::Opened));
    // Rows for a version-1 file, written before the upgrade; Link 2 has fixed type 3 and serves as
    // a control that must end with 7 whatever the type under test.
    QVERIFY(run(db, "INSERT INTO Morphology VALUES (1, 1, 'Wild Type')"));
    QVERIFY(run(db, "INSERT INTO Joint VALUES (1, 1)"));
    QVERIFY(run(db, "INSERT INTO Joint VALUES (2, 1)"));
    QVERIFY(
        run(db, QString("INSERT INTO Link VALUES (1, %1, 1, 2, 10.0, 0.5, 0, 0, 0)").arg(type)));
    QVERIFY(run(db, "INSERT INTO Link VALUES (2, 3, 2, 1, 5.0, 0.0, 1, 0, 0)"));
    // The version-1 file has no Meta table, so it reads as 1 until the upgrade adds one.
    QCOMPARE(Schema::structureVersion(&db), 1);

    QVERIFY(Schema::upgradeStructure(&db, 1));
    QCOMPARE(Schema::structureVersion(&db), 2);
    QCOMPARE(scalar(db, "SELECT NumBones FROM Link WHERE Id = 1").toInt(), numBones);
    QCOMPARE(scalar(db, "SELECT NumBones FROM Link WHERE Id = 2").toInt(), 7);
}

void DBTest::upgradeAddsColumnsAtTheEnd()
{
    QTemporaryDir dir;
    const QString path = Test::createVersion1Library(dir);
    DB db;
    QCOMPARE(db.open(path), int(DB::Opened));
    // ResultSet rows name experiment 7, which does not exist in the library, so reference checks
    // are off only while they are written and then turned back on.
    QVERIFY(run(db, "PRAGMA foreign_keys = false"));
    QVERIFY(run(db, "INSERT INTO ResultSet VALUES (1, 7, 1, 30.0)"));
    QVERIFY(run(db, "INSERT INTO ResultSet VALUES (2, 7, 2, NULL)"));
    QVERIFY(run(db, "PRAGMA foreign_keys = true"));
    QVERIFY(Schema::upgradeStructure(&db, 1));

    // ALTER TABLE ADD COLUMN appends, so existing columns keep their positions and the new ones
    // come last.
    QCOMPARE(column(db, "SELECT name FROM pragma_table_info('ResultSet')"),
             QStringList({"Id", "Experiment", "Num", "RegenPeriod", "Ambiguous"}));
    QCOMPARE(column(db, "SELECT name FROM pragma_table_info('Link')").last(), QString("NumBones"));
    // The new NOT NULL DEFAULT 0 column fills existing rows with 0, including the row whose
    // RegenPeriod is NULL.
    QCOMPARE(column(db, "SELECT Ambiguous FROM ResultSet ORDER BY Id"), QStringList({"0", "0"}));
    QCOMPARE(column(db, "SELECT DBStructVer FROM Meta"), QStringList{"2"});
}

// The trace shows every statement of the upgrade between one BEGIN IMMEDIATE and one COMMIT, so a
// failure at any step can roll the whole upgrade back.
void DBTest::upgradeRunsInOneTransaction()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createVersion1Library(dir)), int(DB::Opened));
    QStringList trace;
    db.setTrace(&trace);
    QVERIFY(Schema::upgradeStructure(&db, 1));
    // Order matters: the application id is set and Meta created before the Link and ResultSet
    // columns are added; the NumBones updates match upgradeBoneCounts_data.
    QCOMPARE(trace, QStringList({
                        "BEGIN IMMEDIATE TRANSACTION;",
                        "PRAGMA application_id=1415934835",
                        "CREATE TABLE [Meta] ([DBStructVer] INTEGER);",
                        "INSERT INTO 'Meta' VALUES(2);",
                        "ALTER TABLE Link ADD COLUMN NumBones INTEGER NOT NULL DEFAULT 0;",
                        "UPDATE Link SET NumBones = 1 WHERE Type in (1, 4, 7, 8, 10, 11);",
                        "UPDATE Link SET NumBones = 2 WHERE Type in (2, 5);",
                        "UPDATE Link SET NumBones = 7 WHERE Type = 3;",
                        "UPDATE Link SET NumBones = 8 WHERE Type = 6;",
                        "UPDATE Link SET NumBones = 6 WHERE Type = 9;",
                        "UPDATE Link SET NumBones = 5 WHERE Type = 12;",
                        "ALTER TABLE ResultSet ADD COLUMN Ambiguous BOOL NOT NULL DEFAULT 0;",
                        "COMMIT;",
                    }));
    // After the upgrade's commit no transaction level is left open.
    QCOMPARE(db.transactionDepth(), 0);
}

// Versions other than 1, including 0, the current 2, a later 3 and -1, are each expected to be
// left alone.
void DBTest::upgradeOfOtherVersionsDoesNothing_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("0") << 0;
    QTest::newRow("2") << 2;
    QTest::newRow("3") << 3;
    QTest::newRow("-1") << -1;
}

void DBTest::upgradeOfOtherVersionsDoesNothing()
{
    QFETCH(int, version);
    QTemporaryDir dir;
    const QString path = Test::createVersion1Library(dir);
    const QByteArray before = contents(path);
    DB db;
    QCOMPARE(db.open(path), int(DB::Opened));
    QStringList trace;
    db.setTrace(&trace);
    // upgradeStructure reports success for these versions while sending no SQL, and the file's
    // bytes are unchanged after close.
    QVERIFY(Schema::upgradeStructure(&db, version));
    QCOMPARE(trace, QStringList());
    db.close();
    QCOMPARE(contents(path), before);
}

void DBTest::failedUpgradeLeavesFileUnchanged()
{
    // Another program's SQLite file: no Meta table, so it reads as version 1.
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.ldb");
    {
        // This DB lives only inside the block, so its connection is gone before the file's bytes
        // are read.
        DB db;
        QVERIFY(db.create(path));
        QVERIFY(run(db, "CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Text VARCHAR)"));
        QVERIFY(run(db, "INSERT INTO Notes (Text) VALUES ('keep me')"));
    }
    const QByteArray before = contents(path);
    QVERIFY(!before.isEmpty());

    DB db;
    QCOMPARE(db.open(path), int(DB::Opened));
    QCOMPARE(Schema::structureVersion(&db), 1);
    // The file reads as version 1, so the upgrade runs; Meta is created, but the ALTER TABLE on
    // Link, a table this file lacks, fails, so the result is false.
    QVERIFY(!Schema::upgradeStructure(&db, 1));
    // The failed upgrade leaves no open level, and the rollback removed Meta, so only Notes
    // remains and the version still reads 1.
    QCOMPARE(db.transactionDepth(), 0);
    QCOMPARE(column(db, OwnTables), QStringList{"Notes"});
    QCOMPARE(Schema::structureVersion(&db), 1);
    db.close();
    // Identical bytes and no leftover -journal file mean nothing from the failed upgrade reached
    // the file, the application id included.
    QCOMPARE(contents(path), before);
    QVERIFY(!QFile::exists(path + "-journal"));
}

void DBTest::libraryFileSaysWhatItIs_data()
{
    QTest::addColumn<bool>("upgraded");
    QTest::newRow("new") << false;
    QTest::newRow("upgraded from version 1") << true;
}

void DBTest::libraryFileSaysWhatItIs()
{
    QFETCH(bool, upgraded);
    QTemporaryDir dir;
    // New files get the id when created; version-1 files start with four zero bytes and get it
    // from the upgrade.
    const QString path = upgraded ? Test::createVersion1Library(dir) : Test::createLibrary(dir);
    if (upgraded) {
        QCOMPARE(applicationIdBytes(path), QByteArray(4, '\0'));
        // This DB is destroyed at the end of the if block, closing the file before its header is
        // read.
        DB db;
        QCOMPARE(db.open(path), int(DB::Opened));
        QVERIFY(Schema::upgradeStructure(&db, 1));
    }
    QCOMPARE(applicationIdBytes(path), QByteArray("Tess"));
    DB db;
    QCOMPARE(db.open(path), int(DB::Opened));
    QCOMPARE(scalar(db, "PRAGMA application_id"), QString("1415934835"));
}

void DBTest::openingOlderFileLeavesItsBytes()
{
    // A version-2 library of an earlier program: complete, indexed, no id.
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    // Zeroes the id of an otherwise current library, using a helper outside DB.
    QVERIFY(Test::execStatements(path, {"PRAGMA application_id=0"}));
    const QByteArray before = contents(path);
    QCOMPARE(applicationIdBytes(path), QByteArray(4, '\0'));

    DB db;
    QCOMPARE(db.open(path), int(DB::Opened));
    // An empty structureProblem string means the structure is accepted.
    QCOMPARE(Schema::structureProblem(&db), QString());
    QCOMPARE(Schema::structureVersion(&db), 2);
    // Opening, checking, a no-op upgrade of version 2 and a count must all leave the file as it
    // was; in particular DB does not stamp the missing id.
    QVERIFY(Schema::upgradeStructure(&db, 2));
    QCOMPARE(db.count("LinkType"), 43);
    db.close();
    QCOMPARE(contents(path), before);
}

// Every statement of a row but the last must succeed; whether the last succeeds is the
// expectation. The rows cover a required action kind, name uniqueness and references to missing
// rows.
void DBTest::constraints_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<bool>("lastSucceeds");
    QTest::newRow("action without kind")
        << QStringList{"INSERT INTO ManipulationAction (Id) VALUES (1)"} << false;
    // Morphology names are unique only within a category: the same name is accepted under category
    // 2 and refused a second time under category 1.
    QTest::newRow("same morphology name, other category")
        << QStringList{"INSERT INTO Morphology VALUES (1, 1, 'Wild Type')",
                       "INSERT INTO Morphology VALUES (2, 2, 'Wild Type')"}
        << true;
    QTest::newRow("same morphology name, same category")
        << QStringList{"INSERT INTO Morphology VALUES (1, 1, 'Wild Type')",
                       "INSERT INTO Morphology VALUES (2, 1, 'Wild Type')"}
        << false;
    QTest::newRow("same species name, other category")
        << QStringList{"INSERT INTO Species VALUES (1, 1, 'Ambystoma')",
                       "INSERT INTO Species VALUES (2, 2, 'Ambystoma')"}
        << true;
    // Treatment names are unique across the table.
    QTest::newRow("same treatment name")
        << QStringList{"INSERT INTO Treatment VALUES (1, 'Retinoic acid')",
                       "INSERT INTO Treatment VALUES (2, 'Retinoic acid')"}
        << false;
    // Foreign keys are on for every connection (see connectionSettings), so references to missing
    // rows are refused.
    QTest::newRow("joint of a missing morphology")
        << QStringList{"INSERT INTO Joint (Morphology) VALUES (99)"} << false;
    QTest::newRow("morphology of a missing category")
        << QStringList{"INSERT INTO Morphology VALUES (1, 9, 'Wild Type')"} << false;
}

void DBTest::constraints()
{
    QFETCH(QStringList, statements);
    QFETCH(bool, lastSucceeds);
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    // takeLast removes the last statement from the list, so the loop runs only the earlier ones.
    const QString last = statements.takeLast();
    for (const QString& sql : statements)
        QVERIFY2(run(db, sql), qPrintable(sql));
    QCOMPARE(run(db, last), lastSucceeds);
}

// The reference check is deferred to commit: the CropAction insert pointing at action 5 succeeds
// before row 5 exists, and the commit succeeds because the row is present by then.
// failedCommitEndsTheTransaction covers the case where it never appears.
void DBTest::deferredReferenceCheckedAtCommit()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    // The crop action refers to an action row that is written after it.
    QVERIFY(db.beginTransaction());
    // insert returns the new row's id, and 0 on failure.
    QVERIFY(db.insert("CropAction", {{"Id", 1}, {"FromAction", 5}}) > 0);
    QVERIFY(run(db, "INSERT INTO Morphology VALUES (1, 1, 'Wild Type')"));
    QVERIFY(run(db, "INSERT INTO MorphologyAction VALUES (1, 1)"));
    QVERIFY(db.insert("ManipulationAction", {{"Id", 5}, {"MorphologyAction", 1}}) > 0);
    QVERIFY(db.commitTransaction());
    QCOMPARE(db.count("CropAction"), 1);
}

// ---------------------------------------------------------------------------
// Connections

void DBTest::openMissingFileClosesPrevious()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    // Remembered to check that the failed open below also removes the old connection from
    // QSqlDatabase's registry.
    const QString name = db.connection().connectionName();
    // Opening a missing file returns Missing and closes the connection that was open; count on the
    // closed DB then gives 0.
    QCOMPARE(db.open(dir.filePath("missing.ldb")), int(DB::Missing));
    QVERIFY(!db.isOpen());
    QVERIFY(!QSqlDatabase::contains(name));
    QCOMPARE(db.count("Category"), 0);
}

// Each open registers a new connection name and removes the previous one; close removes the
// current one.
void DBTest::openTwiceUsesFreshConnectionNames()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    DB db;
    QCOMPARE(db.open(path), int(DB::Opened));
    const QString first = db.connection().connectionName();
    QCOMPARE(db.open(path), int(DB::Opened));
    const QString second = db.connection().connectionName();
    QVERIFY(first != second);
    QVERIFY(!QSqlDatabase::contains(first));
    QVERIFY(QSqlDatabase::contains(second));
    db.close();
    QVERIFY(!QSqlDatabase::contains(second));
    QVERIFY(!db.isOpen());
}

// keep selects how much of a good library to write: a value of 0 or more keeps that many leading
// bytes, a negative one drops that many from the end (an N-byte file with -4096 keeps N - 4096
// bytes). A non-empty text is written as it stands instead.
void DBTest::openRefusesNonDatabase_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("text file") << -1 << QByteArray("Tessora library\nnot really\n");
    QTest::newRow("empty file") << 0 << QByteArray();
    QTest::newRow("header only") << 50 << QByteArray();
    QTest::newRow("first kilobyte") << 1000 << QByteArray();
    QTest::newRow("first pages") << 20000 << QByteArray();
    QTest::newRow("all but the last page") << -4096 << QByteArray();
}

void DBTest::openRefusesNonDatabase()
{
    QFETCH(int, keep);
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    QByteArray bytes = text;
    if (text.isEmpty()) {
        // An empty text selects truncation of a freshly created library, including the zero-byte
        // file of the "empty file" row.
        bytes = contents(Test::createLibrary(dir));
        bytes = keep >= 0 ? bytes.left(keep) : bytes.left(bytes.size() + keep);
    }
    const QString path = dir.filePath("broken.ldb");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    DB db;
    // Every damaged or foreign file gives CannotOpen and leaves the object closed.
    QCOMPARE(db.open(path), int(DB::CannotOpen));
    QVERIFY(!db.isOpen());
    // Still the same bytes: nothing was written into it.
    QCOMPARE(contents(path), bytes);
    // A later open of a good file works on the same object.
    QCOMPARE(db.open(Test::createLibrary(dir, "good.ldb")), int(DB::Opened));
}

// Each open enables foreign key enforcement and turns trusted_schema off, read back here as "1"
// and "0".
void DBTest::connectionSettings()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    QCOMPARE(scalar(db, "PRAGMA foreign_keys"), QString("1"));
    QCOMPARE(scalar(db, "PRAGMA trusted_schema"), QString("0"));
}

// ---------------------------------------------------------------------------
// Transactions

void DBTest::transactions_data()
{
    // steps: b = begin, c = commit, r = rollback, i = insert a Treatment row.
    QTest::addColumn<QString>("steps");
    // sent is the SQL the trace must record; results holds one character per step, 1 when the call
    // returned true; depth is the nesting left at the end; rows is the Treatment count, checked
    // only when depth is 0.
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("results");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("rows");

    // The builder's text ends with a space; the trace must match it exactly.
    const QString insert = "INSERT INTO Treatment (Name) VALUES (?) ";
    // Only the outermost begin and end reach SQLite: "bbcc" sends one BEGIN and one COMMIT.
    QTest::newRow("begin commit") << "bc" << QStringList{"BEGIN IMMEDIATE TRANSACTION;", "COMMIT;"}
                                  << "11" << 0 << 0;
    QTest::newRow("nested commit")
        << "bbcc" << QStringList{"BEGIN IMMEDIATE TRANSACTION;", "COMMIT;"} << "1111" << 0 << 0;
    // An inner rollback returns true and marks the transaction; the outermost commit then sends
    // ROLLBACK and returns false.
    QTest::newRow("nested rollback dooms the outer level")
        << "bbrc" << QStringList{"BEGIN IMMEDIATE TRANSACTION;", "ROLLBACK;"} << "1110" << 0 << 0;
    // The ROLLBACK comes after the insert in the trace, so it is sent when the outermost level
    // ends, not at the inner rollback; the row written meanwhile is discarded.
    QTest::newRow("write after nested rollback is discarded")
        << "bbrbicc" << QStringList{"BEGIN IMMEDIATE TRANSACTION;", insert, "ROLLBACK;"}
        << "1111110" << 0 << 0;
    QTest::newRow("outer rollback")
        << "bir" << QStringList{"BEGIN IMMEDIATE TRANSACTION;", insert, "ROLLBACK;"} << "111" << 0
        << 0;
    QTest::newRow("committed write")
        << "bic" << QStringList{"BEGIN IMMEDIATE TRANSACTION;", insert, "COMMIT;"} << "111" << 0
        << 1;
    // A commit with nothing open returns false and sends nothing, while a rollback with nothing
    // open returns true.
    QTest::newRow("commit without begin") << "c" << QStringList{} << "0" << 0 << 0;
    QTest::newRow("rollback without begin") << "r" << QStringList{} << "1" << 0 << 0;
    // Extra commits after the transaction has ended return false, send nothing and leave the depth
    // at 0.
    QTest::newRow("unbalanced commits absorbed")
        << "bccc" << QStringList{"BEGIN IMMEDIATE TRANSACTION;", "COMMIT;"} << "1100" << 0 << 0;
    QTest::newRow("still nested") << "bb" << QStringList{"BEGIN IMMEDIATE TRANSACTION;"} << "11"
                                  << 2 << 0;
    // A marked transaction affects only itself: the next begin starts a clean one whose row is
    // kept.
    QTest::newRow("doomed, then a fresh transaction")
        << "bbrcbic"
        << QStringList{"BEGIN IMMEDIATE TRANSACTION;", "ROLLBACK;", "BEGIN IMMEDIATE TRANSACTION;",
                       insert, "COMMIT;"}
        << "1110111" << 0 << 1;
}

void DBTest::transactions()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, sent);
    QFETCH(QString, results);
    QFETCH(int, depth);
    QFETCH(int, rows);
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    QStringList trace;
    db.setTrace(&trace);
    QString got;
    int inserted = 0;
    for (const QChar step : steps) {
        bool ok = false;
        switch (step.toLatin1()) {
        case 'b':
            ok = db.beginTransaction();
            break;
        case 'c':
            ok = db.commitTransaction();
            break;
        case 'r':
            ok = db.rollbackTransaction();
            break;
        case 'i':
            // ++inserted gives each insert its own name (T1, T2, ...), since Treatment names must
            // be unique.
            ok = db.insert("Treatment", {{"Name", QString("T%1").arg(++inserted)}}) > 0;
            break;
        }
        got += ok ? '1' : '0';
    }
    QCOMPARE(trace, sent);
    QCOMPARE(got, results);
    QCOMPARE(db.transactionDepth(), depth);
    // The trace is detached so the count below is not compared, and rows are checked only once
    // every level has ended.
    db.setTrace(nullptr);
    if (depth == 0)
        QCOMPARE(db.count("Treatment"), rows);
}

// The same sequence as "bbrbicc", checked on the file itself: a second DB opens it after the first
// has been destroyed and must find no Treatment row.
void DBTest::rowAfterNestedRollbackIsDiscarded()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    {
        DB db;
        QCOMPARE(db.open(path), int(DB::Opened));
        db.beginTransaction();
        db.beginTransaction();
        QVERIFY(db.rollbackTransaction());
        db.beginTransaction();
        QVERIFY(db.insert("Treatment", {{"Name", "Heat"}}) > 0);
        QVERIFY(db.commitTransaction());
        // The inner commit succeeds; the outermost one fails because of the earlier nested
        // rollback, and lastTransactionFailed reports it.
        QVERIFY(!db.commitTransaction());
        QVERIFY(db.lastTransactionFailed());
    }
    DB other;
    QCOMPARE(other.open(path), int(DB::Opened));
    QCOMPARE(other.count("Treatment"), 0);
}

void DBTest::doomedTransactionDoesNotDoomTheNext()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    db.beginTransaction();
    db.beginTransaction();
    db.rollbackTransaction();
    // The marked transaction ends with a failed commit; the nested pair that follows commits
    // normally and clears lastTransactionFailed.
    QVERIFY(!db.commitTransaction());
    QVERIFY(db.beginTransaction());
    QVERIFY(db.beginTransaction());
    QVERIFY(db.commitTransaction());
    QVERIFY(db.commitTransaction());
    QVERIFY(!db.lastTransactionFailed());
}

void DBTest::failedCommitEndsTheTransaction()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    QStringList trace;
    db.setTrace(&trace);
    QVERIFY(db.beginTransaction());
    // Action 99 never exists, but the insert itself succeeds because the reference is checked only
    // at commit.
    QVERIFY(db.insert("CropAction", {{"FromAction", 99}}) > 0);
    QVERIFY(!db.commitTransaction());
    // After the failed COMMIT, DB sends ROLLBACK itself so SQLite leaves the transaction; the
    // depth returns to 0 and the CropAction row is gone.
    QCOMPARE(trace, QStringList({"BEGIN IMMEDIATE TRANSACTION;",
                                 "INSERT INTO CropAction (FromAction) VALUES (?) ", "COMMIT;",
                                 "ROLLBACK;"}));
    QVERIFY(db.lastTransactionFailed());
    QCOMPARE(db.transactionDepth(), 0);
    db.setTrace(nullptr);
    QCOMPARE(db.count("CropAction"), 0);
    // SQLite is out of the transaction: the next one starts normally.
    QVERIFY(db.beginTransaction());
    QVERIFY(db.insert("Treatment", {{"Name", "Heat"}}) > 0);
    QVERIFY(db.commitTransaction());
    QCOMPARE(db.count("Treatment"), 1);
}

// ---------------------------------------------------------------------------
// Statement builders

void DBTest::insertText_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<bool>("orIgnore");
    QTest::addColumn<QString>("sql");
    QTest::newRow("one column") << "Treatment" << QVariantMap{{"Name", "Heat"}} << false
                                << "INSERT INTO Treatment (Name) VALUES (?) ";
    QTest::newRow("columns in map order")
        << "Publication" << QVariantMap{{"Title", "On limbs"}, {"Year", 1995}, {"URL", QVariant()}}
        << false << "INSERT INTO Publication (Title, URL, Year) VALUES (?, ?, ?) ";
    QTest::newRow("or ignore") << "Treatment" << QVariantMap{{"Name", "Heat"}} << true
                               << "INSERT OR IGNORE INTO Treatment (Name) VALUES (?) ";
    QTest::newRow("no values") << "Scratch" << QVariantMap{} << false
                               << "INSERT INTO Scratch DEFAULT VALUES";
    QTest::newRow("no values, or ignore")
        << "Scratch" << QVariantMap{} << true << "INSERT INTO Scratch DEFAULT VALUES";
}

void DBTest::insertText()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, values);
    QFETCH(bool, orIgnore);
    QFETCH(QString, sql);
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    // Scratch gives the empty-map rows a table whose columns need no values.
    QVERIFY(run(db, "CREATE TABLE Scratch (Id INTEGER PRIMARY KEY, Note VARCHAR)"));
    QStringList trace;
    db.setTrace(&trace);
    const int id = db.insert(table, values, orIgnore);
    QCOMPARE(trace, QStringList{sql});
    // Every target table starts empty, so the first insert gets id 1.
    QCOMPARE(id, 1);
    db.setTrace(nullptr);
    // The values went into the columns they were listed with.
    Query query(db.selectById(table, id));
    QVERIFY(query->next());
    // Each value is read back by column name; the null check makes a null URL come back null, and
    // toString compares the rest, e.g. Year 1995 with "1995".
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant stored = query->value(it.key());
        QCOMPARE(stored.isNull(), it.value().isNull());
        QCOMPARE(stored.toString(), it.value().toString());
    }
}

// Values covering nulls of several kinds, empty and non-ASCII text with quotes, numbers stored as
// text, bool, an unsigned value above the int range, 64-bit and floating values, bytes with an
// embedded zero, and a date.
void DBTest::writesStoreWhatTheDriverStores_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("no value") << QVariant();
    QTest::newRow("typed null") << QVariant(QMetaType::fromType<int>());
    QTest::newRow("null text") << QVariant(QString());
    QTest::newRow("empty text") << QVariant(QString(""));
    QTest::newRow("text") << QVariant(QString::fromUtf8("Fémur \xf0\x9f\xa6\xb4 ''x''"));
    QTest::newRow("number as text") << QVariant(QString("12"));
    QTest::newRow("int") << QVariant(-7);
    QTest::newRow("true") << QVariant(true);
    QTest::newRow("false") << QVariant(false);
    QTest::newRow("unsigned") << QVariant(4000000000u);
    QTest::newRow("64-bit") << QVariant(qlonglong(1) << 40);
    QTest::newRow("double") << QVariant(0.1 + 0.2);
    QTest::newRow("whole double") << QVariant(3.0);
    QTest::newRow("bytes") << QVariant(QByteArray("a\0b", 3));
    QTest::newRow("null bytes") << QVariant(QByteArray());
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29));
}

// Inserts and updates bind values themselves on a file: what reaches the
// file (its SQLite type and exact value) is what Qt's driver stores.
void DBTest::writesStoreWhatTheDriverStores()
{
    QFETCH(QVariant, value);
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    // Plain has no declared type, so SQLite keeps the storage class each value is bound with,
    // while Note's VARCHAR type may convert values; both columns are compared.
    QVERIFY(run(db, "CREATE TABLE Scratch (Id INTEGER PRIMARY KEY, Note VARCHAR, Plain)"));
    // Row 1 is written straight through Qt's driver and serves as the reference for what DB's own
    // writes must store.
    QSqlQuery byDriver(db.connection());
    QVERIFY(byDriver.prepare("INSERT INTO Scratch (Id, Note, Plain) VALUES (1, ?, ?)"));
    byDriver.bindValue(0, value);
    byDriver.bindValue(1, value);
    QVERIFY(byDriver.exec());
    QCOMPARE(db.insert("Scratch", {{"Note", value}, {"Plain", value}}), 2);
    // Row 3 starts as 0 and is then overwritten, so the update path is checked as well as the
    // insert path.
    QCOMPARE(db.insert("Scratch", {{"Note", 0}, {"Plain", 0}}), 3);
    QVERIFY(db.update("Scratch", 3, {{"Note", value}, {"Plain", value}}));
    // typeof gives the storage class and quote the exact stored value (a double at full
    // precision), so rows 2 and 3 must equal row 1 in both.
    const QStringList stored =
        column(db, "SELECT typeof(Note) || ' ' || quote(Note) || ' ' || typeof(Plain) || ' ' || "
                   "quote(Plain) FROM Scratch ORDER BY Id");
    QCOMPARE(stored.size(), 3);
    QCOMPARE(stored.at(1), stored.at(0));
    QCOMPARE(stored.at(2), stored.at(0));
}

void DBTest::failedWriteLeavesStatementUsable()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    const int first = db.insert("Treatment", {{"Name", "Heat"}});
    QVERIFY(first > 0);
    // The name is unique: the same statement fails, then runs again.
    QCOMPARE(db.insert("Treatment", {{"Name", "Heat"}}), 0);
    QVERIFY(!db.lastFailureWasLock());
    const int second = db.insert("Treatment", {{"Name", "Cold"}});
    // The same statement text then runs again and gets the next id.
    QCOMPARE(second, first + 1);
    // Updates return false on a constraint violation and when no row has the given id.
    QVERIFY(!db.update("Treatment", second, {{"Name", "Heat"}}));
    QVERIFY(db.update("Treatment", second, {{"Name", "Warm"}}));
    QVERIFY(!db.update("Treatment", second + 1, {{"Name", "Gone"}}));
    QCOMPARE(column(db, "SELECT Name FROM Treatment WHERE Id >= " + QString::number(first) +
                            " ORDER BY Id"),
             (QStringList{"Heat", "Warm"}));
}

void DBTest::insertEmptyUsesDefaultValues()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    QVERIFY(run(db, "CREATE TABLE Scratch (Id INTEGER PRIMARY KEY, Note VARCHAR DEFAULT 'x')"));
    // Two inserts with no values get ids 1 and 2, each taking the column default.
    QCOMPARE(db.insert("Scratch", {}), 1);
    QCOMPARE(db.insert("Scratch", {}), 2);
    QCOMPARE(scalar(db, "SELECT Note FROM Scratch WHERE Id = 2"), QString("x"));
    // A table whose columns need values refuses it.
    QCOMPARE(db.insert("Treatment", {}), 0);
}

void DBTest::insertOrIgnoreOfDuplicateReturnsZero()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    QCOMPARE(db.insert("Treatment", {{"Name", "Heat"}}), 1);
    QCOMPARE(db.insert("Treatment", {{"Name", "Cold"}}), 2);
    // A duplicate gives 0 whether or not OR IGNORE is used; with it the row is skipped without a
    // new id, and the count stays 2.
    QCOMPARE(db.insert("Treatment", {{"Name", "Heat"}}, true), 0);
    QCOMPARE(db.insert("Treatment", {{"Name", "Heat"}}, false), 0);
    QCOMPARE(db.count("Treatment"), 2);
}

void DBTest::updateText_data()
{
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("sql");
    // SET lists columns in map key order (Ang before Dist), and the id is bound last, in the WHERE
    // clause.
    QTest::newRow("one column") << QVariantMap{{"Dist", 2.5}}
                                << "UPDATE Digit SET Dist=? WHERE Id=?";
    QTest::newRow("two columns") << QVariantMap{{"Dist", 2.5}, {"Ang", 0.25}}
                                 << "UPDATE Digit SET Ang=?, Dist=? WHERE Id=?";
}

void DBTest::updateText()
{
    QFETCH(QVariantMap, values);
    QFETCH(QString, sql);
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    // Foreign keys are off only so the Digit row can be written directly into an otherwise empty
    // library.
    QVERIFY(run(db, "PRAGMA foreign_keys = false"));
    QVERIFY(run(db, "INSERT INTO Digit VALUES (7, 1, 1.0, 0.0, 3, 0)"));
    QStringList trace;
    db.setTrace(&trace);
    QVERIFY(db.update("Digit", 7, values));
    QCOMPARE(trace, QStringList{sql});
    db.setTrace(nullptr);
    Query query(db.selectById("Digit", 7));
    QVERIFY(query->next());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QCOMPARE(query->value(it.key()).toDouble(), it.value().toDouble());
    // Writing the values the row already holds still saves it.
    QVERIFY(db.update("Digit", 7, values));
    // A failing update reports it.
    QVERIFY(!db.update("Digit", 7, {{"NoSuchColumn", 1}}));
    // So does one that finds no row: the row it was to write has gone.
    QVERIFY(!db.update("Digit", 8, values));
    // The failed updates added no rows.
    QCOMPARE(db.count("Digit"), 1);
}

void DBTest::updateEmptyExecutesNothing()
{
    // With an empty map, update returns true and sends no SQL at all, even though no file is open.
    DB db; // not even open
    QStringList trace;
    db.setTrace(&trace);
    QVERIFY(db.update("Digit", 7, {}));
    QCOMPARE(trace, QStringList());
}

// which picks the builder call; sql is the one statement it must send; rows is how many rows it
// must yield (43 link types, of which 7 are in category 1, 10 in category 3 and 10 in category 5).
void DBTest::selectTexts_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("rows");
    QTest::newRow("selectAll") << "all"
                               << "SELECT * FROM Category" << 5;
    QTest::newRow("selectAll ordered") << "allOrdered"
                                       << "SELECT * FROM Category ORDER BY Name" << 5;
    QTest::newRow("selectById") << "byId"
                                << "SELECT * FROM LinkType WHERE Id = 27" << 1;
    // The filter column is qualified with the table name, as in LinkType.Category.
    QTest::newRow("selectWhere") << "where"
                                 << "SELECT * FROM LinkType WHERE LinkType.Category = 1" << 7;
    QTest::newRow("selectWhere ordered")
        << "whereOrdered"
        << "SELECT * FROM LinkType WHERE LinkType.Category = 3 ORDER BY Name" << 10;
    QTest::newRow("tableModel") << "model"
                                << "SELECT * FROM LinkType" << 43;
    QTest::newRow("tableModel ordered") << "modelOrdered"
                                        << "SELECT * FROM Category ORDER BY Id" << 5;
    QTest::newRow("tableModelWhere") << "modelWhere"
                                     << "SELECT * FROM LinkType WHERE LinkType.Category = 5" << 10;
}

void DBTest::selectTexts()
{
    QFETCH(QString, which);
    QFETCH(QString, sql);
    QFETCH(int, rows);
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    QStringList trace;
    db.setTrace(&trace);
    int count = 0;
    QSqlQuery* query = nullptr;
    ListModel* model = nullptr;
    if (which == "all")
        query = db.selectAll("Category");
    else if (which == "allOrdered")
        query = db.selectAll("Category", "Name");
    else if (which == "byId")
        query = db.selectById("LinkType", 27);
    else if (which == "where")
        query = db.selectWhere("LinkType", "Category", 1);
    else if (which == "whereOrdered")
        query = db.selectWhere("LinkType", "Category", 3, "Name");
    else if (which == "model")
        model = db.tableModel("LinkType");
    else if (which == "modelOrdered")
        model = db.tableModel("Category", "Id");
    else if (which == "modelWhere")
        model = db.tableModelWhere("LinkType", "Category", 5);
    // Queries belong to the caller and are deleted after counting; models must come back without a
    // parent, so the caller has to delete them too.
    if (query) {
        while (query->next())
            ++count;
        delete query;
    } else {
        QVERIFY(model);
        QVERIFY(!model->parent());
        count = model->rowCount();
        delete model;
    }
    QCOMPARE(trace, QStringList{sql});
    QCOMPARE(count, rows);
}

// One Publication row exists, with Year 1990 and no URL. A null value turns the test into IS null;
// a single null test counts with COUNT(*), other forms count the named column or Id.
void DBTest::existsTexts_data()
{
    QTest::addColumn<QString>("column2");
    QTest::addColumn<QVariant>("value1");
    QTest::addColumn<QVariant>("value2");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("found");
    QTest::newRow("value") << "" << QVariant("Heat") << QVariant()
                           << "SELECT COUNT(URL) FROM Publication WHERE URL=?" << false;
    QTest::newRow("null") << "" << QVariant() << QVariant()
                          << "SELECT COUNT(*) FROM Publication WHERE URL IS null" << true;
    QTest::newRow("two values") << "Year" << QVariant("http://a") << QVariant(1990)
                                << "SELECT COUNT(Id) FROM Publication WHERE URL=? AND Year=?"
                                << false;
    QTest::newRow("null and value")
        << "Year" << QVariant() << QVariant(1990)
        << "SELECT COUNT(Id) FROM Publication WHERE URL IS null AND Year=?" << true;
    // Two nulls find nothing, because the row's Year is 1990.
    QTest::newRow("two nulls")
        << "Year" << QVariant() << QVariant()
        << "SELECT COUNT(Id) FROM Publication WHERE URL IS null AND Year IS null" << false;
}

void DBTest::existsTexts()
{
    QFETCH(QString, column2);
    QFETCH(QVariant, value1);
    QFETCH(QVariant, value2);
    QFETCH(QString, sql);
    QFETCH(bool, found);
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    QVERIFY(db.insert("Publication", {{"Title", "On limbs"}, {"Year", 1990}}) > 0);
    QStringList trace;
    db.setTrace(&trace);
    const bool exists = column2.isEmpty()
                            ? db.exists("Publication", "URL", value1)
                            : db.exists("Publication", "URL", value1, column2, value2);
    QCOMPARE(trace, QStringList{sql});
    QCOMPARE(exists, found);
}

void DBTest::joinedSelect()
{
    // Each join pairs a table with the column to show from it.
    const DB::Joins joins{{"Species", "Name"}, {"Manipulation", "Name"}, {"Publication", "Title"}};
    // Expected text: all of the main table's columns, then each joined column aliased with its
    // table's name, joined on MainTable.JoinedTable = JoinedTable.Id.
    QCOMPARE(DB::joinedSelect("Experiment", joins),
             QString("SELECT Experiment.*, Species.Name AS 'Species', Manipulation.Name AS "
                     "'Manipulation', Publication.Title AS 'Publication' FROM Experiment INNER "
                     "JOIN Species ON Experiment.Species = Species.Id INNER JOIN Manipulation ON "
                     "Experiment.Manipulation = Manipulation.Id INNER JOIN Publication ON "
                     "Experiment.Publication = Publication.Id"));

    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    QVERIFY(run(db, "INSERT INTO Morphology VALUES (1, 2, 'Wild Type')"));
    QVERIFY(run(db, "INSERT INTO Morphology VALUES (2, 1, 'Wild Type')"));
    // Morphology's three columns plus the joined Category name give 4 columns.
    std::unique_ptr<ListModel> model(db.joinedTableModel("Morphology", {{"Category", "Name"}}));
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->columnCount(), 4);
    QCOMPARE(model->headerData(3, Qt::Horizontal).toString(), QString("Category"));
    // rowOfId finds rows by id, so the check does not depend on row order; category 2 is Frog and
    // category 1 Salamander, after the seed order.
    QCOMPARE(model->index(DB::rowOfId(model.get(), 1), 3).data().toString(), QString("Frog"));
    QCOMPARE(model->index(DB::rowOfId(model.get(), 2), 3).data().toString(), QString("Salamander"));
}

void DBTest::deleteAllRowsUncheckedKeepsForeignKeysOn()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    QVERIFY(run(db, "INSERT INTO Morphology VALUES (1, 1, 'Wild Type')"));
    // The Joint row refers to morphology 1, which is what blocks the checked delete below.
    QVERIFY(run(db, "INSERT INTO Joint VALUES (1, 1)"));
    // Checked: the morphology is still referenced, so nothing is deleted.
    db.deleteAllRows({"Morphology"});
    QCOMPARE(db.count("Morphology"), 1);
    QStringList trace;
    db.setTrace(&trace);
    db.deleteAllRowsUnchecked({"Morphology", "Joint"});
    QCOMPARE(trace, QStringList({"PRAGMA foreign_keys = false;", "BEGIN IMMEDIATE TRANSACTION;",
                                 "DELETE FROM Morphology", "DELETE FROM Joint", "COMMIT;",
                                 "PRAGMA foreign_keys = true;"}));
    db.setTrace(nullptr);
    QCOMPARE(db.count("Morphology"), 0);
    QCOMPARE(db.count("Joint"), 0);
    // Key enforcement is on again afterwards.
    QCOMPARE(scalar(db, "PRAGMA foreign_keys"), QString("1"));
}

// ---------------------------------------------------------------------------
// Models

void DBTest::modelUtilities()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    // The value 20 is bound to the placeholder; ids above 20 among 1 to 45 without 25 and 26 give
    // 25 - 2 = 23 rows.
    std::unique_ptr<ListModel> model(db.queryModel("SELECT * FROM LinkType WHERE Id > ?", 20));
    QCOMPARE(model->rowCount(), 23);
    QCOMPARE(DB::idAtRow(model.get(), 0), 21);
    // Rows start at ids 21, 22, 23, 24, 27, so id 27 is at row 4; 25 is missing and 2 is filtered
    // out, both giving -1.
    QCOMPARE(DB::rowOfId(model.get(), 27), 4);
    QCOMPARE(DB::rowOfId(model.get(), 25), -1);
    QCOMPARE(DB::rowOfId(model.get(), 2), -1);

    // Fully fetched, also beyond the driver's first batch.
    for (int i = 0; i < 600; ++i)
        QVERIFY(db.insert("Treatment", {{"Name", QString("T%1").arg(i)}}) > 0);
    std::unique_ptr<ListModel> big(db.tableModel("Treatment"));
    // All 600 rows are present at once and nothing is left to fetch; ids run 1 to 600, so id 600
    // is at row 599.
    QCOMPARE(big->rowCount(), 600);
    QVERIFY(!big->canFetchMore(QModelIndex()));
    QCOMPARE(DB::rowOfId(big.get(), 600), 599);
}

void DBTest::refreshModel()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    std::unique_ptr<ListModel> model(
        db.queryModel("SELECT * FROM Treatment WHERE Name <> ?", QVariant("Cold")));
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(db.insert("Treatment", {{"Name", "Heat"}}) > 0);
    QVERIFY(db.insert("Treatment", {{"Name", "Cold"}}) > 0);
    // refreshModel reruns the model's query with its bound "Cold", so only the Heat row appears;
    // column 1 is Name.
    db.refreshModel(model.get());
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 1).data().toString(), QString("Heat"));
}

void DBTest::modelKeepsTheDriversValues()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    std::unique_ptr<ListModel> model(
        db.queryModel("SELECT 7 AS Id, 'Limb 2' AS Name, NULL AS Note, 2.5 AS Weight"));
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->columnCount(), 4);
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QString("Name"));
    const QVariant id = model->index(0, 0).data();
    // The integer stays the LongLong the SQLite driver returns and is not converted to int.
    QCOMPARE(id.metaType().id(), int(QMetaType::LongLong));
    QCOMPARE(id.toInt(), 7);
    QCOMPARE(model->index(0, 1).data(Qt::EditRole).toString(), QString("Limb 2"));
    QVERIFY(model->index(0, 2).data().isNull());
    QCOMPARE(model->index(0, 3).data().toDouble(), 2.5);
    // Only the values themselves: no fonts, colours or check boxes of the cells.
    QVERIFY(!model->index(0, 1).data(Qt::ToolTipRole).isValid());
    QVERIFY(!model->index(0, 1).data(Qt::CheckStateRole).isValid());
    // Cells are selectable and enabled but not editable.
    QCOMPARE(model->flags(model->index(0, 1)),
             Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
}

void DBTest::unreadableModelShowsNoRows()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    // The temporary unique_ptr deletes the returned query at the end of the statement.
    std::unique_ptr<QSqlQuery>(db.exec("CREATE TABLE Extra (Id INTEGER PRIMARY KEY, Name TEXT)"));
    QVERIFY(db.insert("Extra", {{"Name", "One"}}) > 0);
    std::unique_ptr<ListModel> model(db.tableModel("Extra"));
    QCOMPARE(model->rowCount(), 1);
    QVERIFY(!model->lastError().isValid());

    std::unique_ptr<QSqlQuery>(db.exec("DROP TABLE Extra"));
    // The read-failure flag is cleared so that readFailed below reflects only this refresh.
    db.clearReadFailure();
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    db.refreshModel(model.get());
    // A failed refresh still emits exactly one reset, leaving the model with no rows and an error
    // set.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(model->lastError().isValid());
    QVERIFY(db.readFailed());

    std::unique_ptr<ListModel> never(db.tableModel("Extra"));
    // A model built on a missing table has no rows and no columns.
    QCOMPARE(never->rowCount(), 0);
    QCOMPARE(never->columnCount(), 0);
    QVERIFY(never->lastError().isValid());
}

// Rows read before a step fails are not the list: the model holds none and
// the failure is noted, as when the first step fails.
void DBTest::modelFailingMidwayShowsNoRows()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    // The 300 inserts run in one transaction.
    db.beginTransaction();
    for (int i = 1; i <= 300; ++i)
        QVERIFY(db.insert("Treatment", {{"Name", QString("T%1").arg(i)}}) > 0);
    db.commitTransaction();
    const QString sql = "SELECT Id, Name FROM Treatment ORDER BY Id";
    std::unique_ptr<ListModel> model(db.queryModel(sql));
    // The baseline: the same table read without a failing step gives all 300 rows.
    QCOMPARE(model->rowCount(), 300);
    QCOMPARE(model->index(299, 1).data().toString(), QString("T300"));

    // The absolute value of the smallest integer overflows: the step of the
    // 200th row fails.
    db.clearReadFailure();
    std::unique_ptr<ListModel> failing(db.queryModel(
        "SELECT Id, CASE WHEN Id = 200 THEN abs(-9223372036854775808) ELSE Name END AS Name "
        "FROM Treatment ORDER BY Id"));
    // Zero rows, not the 199 read before the failure.
    QCOMPARE(failing->rowCount(), 0);
    QVERIFY(failing->lastError().isValid());
    QVERIFY(db.readFailed());
}

void DBTest::readIdsReadsValuesAsToIntDoes()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    // Columns without a type keep what a damaged or foreign file holds.
    Query(db.exec("CREATE TABLE Refs (A, B)"));
    Query(db.exec("INSERT INTO Refs VALUES (1, NULL), (2, '12'), (3, 'abc'), (4, 3.7), "
                  "(5, x'3132'), (4294967301, -7), (7, ''), (8, ' 9')"));
    const QString sql = "SELECT A, B FROM Refs ORDER BY rowid";
    QList<QList<int>> read;
    // The callback gets one int per selected column for each row, read as row[0] and row[1].
    QVERIFY(db.readIds(sql, [&read](const int* row) { read.append({row[0], row[1]}); }));
    // As the driver's values read with toInt(); 64-bit Ids keep their low bits.
    QList<QList<int>> expected;
    Query query(db.exec(sql));
    while (query->next())
        expected.append({int(query->value(0).toLongLong()), query->value(1).toInt()});
    QCOMPARE(read, expected);
    // NULL, 'abc' and empty text read as 0, while '12' reads as 12.
    QCOMPARE(read.at(0), (QList<int>{1, 0}));
    QCOMPARE(read.at(1), (QList<int>{2, 12}));
    QCOMPARE(read.at(2), (QList<int>{3, 0}));
    QCOMPARE(read.at(5), (QList<int>{5, -7}));
    QCOMPARE(read.at(6), (QList<int>{7, 0}));
}

void DBTest::readIdsNotesAFailedRead()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    int rows = 0;
    // Succeeds on the Treatment table, which has no rows in a fresh library, and leaves the
    // failure flag clear.
    QVERIFY(db.readIds("SELECT Id FROM Treatment", [&rows](const int*) { ++rows; }));
    QVERIFY(!db.readFailed());
    // A missing table makes readIds return false, set the flag and name the table in readFailure.
    QVERIFY(!db.readIds("SELECT Id FROM Missing", [&rows](const int*) { ++rows; }));
    QVERIFY(db.readFailed());
    QCOMPARE(db.readFailure(), QString("table Missing could not be read"));
    // The failed read called the callback for no rows, so the total stays at the Treatment count.
    QCOMPARE(rows, db.count("Treatment"));
}

TESSORA_TEST_MAIN(DBTest)
#include "DBTest.moc"
