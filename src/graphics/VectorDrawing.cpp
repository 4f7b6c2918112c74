/*
 * Records what a scene draws as a flat list of entries, each a filled path, an image, or an item
 * that paints itself (maybe under a painter clip), and replays them through any painter. The
 * constructor walks the top-level items through addScene; addItem recurses into children, carrying
 * opacity, transform and clip, and hands each item's own drawing to addOwnDrawing, which picks how
 * to record it. Every entry goes through addEntry, which also grows m_bounds. paint() replays
 * entries in the order they were recorded, so that order is the stacking order.
 */
#include "VectorDrawing.h"

#include "OutlinePictureItem.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPicture>
#include <QStyleOptionGraphicsItem>
#include <QtMath>

namespace Tessora {

namespace {

using Clip = std::optional<QPainterPath>;

// The outline of a shape item as its paint() draws it; none for other items.
std::optional<QPainterPath> shapeItemPath(const QGraphicsItem* item)
{
    QPainterPath path;
    // dynamic_cast, unlike qgraphicsitem_cast, also matches subclasses that give type() a value of
    // their own.
    if (const auto* pathItem = dynamic_cast<const QGraphicsPathItem*>(item)) {
        path = pathItem->path();
    } else if (const auto* rect = qgraphicsitem_cast<const QGraphicsRectItem*>(item)) {
        path.addRect(rect->rect());
    } else if (const auto* polygon = qgraphicsitem_cast<const QGraphicsPolygonItem*>(item)) {
        path.addPolygon(polygon->polygon());
        path.closeSubpath();
        path.setFillRule(polygon->fillRule());
    } else if (const auto* ellipse = qgraphicsitem_cast<const QGraphicsEllipseItem*>(item)) {
        // A span that is not whole turns is a pie, whose outline addEllipse would not match: 90
        // degrees is 1440 sixteenths, and 1440 % 5760 is not 0, so the item gets no path and falls
        // back on the painter's clip.
        if (ellipse->spanAngle() % (360 * 16) != 0)
            return std::nullopt;
        path.addEllipse(ellipse->rect());
    } else {
        return std::nullopt;
    }
    return path;
}

// The filled outline of what pen draws along path, in path's coordinates; a
// cosmetic pen keeps its width in scene units.
QPainterPath strokeOutline(const QPainterPath& path, const QPen& pen, const QTransform& transform)
{
    QPainterPathStroker stroker(pen);
    if (pen.isCosmetic()) {
        // A cosmetic width is in device pixels, so it is divided by the transform's linear scale:
        // a transform scaling both axes by 2 has determinant 4, scale 2, and a 1-pixel pen strokes
        // 0.5 units in the item. Width 0 counts as 1.
        const double scale = std::sqrt(qAbs(transform.determinant()));
        stroker.setWidth(qMax(pen.widthF(), 1.0) / (scale > 0 ? scale : 1.0));
    }
    return stroker.createStroke(path);
}

// Builds the option paint() gets, with only the enabled and selected states and the whole bounding
// rectangle exposed, both for measuring and for the replay in paint().
QStyleOptionGraphicsItem styleOption(const QGraphicsItem* item)
{
    QStyleOptionGraphicsItem option;
    option.state = QStyle::State_None;
    if (item->isEnabled())
        option.state |= QStyle::State_Enabled;
    if (item->isSelected())
        option.state |= QStyle::State_Selected;
    option.exposedRect = item->boundingRect();
    option.rect = option.exposedRect.toAlignedRect();
    return option;
}

// Where the item's paint() draws, in its coordinates; empty when it draws
// nothing (groups and clips report the extent of their children, cut away
// or not, but paint nothing of their own).
QRectF paintedRect(QGraphicsItem* item)
{
    // paint() is recorded into a QPicture only to measure it; nothing is drawn anywhere.
    QPicture picture;
    QPainter painter(&picture);
    const QStyleOptionGraphicsItem option = styleOption(item);
    item->paint(&painter, &option, nullptr);
    painter.end();
    if (picture.isNull())
        return QRectF();
    // A picture's bounds leave text out: a text item (a caption) counts with
    // its own bounds.
    const QRectF drawn = picture.boundingRect();
    const bool text = qgraphicsitem_cast<const QGraphicsTextItem*>(item) ||
                      qgraphicsitem_cast<const QGraphicsSimpleTextItem*>(item);
    return drawn.isEmpty() && text ? item->boundingRect() : drawn;
}

} // namespace

VectorDrawing::VectorDrawing(QGraphicsScene* scene,
                             const std::function<bool(const QGraphicsItem*)>& takes)
{
    addScene(scene, QTransform(), 1, std::nullopt, takes);
}

void VectorDrawing::addScene(QGraphicsScene* scene, const QTransform& outer, double opacity,
                             const Clip& clip,
                             const std::function<bool(const QGraphicsItem*)>& takes)
{
    // Only top-level items start the walk, since addItem reaches children itself; ascending order
    // puts the lowest item first, so later entries paint over earlier ones.
    for (QGraphicsItem* item : scene->items(Qt::AscendingOrder))
        if (!item->parentItem() && (!takes || takes(item)))
            addItem(item, outer, opacity, clip);
}

void VectorDrawing::addItem(QGraphicsItem* item, const QTransform& outer, double opacity,
                            const Clip& clip)
{
    if (!item->isVisible())
        return;
    // Opacity multiplies down the tree: a parent at 0.5 and a child at 0.8 give 0.4.
    opacity = item->flags().testFlag(QGraphicsItem::ItemIgnoresParentOpacity)
                  ? item->opacity()
                  : opacity * item->opacity();
    // Returning here skips the item's children as well.
    if (opacity <= 0)
        return;
    // outer maps a copied scene into its host's scene coordinates; at the top level it is the
    // identity.
    const QTransform transform = item->sceneTransform() * outer;
    Clip ownClip = clip;
    if (item->flags().testFlag(QGraphicsItem::ItemClipsToShape)) {
        // Clips are kept in scene coordinates so that clips of different levels can be
        // intersected; ownClip cuts the item, childClip also the item's shape for its children.
        const QPainterPath shape = transform.map(item->shape());
        ownClip = clip ? clip->intersected(shape) : shape;
    }
    Clip childClip = ownClip;
    if (item->flags().testFlag(QGraphicsItem::ItemClipsChildrenToShape)) {
        const QPainterPath shape = transform.map(item->shape());
        childClip = ownClip ? ownClip->intersected(shape) : shape;
    }
    // No clip shows everything; an empty clip path has cut everything away.
    const bool childrenShown = !childClip || !childClip->isEmpty();
    const QList<QGraphicsItem*> children = item->childItems();
    int next = 0;
    // Children stacked behind the parent lead the list and are drawn before the item; the first
    // child without the flag ends this loop, and the rest follow the item's own drawing. Children
    // take outer, not transform, because their sceneTransform already includes the parent.
    for (; next < children.size(); ++next) {
        if (!children[next]->flags().testFlag(QGraphicsItem::ItemStacksBehindParent))
            break;
        if (childrenShown)
            addItem(children[next], outer, opacity, childClip);
    }
    if (!ownClip || !ownClip->isEmpty())
        addOwnDrawing(item, transform, opacity, ownClip);
    if (const auto* copy = dynamic_cast<const SceneCopy*>(item); copy && childrenShown)
        copy->showCopiedScene(
            [&](QGraphicsScene* copied) { addScene(copied, transform, opacity, childClip); });
    for (; next < children.size() && childrenShown; ++next)
        addItem(children[next], outer, opacity, childClip);
}

void VectorDrawing::addOwnDrawing(QGraphicsItem* item, const QTransform& transform, double opacity,
                                  const Clip& clip)
{
    // The copy's own paint() is replaced by the copied scene that addItem draws.
    if (dynamic_cast<const SceneCopy*>(item))
        return;
    if (const auto* picture = dynamic_cast<const OutlinePictureItem*>(item);
        picture && !picture->outlines().isNull()) {
        addOutlines(*picture, transform, opacity, clip);
        return;
    }
    const QRectF painted = paintedRect(item);
    if (painted.isNull())
        return;
    if (!clip) {
        // Nothing to cut: the item draws itself, exactly as on screen.
        addEntry(transform, opacity, transform.mapRect(painted)).item = item;
        return;
    }
    bool invertible = false;
    // The clip is mapped into item coordinates so paths and images are cut where they are defined;
    // an item with a degenerate transform is dropped.
    const QTransform toItem = transform.inverted(&invertible);
    if (!invertible)
        return;
    const QPainterPath localClip = toItem.map(*clip);
    if (const auto shape = shapeItemPath(item)) {
        // shapeItemPath returns a path only for path, rectangle, polygon and ellipse items, all
        // shape items. The fill is recorded before the stroke, as paint() draws them.
        const auto* shapeItem = static_cast<const QAbstractGraphicsShapeItem*>(item);
        if (shapeItem->brush().style() != Qt::NoBrush)
            addPath(*shape, shapeItem->brush(), transform, opacity, localClip);
        if (shapeItem->pen().style() != Qt::NoPen)
            addPath(strokeOutline(*shape, shapeItem->pen(), transform), shapeItem->pen().brush(),
                    transform, opacity, localClip);
        return;
    }
    if (const auto* pixmap = qgraphicsitem_cast<const QGraphicsPixmapItem*>(item)) {
        addImage(pixmap->pixmap().toImage(), pixmap->offset(), transform, opacity, localClip);
        return;
    }
    // Any other item is cut only by the painter's clip at replay; its bounds are narrowed to the
    // clip's extent.
    Entry& entry =
        addEntry(transform, opacity, transform.mapRect(painted & localClip.boundingRect()));
    entry.item = item;
    entry.clip = localClip;
}

void VectorDrawing::addOutlines(const OutlinePictureItem& picture, const QTransform& transform,
                                double opacity, const Clip& clip)
{
    // The outlines go into scene coordinates before they are cut: a picture
    // stretched onto a quadrilateral is a projective mapping, which the
    // transforms of SVG and PDF cannot express, and which keeps straight
    // outlines straight.
    const QTransform toScene = picture.outlineTransform() * transform;
    const OutlineArt& art = picture.outlines();
    // Each layer becomes its own entry at opacity, so overlapping layers of a translucent picture
    // would blend; below full opacity disjointLayers() is used instead. The paths are already in
    // scene coordinates, hence the identity transform.
    for (const OutlineArt::Layer& layer : opacity < 1 ? art.disjointLayers() : art.layers())
        addPath(toScene.map(layer.path), layer.colour, QTransform(), opacity, clip);
}

void VectorDrawing::addPath(const QPainterPath& path, const QBrush& brush,
                            const QTransform& transform, double opacity, const Clip& localClip)
{
    QPainterPath kept = path;
    if (localClip) {
        // The path's extent gives a quick answer: disjoint from the clip, nothing is recorded;
        // wholly inside it, nothing is cut.
        const QRectF extent = path.boundingRect();
        if (!localClip->intersects(extent))
            return;
        // Cutting curved outlines is slow: only what crosses the clip is cut.
        if (!localClip->contains(extent))
            kept = path.intersected(*localClip);
    }
    if (kept.isEmpty())
        return;
    // The bounds come from the kept part, so m_bounds leaves out what was clipped.
    Entry& entry = addEntry(transform, opacity, transform.mapRect(kept.boundingRect()));
    entry.fill = kept;
    entry.brush = brush;
}

void VectorDrawing::addImage(const QImage& image, const QPointF& offset,
                             const QTransform& transform, double opacity, const Clip& localClip)
{
    const QRectF extent(offset, image.size());
    if (localClip && !localClip->intersects(extent))
        return;
    // The format has an alpha channel and can be painted on, so cut pixels can become transparent.
    QImage kept = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (localClip && !localClip->contains(extent)) {
        // The pixels outside the clip become transparent.
        QPainter painter(&kept);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // Image pixel (0, 0) sits at offset in item coordinates; translating back lets the
        // item-coordinate clip be filled as is, and DestinationIn keeps pixels only where the fill
        // covers them.
        painter.translate(-offset);
        painter.fillPath(*localClip, Qt::black);
    }
    const QRectF shown = localClip ? extent & localClip->boundingRect() : extent;
    Entry& entry = addEntry(transform, opacity, transform.mapRect(shown));
    entry.image = kept;
    entry.imageOffset = offset;
}

VectorDrawing::Entry& VectorDrawing::addEntry(const QTransform& transform, double opacity,
                                              const QRectF& bounds)
{
    m_bounds |= bounds;
    // The returned reference holds only until the next append; each caller fills its entry before
    // recording another.
    m_entries.append(Entry());
    Entry& entry = m_entries.last();
    entry.transform = transform;
    entry.opacity = opacity;
    return entry;
}

void VectorDrawing::paint(QPainter* painter) const
{
    for (const Entry& entry : m_entries) {
        painter->save();
        // Combining puts the entry's transform on top of the painter's scene mapping; save and
        // restore keep each entry's transform, opacity and clip from reaching the next.
        painter->setWorldTransform(entry.transform, true);
        painter->setOpacity(entry.opacity);
        if (entry.item) {
            if (entry.clip)
                painter->setClipPath(*entry.clip, Qt::IntersectClip);
            const QStyleOptionGraphicsItem option = styleOption(entry.item);
            entry.item->paint(painter, &option, nullptr);
        } else if (!entry.image.isNull()) {
            painter->drawImage(entry.imageOffset, entry.image);
        } else {
            // Strokes were recorded as filled outlines, so every path is filled without a pen.
            painter->setPen(Qt::NoPen);
            painter->setBrush(entry.brush);
            painter->drawPath(entry.fill);
        }
        painter->restore();
    }
}

} // namespace Tessora
