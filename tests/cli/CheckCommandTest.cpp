/*
 * Runs the tool's "check" command on libraries built for each case and compares what it prints.
 * Each test creates a library in a temporary folder, writes rows into it through DB, closes the
 * handle, and only then runs the tool through Test::runCli. Exit code 0 means nothing to report, 2
 * means problems were printed, and 1 means the file could not be read as a library. Each problem
 * is one stdout line of table, row id and message, separated by tabs. These lines are sorted
 * before comparing, so the order in which check finds problems does not matter.
 */
#include "Catalogue.h"
#include "DB.h"
#include "Experiment.h"
#include "Manipulation.h"
#include "ModelFixture.h"
#include "MorphologyFixture.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;

namespace {

// Splits on newlines, drops empty parts and sorts, so "B\tx\nA\ty\n" becomes {"A\ty", "B\tx"}.
// Duplicates are kept, so a problem printed twice still fails a comparison that expects it once.
QStringList lines(const QString& text)
{
    QStringList result = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.sort();
    return result;
}

// The tables dumped before and after check in problems(). Equal dumps show that check wrote to
// none of them.
QStringList allTables()
{
    return Test::manipulationTables() + Test::morphologyTables() +
           QStringList{"Experiment",          "ExperimentTreatment", "ResultSet",
                       "ResultantMorphology", "Treatment",           "Species",
                       "Publication"};
}

} // namespace

class CheckCommandTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void soundLibraryHasNothingToReport();
    void problems_data();
    void problems();
    void reportsWhatMorphologyLoadingCutsOff();
    void unreadableFile_data();
    void unreadableFile();
};

// Qt Test calls this after each test function, so whatever the Catalogue holds after one test does
// not carry into the next.
void CheckCommandTest::cleanup()
{
    Catalogue::clearCatalogue();
}

// The tool is run twice: first on a fresh library, then after a manipulation with every kind and a
// sample experiment have been saved through the model. Both runs must exit 0 with nothing printed.
void CheckCommandTest::soundLibraryHasNothingToReport()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    QString out, err;
    QCOMPARE(Test::runCli({"check", path}, &out, &err), 0);
    QCOMPARE(out, QString());

    DB db;
    QVERIFY(Test::openLibrary(db, path));
    std::unique_ptr<Manipulation> manipulation(Test::everyKindManipulation(&db, "Sound"));
    manipulation->save(&db);
    std::unique_ptr<Experiment> experiment(Test::sampleExperiment(&db, "Sound"));
    experiment->save(&db);
    // The saves must have gone through before the tool reads the file; otherwise the second run
    // would only check an empty library again.
    QVERIFY(!db.lastTransactionFailed());
    db.close();
    QCOMPARE(Test::runCli({"check", path}, &out, &err), 0);
    QCOMPARE(out, QString());
    QCOMPARE(err, QString());
}

