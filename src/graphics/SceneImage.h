#pragma once

#include <QRectF>
#include <QRgb>
#include <QSize>
#include <QString>
#include <functional>

class QGraphicsScene;
class QImage;
class QWidget;

namespace Tessora {

// Scenes drawn at twice their size, but never more than this many pixels on
// the longer side...
constexpr int MaxImageSide = 25000;
// ... and never more pixels in all than this, so that a large scene cannot
// ask for gigabytes (a 25000 x 25000 ARGB image would take 2.5 GB).
constexpr qint64 MaxImagePixels = 64'000'000;

// A scene unit prints as a point: a raster picture at dpi dots per inch has
// dpi / 72 pixels to the unit. Unless asked otherwise, pictures are drawn at
// twice the scene size.
constexpr int DefaultImageDpi = 144;

// The scale from scene units to pixels for a drawing of the given size at
// pixelsPerUnit, less when the limits above ask for it.
double sceneImageScale(const QSizeF& size, double pixelsPerUnit = DefaultImageDpi / 72.0);
// The pixel size of the image of a drawing of the given size (at least 1 x 1).
QSize sceneImageSize(const QSizeF& size, double pixelsPerUnit = DefaultImageDpi / 72.0);

// Crops away rows and columns of the image's border that are entirely of
// colour c, keeping at least one pixel.
void trimBorder(QImage& image, QRgb colour);

// The suffixes renderSceneToFile can write, in lower case.
bool isImageSuffixSupported(const QString& suffix);
// Whether a suffix (in lower case) names a vector drawing: svg or pdf.
bool isVectorSuffix(const QString& suffix);

// Renders the scene's items to fileName, with the y axis up and cropped to the
// drawing. The suffix picks the format: PNG (transparent background), JPEG,
// BMP or TIFF (LZW; white), or SVG and PDF as vector drawings. Raster
// pictures are drawn at dpi and record the resolution they were drawn at;
// when the size limits lower it, note (when given) says so. On failure,
// returns false and, with error given, says why.
bool renderSceneToFile(QGraphicsScene* scene, const QString& fileName, QString* error = nullptr,
                       int dpi = DefaultImageDpi, QString* note = nullptr);

// The raster picture renderSceneToFile would write to fileName (PNG, JPEG,
// BMP or TIFF by its suffix), drawn but not yet written, for writeSceneImage
// to write, maybe on another thread; a null image, error set, when it cannot
// be drawn.
QImage renderSceneToImage(QGraphicsScene* scene, const QString& fileName, QString* error,
                          int dpi = DefaultImageDpi, QString* note = nullptr);
// Encodes image by fileName's suffix and writes it whole or not at all.
bool writeSceneImage(const QImage& image, const QString& fileName, QString* error);

// Before each strip of a drawing too large to hold as items all at once, puts
// into the scene what reaches into the band of scene y from low to high;
// returns false to stop (the user aborted).
using StripFiller = std::function<bool(double low, double high)>;

// Renders the area r of a scene that fill() fills strip by strip, from the
// top of the picture (the highest y) down, as renderSceneToFile renders a
// whole scene: PNG pictures keep within the same size limits, so a drawing
// beyond them comes out scaled down to fit. Returns false with an empty error
// when fill() stopped; nothing is left written then.
bool renderStripsToFile(QGraphicsScene* scene, const QRectF& r, const QString& fileName,
                        const StripFiller& fill, QString* error = nullptr,
                        int dpi = DefaultImageDpi, QString* note = nullptr);

// The resolutions "Save image..." offers for raster pictures.
constexpr int ImageResolutions[] = {72, 150, 300, 600};

// Where to save an image, and at which resolution to draw it.
struct ImageTarget
{
    QString fileName;
    int dpi = DefaultImageDpi;
};

// Asks for the file name of an image to save, starting in the last image
// directory and remembering the one chosen, then, for a raster format, for
// the resolution, offering the last one chosen; an empty file name when
// either is cancelled.
ImageTarget askImageTarget(QWidget* parent);
// Shows the user why fileName could not be saved.
void reportImageFailure(QWidget* parent, const QString& fileName, const QString& error);
// Tells the user that the size limits lowered the resolution (note, as
// the renderers give it); says nothing when note is empty.
void reportImageNote(QWidget* parent, const QString& note);

// Asks for a file name and renders the scene there; a failure is shown to the
// user.
void saveSceneImage(QGraphicsScene* scene, QWidget* parent);

} // namespace Tessora
