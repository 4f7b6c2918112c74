/*
 * Tests the export-images command of the command-line tool by running it as a child process
 * against a library and checking the files it writes, its stdout summary, its stderr lines and its
 * exit code. initTestCase builds one shared library at m_path with three morphologies: "Arm 1" and
 * "Arm-1" are expected to share the base name Salamander_Arm_1, and "Stump" is empty. Most tests
 * export that shared library into their own folder under m_dir. A few build a separate library or
 * copy this one, so that changes to it stay out of the shared file.
 */
#include "Catalogue.h"
#include "DB.h"
#include "Manipulation.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <memory>

using namespace Tessora;

// export-images writes the files the Tools menu writes, under the same names,
// and fails only after writing everything it can.
class ExportImagesCommandTest : public QObject
{
    Q_OBJECT

private:
    // Holds the shared library and every output folder for the whole run; it is removed when the
    // test object goes away.
    QTemporaryDir m_dir;
    QString m_path;
    // Id of "Arm-1", the morphology whose file name collides with "Arm 1"; the expected names
    // carry it as a suffix.
    int m_armDash = 0;

    QStringList filesIn(const QString& folder) const
    {
        // Sorted by name so that the comparisons against fixed lists do not depend on directory
        // order. Only files are listed, so a directory that blocks a name is not counted.
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        m_path = Test::createLibrary(m_dir);
        DB db;
        QVERIFY(Test::openLibrary(db, m_path));
        // Only the saved row matters, so the returned object is freed at once.
        delete Test::saveMorphology(&db, QStringLiteral("Arm 1"));
        std::unique_ptr<Morphology> dash(Test::saveMorphology(&db, QStringLiteral("Arm-1")));
        m_armDash = dash->id();
        // Stump is saved with no content; its cart picture is expected to come out 1 by 1 pixels.
        Morphology stump(Catalogue::category(1));
        stump.setName(QStringLiteral("Stump"));
        QVERIFY(stump.save(&db) > 0);
        Catalogue::clearCatalogue();
    }

    void writesEveryMorphology()
    {
        const QString out = m_dir.filePath("png");
        QString output, err;
        QCOMPARE(Test::runCli({"export-images", m_path, out, "--morphologies"}, &output, &err), 0);
        QCOMPARE(err, QString());
        // "Arm-1" maps to the same base name as "Arm 1", so it is written with its Id appended;
        // for example, Id 2 gives Salamander_Arm_1_2.
        const QString armDash = QStringLiteral("Salamander_Arm_1_%1").arg(m_armDash);
        QCOMPARE(filesIn(out),
                 (QStringList{"Salamander_Arm_1.cart.png", "Salamander_Arm_1.graph.png",
                              armDash + ".cart.png", armDash + ".graph.png",
                              "Salamander_Stump.cart.png", "Salamander_Stump.graph.png"}));
        // Stdout holds one line for each renamed item, then the count: 3 morphologies times 2
        // views gives 6.
        QCOMPARE(output, QStringLiteral("morphology %1: Salamander_Arm_1 is taken, written as "
                                        "%2\n6 images written to %3\n")
                             .arg(m_armDash)
                             .arg(armDash, QDir::toNativeSeparators(out)));
        QCOMPARE(QImage(QDir(out).filePath("Salamander_Stump.cart.png")).size(), QSize(1, 1));
        QVERIFY(QImage(QDir(out).filePath("Salamander_Arm_1.graph.png")).width() > 50);
    }

    // A morphology and a manipulation of one name: one naming for the run,
    // so the manipulation (listed after the morphologies) takes its Id.
    void bothKindsShareOneNaming()
    {
        QTemporaryDir dir;
        const QString path = Test::createLibrary(dir);
        int manipulationId = 0;
        {
            DB db;
            QVERIFY(Test::openLibrary(db, path));
            delete Test::saveMorphology(&db, QStringLiteral("Graft"));
            std::unique_ptr<Manipulation> made(
                Test::everyKindManipulation(&db, QStringLiteral("Graft")));
            manipulationId = made->save(&db);
            QVERIFY(manipulationId > 0);
            Catalogue::clearCatalogue();
        }
        const QString out = dir.filePath("both");
        QString output;
        // With no kind flag, both kinds are written in one run. The morphology keeps the plain
        // name, and the manipulation's pair is renamed with its Id.
        QCOMPARE(Test::runCli({"export-images", path, out}, &output), 0);
        const QString renamed = QStringLiteral("Salamander_Graft_%1").arg(manipulationId);
        QCOMPARE(output, QStringLiteral("manipulation %1: Salamander_Graft is taken, written as "
                                        "%2\n12 images written to %3\n")
                             .arg(manipulationId)
                             .arg(renamed, QDir::toNativeSeparators(out)));
        QVERIFY(QImage(QDir(out).filePath(renamed + ".graph.png")).width() > 50);
        QVERIFY(QImage(QDir(out).filePath(renamed + ".cart.png")).width() > 50);
        // The manipulation also writes files with a _right suffix; this test only checks that they
        // exist.
        QVERIFY(QFileInfo::exists(QDir(out).filePath("Salamander_Graft_right.cart.png")));

        const QString only = dir.filePath("manipulations");
        // When only manipulations are exported, nothing else claims the name, so the manipulation
        // keeps the plain name.
        QCOMPARE(Test::runCli({"export-images", path, only, "--manipulations"}, &output), 0);
        QCOMPARE(filesIn(only),
                 (QStringList{"Salamander_Graft.cart.png", "Salamander_Graft.graph.png"}));
    }

