#include "EDGAction.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace Tessora;

namespace {

// What a picture shows, in terms two renderers agree on: the pixels it
// covers and their mean colour.
struct Coverage
{
    qint64 covered = 0;
    double red = 0;
    double green = 0;
    double blue = 0;
};

Coverage coverage(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    Coverage result;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) < 128)
                continue;
            ++result.covered;
            result.red += qRed(line[x]);
            result.green += qGreen(line[x]);
            result.blue += qBlue(line[x]);
        }
    }
    if (result.covered > 0) {
        result.red /= result.covered;
        result.green /= result.covered;
        result.blue /= result.covered;
    }
    return result;
}

// The size of a PDF's first page in points, from its MediaBox.
QSizeF pdfPageSize(const QString& path)
{
    static const QRegularExpression mediaBox(
        QStringLiteral("/MediaBox \\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    const QRegularExpressionMatch match =
        mediaBox.match(QString::fromLatin1(Test::fileContents(path)));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble())
                            : QSizeF();
}

// The size of an SVG's drawing in its own units (points), from its viewBox.
QSizeF svgSize(const QString& path)
{
    QXmlStreamReader xml(Test::fileContents(path));
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("svg"))
            continue;
        const QStringList box = xml.attributes().value("viewBox").toString().split(' ');
        return box.size() == 4 ? QSizeF(box[2].toDouble(), box[3].toDouble()) : QSizeF();
    }
    return QSizeF();
}

} // namespace

// Every picture of the example library as a journal would receive it: the SVG
// and PDF show what the PNG shows, read by renderers other than Qt's own.
class ExampleFiguresTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void svgShowsWhatPngShows_data() { pictureRows(); }
    void svgShowsWhatPngShows();
    void vectorPagesAreCroppedToTheDrawing_data() { pictureRows(); }
    void vectorPagesAreCroppedToTheDrawing();
    void captionsKeepTheirSizeAndFindAFont();
    void vectorPicturesHoldNoBitmap_data() { pictureRows(); }
    void vectorPicturesHoldNoBitmap();
    void productsDrawAsTheyAlwaysDid_data();
    void productsDrawAsTheyAlwaysDid();

private:
    void pictureRows();
    QString folder(const QString& format) const { return m_dir.filePath(format); }

    QTemporaryDir m_dir;
};

void ExampleFiguresTest::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable("rsvg-convert").isEmpty(),
             "rsvg-convert (librsvg2-bin) is missing: run scripts/setup.sh");
    const QString library = m_dir.filePath("example.ldb");
    QCOMPARE(Test::runProgram(QStringLiteral(TESSORA_EXAMPLE), {library}), 0);
    for (const QString format : {"png", "svg", "pdf"}) {
        QString err;
        QCOMPARE(Test::runCli(
                     {"export-images", library, folder(format), "--format", format, "--dpi", "144"},
                     nullptr, &err),
                 0);
        QCOMPARE(err, QString());
    }
}

void ExampleFiguresTest::pictureRows()
{
    QTest::addColumn<QString>("name");
    const QStringList names = QDir(folder("png")).entryList({"*.png"}, QDir::Files, QDir::Name);
    QVERIFY(names.size() >= 20);
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << name.chopped(4);
}

// rsvg-convert draws the SVG at the PNG's scale (144 dpi: two pixels to the unit); the
// covered area and the mean colour must agree within what two renderers'
// anti-aliasing and text differ by. A picture that loses its clipping shows
// the parts cut away: an amputation the whole limb.
void ExampleFiguresTest::svgShowsWhatPngShows()
{
    QFETCH(QString, name);
    const QString rasterised = m_dir.filePath(name + ".rsvg.png");
    QString err;
    QCOMPARE(Test::runProgram("rsvg-convert",
                              {"--dpi-x", "72", "--dpi-y", "72", "--zoom", "2", "--output",
                               rasterised, folder("svg") + "/" + name + ".svg"},
                              nullptr, &err),
             0);
    const Coverage png = coverage(QImage(folder("png") + "/" + name + ".png"));
    const Coverage svg = coverage(QImage(rasterised));
    QVERIFY(png.covered > 0);
    const double areaRatio = double(svg.covered) / double(png.covered);
    QVERIFY2(
        areaRatio > 0.95 && areaRatio < 1.05,
        qPrintable(
            QStringLiteral("covered pixels: PNG %1, SVG %2").arg(png.covered).arg(svg.covered)));
    const double colourDistance =
        qMax(qAbs(png.red - svg.red), qMax(qAbs(png.green - svg.green), qAbs(png.blue - svg.blue)));
    QVERIFY2(colourDistance < 6,
             qPrintable(QStringLiteral("mean colour: PNG (%1, %2, %3), SVG (%4, %5, %6)")
                            .arg(png.red)
                            .arg(png.green)
                            .arg(png.blue)
                            .arg(svg.red)
                            .arg(svg.green)
                            .arg(svg.blue)));
}

