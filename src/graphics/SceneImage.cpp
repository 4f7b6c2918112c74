#include "SceneImage.h"

#include "Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QImage>
#include <QImageWriter>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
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

// Draws the scene area r into target, which has r's proportions: upright when
// the device's y axis points down, as the views show it. With fill given, in
// strips of whole device rows, each filled before it is drawn; false when
// fill stopped.
bool renderUpright(QPainter& painter, QGraphicsScene* scene, const QRectF& r, const QRectF& target,
                   const StripFiller& fill)
{
    setRenderHints(painter);
    painter.translate(0, target.height());
    painter.scale(1, -1);
    if (!fill || r.height() <= 0) {
        if (fill && !fill(r.top(), r.bottom()))
            return false;
        scene->render(&painter, target, r, Qt::KeepAspectRatio);
        return true;
    }
    // Painter y grows with scene y here: scene y = r.top + painter y / scale.
    const double scale = qMin(target.width() / r.width(), target.height() / r.height());
    const double strip = qMax(1.0, std::floor(qMin(double(MaxStripPixels), MaxStripUnits * scale)));
    for (double top = target.height(); top > 0; top -= strip) {
        const double bottom = qMax(0.0, top - strip);
        if (!fill(r.top() + bottom / scale, r.top() + top / scale))
            return false;
        painter.save();
        painter.setClipRect(QRectF(0, bottom, target.width(), top - bottom), Qt::IntersectClip);
        scene->render(&painter, target, r, Qt::KeepAspectRatio);
        painter.restore();
    }
    return true;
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

bool isVectorSuffix(const QString& suffix)
{
    return suffix == QLatin1String("svg") || suffix == QLatin1String("pdf");
}

bool renderRaster(QGraphicsScene* scene, const QRectF& r, const QString& fileName,
                  const StripFiller& fill, QString* error)
{
    const QSize size = sceneImageSize(r.size());
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        *error = tr("Not enough memory for an image of %1 x %2 pixels.")
                     .arg(size.width())
                     .arg(size.height());
        return false;
    }
    // Only a name ending in lower-case ".png" gets the transparent background.
    const QRgb border =
        fileName.endsWith(QLatin1String(".png")) ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 255);
    image.fill(QColor::fromRgba(border));
    QPainter painter(&image);
    if (!renderUpright(painter, scene, r, QRectF(image.rect()), fill))
        return false;
    painter.end();
    trimBorder(image, border);
    QImageWriter writer(fileName);
    if (!writer.write(image)) {
        *error = writer.errorString();
        return false;
    }
    return true;
}

// Vector drawings take scene units as points, one to one.
bool renderVector(QGraphicsScene* scene, const QRectF& r, const QString& fileName,
                  const QString& suffix, const StripFiller& fill, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    const QSizeF size(qMax(r.width(), 1.0), qMax(r.height(), 1.0));
    const QRectF target(QPointF(0, 0), size);
    bool painted = false;
    bool filled = true;
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(size.toSize().expandedTo(QSize(1, 1)));
        generator.setViewBox(target);
        generator.setTitle(QFileInfo(fileName).completeBaseName());
        QPainter painter;
        painted = painter.begin(&generator);
        if (painted)
            filled = renderUpright(painter, scene, r, target, fill);
    } else {
        QPdfWriter writer(&file);
        writer.setResolution(72);
        writer.setPageSize(QPageSize(size, QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(QFileInfo(fileName).completeBaseName());
        QPainter painter;
        painted = painter.begin(&writer);
        if (painted)
            filled = renderUpright(painter, scene, r, target, fill);
    }
    if (!filled) {
        file.remove();
        return false;
    }
    if (!painted || file.error() != QFileDevice::NoError) {
        *error = painted ? file.errorString() : tr("The drawing could not be started.");
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

double sceneImageScale(const QSizeF& size)
{
    const int longer = int(qMax(size.width(), size.height()));
    double scale = longer == 0 ? 2.0 : qMin(2.0, double(MaxImageSide) / longer);
    const double area = size.width() * size.height();
    if (area * scale * scale > double(MaxImagePixels))
        scale = std::sqrt(double(MaxImagePixels) / area);
    return scale;
}

QSize sceneImageSize(const QSizeF& size)
{
    const double scale = sceneImageScale(size);
    return QSize(qMax(1, int(size.width() * scale)), qMax(1, int(size.height() * scale)));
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

bool isImageSuffixSupported(const QString& suffix)
{
    static const QStringList suffixes{"png", "jpg", "jpeg", "bmp", "svg", "pdf"};
    return suffixes.contains(suffix);
}

bool renderSceneToFile(QGraphicsScene* scene, const QString& fileName, QString* error)
{
    return renderStripsToFile(scene, scene->itemsBoundingRect(), fileName, {}, error);
}

bool renderStripsToFile(QGraphicsScene* scene, const QRectF& r, const QString& fileName,
                        const StripFiller& fill, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (!isImageSuffixSupported(suffix)) {
        *error = tr("Unsupported image format \"%1\".").arg(suffix);
        return false;
    }
    if (isVectorSuffix(suffix))
        return renderVector(scene, r, fileName, suffix, fill, error);
    return renderRaster(scene, r, fileName, fill, error);
}

QString askImageFileName(QWidget* parent)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("ImageSaver"));
    const QString lastDir = settings.value(QStringLiteral("lastDir")).toString();
    const QString fileName = Prompt::instance()->saveFileName(
        parent, tr("Save image"), lastDir, tr("Images (*.png *.jpg *.bmp *.svg *.pdf)"));
    if (fileName.isEmpty())
        return fileName;
    const QString dir = QFileInfo(fileName).absolutePath();
    if (dir != lastDir)
        settings.setValue(QStringLiteral("lastDir"), dir);
    return fileName;
}

void reportImageFailure(QWidget* parent, const QString& fileName, const QString& error)
{
    Prompt::instance()->critical(
        parent, tr("Cannot save image"),
        tr("Cannot save image %1:\n%2").arg(QDir::toNativeSeparators(fileName), error));
}

void saveSceneImage(QGraphicsScene* scene, QWidget* parent)
{
    const QString fileName = askImageFileName(parent);
    QString error;
    if (!fileName.isEmpty() && !renderSceneToFile(scene, fileName, &error))
        reportImageFailure(parent, fileName, error);
}

} // namespace Tessora
