/*
 * Tests the import command, which compares a source library with a destination and copies, updates
 * or deletes destination records according to its options. Libraries builds two libraries that
 * differ in known ways, so every successful run must print the fixed Listing. After each run,
 * column reads the destination's rows back, and the source is checked to be byte-for-byte
 * unchanged. Failure cases spoil one file in one way each and require exit code 1, a single error
 * line and both files unchanged. Read-only and locked destinations are tested through helpers that
 * run the tool as an ordinary user or hold a lock from a second program.
 */
#include "Catalogue.h"
#include "DB.h"
#include "Experiment.h"
#include "ModelFixture.h"
#include "RowWriter.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;

namespace {

// Both libraries hold one sample experiment of their own and the publication
// "Limb fields", of another year in each; the destination has one more
// publication.
struct Libraries
{
    // Both files are filled through connections that are closed before any test runs the tool. The
    // catalogue these writes loaded is then cleared, so later reads start fresh.
    Libraries()
    {
        source = Test::createLibrary(dir, QStringLiteral("source.ldb"));
        destination = Test::createLibrary(dir, QStringLiteral("destination.ldb"));
        fill(source, QStringLiteral("Blastema"), 2005, false);
        fill(destination, QStringLiteral("Apical"), 2001, true);
        Catalogue::clearCatalogue();
    }

    // Opens a connection of its own, which is closed when db leaves scope. Each call saves a
    // sample experiment named after name and the shared "Limb fields" publication with the given
    // year. onlyHere adds a publication that only the destination has.
    static void fill(const QString& path, const QString& name, int year, bool onlyHere)
    {
        DB db;
        Test::openLibrary(db, path);
        const std::unique_ptr<Experiment> experiment(Test::sampleExperiment(&db, name));
        experiment->save(&db);
        Test::RowWriter rows(&db);
        rows.publication(QStringLiteral("Limb fields"), year);
        if (onlyHere)
            rows.publication(QStringLiteral("Only here"), 2010);
    }

    QTemporaryDir dir;
    QString source;
    QString destination;
};

// Returns the first column of every row as text. When exec returns no query, the result is an
// empty list.
QStringList column(const QString& path, const QString& sql)
{
    DB db;
    db.open(path);
    QStringList values;
    const std::unique_ptr<QSqlQuery> query(db.exec(sql));
    while (query && query->next())
        values << query->value(0).toString();
    return values;
}

// One tab-separated line per record: group, state and name, seen from the destination. Records
// found only in the source are New, those only in the destination are Deleted, and "Limb fields",
// whose year differs, is Modified.
const QString Listing = QStringLiteral("experiments\tNew\tBlastema\n"
                                       "experiments\tDeleted\tApical\n"
                                       "manipulations\tNew\tBlastema reversal C1\n"
                                       "manipulations\tDeleted\tApical reversal C1\n"
                                       "morphologies\tNew\tBlastema stump C1\n"
                                       "morphologies\tNew\tBlastema duplicated C1\n"
                                       "morphologies\tNew\tBlastema normal C1\n"
                                       "morphologies\tNew\tBlastema triplicated C1\n"
                                       "morphologies\tDeleted\tApical stump C1\n"
                                       "morphologies\tDeleted\tApical duplicated C1\n"
                                       "morphologies\tDeleted\tApical normal C1\n"
                                       "morphologies\tDeleted\tApical triplicated C1\n"
                                       "treatments\tNew\tBlastema retinoic acid\n"
                                       "treatments\tNew\tBlastema thyroxine\n"
                                       "treatments\tDeleted\tApical retinoic acid\n"
                                       "treatments\tDeleted\tApical thyroxine\n"
                                       "species\tNew\tBlastema axolotl C1\n"
                                       "species\tDeleted\tApical axolotl C1\n"
                                       "publications\tModified\tLimb fields\n"
                                       "publications\tNew\tBlastema in axolotl limbs\n"
                                       "publications\tDeleted\tApical in axolotl limbs\n"
                                       "publications\tDeleted\tOnly here\n");

} // namespace

class ImportCommandTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listPrintsTheListsAndChangesNothing();
    void importTakesWhatTheOptionsTick_data();
    void importTakesWhatTheOptionsTick();
    void failureLeavesBothFilesAlone_data();
    void failureLeavesBothFilesAlone();
    void readOnlyDestinationIsSaidToBe();
    void lockedDestinationIsInUse();
};

// --list must print the listing and leave both files byte-for-byte as they were.
void ImportCommandTest::listPrintsTheListsAndChangesNothing()
{
    Libraries libraries;
    const QByteArray destination = Test::fileContents(libraries.destination);
    const QByteArray source = Test::fileContents(libraries.source);
    QString out, err;
    QCOMPARE(
        Test::runCli({"import", libraries.destination, libraries.source, "--list"}, &out, &err), 0);
    QCOMPARE(out, Listing);
    QCOMPARE(err, QString());
    QCOMPARE(Test::fileContents(libraries.destination), destination);
    QCOMPARE(Test::fileContents(libraries.source), source);
}

