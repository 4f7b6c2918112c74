#include "Catalogue.h"
#include "CropAction.h"
#include "DB.h"
#include "Joint.h"
#include "JointParam.h"
#include "Link.h"
#include "Manipulation.h"
#include "ManipulationGraphView.h"
#include "ManipulationItem.h"
#include "ModelFixture.h"
#include "MorphoGraphView.h"
#include "Morphology.h"
#include "MorphologyAction.h"
#include "MorphologyFixture.h"
#include "MorphologyView.h"
#include "SceneImage.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtMath>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace Tessora;

namespace {

// A pixel whose colour follows from the drawing rules: the scene point it
// shows and the colour there (transparent for the background). tolerance is
// how far each channel may stray; it is not 0 only where a gradient's
// sampling or anti-aliasing asks for it. A broad spot lies inside an area
// wide enough for JPEG's compression to keep its colour.
struct Spot
{
    QPointF at;
    QColor colour;
    int tolerance = 0;
    bool broad = false;
};
using Spots = QList<Spot>;

// One feature of a picture: the centre of the pixels of one colour within
// reach scene units of where it should be.
struct Feature
{
    QPointF centre;
    QColor colour;
    double reach;
};
using Features = QList<Feature>;

} // namespace

Q_DECLARE_METATYPE(Spots)
Q_DECLARE_METATYPE(Features)

namespace {

// Raster pictures have two pixels to the scene unit, y up, and are cropped
// to the drawing. drawing is that extent in scene units with y up: its
// top() is the lowest scene y, its bottom() the highest, which the first
// row of the picture shows.
constexpr double PixelsPerUnit = 2;

QPointF pixelPoint(const QRectF& drawing, const QPointF& p)
{
    return {(p.x() - drawing.left()) * PixelsPerUnit, (drawing.bottom() - p.y()) * PixelsPerUnit};
}

QPoint pixelOf(const QRectF& drawing, const QPointF& p)
{
    const QPointF point = pixelPoint(drawing, p);
    return {int(std::floor(point.x())), int(std::floor(point.y()))};
}

// A pixel as it looks on white paper, as JPEG, BMP and the PDF's raster show
// the background.
QColor onWhite(const QColor& colour)
{
    const double a = colour.alphaF();
    const auto mix = [a](int c) { return qRound(c * a + 255 * (1 - a)); };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

QString describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

// The part of a page that is not white paper.
QImage paintedPart(const QImage& page)
{
    QRect painted;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) != qRgb(255, 255, 255))
                painted |= QRect(x, y, 1, 1);
    return page.copy(painted);
}

// The centre of the pixels within reach pixels of around that look like
// colour on white (within a quarter of the scale either way); a null point
// when there are none.
QPointF centreOf(const QImage& image, const QPointF& around, const QColor& colour, double reach)
{
    QPointF sum;
    int count = 0;
    const QRect window = QRect(QPoint(int(around.x() - reach), int(around.y() - reach)),
                               QPoint(int(around.x() + reach), int(around.y() + reach)))
                             .intersected(image.rect());
    for (int y = window.top(); y <= window.bottom(); ++y)
        for (int x = window.left(); x <= window.right(); ++x)
            if (near(onWhite(image.pixelColor(x, y)), colour, 64)) {
                sum += QPointF(x + 0.5, y + 0.5);
                ++count;
            }
    return count ? sum / count : QPointF();
}

} // namespace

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
    void picturesFollowTheDrawingRules_data();
    void picturesFollowTheDrawingRules();
    void captionsTakeTheirColours_data();
    void captionsTakeTheirColours();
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
    void saveHandWorkedElements(DB* db);
    QTemporaryDir m_dir;
    QString m_path;
    int m_id = 0;
    int m_manipulationId = 0;
    // Small elements whose pictures are worked out by hand.
    int m_graphId = 0;
    int m_cartoonId = 0;
    int m_cropId = 0;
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
    saveHandWorkedElements(&db);
    QVERIFY(m_graphId > 0 && m_cartoonId > 0 && m_cropId > 0);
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
    QCOMPARE(Test::runCli({"render", m_path, "--morphology", QString::number(m_id), "--graph", out,
                           "--dpi", "144"},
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
                           graph, "--cartoon", cartoon, "--dpi", "144"}),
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
                           "--graph", graphFile, "--product", productFile, "--dpi", "144"}),
             0);
    QCOMPARE(QImage(graphFile), QImage(graphReference));
    QCOMPARE(QImage(productFile), QImage(productReference));
    QVERIFY(QImage(productFile) != QImage(graphFile));
}