void CheckCommandTest::problems_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("expected");
    // Rows that give ManipulationAction 2 the MorphologyAction kind, with a morphology and a joint
    // for it. The action-tree cases add their own rows to these.
    const QStringList selector = {
        "INSERT INTO Morphology VALUES(1, 1, 'Arm')", "INSERT INTO Joint VALUES(1, 1)",
        "INSERT INTO ManipulationAction (Id, MorphologyAction) VALUES(2, 1)",
        "INSERT INTO MorphologyAction VALUES(1, 1)"};

    // The three Meta cases are a newer number, no row, and no Meta table at all, which reads as
    // version 1. Each is reported under table Meta with id 0.
    QTest::newRow("newer structure") << QStringList{"UPDATE Meta SET DBStructVer = 3"}
                                     << QStringList{"Meta\t0\tstructure version 3, expected 2"};
    QTest::newRow("empty Meta") << QStringList{"DELETE FROM Meta"}
                                << QStringList{"Meta\t0\tno structure version"};
    QTest::newRow("version 1") << QStringList{"DROP TABLE Meta"}
                               << QStringList{"Meta\t0\tstructure version 1, expected 2"};
    // Experiment 4 refers to Manipulation 7, Publication 8 and Species 9, and none of these rows
    // exists. One line is printed per missing reference.
    QTest::newRow("experiment refers to missing rows")
        << QStringList{"INSERT INTO Experiment VALUES(4, 'Lost', 7, 8, 9)"}
        << QStringList{"Experiment\t4\tManipulation 7 not found",
                       "Experiment\t4\tPublication 8 not found",
                       "Experiment\t4\tSpecies 9 not found"};
    // The JoinAction sits in ManipulationAction 1, and its second input is action 1 again, while
    // its first input is the selector's action 2. Walking the tree therefore meets action 1 twice,
    // and that is reported once, on the JoinAction row.
    QTest::newRow("action loop")
        << selector + QStringList{"INSERT INTO ManipulationAction (Id, JoinAction) VALUES(1, 1)",
                                  "INSERT INTO JoinAction VALUES(1, 2, 1, 0, 0, 0)",
                                  "INSERT INTO Manipulation VALUES(1, 1, 'Loop', 1)"}
        << QStringList{"JoinAction\t1\tFromAction2 1 is met twice in the action tree"};
    // The walk finds the missing FromAction 99 twice, but the expected list holds one line.
    // Repeats of the same problem must be printed once.
    QTest::newRow("missing input, found twice, told once")
        << QStringList{"INSERT INTO ManipulationAction (Id, IrradiationAction) VALUES(1, 1)",
                       "INSERT INTO IrradiationAction VALUES(1, 99)",
                       "INSERT INTO Manipulation VALUES(1, 1, 'Cut', 1)"}
        << QStringList{"IrradiationAction\t1\tFromAction 99 not found"};
    // Action 2 has MorphologyAction 0, meaning no kind is set. This yields three lines: one from
    // the ReverseAction that takes it as input, one for action 2 itself, and one because 0 is also
    // treated as a reference to a missing row.
    QTest::newRow("input without kind")
        << QStringList{"INSERT INTO ManipulationAction (Id, ReverseAction) VALUES(1, 1)",
                       "INSERT INTO ReverseAction VALUES(1, 2)",
                       "INSERT INTO ManipulationAction (Id, MorphologyAction) VALUES(2, 0)",
                       "INSERT INTO Manipulation VALUES(1, 1, 'Cut', 1)"}
        << QStringList{"ReverseAction\t1\tFromAction 2 has no kind",
                       "ManipulationAction\t2\thas no kind",
                       "ManipulationAction\t2\tMorphologyAction 0 not found"};
    // No manipulation reaches action 3, yet it is still reported. So check inspects every
    // ManipulationAction row, not only rows inside a tree. The unreached action 2 from the
    // selector is not reported, so being unreached is not a problem in itself.
    QTest::newRow("action with two kinds, reached by nothing")
        << selector +
               QStringList{"INSERT INTO ManipulationAction (Id, MorphologyAction, ReverseAction) "
                           "VALUES(3, 1, 1)",
                           "INSERT INTO ReverseAction VALUES(1, 2)"}
        << QStringList{"ManipulationAction\t3\thas 2 kinds (MorphologyAction, ReverseAction); "
                       "only MorphologyAction is used"};
    // Three joints and one link between joints 1 and 2 leave joint 3 on its own, giving 2 parts.
    QTest::newRow("morphology in two parts")
        << QStringList{"INSERT INTO Morphology VALUES(1, 1, 'Split')",
                       "INSERT INTO Joint VALUES(1, 1)", "INSERT INTO Joint VALUES(2, 1)",
                       "INSERT INTO Joint VALUES(3, 1)",
                       "INSERT INTO Link VALUES(1, 1, 1, 2, 30, 0, 1, 0, 0, 1)"}
        << QStringList{"Morphology\t1\tgraph is not connected: its joints fall into 2 parts"};
    // The two links share no joint. The empty expected list, and exit code 0, mean the
    // LinkSubJoint row naming link 1 and joint 3 counts as joining the two links.
    QTest::newRow("branch held by a sub joint")
        << QStringList{"INSERT INTO Morphology VALUES(1, 1, 'Branched')",
                       "INSERT INTO Joint VALUES(1, 1)",
                       "INSERT INTO Joint VALUES(2, 1)",
                       "INSERT INTO Joint VALUES(3, 1)",
                       "INSERT INTO Joint VALUES(4, 1)",
                       "INSERT INTO Link VALUES(1, 1, 1, 2, 30, 0, 1, 0, 0, 1)",
                       "INSERT INTO Link VALUES(2, 19, 3, 4, 10, 1, 1, 0, 0, 0)",
                       "INSERT INTO LinkSubJoint VALUES(1, 1, 3, 15, 0)"}
        << QStringList{};
    // Category 12 does not exist in a new library, so the Species row's reference is reported.
    QTest::newRow("species of unknown category")
        << QStringList{"INSERT INTO Species VALUES(1, 12, 'Lost')"}
        << QStringList{"Species\t1\tCategory 12 not found"};
}

