/*
 * Tests the export of a QGraphicsScene to image files. It covers the pixel-size rule of
 * sceneImageSize, what renderSceneToFile writes for raster and vector suffixes, how trimBorder
 * crops, and how saveSceneImage walks the user through a file dialog, a resolution choice and
 * messages. Every dialog is answered by a ScriptedPrompt, whose queued answers are used in call
 * order and whose recorded calls the tests inspect afterwards. The scenes are built from pen-less
 * filled squares, and pixels are compared with a tolerance. QSettings is cleared before each test,
 * so a directory or resolution remembered by one save never reaches another test.
 */
#include "SceneImage.h"

#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QSvgRenderer>

using namespace Tessora;

namespace {

const QRgb Black = qRgb(0, 0, 0);
const QRgb Red = qRgb(255, 0, 0);

// Qt::NoPen keeps the item's bounding rect equal to rect, with no half pen width added; the exact
// image sizes checked below depend on that.
void addSquare(QGraphicsScene& scene, const QRectF& rect, const QBrush& brush)
{
    scene.addRect(rect, Qt::NoPen, brush);
}

// A 30 x 30 drawing: a black square at the origin, a red one up and to the
// right (y points up), nothing in between.
void fillDiagonal(QGraphicsScene& scene)
{
    addSquare(scene, QRectF(0, 0, 10, 10), Qt::black);
    addSquare(scene, QRectF(20, 20, 10, 10), Qt::red);
}

// Each channel, alpha included, may differ by up to 15, which absorbs JPEG's lossy compression and
// antialiased edges.
bool near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 16 && qAbs(qGreen(a) - qGreen(b)) < 16 &&
           qAbs(qBlue(a) - qBlue(b)) < 16 && qAbs(qAlpha(a) - qAlpha(b)) < 16;
}

} // namespace

class SceneImageTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before every test function, so each test starts without a remembered
    // directory or resolution.
    void init() { QSettings().clear(); }

    void imageSizeFollowsScaleAndBudget_data();
    void imageSizeFollowsScaleAndBudget();
    void rasterBackgroundCropAndFlip_data();
    void rasterBackgroundCropAndFlip();
    void trimBorderDropsBorderRowsAndColumns_data();
    void trimBorderDropsBorderRowsAndColumns();
    void hugeSquareSceneStaysWithinBudget();
    void vectorOutputIsUprightAndCropped();
    void vectorOutputKeepsTextItems();
    void failuresAreReturned_data();
    void failuresAreReturned();
    void limitsLowerTheResolutionAndSaySo();
    void saveSceneImageAsksAndRemembersDirectory();
    void saveSceneImageAsksTheResolution_data();
    void saveSceneImageAsksTheResolution();
    void saveSceneImageSaysWhenTheLimitsLowerTheResolution();
    void saveSceneImageReportsWriteError();
};

void SceneImageTest::imageSizeFollowsScaleAndBudget_data()
{
    QTest::addColumn<QSizeF>("scene");
    QTest::addColumn<QSize>("image");
    // Twice the scene size while the longer side stays within 25000 pixels.
    QTest::newRow("small") << QSizeF(100, 50) << QSize(200, 100);
    // Twice 20000 would be 40000 pixels, so the scale drops to 25000 / 20000 = 1.25, and the
    // height becomes 100 x 1.25 = 125.
    QTest::newRow("wide and low") << QSizeF(20000, 100) << QSize(25000, 125);
    // At 25000 / 40000 = 0.625 the image is 25000 x 2500, which is 62.5 megapixels and still under
    // the 64-megapixel budget.
    QTest::newRow("below budget") << QSizeF(40000, 4000) << QSize(25000, 2500);
    // 25000 x 25000 would be 625 megapixels: sqrt(64e6 / 4e8) = 0.4.
    QTest::newRow("huge square") << QSizeF(20000, 20000) << QSize(8000, 8000);
    // The side limit alone would allow 25000 x 25000, but the megapixel budget caps both sides at
    // 8000, since 8000 x 8000 is 64 million.
    QTest::newRow("huger square") << QSizeF(50000, 50000) << QSize(8000, 8000);
    // An empty scene still yields a 1 x 1 image, never a zero size.
    QTest::newRow("empty") << QSizeF(0, 0) << QSize(1, 1);
    // 0.2 x 2 = 0.4 is below one pixel, yet that side still becomes 1 pixel.
    QTest::newRow("thin line") << QSizeF(0.2, 30) << QSize(1, 60);
    // Wider than an int holds (a damaged distance): still scaled to the limit.
    QTest::newRow("beyond int") << QSizeF(3e9, 10) << QSize(25000, 1);
}