namespace {

constexpr int Salamander = 1;
constexpr int UpperArm = 1;

// The extents of the two graphs, worked out below.
const QRectF MorphologyGraphDrawing(-56.5, -46.5, 113, 253);
const QRectF ActionGraphDrawing(-22.5, -22.5, 45, 120);

void setParams(Joint* joint, const QList<double>& values)
{
    for (int i = 0; i < values.size(); ++i)
        joint->params()[i]->setValue(values[i]);
}

// An upper arm on the right side pointing straight up, 100 long, from the
// first joint of the morphology to the second.
Link* upperArm(Morphology* morphology, int bones, const QList<double>& fromParams,
               const QList<double>& toParams)
{
    Joint* from = morphology->addJoint();
    Joint* to = morphology->addJoint();
    Link* link = morphology->addLink(Catalogue::linkType(UpperArm), from, to, 100, M_PI / 2, true,
                                     false, false, bones);
    setParams(from, fromParams);
    setParams(to, toParams);
    return link;
}

} // namespace

// "Graph": the arm with its one bone, parameters 20, 30 and 40 at its
// from-joint and 40 at the other, and a one-bone digit with Dist 0 and angle 0.
// "Cartoon": the arm without bones, every joint parameter 20, and a nerve
// whose root lies 10 to the right of the link's centre and one 30 below it.
// "Crop": "Cartoon" cropped to the band from 40 below its centre upwards.
void RenderCommandTest::saveHandWorkedElements(DB* db)
{
    Morphology graph(Catalogue::category(Salamander));
    graph.setName("Graph");
    upperArm(&graph, 1, {20, 30, 40}, {40, 40, 40})->addDigit(0, 0, 1);
    m_graphId = graph.save(db);

    auto* cartoon = new Morphology(Catalogue::category(Salamander));
    cartoon->setName("Cartoon");
    Link* arm = upperArm(cartoon, 0, {20, 20, 20}, {20, 20, 20});
    arm->addNerve(10, 0);
    arm->addNerve(30, 3 * M_PI / 2);
    m_cartoonId = cartoon->save(db);

    Manipulation crop(db, Catalogue::category(Salamander));
    crop.setName("Crop");
    static_cast<MorphologyAction*>(crop.rootAction())->setMorphology(cartoon);
    CropAction* action = crop.addCropAction(crop.rootAction());
    for (const QPointF& corner :
         {QPointF(-50, -40), QPointF(50, -40), QPointF(50, 100), QPointF(-50, 100)})
        action->addAreaPoint(corner);
    m_cropId = crop.save(db);
}

