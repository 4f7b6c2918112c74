#include "DamagedLibraries.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

using namespace Tessora;

namespace {

// The read commands, each with the part that follows the file.
const QList<QStringList> ReadCommands{
    {"info"},
    {"check"},
    {"export-json"},
    {"list", "experiments"},
    {"search", "--type", "Manipulations", "--field", "Using morphology name", "--op", "containing",
     "--text", "limb"},
    {"search", "--type", "Morphologies", "--field", "Used in manipulation name", "--op",
     "containing", "--text", "a"},
    // Into a folder of its own beside the file.
    {"export-images", "PICTURES"},
};

// How check, export-json and the pictures name a value or count no picture
// can hold.
const QRegularExpression ImpossibleProblem(QStringLiteral(
    "impossible \\w+ \\((inf|-inf|[-0-9.e+]+)\\)|\\d+ (digits|area points), more than "
    "a picture can hold"));

// Long enough for a loaded machine; a run that takes longer hangs.
constexpr int TimeLimitMs = 30000;

// What the variants of a family must come to, beyond surviving.
enum class Family
{
    // Nothing is wrong that a command must say: every command succeeds
    // silently, and check finds nothing.
    Sound,
    // A table or column missing or out of its place: every command refuses
    // the file with one line naming it.
    Structure,
    // Not an SQLite file: every command refuses it with one line.
    NotSQLite,
    // Rows refer to rows that are not there: check reports them, info still
    // counts the rows.
    Rows,
    // Values or counts no picture can hold: check and export-json name the
    // row, the lists are as ever, and the pictures leave the element out.
    Impossible,
    // A structure version this program reads as it is (no Meta table: 1;
    // an empty one: -1; a newer number): check names it, the other commands
    // read the file.
    OtherVersion,
    // A version that is no number: check and info name it, every other
    // command refuses the file.
    UnknownVersion,
    // Rows that close a loop or are met twice in a tree: loading cuts them,
    // check and export-json report each, the lists still show every element.
    Loops,
    // Bytes changed inside row contents: nothing can tell, survival only.
    Other
};

Family familyOf(const QString& variant)
{
    if (variant == "sound" || variant == "extra column and table" || variant == "indexes dropped" ||
        variant.startsWith("deep "))
        return Family::Sound;
    if ((variant.startsWith("dropped table ") && variant != "dropped table Meta") ||
        variant.startsWith("dropped column ") || variant.startsWith("moved column "))
        return Family::Structure;
    if (variant.startsWith("bytes: ") && variant != "bytes: middle")
        return Family::NotSQLite;
    if (variant.startsWith("impossible ") || variant.startsWith("absurd "))
        return Family::Impossible;
    if (variant == "dropped table Meta" || variant == "Meta empty" || variant == "Meta too new")
        return Family::OtherVersion;
    if (variant.startsWith("Meta "))
        return Family::UnknownVersion;
    if (variant.endsWith(" loop") || variant.endsWith(" itself") || variant == "shared branch")
        return Family::Loops;
    if (variant.startsWith("deleted first ") || variant.startsWith("dangling ") ||
        variant == "zero reference" || variant == "action with no kind")
        return Family::Rows;
    return Family::Other;
}

struct Run
{
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QString out;
    QStringList errors;
};

Run runTool(const QStringList& arguments)
{
    Run run;
    QProcess process;
    process.start(QStringLiteral(TESSORA_CLI), arguments);
    process.closeWriteChannel();
    run.finished = process.waitForFinished(TimeLimitMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.errors = QString::fromUtf8(process.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
    return run;
}

} // namespace

// Every damaged variant through every read command: the tool must not crash
// or hang, must leave the file as it was, must say what failed in one line
// per problem, and must come to what the variant's family expects.
class DamagedLibraryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readCommandsSurvive_data();
    void readCommandsSurvive();
    void importOfDamagedLibraries_data();
    void importOfDamagedLibraries();
    void picturesLeaveOutImpossibleElements_data();
    void picturesLeaveOutImpossibleElements();

private:
    // What the family of a variant must come to for a command, beyond
    // surviving it.
    void verifyOutcome(Family family, const QString& command, const Run& run, const QString& path);
};

void DamagedLibraryTest::readCommandsSurvive_data()
{
    QTest::addColumn<int>("variant");
    const QList<Test::DamagedLibraries::Variant> variants = Test::DamagedLibraries::variants();
    for (int i = 0; i < variants.size(); ++i)
        QTest::newRow(qPrintable(variants.at(i).name)) << i;
}

void DamagedLibraryTest::readCommandsSurvive()
{
    QFETCH(int, variant);
    const Test::DamagedLibraries::Variant damage = Test::DamagedLibraries::variants().at(variant);
    const Family family = familyOf(damage.name);
    QTemporaryDir dir;
    const QString path = Test::DamagedLibraries::write(dir, damage, QStringLiteral("lab.ldb"));
    QVERIFY(!path.isEmpty());
    const QByteArray before = Test::fileContents(path);
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);

