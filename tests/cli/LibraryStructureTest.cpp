/*
 * Tests that the command-line tool checks a library's tables, columns and structure version when
 * it opens the file. Each test builds a library with a helper, changes it with plain SQL, and runs
 * commands through Test::runCli. It then compares the exit code, stdout and stderr exactly.
 * Refusals are also checked against the file's bytes before and after, so a refused command is
 * shown to leave the library untouched. Version 1 libraries, extra columns and missing lookup
 * indexes must still read as they did.
 */
#include "DB.h"
#include "DamagedLibraries.h"
#include "Schema.h"
#include "SearchFixture.h"
#include "TestSupport.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;

namespace {

// Every command that opens a library, with what follows the file.
const QList<QStringList> Commands{
    {"info"},
    {"check"},
    {"export-json"},
    {"list", "species"},
    {"search", "--type", "Species", "--field", "Name", "--op", "containing", "--text", "a"},
    {"upgrade"},
};

// Puts the library path right after the command word, so {"list", "species"} becomes {"list",
// path, "species"}; a one-word command such as {"info"} just gets the path appended.
QStringList withFile(const QStringList& command, const QString& path)
{
    return QStringList{command.first(), path} + command.mid(1);
}

// The command as one space-joined string, used only as the failure text naming which command wrote
// to stdout.
QString run(const QStringList& command)
{
    return command.join(' ');
}

} // namespace

// What every command makes of a file's tables, columns and structure version,
// checked once when the file is opened.
class LibraryStructureTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void incompleteFileRefusedEverywhere_data();
    void incompleteFileRefusedEverywhere();
    void unknownVersion_data();
    void unknownVersion();
    void version1LibraryIsRead();
    void extraColumnsShiftNothing();
    void damagedVersion1IsNotUpgraded();
    void exportWithoutIndexesIsTheSame();
    void exportNamesEachProblemOnce();
};

// Each row gives the file to start from, the SQL that damages it, and the exact message every
// command in Commands must print.
void LibraryStructureTest::incompleteFileRefusedEverywhere_data()
{
    QTest::addColumn<QString>("base"); // "library", "version 1" or "foreign"
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<QString>("message");
    // Recreates a table with only the listed columns, in the listed order: it copies the chosen
    // columns, drops the original and renames the copy. This is how a column is removed or moved
    // to another position.
    const auto rebuilt = [](const QString& table, const QString& columns) {
        return QStringList{
            QStringLiteral("CREATE TABLE Rebuilt AS SELECT %1 FROM %2").arg(columns, table),
            QStringLiteral("DROP TABLE %1").arg(table),
            QStringLiteral("ALTER TABLE Rebuilt RENAME TO %1").arg(table)};
    };
    QTest::newRow("no Joint") << "library" << QStringList{"DROP TABLE Joint"}
                              << "the library lacks table Joint";
    QTest::newRow("no ResultSet") << "library" << QStringList{"DROP TABLE ResultSet"}
                                  << "the library lacks table ResultSet";
    QTest::newRow("no area point table")
        << "library" << QStringList{"DROP TABLE IrradiationActionAreaPoint"}
        << "the library lacks table IrradiationActionAreaPoint";
    // Read by position, Publication would be taken for the manipulation.
    QTest::newRow("Experiment without Manipulation")
        << "library" << rebuilt("Experiment", "Id, Name, Publication, Species")
        << "table Experiment lacks column Manipulation";
    // Every Link column but NumBones is kept, so the only fault in the file is that one missing
    // column.
    QTest::newRow("version 2 without NumBones")
        << "library"
        << rebuilt("Link", "Id, Type, FromJoint, ToJoint, Dist, Ang, Side, Reversed, Inverted")
        << "table Link lacks column NumBones";
    // All columns are still present, only Ang and Dist trade places, so the check must compare
    // positions and not just presence.
    QTest::newRow("columns swapped")
        << "library" << rebuilt("NervePoint", "Id, ParentPoint, Ang, Dist")
        << "column Dist of table NervePoint is out of its place";
    // The foreign file gets no damage; its lack of a Treatment table alone marks it as not a
    // library.
    QTest::newRow("another program's file")
        << "foreign" << QStringList{} << "not a Tessora library (no table Treatment)";
    QTest::newRow("version 1 without Species") << "version 1" << QStringList{"DROP TABLE Species"}
                                               << "not a Tessora library (no table Species)";
}