// Each row gives the options, the experiment names and publication titles expected in the
// destination afterward, and the year "Limb fields" must then have. By default, new and modified
// records are taken and nothing is deleted. --no-new leaves Blastema out, and --no-modified keeps
// the destination's year. --delete also removes Apical, its publication and "Only here".
void ImportCommandTest::importTakesWhatTheOptionsTick_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("experiments");
    QTest::addColumn<QStringList>("publications");
    QTest::addColumn<QString>("limbFieldsYear");
    QTest::newRow("new and modified")
        << QStringList() << QStringList{"Apical", "Blastema"}
        << QStringList{"Apical in axolotl limbs", "Blastema in axolotl limbs", "Limb fields",
                       "Only here"}
        << "2005";
    QTest::newRow("--no-new") << QStringList{"--no-new"} << QStringList{"Apical"}
                              << QStringList{"Apical in axolotl limbs", "Limb fields", "Only here"}
                              << "2005";
    QTest::newRow("--no-modified")
        << QStringList{"--no-modified"} << QStringList{"Apical", "Blastema"}
        << QStringList{"Apical in axolotl limbs", "Blastema in axolotl limbs", "Limb fields",
                       "Only here"}
        << "2001";
    // Deleting the experiment first frees everything it used.
    QTest::newRow("--delete") << QStringList{"--delete"} << QStringList{"Blastema"}
                              << QStringList{"Blastema in axolotl limbs", "Limb fields"} << "2005";
}

// Every option set prints the same listing, because the listing describes the differences, not
// what was taken.
void ImportCommandTest::importTakesWhatTheOptionsTick()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, experiments);
    QFETCH(QStringList, publications);
    QFETCH(QString, limbFieldsYear);
    Libraries libraries;
    const QByteArray source = Test::fileContents(libraries.source);
    QString out, err;
    QCOMPARE(Test::runCli(QStringList{"import", libraries.destination, libraries.source} + options,
                          &out, &err),
             0);
    QCOMPARE(out, Listing);
    QCOMPARE(err, QString());
    QCOMPARE(column(libraries.destination, "SELECT Name FROM Experiment ORDER BY Name"),
             experiments);
    QCOMPARE(column(libraries.destination, "SELECT Title FROM Publication ORDER BY Title"),
             publications);
    QCOMPARE(column(libraries.destination, "SELECT Year FROM Publication WHERE Title = 'Limb "
                                           "fields'"),
             QStringList{limbFieldsYear});
    QCOMPARE(Test::fileContents(libraries.source), source);

    // The destination must then pass check with exit 0 and no output, so every option leaves a
    // consistent library.
    QCOMPARE(Test::runCli({"check", libraries.destination}, &out, &err), 0);
    QCOMPARE(out, QString());
}

// Each row names how a file is spoiled and a fragment the single error line must contain.
void ImportCommandTest::failureLeavesBothFilesAlone_data()
{
    QTest::addColumn<QString>("sourceKind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing source") << "missing"
                                    << "no such file: ";
    QTest::newRow("not a library") << "text"
                                   << "not a library";
    QTest::newRow("old structure") << "version 1"
                                   << "has the old structure (version 1)";
    QTest::newRow("foreign catalogue") << "catalogue"
                                       << "The categories or link types of the database to import";
    // The "trigger" case spoils the destination rather than the source: a trigger aborts any
    // insert into Experiment, so the import fails partway and must still leave nothing behind.
    QTest::newRow("write refused")
        << "trigger"
        << "The experiment \"Blastema\" could not be written. Nothing was imported.";
    // A source is checked as every file a command opens: a table it lacks
    // is not a table without rows.
    for (const char* table : {"Digit", "ResultSet", "JointParam", "Nerve", "NervePoint", "Link",
                              "LinkSubJoint", "ResultantMorphology", "Experiment"})
        QTest::newRow(qPrintable(QStringLiteral("source lacks %1").arg(table)))
            << QStringLiteral("drop %1").arg(table)
            << QStringLiteral("the library lacks table %1: ").arg(table);
    // Both a valid SQLite file with unrelated tables and /dev/null must be refused as not being a
    // library.
    QTest::newRow("plain SQLite file") << "plain"
                                       << "not a Tessora library (no table ";
    QTest::newRow("/dev/null") << "null"
                               << "not a Tessora library (no table ";
    QTest::newRow("damaged source") << "damaged"
                                    << "is damaged: SQLite's integrity check fails";
    QTest::newRow("unreadable source page") << "zeroed"
                                            << "is damaged: SQLite's integrity check fails";
}