    for (const QStringList& command : ReadCommands) {
        QStringList arguments = QStringList{command.first(), path} + command.mid(1);
        arguments.replaceInStrings(QStringLiteral("PICTURES"), dir.filePath("pictures"));
        Run run = runTool(arguments);
        // A picture the size limits drew at a lower resolution is said so
        // (a deep chain's graph is long); that is a note, not a failure.
        run.errors.removeIf([](const QString& line) {
            static const QRegularExpression lowered(
                QStringLiteral("^tessora-cli: .+: drawn at \\d+ dpi instead of \\d+: "));
            return lowered.match(line).hasMatch();
        });
        const QString what = arguments.join(' ') + ":\n" + run.errors.join('\n');
        QVERIFY2(run.finished, qPrintable("hangs: " + what));
        QVERIFY2(!run.crashed, qPrintable("crashes: " + what));
        QVERIFY2(run.exitCode >= 0 && run.exitCode <= 2,
                 qPrintable(QStringLiteral("exit code %1: %2").arg(run.exitCode).arg(what)));
        for (const QString& line : run.errors)
            QVERIFY2(line.startsWith("tessora-cli: "), qPrintable(what));
        QCOMPARE(QSet<QString>(run.errors.cbegin(), run.errors.cend()).size(), run.errors.size());
        if (run.exitCode == 1) {
            // export-json names each problem of a damaged file on a line of
            // its own, export-images each picture it could not write; every
            // other failure is one line.
            QVERIFY2(!run.errors.isEmpty(), qPrintable("no message: " + what));
            if (command.first() != "export-json" && command.first() != "export-images")
                QVERIFY2(run.errors.size() == 1, qPrintable(what));
        } else {
            QVERIFY2(run.errors.isEmpty(), qPrintable(what));
        }
        QVERIFY2(Test::fileContents(path) == before, qPrintable("changes the file: " + what));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files);
        verifyOutcome(family, command.first(), run, path);
    }
}

