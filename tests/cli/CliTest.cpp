/*
 * Tests the tool's new, info, upgrade, help and failure paths by running it as a separate process
 * through Test::runCli. Each test checks the exit code, stdout, stderr and, where the command must
 * not write, the file's bytes or the folder's entries. A failure always means exit code 1, nothing
 * on stdout, and one stderr line starting with "tessora-cli: ". newLibraryInfo builds the info
 * output expected for a fresh library from Schema::tableNames, so the table list follows the
 * schema without being copied here.
 */
#include "DB.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;

namespace {

// Not sorted, unlike the helper in the check test, because info's line order is itself under test.
QStringList lines(const QString& text)
{
    return text.split('\n', Qt::SkipEmptyParts);
}

// What "info" prints for a new library: every table of the creation script
// in its order; only the seeded tables have rows.
QStringList newLibraryInfo()
{
    // The seeded counts must match what "new" writes; newCreatesLibrary checks the same 5 and 43
    // directly on the database.
    QStringList expected{"version\t2"};
    for (const QString& table : Schema::tableNames()) {
        int rows = 0;
        if (table == "Category")
            rows = 5;
        else if (table == "LinkType")
            rows = 43;
        else if (table == "Meta")
            rows = 1;
        expected << table + '\t' + QString::number(rows);
    }
    return expected;
}

} // namespace

class CliTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newCreatesLibrary_data();
    void newCreatesLibrary();
    void newReplacesExistingFileOnlyWhenForced();
    void infoListsTablesInScriptOrder();
    void infoOfOldAndOddFiles_data();
    void infoOfOldAndOddFiles();
    void upgradeOldLibrary();
    void upgradeCurrentLibraryDoesNothing();
    void upgradeRefusesReadOnlyFile();
    void upgradeLeavesForeignFileUnchanged();
    void failures_data();
    void failures();
    void help_data();
    void help();
    void unreadableTableIsNoEmptyTable_data();
    void unreadableTableIsNoEmptyTable();
};

// ".ldb" is appended unless the name already ends in it, in any case. So "lib.LDB" is kept as it
// is, while "lib.db" becomes "lib.db.ldb".
void CliTest::newCreatesLibrary_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("created");
    QTest::newRow("no extension") << "lib"
                                  << "lib.ldb";
    QTest::newRow(".ldb") << "lib.ldb"
                          << "lib.ldb";
    QTest::newRow(".LDB kept") << "lib.LDB"
                               << "lib.LDB";
    QTest::newRow("other extension") << "lib.db"
                                     << "lib.db.ldb";
}

// stdout holds the absolute path of the file created. The folder must then contain exactly that
// one file, and the file must open at structure version 2 with the seeded rows.
void CliTest::newCreatesLibrary()
{
    QFETCH(QString, name);
    QFETCH(QString, created);
    QTemporaryDir dir;
    QString out, err;
    QCOMPARE(Test::runCli({"new", dir.filePath(name)}, &out, &err), 0);
    const QString path = dir.filePath(created);
    QCOMPARE(out, QFileInfo(path).absoluteFilePath() + '\n');
    QCOMPARE(err, QString());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{created});

    DB db;
    QCOMPARE(db.open(path), int(DB::Opened));
    QCOMPARE(Schema::structureVersion(&db), 2);
    QCOMPARE(db.count("Category"), 5);
    QCOMPARE(db.count("LinkType"), 43);
}

// Without --force, "new" must exit 1 with the exact message and leave the existing Treatment row
// in place. With --force, the file is replaced: Treatment is empty again and LinkType is seeded
// afresh.
void CliTest::newReplacesExistingFileOnlyWhenForced()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir, "lib.ldb");
    QVERIFY(Test::execStatements(path, {"INSERT INTO Treatment (Name) VALUES ('Heat')"}));
    QString out, err;
    QCOMPARE(Test::runCli({"new", path}, &out, &err), 1);
    QCOMPARE(out, QString());
    QCOMPARE(err,
             QString("tessora-cli: %1 exists already; give --force to replace it\n").arg(path));
    {
        // Scoped so this handle is closed before the forced run replaces the file.
        DB db;
        QCOMPARE(db.open(path), int(DB::Opened));
        QCOMPARE(db.count("Treatment"), 1);
    }
    QCOMPARE(Test::runCli({"new", "--force", path}), 0);
    DB db;
    QCOMPARE(db.open(path), int(DB::Opened));
    QCOMPARE(db.count("Treatment"), 0);
    QCOMPARE(db.count("LinkType"), 43);
}

