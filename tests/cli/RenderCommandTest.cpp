#include "Catalogue.h"
#include "DB.h"
#include "Manipulation.h"
#include "ManipulationGraphView.h"
#include "ManipulationItem.h"
#include "ModelFixture.h"
#include "MorphoGraphView.h"
#include "Morphology.h"
#include "MorphologyFixture.h"
#include "MorphologyView.h"
#include "SceneImage.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <memory>
#include <unistd.h>

using namespace Tessora;

// render draws pictures the way the application draws them; the editor's own
// scene, rendered in this process, is the reference.
class RenderCommandTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { Catalogue::clearCatalogue(); }
    void drawsGraphAsEditorShowsIt_data();
    void drawsGraphAsEditorShowsIt();
    void drawsCartoonAsDialogShowsIt();
    void drawsManipulationGraphAndProduct();
    void failuresSayWhyInOneLine_data();
    void failuresSayWhyInOneLine();
    void outputsNeverReplaceAnInput_data();
    void outputsNeverReplaceAnInput();
    void aFailedWriteLeavesNoFile_data();
    void unreadablePartDrawsNothing_data();
    void unreadablePartDrawsNothing();
    void aFailedWriteLeavesNoFile();
    void resolutionScalesAndIsRecorded();
    void tiffIsReadByAnotherReader();
    void svgTitleIsEscaped_data();
    void svgTitleIsEscaped();

private:
    QTemporaryDir m_dir;
    QString m_path;
    int m_id = 0;
    int m_manipulationId = 0;
    QImage m_reference;
    QImage m_cartoon;
};

void RenderCommandTest::initTestCase()
{
    m_path = Test::createLibrary(m_dir);
    DB db;
    QVERIFY(Test::openLibrary(db, m_path));
    std::unique_ptr<Morphology> made(Test::richMorphology("Arm"));
    m_id = made->save(&db);
    QVERIFY(m_id > 0);
    Morphology loaded(m_id, &db);
    MorphoGraphView view(&loaded, nullptr);
    const QString reference = m_dir.filePath("reference.png");
    QVERIFY(renderSceneToFile(view.scene(), reference));
    m_reference = QImage(reference);
    QVERIFY(m_reference.width() > 100 && m_reference.height() > 100);
    MorphologyView cartoon(&loaded, nullptr);
    const QString cartoonFile = m_dir.filePath("cartoon-reference.png");
    QVERIFY(renderSceneToFile(cartoon.scene(), cartoonFile));
    m_cartoon = QImage(cartoonFile);
    QVERIFY(m_cartoon.width() > 100 && m_cartoon.height() > 100);
    std::unique_ptr<Manipulation> manipulation(Test::everyKindManipulation(&db, "Graft"));
    m_manipulationId = manipulation->save(&db);
    QVERIFY(m_manipulationId > 0);
    // The command must manage without a display.
    qunsetenv("QT_QPA_PLATFORM");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
}

void RenderCommandTest::drawsGraphAsEditorShowsIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << "graph.png";
    QTest::newRow("jpg") << "graph.jpg";
    QTest::newRow("bmp") << "graph.BMP";
    QTest::newRow("svg") << "graph.svg";
    QTest::newRow("pdf") << "graph.pdf";
}

void RenderCommandTest::drawsGraphAsEditorShowsIt()
{
    QFETCH(QString, name);
    const QString out = m_dir.filePath(name);
    QString output, err;
    QCOMPARE(Test::runCli({"render", m_path, "--morphology", QString::number(m_id), "--graph", out},
                          &output, &err),
             0);
    QCOMPARE(err, QString());
    QCOMPARE(output, QString());
    if (name.endsWith(".png")) {
        QCOMPARE(QImage(out), m_reference);
    } else if (name.endsWith(".svg")) {
        QSvgRenderer svg(out);
        QVERIFY(svg.isValid());
        QVERIFY(svg.viewBoxF().width() > 50);
    } else if (name.endsWith(".pdf")) {
        QVERIFY(Test::fileContents(out).startsWith("%PDF"));
    } else {
        QCOMPARE(QImage(out).size(), m_reference.size());
    }
}

// Both pictures of one morphology in one run; the cartoon is the dialog's.
void RenderCommandTest::drawsCartoonAsDialogShowsIt()
{
    const QString graph = m_dir.filePath("both-graph.png");
    const QString cartoon = m_dir.filePath("both-cartoon.png");
    QCOMPARE(Test::runCli({"render", m_path, "--morphology", QString::number(m_id), "--graph",
                           graph, "--cartoon", cartoon}),
             0);
    QCOMPARE(QImage(cartoon), m_cartoon);
    QCOMPARE(QImage(graph), m_reference);
    QVERIFY(m_cartoon != m_reference);
}