void LibraryStructureTest::incompleteFileRefusedEverywhere()
{
    QFETCH(QString, base);
    QFETCH(QStringList, damage);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString path;
    // A database with one unrelated table, made through DB rather than the library helpers.
    if (base == "foreign") {
        path = dir.filePath("notes.ldb");
        DB db;
        QVERIFY(db.create(path));
        delete db.exec("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Text)");
    } else {
        path = base == "library" ? Test::createLibrary(dir) : Test::createVersion1Library(dir);
    }
    // Foreign keys are switched off first, so dropping or rebuilding tables that other rows refer
    // to is not refused.
    QVERIFY(Test::execStatements(path, QStringList{"PRAGMA foreign_keys = OFF"} + damage));
    // Taken after the damage, so the loop shows that no command, upgrade included, writes to the
    // file.
    const QByteArray before = Test::fileContents(path);

    for (const QStringList& command : Commands) {
        QString out, err;
        // Each command exits 1, prints nothing on stdout, and prints one stderr line with the
        // message before the path.
        QCOMPARE(Test::runCli(withFile(command, path), &out, &err), 1);
        QVERIFY2(out.isEmpty(), qPrintable(run(command)));
        QCOMPARE(err, QStringLiteral("tessora-cli: %1: %2\n").arg(message, path));
        QCOMPARE(Test::fileContents(path), before);
    }
}

// Each row leaves DBStructVer unusable as a version: text, NULL, a blob, a fraction, the largest
// 64-bit integer, or a second Meta row.
void LibraryStructureTest::unknownVersion_data()
{
    QTest::addColumn<QString>("meta");
    QTest::newRow("text") << "UPDATE Meta SET DBStructVer = 'two'";
    QTest::newRow("NULL") << "UPDATE Meta SET DBStructVer = NULL";
    QTest::newRow("blob") << "UPDATE Meta SET DBStructVer = x'02'";
    QTest::newRow("fraction") << "UPDATE Meta SET DBStructVer = 2.5";
    QTest::newRow("huge") << "UPDATE Meta SET DBStructVer = 9223372036854775807";
    QTest::newRow("two rows") << "INSERT INTO Meta VALUES (2)";
}

void LibraryStructureTest::unknownVersion()
{
    QFETCH(QString, meta);
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    QVERIFY(Test::execStatements(path, {meta}));
    const QByteArray before = Test::fileContents(path);

    // Each command says the same, in its own form.
    QString out, err;
    // An unknown version does not stop every command the way an incomplete file does. info exits 0
    // and reports "unknown", check exits 2 with one finding row, and upgrade refuses with exit 1.
    QCOMPARE(Test::runCli({"info", path}, &out, &err), 0);
    QVERIFY(out.startsWith("version\tunknown\n"));
    QCOMPARE(Test::runCli({"check", path}, &out, &err), 2);
    QCOMPARE(out, QString("Meta\t0\tunknown structure version\n"));
    QCOMPARE(Test::runCli({"upgrade", path}, &out, &err), 1);
    QCOMPARE(
        err,
        QStringLiteral("tessora-cli: cannot upgrade %1: unknown structure version\n").arg(path));
    // mid(2, 3) picks export-json, list and search, which fail with the message before the path.
    for (const QStringList& command : Commands.mid(2, 3)) {
        QCOMPARE(Test::runCli(withFile(command, path), &out, &err), 1);
        QCOMPARE(out, QString());
        QCOMPARE(err, QStringLiteral("tessora-cli: unknown structure version: %1\n").arg(path));
    }
    // Compared once, after all the runs above, upgrade included.
    QCOMPARE(Test::fileContents(path), before);
}

void LibraryStructureTest::version1LibraryIsRead()
{
    QTemporaryDir dir;
    const QString path = Test::createVersion1Library(dir);
    // Category 1 comes out as "Salamander" in the list.
    QVERIFY(Test::execStatements(path, {"INSERT INTO Species VALUES (1, 1, 'Axolotl')"}));
    QString out, err;
    QCOMPARE(Test::runCli({"list", path, "species"}, &out, &err), 0);
    QCOMPARE(out, QString("Category\tName\nSalamander\tAxolotl\n"));
    QCOMPARE(err, QString());
}

