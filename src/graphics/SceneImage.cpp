#include "SceneImage.h"

#include "PictureFont.h"
#include "Prompt.h"
#include "VectorDrawing.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QSvgGenerator>
#include <QtMath>

namespace Tessora {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SceneImage", text);
}

void setRenderHints(QPainter& painter)
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
}

// A strip holds at most this many pixel rows of a picture, or points of a
// vector drawing, and at most this many scene units: with fewer units, fewer
// items need to exist at a time.
constexpr int MaxStripPixels = 1024;
constexpr double MaxStripUnits = 4000;

// The band of scene y that one strip of a drawing shows, from low to high.
// The top strip reaches up without end and the bottom one down, so that the
// strips share out every item.
struct Band
{
    double low = -qInf();
    double high = qInf();
};

// Draws the scene area r of what draw paints into target, which has r's
// proportions: upright when the device's y axis points down, as the views
// show it. With fill given, in strips of whole device rows, each filled
// before it is drawn and, with clipStrips, clipped to its rows; false when
// fill stopped.
using AreaPainter =
    std::function<void(QPainter& painter, const QRectF& target, const QRectF& r, const Band& band)>;

bool renderUpright(QPainter& painter, const AreaPainter& draw, const QRectF& r,
                   const QRectF& target, const StripFiller& fill, bool clipStrips)
{
    setRenderHints(painter);
    painter.translate(0, target.height());
    painter.scale(1, -1);
    if (!fill || r.height() <= 0) {
        if (fill && !fill(r.top(), r.bottom()))
            return false;
        draw(painter, target, r, Band());
        return true;
    }
    // Painter y grows with scene y here: scene y = r.top + painter y / scale.
    const double scale = qMin(target.width() / r.width(), target.height() / r.height());
    const double strip = qMax(1.0, std::floor(qMin(double(MaxStripPixels), MaxStripUnits * scale)));
    for (double top = target.height(); top > 0; top -= strip) {
        const double bottom = qMax(0.0, top - strip);
        if (!fill(r.top() + bottom / scale, r.top() + top / scale))
            return false;
        Band band;
        if (bottom > 0)
            band.low = r.top() + bottom / scale;
        if (top < target.height())
            band.high = r.top() + top / scale;
        painter.save();
        if (clipStrips)
            painter.setClipRect(QRectF(0, bottom, target.width(), top - bottom), Qt::IntersectClip);
        draw(painter, target, r, band);
        painter.restore();
    }
    return true;
}

void paintScene(QGraphicsScene* scene, QPainter& painter, const QRectF& target, const QRectF& r)
{
    scene->render(&painter, target, r, Qt::KeepAspectRatio);
}

// Maps r into target as QGraphicsScene::render does with Qt::KeepAspectRatio:
// one scale for both axes, centred.
QTransform areaToTarget(const QRectF& r, const QRectF& target)
{
    double scale = 1;
    if (r.width() > 0 && r.height() > 0)
        scale = qMin(target.width() / r.width(), target.height() / r.height());
    else if (r.width() > 0)
        scale = target.width() / r.width();
    else if (r.height() > 0)
        scale = target.height() / r.height();
    const QPointF margin((target.width() - r.width() * scale) / 2,
                         (target.height() - r.height() * scale) / 2);
    return QTransform::fromTranslate(-r.left(), -r.top()) * QTransform::fromScale(scale, scale) *
           QTransform::fromTranslate(target.left() + margin.x(), target.top() + margin.y());
}

void paintVectors(const VectorDrawing& drawing, QPainter& painter, const QRectF& target,
                  const QRectF& r)
{
    painter.save();
    painter.setWorldTransform(areaToTarget(r, target), true);
    drawing.paint(&painter);
    painter.restore();
}

// Reads pixels of one 32-bit format as raw values, or any other format through
// QImage::pixel, so that trimming an 8000 x 8000 image stays quick.
class PixelTest
{
public:
    PixelTest(const QImage& image, QRgb colour) : m_image(image)
    {
        switch (image.format()) {
        case QImage::Format_ARGB32_Premultiplied:
            m_raw = qPremultiply(colour);
            m_fast = true;
            break;
        case QImage::Format_ARGB32:
            m_raw = colour;
            m_fast = true;
            break;
        case QImage::Format_RGB32:
            m_raw = colour | 0xff000000u;
            m_fast = qAlpha(colour) == 255;
            break;
        default:
            m_raw = colour;
        }
    }

    bool equals(int x, int y) const
    {
        if (m_fast)
            return reinterpret_cast<const quint32*>(m_image.constScanLine(y))[x] == m_raw;
        return m_image.pixel(x, y) == m_raw;
    }