void CliTest::infoListsTablesInScriptOrder()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    QString out, err;
    QCOMPARE(Test::runCli({"info", path}, &out, &err), 0);
    QCOMPARE(err, QString());
    QCOMPARE(lines(out), newLibraryInfo());
    // One version line plus one line per schema table. Because the lines equal newLibraryInfo()
    // just above, 32 also pins the schema at 31 tables.
    QCOMPARE(lines(out).size(), 32);

    // Rows are counted; tables beyond the schema follow, by name.
    QVERIFY(Test::execStatements(path, {"INSERT INTO Treatment (Name) VALUES ('Heat')",
                                        "INSERT INTO Treatment (Name) VALUES ('Cold')",
                                        "CREATE TABLE Zeta (X)", "CREATE TABLE Alpha (X)",
                                        "INSERT INTO Alpha VALUES (1)"}));
    // Only one out string is passed to runCli here; the earlier run already required stderr to be
    // empty.
    QCOMPARE(Test::runCli({"info", path}, &out), 0);
    QStringList expected = newLibraryInfo();
    // Replaced in place, so Treatment keeps its position in script order.
    expected.replace(expected.indexOf("Treatment\t0"), "Treatment\t2");
    // Tables outside the schema come last, sorted by name. Alpha therefore precedes Zeta even
    // though Zeta was created first.
    expected << "Alpha\t1"
             << "Zeta\t0";
    QCOMPARE(lines(out), expected);
}

// The version line shows -1 for an empty Meta, the stored number for a newer one, and 1 when there
// is no Meta table. Every other stored value reads as unknown. For example, 4294967298 is 2^32 + 2
// and would read as 2 if cut to 32 bits, so it must not be taken as version 2. A stored -1 is also
// unknown, even though -1 is what an empty Meta reports.
void CliTest::infoOfOldAndOddFiles_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("empty Meta") << QStringList{"DELETE FROM Meta"} << "version\t-1";
    QTest::newRow("too new") << QStringList{"UPDATE Meta SET DBStructVer = 3"} << "version\t3";
    QTest::newRow("no Meta") << QStringList{"DROP TABLE Meta"} << "version\t1";
    // Anything but one integer row says nothing about the structure.
    QTest::newRow("text") << QStringList{"UPDATE Meta SET DBStructVer = 'x'"} << "version\tunknown";
    QTest::newRow("text of a number")
        << QStringList{"UPDATE Meta SET DBStructVer = '2x'"} << "version\tunknown";
    QTest::newRow("NULL") << QStringList{"UPDATE Meta SET DBStructVer = NULL"}
                          << "version\tunknown";
    QTest::newRow("blob") << QStringList{"UPDATE Meta SET DBStructVer = x'02'"}
                          << "version\tunknown";
    QTest::newRow("fraction") << QStringList{"UPDATE Meta SET DBStructVer = 2.5"}
                              << "version\tunknown";
    QTest::newRow("beyond int") << QStringList{"UPDATE Meta SET DBStructVer = 4294967298"}
                                << "version\tunknown";
    QTest::newRow("negative") << QStringList{"UPDATE Meta SET DBStructVer = -1"}
                              << "version\tunknown";
    QTest::newRow("two rows") << QStringList{"INSERT INTO Meta VALUES (3)"} << "version\tunknown";
    QTest::newRow("two equal rows")
        << QStringList{"INSERT INTO Meta VALUES (2)"} << "version\tunknown";
}

// Only the first line is compared; the table lines are covered by infoListsTablesInScriptOrder.
void CliTest::infoOfOldAndOddFiles()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, firstLine);
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    QVERIFY(Test::execStatements(path, setup));
    QString out;
    QCOMPARE(Test::runCli({"info", path}, &out), 0);
    QCOMPARE(lines(out).first(), firstLine);
}

