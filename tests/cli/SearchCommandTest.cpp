/*
 * Runs the command-line "search" subcommand against one library built in a temporary directory and
 * checks what it prints. initTestCase builds the library and keeps its path, and both data-driven
 * tests depend on that path. A successful row must return 0, match standard output exactly and
 * leave standard error empty. A refusal row must return 1 and leave standard output empty. Its
 * standard error must either equal the expected message or contain it.
 */
#include "SearchFixture.h"
#include "TestSupport.h"

#include <QApplication>

using namespace Tessora;

// Each private slot pairs with a "_data" slot that supplies its rows, and QTest runs initTestCase
// before any of them.
class SearchCommandTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void printsTitlesAndRowsInTheTabsOrder_data();
    void printsTitlesAndRowsInTheTabsOrder();
    void refusals_data();
    void refusals();

private:
    // Holds the library for the whole run, and QTemporaryDir deletes it when the test object is
    // destroyed. It also supplies the never-created path used for the missing-file row.
    QTemporaryDir m_dir;
    // Empty until initTestCase sets it, so no row can run before the library exists.
    QString m_path;
};

void SearchCommandTest::initTestCase()
{
    // An empty result means the library could not be created, and the check below stops the run.
    m_path = Test::createSearchLibrary(m_dir);
    QVERIFY(!m_path.isEmpty());
}

void SearchCommandTest::printsTitlesAndRowsInTheTabsOrder_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("expected");

    // Shared by the first two rows, which describe the same search by label and by index. The
    // header comes first, and several morphology names in one cell are joined with "; ".
    const QString usingMorphology =
        QStringLiteral("Id\tCategory\tManipulation\tMorphology\n"
                       "6\tFrog\tFrog cut\tFrog limb\n"
                       "1\tSalamander\tAmputation\tNormal limb\n"
                       "3\tSalamander\tDouble graft\tNormal limb\n"
                       "2\tSalamander\tGraft join\tNormal limb; Stage 5'\n"
                       "5\tSalamander\tIt's a graft\tStage 5'; Limb, short\n"
                       "4\tSalamander\tRelocation\tLimb, short\n");
    // No --text is given, so this row shows that "containing" with no text matches the same rows
    // as an empty text.
    QTest::newRow("by texts, no text given")
        << QStringList{"--type", "Manipulations", "--field", "Using morphology name",
                       "--op",   "containing"}
        << usingMorphology;
    // Type, field and operator given as the numbers 1, 3 and 0, with an empty text, must print
    // exactly the output of the labelled row above.
    QTest::newRow("by indexes") << QStringList{"--type", "1", "--field", "3",
                                               "--op",   "0", "--text",  ""}
                                << usingMorphology;
    // Each experiment gets one row with all its matching morphology names combined, and the first
    // column is headed ExperimentId.
    QTest::newRow("aggregated") << QStringList{"--type",  "experiments",
                                               "--field", "Resulting morphology name",
                                               "--op",    "containing",
                                               "--text",  "limb"}
                                << QStringLiteral("ExperimentId\tExperiment\tMorphology names\n"
                                                  "4\tExp 10\tDouble limb\n"
                                                  "1\tExp A\tLimb, short; Normal limb\n"
                                                  "2\tExp B\tLimb, short\n"
                                                  "3\texp c\tFrog limb\n");
    // Only years below 2000 are listed here: 1998 and 1985.
    QTest::newRow("less than a number") << QStringList{"--type", "Publications", "--field", "Year",
                                                       "--op",   "less than",    "--text",  "2000"}
                                        << QStringLiteral("Id\tPublication\tYear\n"
                                                          "1\tLimb regeneration, revisited\t1998\n"
                                                          "3\tUnused paper\t1985\n");
    // With --csv, cells are separated by commas and lines end in CRLF. A cell that contains a
    // comma, such as "Limb, short", is quoted.
    QTest::newRow("as csv") << QStringList{"--type",  "experiments",
                                           "--field", "Resulting morphology name",
                                           "--op",    "containing",
                                           "--text",  "limb",
                                           "--csv"}
                            << QStringLiteral("ExperimentId,Experiment,Morphology names\r\n"
                                              "4,Exp 10,Double limb\r\n"
                                              "1,Exp A,\"Limb, short; Normal limb\"\r\n"
                                              "2,Exp B,\"Limb, short\"\r\n"
                                              "3,exp c,Frog limb\r\n");
    QTest::newRow("manipulations by action kind")
        << QStringList{"--type", "Manipulations", "--field", "Action kind",
                       "--op",   "containing",    "--text",  "join"}
        << QStringLiteral("Id\tCategory\tManipulation\tAction kinds\n"
                          "3\tSalamander\tDouble graft\tjoin\n"
                          "2\tSalamander\tGraft join\tjoin\n"
                          "5\tSalamander\tIt's a graft\tjoin\n");
    QTest::newRow("experiments by their manipulation's action kind")
        << QStringList{"--type", "Experiments", "--field", "manipulation action kind",
                       "--op",   "equal to",    "--text",  "Remove"}
        << QStringLiteral("Id\tExperiment\tManipulation\tAction kinds\n"
                          "1\tExp A\tAmputation\tremove\n");
    // When nothing matches, the header line is still printed and the exit value is still 0.
    QTest::newRow("nothing found")
        << QStringList{"--type", "2", "--field", "Used in manipulation name",
                       "--op",   "1", "--text",  "no such manipulation"}
        << QStringLiteral("Id\tCategory\tMorphology\n");
}