// Each picture kind of a small element, worked out by hand from the drawing
// rules; the same places in every raster format, and the PDF's raster shows
// the feature in its place.
void RenderCommandTest::picturesFollowTheDrawingRules_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRectF>("drawing");
    QTest::addColumn<Features>("features");
    QTest::addColumn<Spots>("spots");
    QTest::addColumn<QString>("suffix");
    const QColor blue(0, 0, 255), darkBlue(0, 0, 128), red(255, 0, 0), green(0, 255, 0);
    const QColor cyan(0, 255, 255), white(255, 255, 255), black(0, 0, 0), none(Qt::transparent);
    struct Kind
    {
        const char* name;
        QString element;
        int id;
        QString picture;
        QRectF drawing;
        Features features;
        Spots spots;
    };
    const Kind kinds[] = {
        // The editor places the from-joint at the origin and the to-joint
        // Dist + 50 = 150 above it; the link's circle (radius 25, white, blue
        // rim of width 1) sits halfway, drawn over a blue line (width 1) from
        // disc rim to disc rim, which it hides at (0, 55) and (0, 95). Joint
        // discs are blue, radius 6. With one link, lever i of a joint points
        // (i + 1) quarter turns on from the link and its red disc (radius 5,
        // pen 1) lies 11 + parameter i from the joint, at the end of a black
        // line (width 1): from-joint levers at (-31, 0), (0, -41), (51, 0),
        // to-joint levers at (51, 150), (0, 201), (-51, 150). The levers'
        // discs bound the drawing: x from -56.5 to 56.5, y from -46.5 to
        // 206.5. A digit with Dist 0 hangs 35 below its link's centre
        // whatever its angle: a cyan disc of radius 10 at (0, 40), over the
        // link's line. Pixels on lines and rims lie wholly within them.
        {"morphology graph",
         "morphology",
         m_graphId,
         "graph",
         MorphologyGraphDrawing,
         {{{-31, 0}, red, 8}, {{0, 201}, red, 8}},
         {{{0, 0}, blue, 0, true},
          {{0, 150}, blue, 0, true},
          {{-31, 0}, red, 0, true},
          {{0, -41}, red},
          {{51, 0}, red},
          {{51, 150}, red},
          {{0, 201}, red},
          {{-51, 150}, red, 0, true},
          {{28, 0}, black},
          {{0, 20}, blue},
          {{0, 55}, white, 0, true},
          {{0, 95}, white, 0, true},
          {{24.75, 75.25}, blue},
          {{-6.5, 40}, cyan},
          {{6.5, 40}, cyan},
          {{-40, 100}, none, 0, true}}},
        // The cartoon's outline: straight sides 20 either side of the link
        // (parameters 0 and 2), round tips 20 beyond each joint (parameter
        // 1), so x from -20 to 20 and y from -70 to 70 about the link's
        // centre; the cartoon's extent is that of its tissues. The tissue's
        // gradient runs from the upper arm's core (255, 0, 0) at the centre
        // to its edge colour (255, 200, 200) at radius 20 + 0.3 * 100 = 50:
        // (255, 100, 100) at radius 25, (255, 180, 180) at 45, the edge
        // colour beyond 50. (19, 68) lies outside the round tip. The nerves
        // without branches are green discs of radius 4, at (10, 0) and
        // (0, -30).
        {"morphology cartoon",
         "morphology",
         m_cartoonId,
         "cartoon",
         QRectF(-20, -70, 40, 140),
         {{{10, 0}, green, 6}, {{0, -30}, green, 6}},
         {{{10, 0}, green},
          {{0, 0}, red, 3, true},
          {{0, 25}, QColor(255, 100, 100), 3, true},
          {{-15, -20}, QColor(255, 100, 100), 3, true},
          {{0, -45}, QColor(255, 180, 180), 3, true},
          {{0, 60}, QColor(255, 200, 200), 3, true},
          {{19, 68}, none}}},
        // The crop is the root, at the origin, with a red rim; its input,
        // the selector, 75 further along y with a dark blue rim; both white
        // discs of radius 22 whose rims (width 1) bound the drawing 22.5
        // round them. The black edge (width 1) between them passes under
        // the nodes, which hide it at (0, 17) and (0, 58).
        {"manipulation graph",
         "manipulation",
         m_cropId,
         "graph",
         ActionGraphDrawing,
         {{{0, 0}, red, 26}, {{0, 75}, darkBlue, 26}},
         {{{21.75, 0.25}, red},
          {{-21.75, -0.25}, red},
          {{21.75, 75.25}, darkBlue},
          {{-21.75, 74.75}, darkBlue},
          {{0, 17}, white, 0, true},
          {{0, 58}, white, 0, true},
          {{0, 37.5}, black},
          {{-15, 37.5}, none}}},
        // The cartoon above, kept from y = -40 up. The crop keeps what lies in
        // the cartoon's shape, its outline widened by the black pen (width
        // 2), so the outline's outer half shows beyond the tissue: the
        // picture reaches from x -21 to 21 and up to 71. At (0, -39), radius
        // 39 of the gradient: (255, 156, 156).
        {"manipulation product",
         "manipulation",
         m_cropId,
         "product",
         QRectF(-21, -40, 42, 111),
         {{{10, 0}, green, 6}, {{0, -30}, green, 6}},
         {{{10, 0}, green},
          {{0, 25}, QColor(255, 100, 100), 3, true},
          {{0, 60}, QColor(255, 200, 200), 3, true},
          {{0, -39}, QColor(255, 156, 156), 3},
          {{20.75, 25}, black},
          {{-20.75, 25}, black},
          {{0.25, 70.25}, black},
          {{19, 68}, none}}},
    };
    for (const char* suffix : {"png", "jpg", "bmp", "pdf"})
        for (const Kind& kind : kinds)
            QTest::addRow("%s, %s", kind.name, suffix)
                << kind.element << kind.id << kind.picture << kind.drawing << kind.features
                << kind.spots << QString::fromLatin1(suffix);
}