void CliTest::upgradeOldLibrary()
{
    QTemporaryDir dir;
    const QString path = Test::createVersion1Library(dir);
    QVERIFY(Test::execStatements(
        path, {"INSERT INTO Morphology VALUES (1, 1, 'Wild Type')",
               "INSERT INTO Joint VALUES (1, 1)", "INSERT INTO Joint VALUES (2, 1)",
               "INSERT INTO Link VALUES (1, 3, 1, 2, 10.0, 0.5, 0, 0, 0)"}));
    QString out, err;
    QCOMPARE(Test::runCli({"info", path}, &out), 0);
    QCOMPARE(lines(out).first(), QString("version\t1"));
    // Info must not list Meta at all, not even with zero rows, because a version 1 file has no
    // Meta table.
    QVERIFY(!lines(out).contains("Meta\t0"));

    QCOMPARE(Test::runCli({"upgrade", path}, &out, &err), 0);
    QCOMPARE(err, QString());
    QCOMPARE(out, QString("Upgraded %1 from version 1 to version 2.\n").arg(path));
    QCOMPARE(Test::runCli({"info", path}, &out), 0);
    QCOMPARE(lines(out).first(), QString("version\t2"));
    // After the upgrade, Meta exists and holds one row.
    QVERIFY(lines(out).contains("Meta\t1"));
    DB db;
    QCOMPARE(db.open(path), int(DB::Opened));
    std::unique_ptr<QSqlQuery> query(db.exec("SELECT NumBones FROM Link"));
    QVERIFY(query->next());
    // The upgrade must give the existing link a NumBones of 7, derived from its version 1 row.
    QCOMPARE(query->value(0).toInt(), 7);
}

void CliTest::upgradeCurrentLibraryDoesNothing()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    const QByteArray before = Test::fileContents(path);
    QString out, err;
    QCOMPARE(Test::runCli({"upgrade", path}, &out, &err), 0);
    QCOMPARE(out, QString("Nothing to do: %1 is at version 2.\n").arg(path));
    QCOMPARE(err, QString());
    // Byte-for-byte equality shows that "nothing to do" also writes nothing.
    QCOMPARE(Test::fileContents(path), before);
}

void CliTest::upgradeRefusesReadOnlyFile()
{
    QTemporaryDir dir;
    const QString path = Test::createVersion1Library(dir);
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = Test::fileContents(path);

    QString out, err;
    // Run as an ordinary user because root can write the file despite its read-only permissions.
    // The helper returns -3 when it cannot do that here, and the test is then skipped.
    const int exitCode = Test::runCliAsOrdinaryUser(dir, {"upgrade", path}, &out, &err);
    if (exitCode == -3)
        QSKIP("running as root, and the tool cannot be run as an ordinary user here");
    QCOMPARE(exitCode, 1);
    QCOMPARE(out, QString());
    // The message is compared as exact text, the two blanks after "Please," included, so any
    // change to its wording must be made here too.
    QCOMPARE(err,
             QString("tessora-cli: The database contains an old structure (version 1). I need to "
                     "update the database structure (to version 2) to continue. However, the "
                     "database is read only and cannot be updated. Please,  make the database "
                     "writable and try again.\n"));
    QCOMPARE(Test::fileContents(path), before);
}

// A valid SQLite file with only a Notes table. The upgrade must refuse it in one line naming the
// missing Treatment table and leave its bytes as they were.
void CliTest::upgradeLeavesForeignFileUnchanged()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.ldb");
    {
        DB db;
        QVERIFY(db.create(path));
        std::unique_ptr<QSqlQuery>(db.exec("CREATE TABLE Notes (Text)"));
    }
    const QByteArray before = Test::fileContents(path);
    QString out, err;
    QCOMPARE(Test::runCli({"upgrade", path}, &out, &err), 1);
    QCOMPARE(out, QString());
    QCOMPARE(lines(err).size(), 1);
    QVERIFY2(err.contains("not a Tessora library (no table Treatment)"), qPrintable(err));
    QCOMPARE(Test::fileContents(path), before);
}

