/*
 * Holds a copy of the outline picture beside the pixmap and maps the picture's view box onto the
 * pixmap's rectangle, one scale per axis.
 */
#include "OutlinePictureItem.h"

namespace Tessora {

OutlinePictureItem::OutlinePictureItem(const QPixmap& pixmap, const OutlineArt& outlines,
                                       QGraphicsItem* parent)
    : QGraphicsPixmapItem(pixmap, parent), m_outlines(outlines)
{
}

QTransform OutlinePictureItem::outlineTransform() const
{
    const QRectF from = m_outlines.viewBox();
    const QRectF to(offset(), pixmap().deviceIndependentSize());
    if (from.isEmpty())
        return QTransform();
    // A view box of 0 0 200 100 on a 100 x 50 pixmap at offset (10, 10) scales by 0.5, so (200,
    // 100) lands at (110, 60).
    return QTransform::fromTranslate(-from.left(), -from.top()) *
           QTransform::fromScale(to.width() / from.width(), to.height() / from.height()) *
           QTransform::fromTranslate(to.left(), to.top());
}

} // namespace Tessora