void DamagedLibraryTest::verifyOutcome(Family family, const QString& command, const Run& run,
                                       const QString& path)
{
    const QString what = command + ": " + run.errors.join('\n');
    switch (family) {
    case Family::Sound:
        QVERIFY2(run.exitCode == 0 && run.errors.isEmpty(), qPrintable(what));
        if (command == "check")
            QCOMPARE(run.out, QString());
        break;
    case Family::Structure:
        QVERIFY2(run.exitCode == 1 && run.errors.size() == 1, qPrintable(what));
        QVERIFY2(run.errors.first().contains(
                     QRegularExpression(" lacks (table|column) \\w+: | is out of its place: ")),
                 qPrintable(what));
        break;
    case Family::NotSQLite:
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.errors,
                 QStringList{"tessora-cli: not a library (cannot open as SQLite): " + path});
        break;
    case Family::Rows:
        if (command == "check")
            QVERIFY2(run.exitCode == 2 && !run.out.isEmpty(), qPrintable(what));
        else if (command == "info")
            QVERIFY2(run.exitCode == 0 && run.errors.isEmpty(), qPrintable(what));
        break;
    case Family::Impossible:
        if (command == "check") {
            QVERIFY2(run.exitCode == 2, qPrintable(what));
            QVERIFY2(run.out.contains(ImpossibleProblem), qPrintable(run.out));
        } else if (command == "export-json") {
            QVERIFY2(run.exitCode == 1 && run.errors.size() == 1, qPrintable(what));
            QVERIFY2(run.errors.first().contains(ImpossibleProblem), qPrintable(what));
        } else if (command == "export-images") {
            // What is left out is checked in picturesLeaveOutImpossibleElements.
            QVERIFY2(run.exitCode == 1, qPrintable(what));
        } else {
            QVERIFY2(run.exitCode == 0 && run.errors.isEmpty(), qPrintable(what));
        }
        break;
    case Family::OtherVersion:
        if (command == "check")
            QVERIFY2(run.exitCode == 2 &&
                         run.out.contains(QRegularExpression(
                             "^Meta\t0\t(no structure version|structure version \\d+, "
                             "expected 2)\n$")),
                     qPrintable(what + run.out));
        else
            QVERIFY2(run.exitCode == 0 && run.errors.isEmpty(), qPrintable(what));
        break;
    case Family::UnknownVersion:
        if (command == "check")
            QVERIFY2(run.exitCode == 2 && run.out == "Meta\t0\tunknown structure version\n",
                     qPrintable(what + run.out));
        else if (command == "info")
            QVERIFY2(run.exitCode == 0 && run.out.startsWith("version\tunknown\n"),
                     qPrintable(what));
        else
            QCOMPARE(run.errors, QStringList{"tessora-cli: unknown structure version: " + path});
        break;
    case Family::Loops:
        if (command == "check" || command == "export-json") {
            // One line per row cut, in check's table or as export-json's
            // messages.
            const QStringList lines =
                command == "check" ? run.out.split('\n', Qt::SkipEmptyParts) : run.errors;
            QVERIFY2(run.exitCode == (command == "check" ? 2 : 1) && !lines.isEmpty(),
                     qPrintable(what));
            for (const QString& line : lines)
                QVERIFY2(line.contains(QRegularExpression(
                             "(is met twice in the action tree|chain forms a loop)$")),
                         qPrintable(what + "\n" + line));
        } else {
            QVERIFY2(run.exitCode == 0 && run.errors.isEmpty(), qPrintable(what));
        }
        break;
    case Family::Other:
        break;
    }
}

void DamagedLibraryTest::picturesLeaveOutImpossibleElements_data()
{
    QTest::addColumn<int>("variant");
    const QList<Test::DamagedLibraries::Variant> variants = Test::DamagedLibraries::variants();
    for (int i = 0; i < variants.size(); ++i)
        if (familyOf(variants.at(i).name) == Family::Impossible)
            QTest::newRow(qPrintable(variants.at(i).name)) << i;
}

