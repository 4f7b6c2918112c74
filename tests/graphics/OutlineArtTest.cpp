#include "OutlineArt.h"

#include "OutlinePictureItem.h"
#include "SceneImage.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QSvgRenderer>

using namespace Tessora;

namespace {

QByteArray svgOf(const QByteArray& paths, const QByteArray& box = "viewBox=\"0 0 20 10\"")
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + box + ">\n" +
           paths + "\n</svg>\n";
}

QByteArray layer(const char* colour, const char* data, const char* rule = "evenodd")
{
    return QByteArray("<path fill=\"") + colour + "\" fill-rule=\"" + rule + "\" d=\"" + data +
           "\"/>";
}

// A red square with a square hole, and a blue square in the hole.
const QByteArray SquareInFrame = svgOf(layer("#ff0000", "M0 0 10 0 10 10 0 10Z M3 3 7 3 7 7 3 7Z") +
                                       layer("#0000ff", "M4 4L6 4L6 6L4 6Z", "nonzero"));

// The picture drawn at its view box's size, one pixel to the unit.
QImage drawn(const OutlineArt& art, const QList<OutlineArt::Layer>& layers)
{
    const QSize size = art.viewBox().size().toSize();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(-art.viewBox().topLeft());
    for (const OutlineArt::Layer& layer : layers) {
        painter.setBrush(layer.colour);
        painter.drawPath(layer.path);
    }
    return image;
}

bool covered(QRgb pixel)
{
    return qAlpha(pixel) >= 128;
}

bool isRed(QRgb pixel)
{
    return qRed(pixel) > 160 && qGreen(pixel) < 100 && qBlue(pixel) < 100;
}

// A picture whose left half is red: as a 40 x 40 pixmap, and as outlines.
QPixmap leftHalfPixmap(const QColor& colour)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 20, 40), colour);
    painter.end();
    return QPixmap::fromImage(image);
}

const QByteArray LeftHalf =
    svgOf(layer("#ff0000", "M0 0 20 0 20 40 0 40Z"), "viewBox=\"0 0 40 40\"");

// The picture stretched onto a trapezoid (a projective mapping, as the
// cartoon's bones are), under a parent that clips it at y = 45, on a white
// background that gives every rendering the same extent.
void addStretchedPicture(QGraphicsScene& scene, const OutlineArt& art, const QPixmap& pixmap)
{
    scene.addRect(QRectF(-10, -10, 120, 80), Qt::NoPen, Qt::white)->setZValue(-1);
    auto* clip = new QGraphicsRectItem(QRectF(-10, -10, 120, 55));
    clip->setPen(Qt::NoPen);
    clip->setBrush(Qt::white);
    clip->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    scene.addItem(clip);
    auto* picture = new OutlinePictureItem(pixmap, art, clip);
    QTransform onQuad;
    QVERIFY(QTransform::quadToQuad(QPolygonF({{0, 0}, {40, 0}, {40, 40}, {0, 40}}),
                                   QPolygonF({{0, 0}, {100, 0}, {70, 60}, {30, 60}}), onQuad));
    picture->setTransform(onQuad);
}