    bool rowEquals(int y, int left, int right) const
    {
        for (int x = left; x <= right; ++x)
            if (!equals(x, y))
                return false;
        return true;
    }

    bool columnEquals(int x, int top, int bottom) const
    {
        for (int y = top; y <= bottom; ++y)
            if (!equals(x, y))
                return false;
        return true;
    }

private:
    const QImage& m_image;
    quint32 m_raw = 0;
    bool m_fast = false;
};

// The generator names one font family; a renderer without it then picks any
// font, so every family gets the generic sans-serif as its fallback.
QByteArray withGenericFontFamily(const QByteArray& svg)
{
    static const QRegularExpression family(QStringLiteral("font-family=\"([^\",]*)\""));
    return QString::fromUtf8(svg)
        .replace(family, QStringLiteral("font-family=\"\\1, sans-serif\""))
        .toUtf8();
}

// A picture file written whole or not at all: a QSaveFile, unbuffered, whose
// every write must be taken whole. A full disk cuts a write short without
// any error, and only the write after it fails.
class PictureFile : public QIODevice
{
public:
    explicit PictureFile(const QString& fileName) : m_file(fileName) {}

    bool open(QString* error)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            *error = m_file.errorString();
            return false;
        }
        return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Keeps the file when every write was whole; otherwise removes it and
    // says why.
    bool commit(QString* error)
    {
        if (m_short || m_file.error() != QFileDevice::NoError) {
            cancel(error, QString());
            return false;
        }
        close();
        if (!m_file.commit()) {
            *error = m_file.errorString();
            return false;
        }
        return true;
    }

    // Removes the file; error says why: the file's own failure when it had
    // one, otherwise reason.
    void cancel(QString* error, const QString& reason)
    {
        close();
        if (m_file.error() != QFileDevice::NoError)
            *error = m_file.errorString();
        else if (m_short)
            *error = QCoreApplication::translate(
                "SceneImage", "The picture could not be written whole (is the disk full?).");
        else
            *error = reason;
        m_file.cancelWriting();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (m_short)
            return -1;
        if (m_file.write(data, length) != length) {
            m_short = true;
            return -1;
        }
        return length;
    }

private:
    QSaveFile m_file;
    bool m_short = false;
};

// The resolution a picture is drawn at, and what to say when the size limits
// lowered it below the one asked for.
int drawnDpi(const QSizeF& size, int dpi, QString* note)
{
    const double pixelsPerUnit = dpi / 72.0;
    const double scale = sceneImageScale(size, pixelsPerUnit);
    if (scale >= pixelsPerUnit)
        return dpi;
    const int drawn = qMax(1, qRound(scale * 72));
    if (drawn >= dpi)
        return dpi;
    if (note)
        *note = tr("drawn at %1 dpi instead of %2: at %2 dpi the picture would exceed %3 "
                   "pixels on a side or %4 megapixels")
                    .arg(drawn)
                    .arg(dpi)
                    .arg(MaxImageSide)
                    .arg(MaxImagePixels / 1000000);
    return drawn;
}

// Images are encoded in memory first: TIFF seeks back as it writes, and a
// failed write inside the PNG library prints a line of its own.
bool writeImage(const QImage& image, const QString& fileName, QString* error)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    const bool tiff = suffix.startsWith(QLatin1String("tif"));
    QImageWriter writer(&encoded, tiff ? QByteArray("tiff") : suffix.toLatin1());
    // What journals ask for: TIFF with lossless LZW compression.
    if (tiff)
        writer.setCompression(1);
    if (!writer.write(image)) {
        *error = writer.errorString();
        return false;
    }
    PictureFile file(fileName);
    if (!file.open(error))
        return false;
    file.write(encoded.data());
    return file.commit(error);
}

bool isFiniteRect(const QRectF& r)
{
    return qIsFinite(r.left()) && qIsFinite(r.top()) && qIsFinite(r.width()) &&
           qIsFinite(r.height());
}