// The pictures of an element holding what no picture can hold are left out,
// each with one line naming the row; every other element is drawn.
void DamagedLibraryTest::picturesLeaveOutImpossibleElements()
{
    QFETCH(int, variant);
    const Test::DamagedLibraries::Variant damage = Test::DamagedLibraries::variants().at(variant);
    QTemporaryDir dir;
    const QString path = Test::DamagedLibraries::write(dir, damage, QStringLiteral("lab.ldb"));
    QVERIFY(!path.isEmpty());
    const QString folder = dir.filePath(QStringLiteral("pictures"));
    const Run run = runTool({"export-images", path, folder});
    const QString what = run.errors.join('\n');
    QVERIFY2(run.finished && !run.crashed, qPrintable(what));
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!run.errors.isEmpty());
    const QRegularExpression leftOut(
        QStringLiteral("^tessora-cli: (morphology|manipulation) (\\d+) \\(.*\\) left out: \\w+ "
                       "\\d+: (?:%1)")
            .arg(ImpossibleProblem.pattern()));
    for (const QString& line : run.errors)
        QVERIFY2(leftOut.match(line).hasMatch(), qPrintable(line));
    // The search library holds 8 morphologies and 6 manipulations, two
    // pictures each.
    const int written = 2 * (14 - int(run.errors.size()));
    QVERIFY2(run.out.endsWith(QStringLiteral("%1 images written to %2\n")
                                  .arg(written)
                                  .arg(QDir::toNativeSeparators(folder))),
             qPrintable(run.out));
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), written);

    // render refuses the same element and writes nothing.
    const QRegularExpressionMatch first = leftOut.match(run.errors.first());
    const QString picture = dir.filePath(QStringLiteral("one.png"));
    const Run render =
        runTool({"render", path, "--" + first.captured(1), first.captured(2),
                 first.captured(1) == "morphology" ? "--cartoon" : "--product", picture});
    QVERIFY2(render.finished && !render.crashed, qPrintable(render.errors.join('\n')));
    QCOMPARE(render.exitCode, 1);
    QCOMPARE(render.errors.size(), 1);
    QVERIFY2(render.errors.first().startsWith(QStringLiteral("tessora-cli: %1 %2 left out: ")
                                                  .arg(first.captured(1), first.captured(2))),
             qPrintable(render.errors.first()));
    QVERIFY(!QFile::exists(picture));
}

void DamagedLibraryTest::importOfDamagedLibraries_data()
{
    readCommandsSurvive_data();
}

// A damaged file as the source of an import, and as its destination: no
// crash, no hang, the source unchanged, the destination unchanged or sound.
void DamagedLibraryTest::importOfDamagedLibraries()
{
    QFETCH(int, variant);
    const Test::DamagedLibraries::Variant damage = Test::DamagedLibraries::variants().at(variant);
    const Family family = familyOf(damage.name);
    QTemporaryDir dir;
    const QString damaged = Test::DamagedLibraries::write(dir, damage, QStringLiteral("lab.ldb"));
    const QString sound = Test::DamagedLibraries::write(
        dir, Test::DamagedLibraries::variants().at(0), QStringLiteral("sound.ldb"));
    QVERIFY(!damaged.isEmpty() && !sound.isEmpty());
    const QByteArray damagedBefore = Test::fileContents(damaged);
    const QByteArray soundBefore = Test::fileContents(sound);

    // Into a sound library.
    Run run = runTool({"import", sound, damaged, "--delete"});
    QString what = "import from " + damage.name + ": " + run.errors.join('\n');
    QVERIFY2(run.finished && !run.crashed, qPrintable(what));
    QVERIFY2(run.exitCode == 0 || (run.exitCode == 1 && run.errors.size() == 1), qPrintable(what));
    QCOMPARE(Test::fileContents(damaged), damagedBefore);
    if (family == Family::Structure || family == Family::NotSQLite || run.exitCode == 1) {
        QVERIFY2(run.exitCode == 1, qPrintable(what));
        QVERIFY2(Test::fileContents(sound) == soundBefore, qPrintable(what));
    } else {
        const Run check = runTool({"check", sound});
        QVERIFY2(check.exitCode == 0 && check.out.isEmpty(),
                 qPrintable(what + "\ncheck: " + check.out));
    }

    // Into the damaged library.
    const QByteArray intoBefore = Test::fileContents(damaged);
    run = runTool({"import", damaged, sound});
    what = "import into " + damage.name + ": " + run.errors.join('\n');
    QVERIFY2(run.finished && !run.crashed, qPrintable(what));
    QVERIFY2(run.exitCode == 0 || (run.exitCode == 1 && run.errors.size() == 1), qPrintable(what));
    if (family == Family::Structure || family == Family::NotSQLite)
        QVERIFY2(run.exitCode == 1, qPrintable(what));
    if (run.exitCode == 1)
        QVERIFY2(Test::fileContents(damaged) == intoBefore, qPrintable(what));
}

TESSORA_TEST_MAIN(DamagedLibraryTest)
#include "DamagedLibraryTest.moc"