QImage renderedSvg(const QString& fileName, const QSize& size)
{
    QSvgRenderer renderer(fileName);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace

class OutlineArtTest : public QObject
{
    Q_OBJECT

private slots:
    void readsLayersOfPlainSvg();
    void refusesWhatItCannotDraw_data();
    void refusesWhatItCannotDraw();
    void disjointLayersDoNotOverlap();
    void bonePicturesMatchTheirBitmaps_data();
    void bonePicturesMatchTheirBitmaps();
    void vectorDrawingsDrawOutlinesWhereThePixmapLies();
    void halfOpaquePictureIsNotDarkenedByItsLayers();
};

void OutlineArtTest::readsLayersOfPlainSvg()
{
    const OutlineArt art = OutlineArt::fromSvg(SquareInFrame);
    QVERIFY(!art.isNull());
    QCOMPARE(art.viewBox(), QRectF(0, 0, 20, 10));
    QCOMPARE(art.layers().size(), 2);
    const OutlineArt::Layer& frame = art.layers()[0];
    const OutlineArt::Layer& square = art.layers()[1];
    QCOMPARE(frame.colour, QColor(255, 0, 0));
    QCOMPARE(square.colour, QColor(0, 0, 255));
    QCOMPARE(frame.path.fillRule(), Qt::OddEvenFill);
    QCOMPARE(square.path.fillRule(), Qt::WindingFill);
    QVERIFY(frame.path.contains(QPointF(1, 1)));
    QVERIFY(!frame.path.contains(QPointF(5, 5)));
    QVERIFY(!frame.path.contains(QPointF(15, 5)));
    QVERIFY(square.path.contains(QPointF(5, 5)));
    QCOMPARE(square.path.boundingRect(), QRectF(4, 4, 2, 2));
}

void OutlineArtTest::refusesWhatItCannotDraw_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::newRow("curve") << svgOf(layer("#ff0000", "M0 0C1 1 2 2 3 3Z"));
    QTest::newRow("relative") << svgOf(layer("#ff0000", "m0 0l1 0 1 1z"));
    QTest::newRow("odd coordinate count") << svgOf(layer("#ff0000", "M0 0 1 0 1Z"));
    QTest::newRow("line without start") << svgOf(layer("#ff0000", "L1 1 2 0Z"));
    QTest::newRow("bad number") << svgOf(layer("#ff0000", "M0 0 1.2.3 1Z"));
    QTest::newRow("no colour") << svgOf(layer("none-such", "M0 0 1 0 1 1Z"));
    QTest::newRow("group") << svgOf("<g>" + layer("#ff0000", "M0 0 1 0 1 1Z") + "</g>");
    QTest::newRow("no size") << svgOf(layer("#ff0000", "M0 0 1 0 1 1Z"), "");
    QTest::newRow("no layer") << svgOf("");
    QTest::newRow("not svg") << QByteArray("<html><path d=\"M0 0 1 0 1 1Z\"/></html>");
    QTest::newRow("not xml") << QByteArray("<svg viewBox=\"0 0 1 1\"><path");
}

void OutlineArtTest::refusesWhatItCannotDraw()
{
    QFETCH(QByteArray, svg);
    QVERIFY(OutlineArt::fromSvg(svg).isNull());
}

// Drawn at half opacity, stacked layers would show the frame's red through
// the blue square; disjoint ones leave a hole in the frame where it lies.
void OutlineArtTest::disjointLayersDoNotOverlap()
{
    const OutlineArt art = OutlineArt::fromSvg(
        svgOf(layer("#ff0000", "M0 0 10 0 10 10 0 10Z") + layer("#0000ff", "M4 4 6 4 6 6 4 6Z")));
    QCOMPARE(art.disjointLayers().size(), 2);
    const QPainterPath& frame = art.disjointLayers()[0].path;
    const QPainterPath& square = art.disjointLayers()[1].path;
    QCOMPARE(art.disjointLayers()[0].colour, QColor(255, 0, 0));
    QVERIFY(art.layers()[0].path.contains(QPointF(5, 5)));
    QVERIFY(!frame.contains(QPointF(5, 5)));
    QVERIFY(frame.contains(QPointF(1, 1)));
    QVERIFY(square.contains(QPointF(5, 5)));
    QVERIFY(!frame.intersects(square.boundingRect().adjusted(0.1, 0.1, -0.1, -0.1)));
}

void OutlineArtTest::bonePicturesMatchTheirBitmaps_data()
{
    QTest::addColumn<QString>("name");
    const QStringList outlines = QDir(":/Images").entryList({"*.svg"}, QDir::Files, QDir::Name);
    // Two upper bones, two middle bones, ten salamander hands, six frog
    // hands, five frog feet, five digits.
    QCOMPARE(outlines.size(), 30);
    for (const QString& name : outlines)
        QTest::newRow(qPrintable(name)) << name.chopped(4);
}