// The graph as the manipulation dialog's editor draws it, and the product.
void RenderCommandTest::drawsManipulationGraphAndProduct()
{
    DB db;
    QVERIFY(Test::openLibrary(db, m_path));
    Manipulation loaded(m_manipulationId, &db);
    QGraphicsScene graph;
    QCOMPARE(drawActionGraph(&graph, loaded.rootAction()).size(), 12);
    QGraphicsScene product;
    product.addItem(new ManipulationItem(loaded.rootAction()));
    const QString graphReference = m_dir.filePath("manipulation-graph-reference.png");
    const QString productReference = m_dir.filePath("product-reference.png");
    QVERIFY(renderSceneToFile(&graph, graphReference));
    QVERIFY(renderSceneToFile(&product, productReference));

    const QString graphFile = m_dir.filePath("manipulation-graph.png");
    const QString productFile = m_dir.filePath("product.png");
    QCOMPARE(Test::runCli({"render", m_path, "--manipulation", QString::number(m_manipulationId),
                           "--graph", graphFile, "--product", productFile}),
             0);
    QCOMPARE(QImage(graphFile), QImage(graphReference));
    QCOMPARE(QImage(productFile), QImage(productReference));
    QVERIFY(QImage(productFile) != QImage(graphFile));
}

void RenderCommandTest::failuresSayWhyInOneLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("out");
    const QString lib = "LIB";
    QTest::newRow("missing file") << QStringList{"render", "missing.ldb", "--morphology",
                                                 "1",      "--graph",     "OUT/a.png"}
                                  << "no such file"
                                  << "a.png";
    QTest::newRow("unknown Id") << QStringList{"render", lib,       "--morphology",
                                               "999",    "--graph", "OUT/a.png"}
                                << "no morphology with Id 999"
                                << "a.png";
    QTest::newRow("not an Id") << QStringList{"render", lib,       "--morphology",
                                              "x",      "--graph", "OUT/a.png"}
                               << "not an Id: x"
                               << "a.png";
    QTest::newRow("unknown suffix")
        << QStringList{"render", lib, "--morphology", "ID", "--graph", "OUT/a.gif"}
        << "unknown image format"
        << "a.gif";
    QTest::newRow("unwritable") << QStringList{"render", lib,       "--morphology",
                                               "ID",     "--graph", "OUT/missing/a.png"}
                                << "cannot write"
                                << "missing/a.png";
    QTest::newRow("no picture") << QStringList{"render", lib, "--morphology", "ID"}
                                << "needs a picture"
                                << "";
    QTest::newRow("unknown manipulation")
        << QStringList{"render", lib, "--manipulation", "999", "--product", "OUT/a.png"}
        << "no manipulation with Id 999"
        << "a.png";
    QTest::newRow("product of a morphology")
        << QStringList{"render", lib, "--morphology", "ID", "--product", "OUT/a.png"}
        << "a morphology has no picture --product"
        << "a.png";
    QTest::newRow("cartoon of a manipulation")
        << QStringList{"render", lib, "--manipulation", "1", "--cartoon", "OUT/a.png"}
        << "a manipulation has no picture --cartoon"
        << "a.png";
    QTest::newRow("no element") << QStringList{"render", lib, "--graph", "OUT/a.png"}
                                << "needs the element"
                                << "a.png";
}

void RenderCommandTest::failuresSayWhyInOneLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(QString, out);
    QTemporaryDir outDir;
    for (QString& argument : arguments) {
        argument.replace("LIB", m_path).replace("OUT", outDir.path());
        if (argument == "ID")
            argument = QString::number(m_id);
    }
    QString output, err;
    QCOMPARE(Test::runCli(arguments, &output, &err), 1);
    QVERIFY2(err.startsWith("tessora-cli: ") && err.contains(message), qPrintable(err));
    QCOMPARE(err.count('\n'), 1);
    QCOMPARE(output, QString());
    if (!out.isEmpty())
        QVERIFY(!QFile::exists(outDir.filePath(out)));
}