void SearchCommandTest::printsTitlesAndRowsInTheTabsOrder()
{
    QFETCH(QStringList, options);
    QString out, err;
    // The options follow the subcommand name and the library path.
    QCOMPARE(Test::runCli(QStringList{"search", m_path} + options, &out, &err), 0);
    QTEST(out, "expected");
    QVERIFY(err.isEmpty());
}

void SearchCommandTest::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // Messages ending in a newline must match standard error exactly, as refusals() checks.
    QTest::newRow("field without a statement")
        << QStringList{"search", "FILE", "--type", "0", "--field", "9", "--op", "0"}
        << "Sorry, this type of search is not implemented yet.\n";
    QTest::newRow("negative field")
        << QStringList{"search", "FILE", "--type", "0", "--field", "-1", "--op", "0"}
        << "Sorry, this type of search is not implemented yet.\n";
    QTest::newRow("unknown type") << QStringList{"search",  "FILE", "--type", "Fossils",
                                                 "--field", "0",    "--op",   "0"}
                                  << "unknown type 'Fossils'";
    // An index past the known types is reported just like an unknown type name.
    QTest::newRow("type out of range")
        << QStringList{"search", "FILE", "--type", "6", "--field", "0", "--op", "0"}
        << "unknown type '6'";
    QTest::newRow("unknown field label")
        << QStringList{"search", "FILE", "--type", "Species", "--field", "Num. joints", "--op", "0"}
        << "unknown field 'Num. joints'";
    QTest::newRow("unknown operator")
        << QStringList{"search", "FILE", "--type", "0", "--field", "0", "--op", "like"}
        << "unknown operator 'like'";
    QTest::newRow("missing operator")
        << QStringList{"search", "FILE", "--type", "0", "--field", "0"} << "search needs --op";
    // MISSING becomes a path inside the temporary directory that is never created.
    QTest::newRow("missing file") << QStringList{"search",  "MISSING", "--type", "0",
                                                 "--field", "0",       "--op",   "0"}
                                  << "no such file";
}

void SearchCommandTest::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // The placeholders are filled in here because the temporary paths only exist once initTestCase
    // has run.
    arguments.replaceInStrings(QStringLiteral("MISSING"),
                               m_dir.filePath(QStringLiteral("none.ldb")));
    arguments.replaceInStrings(QStringLiteral("FILE"), m_path);
    QString out, err;
    // Every refusal row expects 1, whichever kind of fault it describes.
    QCOMPARE(Test::runCli(arguments, &out, &err), 1);
    // The search tab's own answer stands alone; other refusals name the fault.
    if (message.endsWith('\n'))
        QCOMPARE(err, message);
    else
        QVERIFY2(err.contains(message), qPrintable(err));
    // A refusal must print nothing on standard output, not even a header line.
    QVERIFY(out.isEmpty());
}

// The moc output included after this line is needed because the Q_OBJECT class is declared in this
// .cpp file.
TESSORA_TEST_MAIN(SearchCommandTest)
#include "SearchCommandTest.moc"
