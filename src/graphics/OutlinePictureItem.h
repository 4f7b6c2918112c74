#pragma once

#include "OutlineArt.h"

#include <QGraphicsPixmapItem>
#include <QTransform>

namespace Tessora {

// A pixmap item that also holds its picture as outlines. The screen and
// raster images show the pixmap; vector drawings (SVG, PDF) draw the
// outlines instead, the outline picture's view box stretched onto the
// pixmap's rectangle, so that they need no embedded bitmap.
class OutlinePictureItem : public QGraphicsPixmapItem
{
public:
    OutlinePictureItem(const QPixmap& pixmap, const OutlineArt& outlines,
                       QGraphicsItem* parent = nullptr);

    const OutlineArt& outlines() const { return m_outlines; }
    // Maps the outlines' coordinates to the item's, where the pixmap lies.
    QTransform outlineTransform() const;

private:
    OutlineArt m_outlines;
};

} // namespace Tessora