void SceneImageTest::imageSizeFollowsScaleAndBudget()
{
    QFETCH(QSizeF, scene);
    QFETCH(QSize, image);
    QCOMPARE(sceneImageSize(scene), image);
}

// Only the lower-case ".png" suffix gets a transparent background; "a.PNG" is expected to come out
// white, like the formats without alpha.
void SceneImageTest::rasterBackgroundCropAndFlip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRgb>("background");
    QTest::newRow("png") << "a.png" << qRgba(0, 0, 0, 0);
    QTest::newRow("jpg") << "a.jpg" << qRgb(255, 255, 255);
    QTest::newRow("bmp") << "a.bmp" << qRgb(255, 255, 255);
    QTest::newRow("capital PNG") << "a.PNG" << qRgb(255, 255, 255);
}

void SceneImageTest::rasterBackgroundCropAndFlip()
{
    QFETCH(QString, name);
    QFETCH(QRgb, background);
    QTemporaryDir dir;
    QGraphicsScene scene;
    fillDiagonal(scene);
    // An invisible frame around the drawing is cropped away.
    scene.addRect(QRectF(-20, -20, 70, 70), Qt::NoPen, Qt::NoBrush);

    const QString file = dir.filePath(name);
    QVERIFY(renderSceneToFile(&scene, file));
    const QImage image(file);
    // The visible drawing is 30 x 30 units at the default factor of two, giving 60 x 60 pixels;
    // the invisible 70-unit frame adds nothing.
    QCOMPARE(image.size(), QSize(60, 60));
    // Red above and right, black below and left, background in between.
    QVERIFY(near(image.pixel(50, 10), Red));
    QVERIFY(near(image.pixel(10, 50), Black));
    QVERIFY(near(image.pixel(10, 10), background));
    QVERIFY(near(image.pixel(30, 30), background));
}

void SceneImageTest::trimBorderDropsBorderRowsAndColumns_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<QList<QPoint>>("marks");
    QTest::addColumn<QRect>("kept");
    const QList<QPoint> two{QPoint(2, 1), QPoint(3, 3)};
    // Marks at (2,1) and (3,3) span columns 2 to 3 and rows 1 to 3, so the kept rect is 2 wide and
    // 3 high.
    QTest::newRow("two marks") << QImage::Format_ARGB32_Premultiplied << two << QRect(2, 1, 2, 3);
    // The same marks in a 24-bit format without alpha must trim the same way.
    QTest::newRow("two marks, 24 bit") << QImage::Format_RGB888 << two << QRect(2, 1, 2, 3);
    // A single mark in the bottom-right pixel of the 6 x 5 image keeps only that pixel.
    QTest::newRow("corner") << QImage::Format_ARGB32 << QList<QPoint>{QPoint(5, 4)}
                            << QRect(5, 4, 1, 1);
    // An image of one colour shrinks to its top left pixel.
    QTest::newRow("one colour") << QImage::Format_ARGB32_Premultiplied << QList<QPoint>{}
                                << QRect(0, 0, 1, 1);
}

void SceneImageTest::trimBorderDropsBorderRowsAndColumns()
{
    QFETCH(QImage::Format, format);
    QFETCH(QList<QPoint>, marks);
    QFETCH(QRect, kept);
    QImage image(6, 5, format);
    image.fill(Qt::white);
    for (const QPoint& mark : marks)
        image.setPixel(mark, Black);
    // The expected crop is taken before trimBorder runs, because trimBorder changes the image in
    // place.
    const QImage expected = image.copy(kept);
    trimBorder(image, qRgb(255, 255, 255));
    QCOMPARE(image, expected);
}