// The raster picture of the area r of a scene for fileName; a null image
// when it cannot be drawn (error says why) or fill() stopped.
QImage drawRaster(QGraphicsScene* scene, const QRectF& r, const QString& fileName,
                  const StripFiller& fill, int dpi, QString* note, QString* error)
{
    const int drawn = drawnDpi(r.size(), dpi, note);
    const QSize size = sceneImageSize(r.size(), dpi / 72.0);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        *error = tr("Not enough memory for an image of %1 x %2 pixels.")
                     .arg(size.width())
                     .arg(size.height());
        return image;
    }
    // Only a name ending in lower-case ".png" gets the transparent background.
    const QRgb border =
        fileName.endsWith(QLatin1String(".png")) ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 255);
    image.fill(QColor::fromRgba(border));
    QPainter painter(&image);
    const auto draw = [scene](QPainter& p, const QRectF& target, const QRectF& area, const Band&) {
        paintScene(scene, p, target, area);
    };
    if (!renderUpright(painter, draw, r, QRectF(image.rect()), fill, true))
        return QImage();
    painter.end();
    trimBorder(image, border);
    // The resolution makes a scene unit print as a point.
    const int dotsPerMeter = qRound(drawn / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

// Vector drawings take scene units as points, one to one. A whole scene is
// cropped to what it shows, without the parts its clips cut away.
bool renderVector(QGraphicsScene* scene, const QRectF& r, const QString& fileName,
                  const QString& suffix, const StripFiller& fill, QString* error)
{
    PictureFile file(fileName);
    if (!file.open(error))
        return false;
    std::optional<VectorDrawing> whole;
    QRectF area = r;
    if (!fill) {
        whole.emplace(scene);
        area = whole->bounds();
    }
    const auto draw = [&](QPainter& painter, const QRectF& target, const QRectF& shown,
                          const Band& band) {
        if (whole) {
            paintVectors(*whole, painter, target, shown);
            return;
        }
        // Built strip by strip: every item is drawn whole, in the strip its
        // top lies in. Cut at the strips' borders, it would show seams there
        // (and SVG would not even cut it).
        const VectorDrawing strip(scene, [&band](const QGraphicsItem* item) {
            const QRectF extent = item->boundingRect() | item->childrenBoundingRect();
            const double top = item->mapRectToScene(extent).bottom();
            return top > band.low && top <= band.high;
        });
        paintVectors(strip, painter, target, shown);
    };
    const QSizeF size(qMax(area.width(), 1.0), qMax(area.height(), 1.0));
    const QRectF target(QPointF(0, 0), size);
    const QString title = QFileInfo(fileName).completeBaseName();
    bool painted = false;
    bool filled = true;
    if (suffix == QLatin1String("svg")) {
        QBuffer text;
        text.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&text);
        generator.setSize(size.toSize().expandedTo(QSize(1, 1)));
        generator.setViewBox(target);
        // The generator writes the title as it is: a name with "&" or "<"
        // would not be XML.
        generator.setTitle(title.toHtmlEscaped());
        QPainter painter;
        painted = painter.begin(&generator);
        if (painted) {
            painter.setFont(pictureFont(CaptionPixels));
            filled = renderUpright(painter, draw, area, target, fill, false);
            painter.end();
            const QByteArray svg = withGenericFontFamily(text.data());
            file.write(svg);
        }
    } else {
        QPdfWriter writer(&file);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(size, QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(title);
        QPainter painter;
        painted = painter.begin(&writer);
        if (painted)
            filled = renderUpright(painter, draw, area, target, fill, false);
    }
    if (!filled) {
        // Stopped by the user: nothing to say.
        QString ignored;
        file.cancel(&ignored, QString());
        return false;
    }
    if (!painted) {
        file.cancel(error, tr("The drawing could not be started."));
        return false;
    }
    return file.commit(error);
}

bool renderArea(QGraphicsScene* scene, const QRectF& r, const QString& fileName,
                const StripFiller& fill, int dpi, QString* note, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (!isImageSuffixSupported(suffix)) {
        *error = tr("Unsupported image format \"%1\".").arg(suffix);
        return false;
    }
    // Damaged geometry (an infinite or NaN coordinate) has no picture.
    if (!isFiniteRect(r)) {
        *error = tr("The drawing has no finite extent (damaged coordinates).");
        return false;
    }
    if (isVectorSuffix(suffix))
        return renderVector(scene, r, fileName, suffix, fill, error);
    const QImage image = drawRaster(scene, r, fileName, fill, dpi, note, error);
    return !image.isNull() && writeImage(image, fileName, error);
}

} // namespace

double sceneImageScale(const QSizeF& size, double pixelsPerUnit)
{
    // Truncated, but as a double: a damaged drawing may be wider than any int.
    const double longer = std::floor(qMax(size.width(), size.height()));
    double scale = longer < 1 ? pixelsPerUnit : qMin(pixelsPerUnit, double(MaxImageSide) / longer);
    const double area = size.width() * size.height();
    if (area * scale * scale > double(MaxImagePixels))
        scale = std::sqrt(double(MaxImagePixels) / area);
    return scale;
}

QSize sceneImageSize(const QSizeF& size, double pixelsPerUnit)
{
    const double scale = sceneImageScale(size, pixelsPerUnit);
    const auto pixels = [](double length) {
        return int(qBound(1.0, length, double(MaxImageSide)));
    };
    return QSize(pixels(size.width() * scale), pixels(size.height() * scale));
}