// The outlines cover the pixels the bitmap covers, in the bitmap's colours:
// a bone reads as the same bone in a vector figure. The outlines may stray a
// pixel from the traced edge, which the many small bones of a hand feel most.
void OutlineArtTest::bonePicturesMatchTheirBitmaps()
{
    QFETCH(QString, name);
    const QImage bitmap =
        QImage(":/Images/" + name + ".png").convertToFormat(QImage::Format_ARGB32);
    const OutlineArt& art = OutlineArt::load(":/Images/" + name + ".svg");
    QVERIFY(!art.isNull());
    QCOMPARE(art.viewBox(), QRectF(QPointF(0, 0), QSizeF(bitmap.size())));
    const QImage outlines = drawn(art, art.layers());
    qint64 inBitmap = 0, differing = 0;
    double bitmapLight = 0, outlineLight = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb a = bitmap.pixel(x, y), b = outlines.pixel(x, y);
            inBitmap += covered(a);
            differing += covered(a) != covered(b);
            if (covered(a) && covered(b)) {
                bitmapLight += qGray(a);
                outlineLight += qGray(b);
            }
        }
    }
    QVERIFY(inBitmap > 1000);
    QVERIFY2(differing < 0.03 * inBitmap,
             qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differing).arg(inBitmap)));
    const double shared = inBitmap - differing;
    QVERIFY2(qAbs(bitmapLight - outlineLight) / shared < 4,
             qPrintable(QStringLiteral("mean grey %1 against %2")
                            .arg(bitmapLight / shared)
                            .arg(outlineLight / shared)));
}

// The SVG shows the outlines (red) where the raster image shows the pixmap's
// red half, stretched onto the trapezoid and cut by the parent's clip, and
// holds no bitmap.
void OutlineArtTest::vectorDrawingsDrawOutlinesWhereThePixmapLies()
{
    const OutlineArt art = OutlineArt::fromSvg(LeftHalf);
    QGraphicsScene scene;
    addStretchedPicture(scene, art, leftHalfPixmap(Qt::red));
    QTemporaryDir dir;
    QString error;
    QVERIFY(renderSceneToFile(&scene, dir.filePath("p.png"), &error, 144));
    QVERIFY(renderSceneToFile(&scene, dir.filePath("p.svg"), &error));
    QVERIFY(!Test::fileContents(dir.filePath("p.svg")).contains("<image"));
    const QImage raster = QImage(dir.filePath("p.png")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(raster.size(), QSize(240, 160));
    const QImage vector = renderedSvg(dir.filePath("p.svg"), raster.size());
    qint64 red = 0, differing = 0;
    for (int y = 0; y < raster.height(); ++y) {
        for (int x = 0; x < raster.width(); ++x) {
            red += isRed(raster.pixel(x, y));
            differing += isRed(raster.pixel(x, y)) != isRed(vector.pixel(x, y));
        }
    }
    QVERIFY(red > 3000);
    QVERIFY2(differing < 0.03 * red,
             qPrintable(QStringLiteral("%1 of %2 red pixels differ").arg(differing).arg(red)));
}

// A reversed bone is drawn at half opacity: its bands must not pile up into
// an opaque middle.
void OutlineArtTest::halfOpaquePictureIsNotDarkenedByItsLayers()
{
    const OutlineArt art = OutlineArt::fromSvg(svgOf(
        layer("#ff0000", "M0 0 40 0 40 40 0 40Z") + layer("#ff0000", "M5 5 35 5 35 35 5 35Z") +
            layer("#ff0000", "M10 10 30 10 30 30 10 30Z"),
        "viewBox=\"0 0 40 40\""));
    QImage full(40, 40, QImage::Format_ARGB32);
    full.fill(Qt::red);
    QGraphicsScene scene;
    auto* picture = new OutlinePictureItem(QPixmap::fromImage(full), art);
    picture->setOpacity(0.5);
    scene.addItem(picture);
    QTemporaryDir dir;
    QVERIFY(renderSceneToFile(&scene, dir.filePath("h.png")));
    QVERIFY(renderSceneToFile(&scene, dir.filePath("h.svg")));
    const QImage raster = QImage(dir.filePath("h.png")).convertToFormat(QImage::Format_ARGB32);
    const QImage vector = renderedSvg(dir.filePath("h.svg"), raster.size());
    QCOMPARE(raster.size(), QSize(80, 80));
    // In the outer band, the middle one and the inner one.
    for (const QPoint& point : {QPoint(4, 4), QPoint(15, 15), QPoint(40, 40)}) {
        QVERIFY(qAbs(qAlpha(raster.pixel(point)) - 128) < 8);
        QVERIFY2(qAbs(qAlpha(vector.pixel(point)) - 128) < 8,
                 qPrintable(QStringLiteral("alpha %1 at (%2, %3)")
                                .arg(qAlpha(vector.pixel(point)))
                                .arg(point.x())
                                .arg(point.y())));
    }
}

TESSORA_TEST_MAIN(OutlineArtTest)
#include "OutlineArtTest.moc"