void RenderCommandTest::picturesFollowTheDrawingRules()
{
    QFETCH(QString, element);
    QFETCH(int, id);
    QFETCH(QString, picture);
    QFETCH(QRectF, drawing);
    QFETCH(Features, features);
    QFETCH(Spots, spots);
    QFETCH(QString, suffix);
    const QString out =
        m_dir.filePath(QStringLiteral("rules-%1-%2.%3").arg(element, picture, suffix));
    QString err;
    QCOMPARE(Test::runCli({"render", m_path, "--" + element, QString::number(id), "--" + picture,
                           out, "--dpi", "144"},
                          nullptr, &err),
             0);
    QCOMPARE(err, QString());
    QImage image;
    if (suffix == "pdf") {
        const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm (poppler-utils) is missing: the PDF cannot be rasterised");
        QCOMPARE(Test::runProgram(pdftoppm, {"-r", "144", "-png", "-singlefile", out, out}), 0);
        image = paintedPart(QImage(out + ".png"));
    } else {
        image = QImage(out);
    }
    image.convertTo(QImage::Format_ARGB32);
    // A PDF page frames the drawing a little differently: it shows the
    // cartoon's outline whole where the raster ends at the tissues, and
    // leaves out the outer half of the graphs' outermost rims; up to a unit
    // each way, and a pixel of anti-aliasing.
    const QSize size = (drawing.size() * PixelsPerUnit).toSize();
    const int slack = suffix == "pdf" ? 5 : 0;
    QVERIFY2(qAbs(image.width() - size.width()) <= slack &&
                 qAbs(image.height() - size.height()) <= slack,
             qPrintable(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height())));
    // The PDF's features must lie where the first one puts them; a ring
    // whose outer rim the page cuts (above) moves by up to a pixel.
    QPointF first;
    for (qsizetype i = 0; suffix != "jpg" && i < features.size(); ++i) {
        const Feature& feature = features.at(i);
        QPointF wanted = pixelPoint(drawing, feature.centre);
        if (suffix == "pdf" && i > 0)
            wanted += first - pixelPoint(drawing, features.first().centre);
        const QPointF found =
            centreOf(image, wanted, feature.colour, feature.reach * PixelsPerUnit);
        if (i == 0)
            first = found;
        const double limit = suffix != "pdf" ? 1 : i == 0 ? 3 : 2.5;
        QVERIFY2(QLineF(found, wanted).length() <= limit,
                 qPrintable(QStringLiteral("feature %1 found at (%2, %3), wanted (%4, %5)")
                                .arg(i)
                                .arg(found.x())
                                .arg(found.y())
                                .arg(wanted.x())
                                .arg(wanted.y())));
    }
    if (suffix == "pdf")
        return;
    for (const Spot& spot : spots) {
        // JPEG's compression blurs colour across small features, and shifts
        // it a little (up to 17 here) even inside broad ones.
        if (suffix == "jpg" && !spot.broad)
            continue;
        const QColor expected = suffix == "png" ? spot.colour : onWhite(spot.colour);
        const int tolerance = suffix == "jpg" ? 24 : spot.tolerance;
        const QColor actual = image.pixelColor(pixelOf(drawing, spot.at));
        QVERIFY2(near(actual, expected, tolerance),
                 qPrintable(QStringLiteral("at (%1, %2): %3, wanted %4")
                                .arg(spot.at.x())
                                .arg(spot.at.y())
                                .arg(describe(actual), describe(expected))));
    }
}