void trimBorder(QImage& image, QRgb colour)
{
    if (image.isNull())
        return;
    const PixelTest test(image, colour);
    int top = 0, bottom = image.height() - 1, left = 0, right = image.width() - 1;
    while (bottom > top && test.rowEquals(top, left, right))
        ++top;
    while (bottom > top && test.rowEquals(bottom, left, right))
        --bottom;
    while (right > left && test.columnEquals(left, top, bottom))
        ++left;
    while (right > left && test.columnEquals(right, top, bottom))
        --right;
    const QRect kept(QPoint(left, top), QPoint(right, bottom));
    if (kept != image.rect())
        image = image.copy(kept);
}

bool isVectorSuffix(const QString& suffix)
{
    return suffix == QLatin1String("svg") || suffix == QLatin1String("pdf");
}

bool isImageSuffixSupported(const QString& suffix)
{
    static const QStringList suffixes{"png", "jpg", "jpeg", "bmp", "tif", "tiff", "svg", "pdf"};
    return suffixes.contains(suffix);
}

bool renderSceneToFile(QGraphicsScene* scene, const QString& fileName, QString* error, int dpi,
                       QString* note)
{
    return renderArea(scene, scene->itemsBoundingRect(), fileName, {}, dpi, note, error);
}

QImage renderSceneToImage(QGraphicsScene* scene, const QString& fileName, QString* error, int dpi,
                          QString* note)
{
    const QRectF r = scene->itemsBoundingRect();
    if (!isFiniteRect(r)) {
        *error = tr("The drawing has no finite extent (damaged coordinates).");
        return QImage();
    }
    return drawRaster(scene, r, fileName, {}, dpi, note, error);
}

bool writeSceneImage(const QImage& image, const QString& fileName, QString* error)
{
    return writeImage(image, fileName, error);
}

bool renderStripsToFile(QGraphicsScene* scene, const QRectF& r, const QString& fileName,
                        const StripFiller& fill, QString* error, int dpi, QString* note)
{
    return renderArea(scene, r, fileName, fill, dpi, note, error);
}

ImageTarget askImageTarget(QWidget* parent)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("ImageSaver"));
    const QString lastDir = settings.value(QStringLiteral("lastDir")).toString();
    ImageTarget target;
    target.fileName = Prompt::instance()->saveFileName(
        parent, tr("Save image"), lastDir, tr("Images (*.png *.jpg *.bmp *.tif *.svg *.pdf)"));
    if (target.fileName.isEmpty())
        return target;
    const QString dir = QFileInfo(target.fileName).absolutePath();
    if (dir != lastDir)
        settings.setValue(QStringLiteral("lastDir"), dir);
    // A vector drawing has no resolution; an unknown format fails anyway.
    const QString suffix = QFileInfo(target.fileName).suffix().toLower();
    if (isVectorSuffix(suffix) || !isImageSuffixSupported(suffix))
        return target;
    // Unless another was chosen before, 150 dpi: about the two pixels to the
    // unit of the pictures saved without a choice.
    const int last = settings.value(QStringLiteral("dpi"), 150).toInt();
    QStringList items;
    int current = 1;
    for (const int dpi : ImageResolutions) {
        if (dpi == last)
            current = int(items.size());
        items.append(tr("%1 dpi").arg(dpi));
    }
    bool ok = false;
    const int chosen = int(items.indexOf(Prompt::instance()->item(
        parent, tr("Save image"), tr("Resolution:"), items, current, &ok)));
    if (!ok || chosen < 0)
        return ImageTarget();
    target.dpi = ImageResolutions[chosen];
    settings.setValue(QStringLiteral("dpi"), target.dpi);
    return target;
}

void reportImageFailure(QWidget* parent, const QString& fileName, const QString& error)
{
    Prompt::instance()->critical(
        parent, tr("Cannot save image"),
        tr("Cannot save image %1:\n%2").arg(QDir::toNativeSeparators(fileName), error));
}

void reportImageNote(QWidget* parent, const QString& note)
{
    if (!note.isEmpty())
        Prompt::instance()->message(parent, Prompt::Icon::Information, tr("Save image"),
                                    tr("The image was %1.").arg(note), QMessageBox::Ok);
}

void saveSceneImage(QGraphicsScene* scene, QWidget* parent)
{
    const ImageTarget target = askImageTarget(parent);
    if (target.fileName.isEmpty())
        return;
    QString error, note;
    if (renderSceneToFile(scene, target.fileName, &error, target.dpi, &note))
        reportImageNote(parent, note);
    else
        reportImageFailure(parent, target.fileName, error);
}

} // namespace Tessora