void CliTest::failures_data()
{
    // %1 in an argument is replaced by the test's temporary folder.
    QTest::addColumn<QStringList>("arguments");
    // The files that the arguments name are made by failures(). folder.ldb is a folder; text.ldb,
    // truncated.ldb and empty.ldb are not libraries; corrupt.ldb has an empty Meta; newer.ldb has
    // version 3. Since "new" appends ".ldb", "%1/text" lands on the existing text.ldb and is
    // refused as "exists already".
    QTest::addColumn<QString>("message"); // a part of the one line on stderr
    QTest::newRow("no command") << QStringList{} << "no command";
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "unknown command";
    QTest::newRow("new without file") << QStringList{"new"} << "expects FILE";
    QTest::newRow("new with two files") << QStringList{"new", "%1/a", "%1/b"} << "expects FILE";
    QTest::newRow("new, unknown option") << QStringList{"new", "--frob", "%1/a"} << "frob";
    QTest::newRow("new in a missing folder")
        << QStringList{"new", "%1/no/such/folder/lib.ldb"} << "cannot create";
    QTest::newRow("new onto a folder") << QStringList{"new", "%1/folder.ldb"} << "exists already";
    // --force does not help here: the folder cannot be replaced by a file, and the later entry
    // comparison shows it stays.
    QTest::newRow("new onto a folder, forced")
        << QStringList{"new", "--force", "%1/folder.ldb"} << "cannot create";
    QTest::newRow("new onto a text file") << QStringList{"new", "%1/text"} << "exists already";
    QTest::newRow("info of a missing file") << QStringList{"info", "%1/gone.ldb"} << "no such file";
    QTest::newRow("info of a text file") << QStringList{"info", "%1/text.ldb"} << "not a library";
    QTest::newRow("info of a truncated file")
        << QStringList{"info", "%1/truncated.ldb"} << "not a library";
    QTest::newRow("info of an empty file")
        << QStringList{"info", "%1/empty.ldb"} << "not a library";
    QTest::newRow("info of a folder") << QStringList{"info", "%1/folder.ldb"} << "not a library";
    QTest::newRow("upgrade of a missing file")
        << QStringList{"upgrade", "%1/gone.ldb"} << "no such file";
    QTest::newRow("upgrade of a text file")
        << QStringList{"upgrade", "%1/text.ldb"} << "not a library";
    QTest::newRow("upgrade of a corrupt version")
        << QStringList{"upgrade", "%1/corrupt.ldb"} << "structure version is -1";
    QTest::newRow("upgrade of a newer version")
        << QStringList{"upgrade", "%1/newer.ldb"} << "structure version is 3";
}

