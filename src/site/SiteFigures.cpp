/*
 * Draws each morphology's or manipulation's two pictures as SVG files through one ElementPictures
 * per kind and records, per figure, the size to show it at. draw() must run for an element before
 * image() is asked for it; image() looks up the recorded size and falls back to a "no picture"
 * note when none was recorded.
 */
#include "SiteFigures.h"

#include "ElementPictures.h"
#include "SitePage.h"
#include "SiteText.h"

#include <QFile>
#include <QRegularExpression>

namespace Tessora {

namespace {

// The box a figure is shown in at most, in CSS pixels.
constexpr double MaxShownWidth = 480;
// With 480 by 360, a 960 by 480 drawing is scaled by 0.5 to 480 by 240, since width limits more
// than height.
constexpr double MaxShownHeight = 360;

// Indexed by int(ImageExport::Kind) and int(Picture), so their order must follow the enums.
const char* const KindNames[] = {"morphology", "manipulation"};
const char* const PictureNames[] = {"graph", "cartoon"};
// ElementPictures' names of the two pictures.
const char* const PictureEndings[] = {"graph", "cart"};

} // namespace

SiteFigures::SiteFigures(DB* db)
    : m_pictures{std::make_unique<ElementPictures>(db, ImageExport::Kind::Morphologies),
                 std::make_unique<ElementPictures>(db, ImageExport::Kind::Manipulations)}
{
}

SiteFigures::~SiteFigures() = default;

quint64 SiteFigures::key(ImageExport::Kind kind, int id, Picture picture)
{
    // Id in the upper bits, kind in bit 1, picture in bit 0; e.g. if Manipulations is 1,
    // manipulation 5's cartoon gives 20|2|1 = 23. The id goes through quint32 first so a negative
    // Id fills no sign bits.
    return (quint64(quint32(id)) << 2) | (quint64(kind) << 1) | quint64(picture);
}

QString SiteFigures::path(ImageExport::Kind kind, int id, Picture picture)
{
    return QStringLiteral("figures/%1-%2-%3.svg")
        .arg(QLatin1String(KindNames[int(kind)]))
        .arg(id)
        .arg(QLatin1String(PictureNames[int(picture)]));
}

bool SiteFigures::draw(ImageExport::Kind kind, int id, const QString& root, QString* error)
{
    // The ElementPictures for this kind; it loads the element once for both pictures.
    ElementPictures* pictures = m_pictures[int(kind)].get();
    if (!pictures->load(id, error))
        return false;
    bool drawn = true;
    for (const Picture picture : {Picture::Graph, Picture::Cartoon}) {
        const QString fileName = root + QLatin1Char('/') + path(kind, id, picture);
        QString failure;
        // A failed picture's file is removed and no size is recorded, so image() shows the note;
        // error keeps the last failure, and the result is false even if the other picture was
        // drawn.
        if (pictures->draw(QLatin1String(PictureEndings[int(picture)]), fileName, &failure)) {
            m_sizes.insert(key(kind, id, picture), shownSize(svgSize(fileName)));
        } else {
            QFile::remove(fileName);
            *error = failure;
            drawn = false;
        }
    }
    return drawn;
}

QString SiteFigures::image(const SitePage& page, ImageExport::Kind kind, int id, Picture picture,
                           const QString& alt) const
{
    const auto found = m_sizes.constFind(key(kind, id, picture));
    if (found == m_sizes.constEnd())
        return QStringLiteral("<p class=\"missing\">%1 (no picture)</p>").arg(SiteText::html(alt));
    return QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" alt=\"%4\">")
        .arg(page.link(path(kind, id, picture)))
        .arg(found->width())
        .arg(found->height())
        .arg(SiteText::html(alt));
}

QSize SiteFigures::shownSize(const QSizeF& size)
{
    // A missing or zero view box gives 1 by 1 instead of dividing by zero.
    if (size.width() <= 0 || size.height() <= 0)
        return QSize(1, 1);
    const double scale =
        std::min({1.0, MaxShownWidth / size.width(), MaxShownHeight / size.height()});
    // Rounded, and never below 1 pixel on a side.
    return QSize(std::max(1, qRound(size.width() * scale)),
                 std::max(1, qRound(size.height() * scale)));
}

QSizeF SiteFigures::svgSize(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The view box is in the svg element, near the beginning.
    const QString head = QString::fromUtf8(file.read(4096));
    // Captures the third and fourth numbers, width and height; the first two are the origin and
    // may be negative.
    static const QRegularExpression viewBox(QStringLiteral(
        R"(<svg\b[^>]*\bviewBox="\s*[-0-9.eE]+[\s,]+[-0-9.eE]+[\s,]+([0-9.eE+]+)[\s,]+([0-9.eE+]+)\s*")"));
    const QRegularExpressionMatch match = viewBox.match(head);
    if (!match.hasMatch())
        return {};
    return QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

} // namespace Tessora