void ImportCommandTest::failureLeavesBothFilesAlone()
{
    QFETCH(QString, sourceKind);
    QFETCH(QString, message);
    Libraries libraries;
    QString source = libraries.source;
    // The final else handles the "trigger" case.
    if (sourceKind == "missing") {
        source = libraries.dir.filePath("none.ldb");
    } else if (sourceKind == "text") {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("Not a library at all, just some words that fill a page.\n");
    } else if (sourceKind == "version 1") {
        source = Test::createVersion1Library(libraries.dir);
    } else if (sourceKind.startsWith("drop ")) {
        // Foreign key enforcement is switched off so that SQLite does not act on references to the
        // dropped table.
        QVERIFY(Test::execStatements(
            source, {"PRAGMA foreign_keys = OFF", "DROP TABLE " + sourceKind.mid(5)}));
    } else if (sourceKind == "plain") {
        source = libraries.dir.filePath("notes.sqlite");
        DB notes;
        QVERIFY(notes.create(source));
        // exec returns a query that is deleted at once; only the table creation matters.
        delete notes.exec("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Text VARCHAR)");
    } else if (sourceKind == "null") {
        source = "/dev/null";
    } else if (sourceKind == "damaged") {
        QVERIFY(Test::breakIndex(source));
    } else if (sourceKind == "zeroed") {
        QVERIFY(Test::zeroTablePage(source, "Species"));
    } else if (sourceKind == "catalogue") {
        QVERIFY(Test::execStatements(source, {"UPDATE Category SET Name = 'Newt' WHERE Id = 1"}));
    } else {
        QVERIFY(Test::execStatements(libraries.destination,
                                     {"CREATE TRIGGER refuse BEFORE INSERT ON Experiment BEGIN "
                                      "SELECT RAISE(ABORT, 'refused'); END"}));
    }
    // Snapshots are taken after spoiling, so only the import run is compared.
    const QByteArray destination = Test::fileContents(libraries.destination);
    const QByteArray sourceBytes = Test::fileContents(source);
    // Each failure runs plain and with --delete. The files are checked after every run, so the
    // second run starts from the same bytes.
    for (const QStringList& options : {QStringList(), QStringList{"--delete"}}) {
        QString out, err;
        QCOMPARE(Test::runCli(QStringList{"import", libraries.destination, source} + options, &out,
                              &err),
                 1);
        QVERIFY2(err.startsWith("tessora-cli: ") && err.contains(message), qPrintable(err));
        QCOMPARE(err.count('\n'), 1);
        QCOMPARE(Test::fileContents(libraries.destination), destination);
        QCOMPARE(Test::fileContents(source), sourceBytes);
    }
}

// Root can write a file despite its permissions, so the tool runs as an ordinary user. A result of
// -3 means that was not possible here, and the test is skipped.
void ImportCommandTest::readOnlyDestinationIsSaidToBe()
{
    Libraries libraries;
    QVERIFY(QFile::setPermissions(libraries.destination,
                                  QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray destination = Test::fileContents(libraries.destination);
    QString out, err;
    const int exitCode = Test::runCliAsOrdinaryUser(
        libraries.dir, {"import", libraries.destination, libraries.source}, &out, &err);
    if (exitCode == -3)
        QSKIP("running as root, and the tool cannot be run as an ordinary user here");
    QCOMPARE(exitCode, 1);
    // The refusal names the destination and leaves it unchanged.
    QCOMPARE(err, QStringLiteral("tessora-cli: %1 is read-only; nothing was imported\n")
                      .arg(libraries.destination));
    QCOMPARE(Test::fileContents(libraries.destination), destination);
    // Comparing writes nothing: a read-only destination can be compared.
    QCOMPARE(Test::runCliAsOrdinaryUser(
                 libraries.dir, {"import", libraries.destination, libraries.source, "--list"}, &out,
                 &err),
             0);
    QCOMPARE(out, Listing);
}

// While another program holds the destination's lock, every command that opens it, import, list
// and export-json, must fail with the same single message and print nothing.
void ImportCommandTest::lockedDestinationIsInUse()
{
    Libraries libraries;
    const QByteArray destination = Test::fileContents(libraries.destination);
    Test::OtherProgram other(libraries.destination);
    QVERIFY(other.lock());
    for (const QStringList& command :
         {QStringList{"import", libraries.destination, libraries.source},
          QStringList{"list", libraries.destination, "experiments"},
          QStringList{"export-json", libraries.destination}}) {
        QString out, err;
        QCOMPARE(Test::runCli(command, &out, &err), 1);
        QCOMPARE(err, QStringLiteral("tessora-cli: %1 is in use by another program (locked); try "
                                     "again when it is closed\n")
                          .arg(libraries.destination));
        QCOMPARE(out, QString());
    }
    // The lock is released and the destination must be unchanged.
    QVERIFY(other.unlock());
    QCOMPARE(Test::fileContents(libraries.destination), destination);
}

TESSORA_TEST_MAIN(ImportCommandTest)
#include "ImportCommandTest.moc"