void SceneImageTest::hugeSquareSceneStaysWithinBudget()
{
    QTemporaryDir dir;
    QGraphicsScene scene;
    addSquare(scene, QRectF(0, 0, 20000, 20000), Qt::black);
    const QString file = dir.filePath("huge.png");
    QVERIFY(renderSceneToFile(&scene, file));
    // QImageReader gets the size without decoding all 64 million pixels.
    QCOMPARE(QImageReader(file).size(), QSize(8000, 8000));
}

void SceneImageTest::vectorOutputIsUprightAndCropped()
{
    QTemporaryDir dir;
    QGraphicsScene scene;
    fillDiagonal(scene);

    const QString svg = dir.filePath("a.svg");
    QVERIFY(renderSceneToFile(&scene, svg));
    QSvgRenderer renderer(svg);
    QVERIFY(renderer.isValid());
    // A view box starting at 0,0 and 30 units wide shows that the SVG is cropped to the drawn
    // squares.
    QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 30, 30));
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // Rendered upright: the red square, which is higher in the y-up scene, lands in the top-right
    // corner of the picture.
    QVERIFY(near(image.pixel(25, 5), Red));
    QVERIFY(near(image.pixel(5, 25), Black));
    // The gap between the squares stays fully transparent in the SVG.
    QCOMPARE(qAlpha(image.pixel(15, 15)), 0);

    const QString pdf = dir.filePath("a.pdf");
    QVERIFY(renderSceneToFile(&scene, pdf));
    const QByteArray bytes = Test::fileContents(pdf);
    QVERIFY(bytes.startsWith("%PDF"));
    const QRegularExpressionMatch page =
        QRegularExpression(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])")
            .match(QString::fromLatin1(bytes));
    QVERIFY(page.hasMatch());
    // The page is 30 x 30 points, so one scene unit becomes one PDF point.
    QCOMPARE(page.captured(1).toDouble(), 30.0);
    QCOMPARE(page.captured(2).toDouble(), 30.0);
}

// A text item (the list viewer's captions) is drawn, and the page makes room
// for it, above the 50-unit square.
void SceneImageTest::vectorOutputKeepsTextItems()
{
    QTemporaryDir dir;
    QGraphicsScene scene;
    addSquare(scene, QRectF(0, 0, 50, 50), Qt::red);
    // The scale of (1, -1) cancels the view's y flip, so the caption reads upright at y 80, above
    // the 50-unit square.
    auto* text = new QGraphicsTextItem(QStringLiteral("1. Salamander - Arm"));
    text->setTransform(QTransform::fromScale(1, -1));
    text->setPos(0, 80);
    scene.addItem(text);
    const QString svg = dir.filePath("caption.svg");
    QVERIFY(renderSceneToFile(&scene, svg));
    // The caption is kept as text in the SVG, not turned into outlines, so its string appears
    // between tags.
    QVERIFY(Test::fileContents(svg).contains(">1. Salamander - Arm<"));
    QSvgRenderer renderer(svg);
    // The view box reaches at least up to the caption's position at y 80.
    QVERIFY(renderer.viewBoxF().height() >= 80);
}

void SceneImageTest::failuresAreReturned_data()
{
    QTest::addColumn<QString>("name");
    // A coordinate no picture can hold (an infinity from a damaged file).
    QTest::addColumn<bool>("infinite");
    // A file in a folder that does not exist cannot be opened, for each of the three supported
    // kinds of output.
    QTest::newRow("png in missing folder") << "missing/a.png" << false;
    QTest::newRow("svg in missing folder") << "missing/a.svg" << false;
    QTest::newRow("pdf in missing folder") << "missing/a.pdf" << false;
    // A suffix with no writer, and a missing suffix, both fail before anything is drawn.
    QTest::newRow("unknown suffix") << "a.gif" << false;
    QTest::newRow("no suffix") << "a" << false;
    QTest::newRow("png of infinite extent") << "a.png" << true;
    QTest::newRow("svg of infinite extent") << "a.svg" << true;
    QTest::newRow("pdf of infinite extent") << "a.pdf" << true;
}