// The PNG is trimmed to the pixels drawn; a vector page, one point to the
// unit, must be the same drawing at half the pixels, not the extent of
// everything the picture holds, cut away or not.
void ExampleFiguresTest::vectorPagesAreCroppedToTheDrawing()
{
    QFETCH(QString, name);
    const QSizeF png = QSizeF(QImage(folder("png") + "/" + name + ".png").size()) / 2;
    const QSizeF svg = svgSize(folder("svg") + "/" + name + ".svg");
    const QSizeF pdf = pdfPageSize(folder("pdf") + "/" + name + ".pdf");
    for (const QSizeF& page : {svg, pdf}) {
        QVERIFY2(qAbs(page.width() - png.width()) <= 3 + 0.02 * png.width() &&
                     qAbs(page.height() - png.height()) <= 3 + 0.02 * png.height(),
                 qPrintable(QStringLiteral("PNG %1 x %2 units, page %3 x %4")
                                .arg(png.width())
                                .arg(png.height())
                                .arg(page.width())
                                .arg(page.height())));
    }
}

// Captions are as large, against the drawing, as in the PNG (12 and 13
// pixels there, at two pixels to the unit: 12 and 13 units here; a point size
// came out as 9), and name a family with the generic fallback.
void ExampleFiguresTest::captionsKeepTheirSizeAndFindAFont()
{
    const QStringList graphs =
        QDir(folder("svg")).entryList({"*.graph.svg"}, QDir::Files, QDir::Name);
    int captions = 0;
    for (const QString& name : graphs) {
        QXmlStreamReader xml(Test::fileContents(folder("svg") + "/" + name));
        QList<QXmlStreamAttributes> groups;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement && xml.name() == QLatin1String("g"))
                groups.append(xml.attributes());
            else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("g"))
                groups.removeLast();
            if (token != QXmlStreamReader::StartElement || xml.name() != QLatin1String("text"))
                continue;
            QVERIFY(!groups.isEmpty());
            ++captions;
            const QXmlStreamAttributes style = groups.last();
            const double size = style.value("font-size").toDouble();
            // An action's caption shrinks where it would not fit its node.
            const int fitted =
                EDGAction::captionFont(xml.readElementText(QXmlStreamReader::IncludeChildElements))
                    .pixelSize();
            QVERIFY2(size == 12 || size == 13 || size == fitted,
                     qPrintable(QStringLiteral("%1: font-size %2").arg(name).arg(size)));
            QVERIFY2(style.value("font-family").endsWith(QLatin1String(", sans-serif")),
                     qPrintable(name));
        }
        QVERIFY(!xml.hasError());
    }
    QVERIFY(captions > 50);
}

// Bones are drawn as outlines: no SVG or PDF holds a raster image, so every
// figure stays sharp at print size. pdfimages lists a PDF's images under a
// two-line heading.
void ExampleFiguresTest::vectorPicturesHoldNoBitmap()
{
    QFETCH(QString, name);
    QVERIFY(!Test::fileContents(folder("svg") + "/" + name + ".svg").contains("<image"));
    if (QStandardPaths::findExecutable("pdfimages").isEmpty())
        QSKIP("pdfimages (poppler-utils) is missing: run scripts/setup.sh");
    QString out;
    QCOMPARE(Test::runProgram("pdfimages", {"-list", folder("pdf") + "/" + name + ".pdf"}, &out),
             0);
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.size() == 2, qPrintable(out));
    QVERIFY(lines.first().startsWith("page"));
}

void ExampleFiguresTest::productsDrawAsTheyAlwaysDid_data()
{
    QTest::addColumn<QString>("name");
    const QDir expected(QStringLiteral(TESSORA_TEST_DATA "/example-products"));
    const QStringList names = expected.entryList({"*.png"}, QDir::Files, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << name;
}

// Each manipulation's product, at 144 dpi, pixel for pixel as drawn before its
// pieces' drawing was made faster: the pictures in tests/data were made then.
void ExampleFiguresTest::productsDrawAsTheyAlwaysDid()
{
    QFETCH(QString, name);
    const QImage drawn(folder("png") + "/" + name);
    const QImage expected(QStringLiteral(TESSORA_TEST_DATA "/example-products/") + name);
    QVERIFY(!expected.isNull());
    QCOMPARE(drawn.convertToFormat(QImage::Format_ARGB32),
             expected.convertToFormat(QImage::Format_ARGB32));
}

TESSORA_TEST_MAIN(ExampleFiguresTest)
#include "ExampleFiguresTest.moc"