    // A disk that fills up: the pictures written whole are counted and kept,
    // every other one is one line on stderr and leaves no file. The child's
    // file size limit (SIGXFSZ ignored) stands in for the full disk.
    void fullDiskCountsOnlyWholePictures()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("full");
        QString output, err;
        // The shell caps the file size at one block with ulimit -f 1 and ignores SIGXFSZ, so an
        // oversized write fails with an error instead of killing the process. The exec then
        // replaces the shell with the tool and keeps all its arguments.
        QCOMPARE(Test::runProgram("bash",
                                  {"-c", "ulimit -f 1; trap '' XFSZ; exec \"$0\" \"$@\"",
                                   TESSORA_CLI, "export-images", m_path, out, "--morphologies"},
                                  &output, &err),
                 1);
        const QStringList written = filesIn(out);
        // Some small pictures fit under the cap, but not all six.
        QVERIFY(!written.isEmpty() && written.size() < 6);
        QVERIFY2(output.endsWith(QStringLiteral("%1 image%2 written to %3\n")
                                     .arg(written.size())
                                     .arg(written.size() == 1 ? "" : "s")
                                     .arg(QDir::toNativeSeparators(out))),
                 qPrintable(output));
        for (const QString& name : written)
            QVERIFY2(!QImage(QDir(out).filePath(name)).isNull(), qPrintable(name));
        const QStringList lines = err.split('\n', Qt::SkipEmptyParts);
        // Each picture that fails costs exactly one stderr line, so the error lines and the
        // written files together always add up to 6.
        QCOMPARE(lines.size(), 6 - written.size());
        for (const QString& line : lines)
            QVERIFY2(line.startsWith("tessora-cli: cannot write"), qPrintable(line));
        // Hidden files are counted too, so any partial or temporary file left behind would break
        // the count.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), written.size());
    }

    // A category named to climb out of the folder writes inside it.
    void hostileCategoryStaysInsideTheFolder()
    {
        QTemporaryDir dir;
        const QString library = dir.filePath("hostile.ldb");
        QVERIFY(QFile::copy(m_path, library));
        // The category name holds a parent-directory step. The checks below require an empty
        // "inside" folder and names that start with "_._escaped_".
        QVERIFY(Test::execStatements(library,
                                     {"UPDATE Category SET Name = '../escaped' WHERE Id = 1"}));
        const QString out = dir.filePath("inside/out");
        QString err;
        QCOMPARE(Test::runCli({"export-images", library, out, "--morphologies"}, nullptr, &err), 0);
        QCOMPARE(err, QString());
        QCOMPARE(QDir(dir.filePath("inside")).entryList(QDir::Files), QStringList());
        const QStringList written = filesIn(out);
        QCOMPARE(written.size(), 6);
        for (const QString& name : written)
            QVERIFY2(name.startsWith("_._escaped_"), qPrintable(name));
    }

    void vectorFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("svg") << "svg" << QByteArray("<?xml");
        // The format is given in upper case; the suffix is matched in lower case (see suffix
        // below).
        QTest::newRow("pdf") << "PDF" << QByteArray("%PDF");
    }
    void vectorFormats()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, start);
        const QString out = m_dir.filePath("vector-" + format);
        QCOMPARE(Test::runCli({"export-images", m_path, out, "--format", format}), 0);
        const QString suffix = format.toLower();
        QCOMPARE(filesIn(out).size(), 6);
        // Only the leading bytes are checked: "<?xml" for SVG and "%PDF" for PDF.
        QVERIFY(Test::fileContents(QDir(out).filePath("Salamander_Arm_1.cart." + suffix))
                    .startsWith(start));
    }

    // One file cannot be written: it is named on stderr with its reason, the
    // others are written, the exit code is 1.
    void writeErrorFailsAfterTheRest()
    {
        const QString out = m_dir.filePath("blocked");
        // A directory takes the name of one output file, so that one write fails while the other
        // five succeed.
        QVERIFY(QDir().mkpath(QDir(out).filePath("Salamander_Arm_1.graph.png")));
        QString output, err;
        QCOMPARE(Test::runCli({"export-images", m_path, out}, &output, &err), 1);
        QCOMPARE(filesIn(out).size(), 5);
        QVERIFY2(err.startsWith(QStringLiteral("tessora-cli: cannot write %1: ")
                                    .arg(QDir::toNativeSeparators(
                                        QDir(out).filePath("Salamander_Arm_1.graph.png")))),
                 qPrintable(err));
        // The blocked file produces exactly one error line.
        QCOMPARE(err.count('\n'), 1);
        QVERIFY(output.endsWith(
            QStringLiteral("5 images written to %1\n").arg(QDir::toNativeSeparators(out))));
    }

    void refusals_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("format") << QStringList{"--format", "gif"}
                                << "tessora-cli: unknown image format (use png, tif, svg or pdf): gif\n";
        QTest::newRow("folder is a file")
            << QStringList{} << "tessora-cli: cannot make the folder %1\n";
    }
    void refusals()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        // A file where the folder should be.
        const QString out = m_path;
        QString err;
        QCOMPARE(Test::runCli(QStringList{"export-images", m_path, out} + arguments, nullptr, &err),
                 1);
        // Only the folder row contains %1; it is replaced with the path given as the folder.
        QCOMPARE(err, message.replace(QStringLiteral("%1"), out));
    }
};

TESSORA_TEST_MAIN(ExportImagesCommandTest)
#include "ExportImagesCommandTest.moc"