// The rows are written with execUnchecked so that they may break references. The exit code
// expected is 2 when any line is expected and 0 otherwise. Reopening the file at the end and
// comparing the dump proves that check only read the file.
void CheckCommandTest::problems()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    DB db;
    QVERIFY(db.open(path) == DB::Opened);
    QVERIFY(Test::execUnchecked(&db, rows));
    const QString before = Test::dumpTables(&db, allTables());
    db.close();

    QString out, err;
    QCOMPARE(Test::runCli({"check", path}, &out, &err), expected.isEmpty() ? 0 : 2);
    // Sorted to match lines(), which sorts the tool's output.
    expected.sort();
    QCOMPARE(lines(out), expected);
    QCOMPARE(err, QString());
    QVERIFY(db.open(path) == DB::Opened);
    QCOMPARE(Test::dumpTables(&db, allTables()), before);
}

// Each text from damagedMorphologyProblems has the form "Table Id: message" and is rebuilt as
// check's tab-separated line. For example, "Link 5: message" becomes "Link\t5\tmessage". The
// output may hold further lines; only these must appear.
void CheckCommandTest::reportsWhatMorphologyLoadingCutsOff()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    DB db;
    QVERIFY(Test::openLibrary(db, path));
    QVERIFY(Test::writeDamagedMorphologies(&db));
    db.close();

    QString out, err;
    QCOMPARE(Test::runCli({"check", path}, &out, &err), 2);
    const QStringList found = lines(out);
    for (const QString& problem : Test::damagedMorphologyProblems()) {
        const QString table = problem.section(' ', 0, 0);
        // The second word is the id followed by a colon; chopped(1) removes the colon.
        const QString id = problem.section(' ', 1, 1).chopped(1);
        // section(": ", 1) keeps everything after the first ": ", so a message that itself
        // contains ": " stays whole.
        const QString line = table + '\t' + id + '\t' + problem.section(": ", 1);
        QVERIFY2(found.contains(line), qPrintable(line));
    }
    // The set has as many entries as the list only if no line appears twice. This holds even where
    // both loading and check find the same problem.
    QCOMPARE(found.size(), QSet<QString>(found.begin(), found.end()).size());
}

// A null array means no file is written at all. QByteArray("") is not null, so the "empty file"
// row creates a real file of zero bytes. The last row writes a valid SQLite file whose only table
// has nothing to do with a library.
void CheckCommandTest::unreadableFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("sqlite");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray("") << false;
    QTest::newRow("not SQLite") << QByteArray("Limb regeneration notes\n") << false;
    QTest::newRow("SQLite, not a library") << QByteArray() << true;
}

// Every case must exit 1, print nothing on stdout, and print exactly one stderr line starting with
// the tool's prefix.
void CheckCommandTest::unreadableFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, sqlite);
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.ldb");
    if (sqlite) {
        DB db;
        QVERIFY(db.create(path));
        // exec returns a query the caller owns; the unique_ptr temporary deletes it right after
        // the statement runs.
        std::unique_ptr<QSqlQuery>(db.exec("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Text)"));
    } else if (!content.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString out, err;
    QCOMPARE(Test::runCli({"check", path}, &out, &err), 1);
    QCOMPARE(out, QString());
    QCOMPARE(err.count('\n'), 1);
    QVERIFY(err.startsWith("tessora-cli: "));
}

TESSORA_TEST_MAIN(CheckCommandTest)
#include "CheckCommandTest.moc"