// The library, reached by any path, and a file another picture of the same
// run writes, are refused before anything is drawn; so is an option given
// twice, where the last one would silently win.
void RenderCommandTest::outputsNeverReplaceAnInput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("library as output") << QStringList{"--graph", "LIB"} << "is the library itself";
    QTest::newRow("through a symbolic link")
        << QStringList{"--graph", "OUT/symlink.png"} << "is the library itself";
    QTest::newRow("through a hard link")
        << QStringList{"--cartoon", "OUT/hardlink.png"} << "is the library itself";
    QTest::newRow("two pictures, one file")
        << QStringList{"--graph", "OUT/a.png", "--cartoon", "OUT/a.png"}
        << "--graph and --cartoon name the same file";
    QTest::newRow("one file by two paths")
        << QStringList{"--graph", "OUT/a.png", "--cartoon", "OUT/sub/../a.png"}
        << "name the same file";
    QTest::newRow("repeated picture option")
        << QStringList{"--graph", "OUT/a.png", "--graph", "OUT/b.png"}
        << "--graph is given more than once";
    QTest::newRow("repeated element option")
        << QStringList{"--morphology", "ID", "--graph", "OUT/a.png"}
        << "--morphology is given more than once";
}

void RenderCommandTest::outputsNeverReplaceAnInput()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QTemporaryDir outDir;
    QVERIFY(QDir(outDir.path()).mkdir("sub"));
    QTemporaryDir libDir;
    const QString library = libDir.filePath("lib.ldb");
    QVERIFY(QFile::copy(m_path, library));
    QVERIFY(QFile::link(library, outDir.filePath("symlink.png")));
    QCOMPARE(::link(QFile::encodeName(library).constData(),
                    QFile::encodeName(outDir.filePath("hardlink.png")).constData()),
             0);
    const QByteArray before = Test::fileContents(library);
    for (QString& argument : arguments) {
        argument.replace("LIB", library).replace("OUT", outDir.path());
        if (argument == "ID")
            argument = QString::number(m_id);
    }
    QString err;
    QCOMPARE(Test::runCli(QStringList{"render", library, "--morphology", QString::number(m_id)} +
                              arguments,
                          nullptr, &err),
             1);
    QVERIFY2(err.contains(message), qPrintable(err));
    QCOMPARE(err.count('\n'), 1);
    QCOMPARE(Test::fileContents(library), before);
    QVERIFY(!QFile::exists(outDir.filePath("a.png")));
    QVERIFY(!QFile::exists(outDir.filePath("b.png")));
}

// A disk that fills up while a picture is written: the write fails, the
// command says so in one line, and no cut-off file is left behind. The file
// size limit of the child process (SIGXFSZ ignored) stands in for the full
// disk: every write beyond it fails as it would there.
void RenderCommandTest::aFailedWriteLeavesNoFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << "full.png";
    QTest::newRow("svg") << "full.svg";
    QTest::newRow("pdf") << "full.pdf";
}