void LibraryStructureTest::extraColumnsShiftNothing()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    // A Notes column appended after the known ones, with a value, and an unrelated LabNotes table.
    // Neither may move or add anything in list or export-json, which still show only Category, Id
    // and Name.
    QVERIFY(Test::execStatements(path, {"INSERT INTO Species VALUES (1, 1, 'Axolotl')",
                                        "ALTER TABLE Species ADD COLUMN Notes VARCHAR",
                                        "UPDATE Species SET Notes = 'from the pond'",
                                        "CREATE TABLE LabNotes (Text)"}));
    QString out, err;
    QCOMPARE(Test::runCli({"list", path, "species"}, &out, &err), 0);
    QCOMPARE(out, QString("Category\tName\nSalamander\tAxolotl\n"));
    QCOMPARE(Test::runCli({"export-json", path}, &out, &err), 0);
    QVERIFY2(out.contains("{\"Category\":1,\"Id\":1,\"Name\":\"Axolotl\"}"), qPrintable(out));
    QCOMPARE(err, QString());
}

void LibraryStructureTest::damagedVersion1IsNotUpgraded()
{
    QTemporaryDir dir;
    const QString path = Test::createVersion1Library(dir);
    // With a damaged index the upgrade must refuse and name SQLite's finding. The file stays byte
    // for byte the same, and info afterwards still reports version 1.
    QVERIFY(Test::breakIndex(path));
    const QByteArray before = Test::fileContents(path);
    QString out, err;
    QCOMPARE(Test::runCli({"upgrade", path}, &out, &err), 1);
    QCOMPARE(out, QString());
    QCOMPARE(err, QStringLiteral("tessora-cli: cannot upgrade %1: SQLite finds the file damaged; "
                                 "it was left unchanged\n")
                      .arg(path));
    QCOMPARE(Test::fileContents(path), before);
    // Nothing was half done: it is still version 1.
    QCOMPARE(Test::runCli({"info", path}, &out), 0);
    QVERIFY(out.startsWith("version\t1\n"));
}

void LibraryStructureTest::exportWithoutIndexesIsTheSame()
{
    QTemporaryDir dir;
    const QString path = Test::createSearchLibrary(dir);
    // Foreign keys off so the rows from nerveChain(50) go in as given; the export then has a long
    // chain to walk.
    QVERIFY(Test::execStatements(path, QStringList{"PRAGMA foreign_keys = OFF"} +
                                           Test::DamagedLibraries::nerveChain(50)));
    QString indexed;
    QCOMPARE(Test::runCli({"export-json", path}, &indexed), 0);

    // Dropping the lookup indexes is the only change between the two exports, so equal output
    // shows export does not rely on them. The bytes are taken after the drop, so check must not
    // rebuild the indexes either.
    QVERIFY(Test::dropLookupIndexes(path));
    const QByteArray before = Test::fileContents(path);
    QString plain, err;
    QCOMPARE(Test::runCli({"export-json", path}, &plain, &err), 0);
    QCOMPARE(err, QString());
    QCOMPARE(plain, indexed);
    QString checked;
    QCOMPARE(Test::runCli({"check", path}, &checked), 0);
    QCOMPARE(Test::fileContents(path), before);
}

void LibraryStructureTest::exportNamesEachProblemOnce()
{
    QTemporaryDir dir;
    const QString path = Test::createSearchLibrary(dir);
    // "Amputation" (Id 1) is the manipulation of "Exp A": its root action row
    // is met when the manipulation is written and again with the experiment.
    QVERIFY(Test::execStatements(
        path, {"PRAGMA foreign_keys = OFF",
               "DELETE FROM ManipulationAction WHERE Id = (SELECT RootAction FROM Manipulation "
               "WHERE Name = 'Amputation')"}));
    QString out, err;
    QCOMPARE(Test::runCli({"export-json", path}, &out, &err), 1);
    // SkipEmptyParts drops the empty piece after the final newline. Exactly one line then shows
    // the missing root action is reported once, although it is reached twice.
    const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().contains(QRegularExpression("^tessora-cli: Manipulation \\d+: "
                                                       "RootAction \\d+ not found$")),
             qPrintable(err));
}

TESSORA_TEST_MAIN(LibraryStructureTest)
#include "LibraryStructureTest.moc"