void SceneImageTest::failuresAreReturned()
{
    QFETCH(QString, name);
    QFETCH(bool, infinite);
    QTemporaryDir dir;
    QGraphicsScene scene;
    fillDiagonal(scene);
    if (infinite)
        scene.addRect(QRectF(0, 0, qInf(), 10), Qt::NoPen, Qt::black);
    QString error;
    QVERIFY(!renderSceneToFile(&scene, dir.filePath(name), &error));
    QVERIFY(!error.isEmpty());
    // A failure returns false, explains itself in error, and leaves no partial file behind.
    QVERIFY(!QFile::exists(dir.filePath(name)));
}

// 30000 units at 144 dpi would be 60000 pixels wide: the picture keeps to
// 25000 (60 dpi), records that resolution and says so. At 36 dpi it fits.
void SceneImageTest::limitsLowerTheResolutionAndSaySo()
{
    QTemporaryDir dir;
    QGraphicsScene scene;
    addSquare(scene, QRectF(0, 0, 30000, 300), Qt::black);
    QString error, note;
    // The fourth argument is the resolution; the note is filled only when it had to be lowered.
    QVERIFY(renderSceneToFile(&scene, dir.filePath("wide.png"), &error, 144, &note));
    QCOMPARE(note, QString("drawn at 60 dpi instead of 144: at 144 dpi the picture would exceed "
                           "25000 pixels on a side or 64 megapixels"));
    const QImage image(dir.filePath("wide.png"));
    QCOMPARE(image.width(), 25000);
    // 0.0254 metres per inch turns dots per metre back into dpi.
    QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 60);
    note.clear();
    // At 36 dpi, 30000 units are 30000 x 36 / 72 = 15000 pixels wide, inside both limits, so the
    // note stays empty.
    QVERIFY(renderSceneToFile(&scene, dir.filePath("narrow.png"), &error, 36, &note));
    QCOMPARE(note, QString());
    QCOMPARE(QImage(dir.filePath("narrow.png")).width(), 15000);
}

void SceneImageTest::saveSceneImageAsksAndRemembersDirectory()
{
    QTemporaryDir dir;
    QGraphicsScene scene;
    fillDiagonal(scene);
    Test::ScriptedPrompt prompt;
    // The SVG gets no resolution question, so the second answer, std::nullopt, cancels the next
    // save's file dialog.
    prompt.stringAnswers << dir.filePath("a.svg") << std::nullopt;

    saveSceneImage(&scene, nullptr);
    QCOMPARE(prompt.last().title, QString("Save image"));
    // The settings were cleared in init, so the first dialog opens with no directory.
    QCOMPARE(prompt.last().dir, QString());
    QVERIFY(QFile::exists(dir.filePath("a.svg")));
    // The folder of the saved file is remembered under "ImageSaver/lastDir".
    QCOMPARE(QSettings().value("ImageSaver/lastDir").toString(), dir.path());

    // The next dialog starts there; cancelling writes nothing and says nothing.
    saveSceneImage(&scene, nullptr);
    // Two calls in all: no resolution question for SVG, and no message after the cancel.
    QCOMPARE(prompt.calls.size(), 2);
    QCOMPARE(prompt.last().dir, dir.path());
}

// Raster pictures are drawn at the resolution chosen, which the file records
// and the next save offers first; 30 units at N dpi are 30 x N / 72 pixels.
// A vector drawing has no resolution to ask for.
void SceneImageTest::saveSceneImageAsksTheResolution_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("dpi");
    QTest::newRow("PNG at 72 dpi") << "a.png"
                                   << "72 dpi" << 30 << 72;
    // 30 x 600 / 72 = 250 pixels.
    QTest::newRow("PNG at 600 dpi") << "a.png"
                                    << "600 dpi" << 250 << 600;
    QTest::newRow("TIFF at 300 dpi") << "a.tif"
                                     << "300 dpi" << 125 << 300;
    // 30 x 150 / 72 = 62.5, and the file holds 62 pixels.
    QTest::newRow("JPEG at 150 dpi") << "a.jpg"
                                     << "150 dpi" << 62 << 150;
    // The empty answer marks a vector row, where the file dialog is the only prompt; side and dpi
    // are unused.
    QTest::newRow("PDF") << "a.pdf" << QString() << 0 << 0;
}