void RenderCommandTest::aFailedWriteLeavesNoFile()
{
    QFETCH(QString, name);
    QTemporaryDir outDir;
    const QString out = outDir.filePath(name);
    QString err;
    const int code = Test::runProgram("bash",
                                      {"-c", "ulimit -f 2; trap '' XFSZ; exec \"$0\" \"$@\"",
                                       TESSORA_CLI, "render", m_path, "--morphology",
                                       QString::number(m_id), "--cartoon", out},
                                      nullptr, &err);
    QCOMPARE(code, 1);
    QVERIFY2(err.startsWith("tessora-cli: cannot write"), qPrintable(err));
    QCOMPARE(err.count('\n'), 1);
    QCOMPARE(QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A picture drawn from part of an element would pass for the element: when
// one of its tables cannot be read (its page zeroed) the command says so and
// writes nothing.
void RenderCommandTest::unreadablePartDrawsNothing_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("picture");
    QTest::newRow("digits of a cartoon") << "Digit"
                                         << "morphology"
                                         << "cartoon";
    QTest::newRow("nerves of a graph") << "NervePoint"
                                       << "morphology"
                                       << "graph";
    QTest::newRow("crop of a product") << "CropActionAreaPoint"
                                       << "manipulation"
                                       << "product";
    QTest::newRow("joins of a graph") << "JoinAction"
                                      << "manipulation"
                                      << "graph";
}

void RenderCommandTest::unreadablePartDrawsNothing()
{
    QFETCH(QString, table);
    QFETCH(QString, element);
    QFETCH(QString, picture);
    QTemporaryDir dir;
    const QString library = dir.filePath("lib.ldb");
    QVERIFY(QFile::copy(m_path, library));
    QVERIFY(Test::zeroTablePage(library, table));
    const int id = element == "morphology" ? m_id : m_manipulationId;
    const QString out = dir.filePath("out.png");
    QString output, err;
    QCOMPARE(
        Test::runCli({"render", library, "--" + element, QString::number(id), "--" + picture, out},
                     &output, &err),
        1);
    QCOMPARE(err,
             "tessora-cli: cannot read " + library + ": table " + table + " could not be read\n");
    QVERIFY(!QFile::exists(out));
}

// A scene unit prints as a point: 300 dpi is 300/72 times the 72 dpi
// picture in each direction (within a pixel of the smaller picture), and the
// file says so.
void RenderCommandTest::resolutionScalesAndIsRecorded()
{
    QSize sizes[2];
    const int dpis[2] = {72, 300};
    for (int i = 0; i < 2; ++i) {
        const QString out = m_dir.filePath(QStringLiteral("dpi%1.png").arg(dpis[i]));
        QString err;
        QCOMPARE(Test::runCli({"render", m_path, "--morphology", QString::number(m_id), "--cartoon",
                               out, "--dpi", QString::number(dpis[i])},
                              nullptr, &err),
                 0);
        QCOMPARE(err, QString());
        const QImage image(out);
        sizes[i] = image.size();
        QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), dpis[i]);
        QCOMPARE(qRound(image.dotsPerMeterY() * 0.0254), dpis[i]);
    }
    // Trimming rounds each picture to whole pixels: one pixel at 72 dpi is
    // 300/72 at 300.
    const double slack = 300.0 / 72 + 1;
    QVERIFY2(qAbs(sizes[1].width() - sizes[0].width() * 300.0 / 72) <= slack &&
                 qAbs(sizes[1].height() - sizes[0].height() * 300.0 / 72) <= slack,
             qPrintable(QStringLiteral("72 dpi: %1 x %2, 300 dpi: %3 x %4")
                            .arg(sizes[0].width())
                            .arg(sizes[0].height())
                            .arg(sizes[1].width())
                            .arg(sizes[1].height())));
    // Twice the scene size without --dpi, as before.
    QVERIFY(qAbs(m_cartoon.width() - sizes[0].width() * 2) <= 1);
    QString err;
    QCOMPARE(Test::runCli({"render", m_path, "--morphology", QString::number(m_id), "--cartoon",
                           m_dir.filePath("x.png"), "--dpi", "0"},
                          nullptr, &err),
             1);
    QVERIFY(err.contains("--dpi takes a whole number"));
}

// The TIFF journals ask for: LZW, with its resolution, read by libtiff's own
// tool.
void RenderCommandTest::tiffIsReadByAnotherReader()
{
    const QString out = m_dir.filePath("cartoon.tif");
    QCOMPARE(Test::runCli({"render", m_path, "--morphology", QString::number(m_id), "--cartoon",
                           out, "--dpi", "300"}),
             0);
    QString info;
    QCOMPARE(Test::runProgram("tiffinfo", {out}, &info), 0);
    const QImage image(out);
    QVERIFY(info.contains(
        QStringLiteral("Image Width: %1 Image Length: %2").arg(image.width()).arg(image.height())));
    QVERIFY2(info.contains("Compression Scheme: LZW"), qPrintable(info));
    QVERIFY2(info.contains("Resolution: 300, 300 pixels/inch"), qPrintable(info));
    QVERIFY(image.width() > 400);
}

// A file name with XML's special characters becomes the SVG's title as it
// is, and the file stays XML that other programs read.
void RenderCommandTest::svgTitleIsEscaped_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("ampersand") << "Kragl & Tanaka";
    QTest::newRow("angle brackets") << "a <b> c";
    QTest::newRow("quotes") << "the \"wild\" type's arm";
}

void RenderCommandTest::svgTitleIsEscaped()
{
    QFETCH(QString, title);
    const QString out = m_dir.filePath(title + ".svg");
    QCOMPARE(
        Test::runCli({"render", m_path, "--morphology", QString::number(m_id), "--cartoon", out}),
        0);
    QString err;
    QCOMPARE(Test::runProgram("xmllint", {"--noout", out}, nullptr, &err), 0);
    QXmlStreamReader xml(Test::fileContents(out));
    QString read;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QLatin1String("title"))
            read = xml.readElementText();
    QVERIFY(!xml.hasError());
    QCOMPARE(read, title);
}

TESSORA_TEST_MAIN(RenderCommandTest)
#include "RenderCommandTest.moc"