// Captions are anti-aliased: every pixel of the area is a mix of its ground
// and the caption's ink, and the strokes hold pixels of the ink itself.
void RenderCommandTest::captionsTakeTheirColours_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("id");
    QTest::addColumn<QRectF>("drawing");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<QColor>("ink");
    const QColor white(255, 255, 255), black(0, 0, 0);
    // Each area lies inside its disc's rim. A link on the right side is
    // captioned in dark green.
    QTest::newRow("link") << "morphology" << m_graphId << MorphologyGraphDrawing
                          << QRectF(-16, 59, 32, 32) << white << QColor(0, 128, 0);
    // A digit that is not reversed: black on cyan.
    QTest::newRow("digit") << "morphology" << m_graphId << MorphologyGraphDrawing
                           << QRectF(-5, 34, 10, 12) << QColor(0, 255, 255) << black;
    // Action nodes: black on white ("Crop" at the root, "Morph" above it).
    QTest::newRow("crop") << "manipulation" << m_cropId << ActionGraphDrawing
                          << QRectF(-17, -9, 34, 18) << white << black;
    QTest::newRow("selector") << "manipulation" << m_cropId << ActionGraphDrawing
                              << QRectF(-17, 66, 34, 18) << white << black;
}

void RenderCommandTest::captionsTakeTheirColours()
{
    QFETCH(QString, element);
    QFETCH(int, id);
    QFETCH(QRectF, drawing);
    QFETCH(QRectF, area);
    QFETCH(QColor, ground);
    QFETCH(QColor, ink);
    const QString out =
        m_dir.filePath(QStringLiteral("caption-%1.png").arg(QTest::currentDataTag()));
    QCOMPARE(Test::runCli({"render", m_path, "--" + element, QString::number(id), "--graph", out,
                           "--dpi", "144"}),
             0);
    const QImage image(out);
    const QRect pixels(pixelOf(drawing, area.bottomLeft()), pixelOf(drawing, area.topRight()));
    QVERIFY(image.rect().contains(pixels));
    const int groundRgb[3] = {ground.red(), ground.green(), ground.blue()};
    const int inkRgb[3] = {ink.red(), ink.green(), ink.blue()};
    double strongest = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            QCOMPARE(c.alpha(), 255);
            const int rgb[3] = {c.red(), c.green(), c.blue()};
            // How much ink each channel shows; channels where ink and ground
            // agree must keep their value.
            std::optional<double> share;
            for (int i = 0; i < 3; ++i) {
                const int span = inkRgb[i] - groundRgb[i];
                if (span == 0) {
                    QVERIFY2(
                        qAbs(rgb[i] - groundRgb[i]) <= 2,
                        qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(describe(c))));
                    continue;
                }
                const double channelShare = double(rgb[i] - groundRgb[i]) / span;
                if (!share)
                    share = channelShare;
                QVERIFY2(qAbs(channelShare - *share) <= 0.05,
                         qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(describe(c))));
            }
            strongest = qMax(strongest, share.value_or(0));
        }
    QVERIFY2(strongest >= 0.95, qPrintable(QString::number(strongest)));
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
    // Without --dpi a scene unit is a pixel: the 72 dpi picture, half the
    // size the dialog's "Save image..." draws at 144.
    QVERIFY(qAbs(m_cartoon.width() - sizes[0].width() * 2) <= 1);
    const QString plain = m_dir.filePath("default-dpi.png");
    QString err;
    QCOMPARE(
        Test::runCli({"render", m_path, "--morphology", QString::number(m_id), "--cartoon", plain},
                     nullptr, &err),
        0);
    const QImage image(plain);
    QCOMPARE(image, QImage(m_dir.filePath("dpi72.png")));
    QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 72);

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