void SceneImageTest::saveSceneImageAsksTheResolution()
{
    QFETCH(QString, name);
    QFETCH(QString, answer);
    QFETCH(int, side);
    QFETCH(int, dpi);
    QTemporaryDir dir;
    QGraphicsScene scene;
    fillDiagonal(scene);
    Test::ScriptedPrompt prompt;
    // The answers are taken in order: the file name, then the item text of the resolution list.
    prompt.stringAnswers << dir.filePath(name) << answer;

    saveSceneImage(&scene, nullptr);
    QVERIFY(QFile::exists(dir.filePath(name)));
    if (answer.isEmpty()) {
        QCOMPARE(prompt.calls.size(), 1);
        return;
    }
    QCOMPARE(prompt.calls.size(), 2);
    const Test::ScriptedPrompt::Call ask = prompt.last();
    QCOMPARE(ask.kind, Test::ScriptedPrompt::Kind::Item);
    QCOMPARE(ask.title, QString("Save image"));
    QCOMPARE(ask.text, QString("Resolution:"));
    QCOMPARE(ask.items, (QStringList{"72 dpi", "150 dpi", "300 dpi", "600 dpi"}));
    // With no remembered choice, item 1, "150 dpi", is offered first.
    QCOMPARE(ask.current, 1);
    const QImage image(dir.filePath(name));
    QCOMPARE(image.size(), QSize(side, side));
    QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), dpi);
    QCOMPARE(qRound(image.dotsPerMeterY() * 0.0254), dpi);

    // Offered first next time; cancelling it writes nothing.
    QVERIFY(QFile::remove(dir.filePath(name)));
    // The second save gets the file name, then a cancelled resolution question.
    prompt.stringAnswers << dir.filePath(name) << std::nullopt;
    saveSceneImage(&scene, nullptr);
    // Four calls: two for each save.
    QCOMPARE(prompt.calls.size(), 4);
    // The remembered resolution is now the selected item.
    QCOMPARE(prompt.last().items.value(prompt.last().current), answer);
    QVERIFY(!QFile::exists(dir.filePath(name)));
}

// A resolution the size limits cannot give is lowered, and the user is told:
// 20000 units are 25000 pixels at most, that is 90 dpi.
void SceneImageTest::saveSceneImageSaysWhenTheLimitsLowerTheResolution()
{
    QTemporaryDir dir;
    QGraphicsScene scene;
    // At 600 dpi, 20000 units would be about 166667 pixels wide.
    addSquare(scene, QRectF(0, 0, 20000, 100), Qt::black);
    Test::ScriptedPrompt prompt;
    prompt.stringAnswers << dir.filePath("wide.png") << "600 dpi";

    saveSceneImage(&scene, nullptr);
    // The third prompt is the information message, under the same title as the file and resolution
    // prompts.
    QCOMPARE(prompt.titles(), (QStringList{"Save image", "Save image", "Save image"}));
    QCOMPARE(prompt.last().icon, Prompt::Icon::Information);
    QVERIFY2(prompt.last().text.startsWith("The image was drawn at 90 dpi instead of 600"),
             qPrintable(prompt.last().text));
    const QImage image(dir.filePath("wide.png"));
    // The height follows the same scale: 100 x 25000 / 20000 = 125.
    QCOMPARE(image.size(), QSize(25000, 125));
    QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 90);
}

void SceneImageTest::saveSceneImageReportsWriteError()
{
    QTemporaryDir dir;
    QGraphicsScene scene;
    fillDiagonal(scene);
    Test::ScriptedPrompt prompt;
    const QString file = dir.filePath("missing/a.png");
    prompt.stringAnswers << file << "72 dpi";

    saveSceneImage(&scene, nullptr);
    // The file and resolution prompts come first; the failure appears only when the file is
    // written.
    QCOMPARE(prompt.titles(), QStringList({"Save image", "Save image", "Cannot save image"}));
    QCOMPARE(prompt.last().icon, Prompt::Icon::Critical);
    QVERIFY(prompt.last().text.startsWith("Cannot save image " + file + ":\n"));
    // After the prefix, the message carries the reason returned by renderSceneToFile.
    QVERIFY(prompt.last().text.size() > QString("Cannot save image " + file + ":\n").size());
}

TESSORA_TEST_MAIN(SceneImageTest)
#include "SceneImageTest.moc"