void CliTest::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir dir;
    for (QString& argument : arguments)
        argument.replace("%1", dir.path());
    QVERIFY(QDir(dir.path()).mkdir("folder.ldb"));
    {
        QFile text(dir.filePath("text.ldb"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("Just some notes.\n");
        QFile truncated(dir.filePath("truncated.ldb"));
        QVERIFY(truncated.open(QIODevice::WriteOnly));
        // The first 2048 bytes of a real library. The full library that createLibrary writes stays
        // in the folder as one more entry, so it is part of the before list.
        truncated.write(Test::fileContents(Test::createLibrary(dir)).left(2048));
        QFile empty(dir.filePath("empty.ldb"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    // An empty Meta reads as structure version -1, which upgrade refuses just as it refuses
    // version 3.
    QVERIFY(Test::execStatements(Test::createLibrary(dir, "corrupt.ldb"), {"DELETE FROM Meta"}));
    QVERIFY(Test::execStatements(Test::createLibrary(dir, "newer.ldb"),
                                 {"UPDATE Meta SET DBStructVer = 3"}));
    // AllEntries includes folders, so a folder made by a failing "new" would also show up as a
    // difference.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QByteArray text = Test::fileContents(dir.filePath("text.ldb"));

    QString out, err;
    QCOMPARE(Test::runCli(arguments, &out, &err), 1);
    QCOMPARE(out, QString());
    QVERIFY2(err.startsWith("tessora-cli: "), qPrintable(err));
    QVERIFY2(err.endsWith('\n') && err.count('\n') == 1, qPrintable(err));
    QVERIFY2(err.contains(message, Qt::CaseInsensitive), qPrintable(err));
    // Nothing was created or changed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(Test::fileContents(dir.filePath("text.ldb")), text);
}

// The tool must exit 0, print nothing on stderr, and print text on stdout that contains the
// expected part.
void CliTest::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    QTest::newRow("tool") << QStringList{"--help"} << "Commands:";
    QTest::newRow("tool, short") << QStringList{"-h"} << "Commands:";
    // help2man reads a name followed by a single blank as part of a sentence.
    QTest::newRow("longest name stands apart")
        << QStringList{"--help"} << "\n  export-images  Save the pictures";
    // The manual page: every command under a heading, its description and
    // its options below.
    QTest::newRow("all commands")
        << QStringList{"--help-all"}
        << "\ntessora-cli export-images [options] FILE DIR:\n  Saves the pictures";
    QTest::newRow("all commands' options")
        << QStringList{"--help-all"} << "\n\n  --force     Replace FILE when it exists";
    QTest::newRow("new") << QStringList{"new", "--help"} << "Usage: tessora-cli new";
    QTest::newRow("new, forcing") << QStringList{"new", "--help"} << "--force";
    QTest::newRow("info") << QStringList{"info", "--help"} << "Usage: tessora-cli info";
    QTest::newRow("upgrade") << QStringList{"upgrade", "-h"} << "Usage: tessora-cli upgrade";
    QTest::newRow("list names its kinds")
        << QStringList{"list", "--help"} << "The element list: one of experiments,";
    // The manual page is made from these two: help2man wants "NAME VERSION".
    QTest::newRow("version") << QStringList{"--version"} << "tessora-cli " TESSORA_VERSION "\n";
    // The same line whether the option is long or short.
    QTest::newRow("version, short") << QStringList{"-v"} << "tessora-cli " TESSORA_VERSION "\n";
}

void CliTest::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    QString out, err;
    QCOMPARE(Test::runCli(arguments, &out, &err), 0);
    QVERIFY2(out.contains(expected), qPrintable(out));
    QCOMPARE(err, QString());
}

TESSORA_TEST_MAIN(CliTest)
// A library whose Species rows sit on a page a bad disk zeroed: every
// command that reads them fails, or reports them, and none takes the table
// for one without rows.
void CliTest::unreadableTableIsNoEmptyTable_data()
{
    // Exit code 1 rows carry the exact stderr line, with %1 filled in by the file's path. The
    // check row has no message because check reports on stdout instead.
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString cannotRead =
        QStringLiteral("tessora-cli: cannot read %1: table Species could not be read\n");
    QTest::newRow("export-json") << QStringList{"export-json"} << 1 << cannotRead;
    QTest::newRow("info") << QStringList{"info"} << 1 << cannotRead;
    QTest::newRow("list") << QStringList{"list", "species"} << 1 << cannotRead;
    QTest::newRow("search") << QStringList{"search", "--type",     "Species", "--field", "Name",
                                           "--op",   "containing", "--text",  "axolotl"}
                            << 1 << cannotRead;
    // check names SQLite's findings and what it could not read instead.
    QTest::newRow("check") << QStringList{"check"} << 2 << QString();
}

// A Species row is written and then its table page is zeroed. The arguments place the path second,
// so {"list", "species"} runs as {"list", path, "species"}. Failing commands must print exactly
// the cannot-read line. check must exit 2 with a first line whose table column is "*" and id is 0.
// No command may change the file.
void CliTest::unreadableTableIsNoEmptyTable()
{
    QFETCH(QStringList, command);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    QVERIFY(Test::execStatements(path, {"INSERT INTO Species (Category, Name) VALUES (1, "
                                        "'Ambystoma mexicanum')"}));
    QVERIFY(Test::zeroTablePage(path, "Species"));
    const QByteArray before = Test::fileContents(path);

    QString out, err;
    QCOMPARE(Test::runCli(QStringList{command.first(), path} + command.mid(1), &out, &err),
             exitCode);
    if (exitCode == 1) {
        QCOMPARE(err, message.arg(path));
        QCOMPARE(out, QString());
    } else {
        QCOMPARE(err, QString());
        QVERIFY2(out.startsWith("*\t0\t"), qPrintable(out));
    }
    QCOMPARE(Test::fileContents(path), before);
}

#include "CliTest.moc"
