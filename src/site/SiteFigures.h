#pragma once

#include "ImageExport.h"

#include <QHash>
#include <QSize>
#include <QString>
#include <memory>

namespace Tessora {

class DB;
class ElementPictures;
class SitePage;

// The figures of an exported website: each morphology's graph and cartoon and
// each manipulation's action graph and product, drawn once as SVG files under
// figures/ by the same code as "Save image...", and shown on every page that
// needs them at a size read from the drawing, so that pages do not jump while
// the figures load. Only the sizes are kept, never the drawings.
class SiteFigures
{
public:
    enum class Picture
    {
        Graph,
        Cartoon
    };

    explicit SiteFigures(DB* db);
    ~SiteFigures();

    // Draws the element's two figures into the site's folder root. A figure
    // that cannot be drawn is left out of the pages (false with the reason).
    bool draw(ImageExport::Kind kind, int id, const QString& root, QString* error);

    // The path of a figure from the site's root.
    static QString path(ImageExport::Kind kind, int id, Picture picture);
    // The <img> of a drawn figure on page, with alt text; a note when the
    // figure could not be drawn.
    QString image(const SitePage& page, ImageExport::Kind kind, int id, Picture picture,
                  const QString& alt) const;

    // The size at which a drawing of size (in scene units) is shown: as it
    // is, or scaled down to fit the largest figure box.
    static QSize shownSize(const QSizeF& size);
    // The drawing's size as its SVG file's view box gives it; empty when the
    // file has none.
    static QSizeF svgSize(const QString& fileName);

private:
    static quint64 key(ImageExport::Kind kind, int id, Picture picture);

    // One per kind, indexed by ImageExport::Kind.
    std::unique_ptr<ElementPictures> m_pictures[2];
    QHash<quint64, QSize> m_sizes;
};

} // namespace Tessora
