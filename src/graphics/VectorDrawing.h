#pragma once

#include <QBrush>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QTransform>
#include <functional>
#include <optional>

class QGraphicsItem;
class QGraphicsScene;
class QPainter;

namespace Tessora {

class OutlinePictureItem;

// An item that shows the items of another scene in its own coordinates (one
// built piece drawn in two places). A vector drawing draws that scene's items
// in its place.
class SceneCopy
{
public:
    virtual ~SceneCopy() = default;
    // Calls draw with the copied scene, in the state in which the item's
    // paint() shows it.
    virtual void showCopiedScene(const std::function<void(QGraphicsScene*)>& draw) const = 0;
};

// What a scene draws, recorded item by item with every clip of an item that
// clips its children applied by intersecting paths, not by a clip of the
// painter: SVG has no clipping as Qt writes it, so a clipped picture would
// lose its cuts there. Fills and strokes of path items (the cartoon's tissue,
// nerves and marks), the outlines of pictures that have them (the bones) and
// bitmaps are clipped exactly; any other item under a clip falls back on the
// painter's clip.
class VectorDrawing
{
public:
    // Only the top-level items that takes accepts are drawn, when it is given.
    explicit VectorDrawing(QGraphicsScene* scene,
                           const std::function<bool(const QGraphicsItem*)>& takes = {});

    // What is drawn, in scene coordinates, without the parts clipped away.
    QRectF bounds() const { return m_bounds; }
    // Draws everything through painter, whose transform maps scene
    // coordinates. The scene must still hold the items it was made from.
    void paint(QPainter* painter) const;

private:
    struct Entry
    {
        QTransform transform;
        double opacity = 1;
        QPainterPath fill;
        QBrush brush;
        QImage image;
        QPointF imageOffset;
        // Neither path nor image: the item paints itself.
        QGraphicsItem* item = nullptr;
        std::optional<QPainterPath> clip;
    };

    // A new entry at the end, its drawing covering bounds (scene coordinates).
    Entry& addEntry(const QTransform& transform, double opacity, const QRectF& bounds);
    void addScene(QGraphicsScene* scene, const QTransform& outer, double opacity,
                  const std::optional<QPainterPath>& clip,
                  const std::function<bool(const QGraphicsItem*)>& takes = {});
    void addItem(QGraphicsItem* item, const QTransform& outer, double opacity,
                 const std::optional<QPainterPath>& clip);
    void addOwnDrawing(QGraphicsItem* item, const QTransform& transform, double opacity,
                       const std::optional<QPainterPath>& clip);
    void addOutlines(const OutlinePictureItem& picture, const QTransform& transform, double opacity,
                     const std::optional<QPainterPath>& clip);
    void addPath(const QPainterPath& path, const QBrush& brush, const QTransform& transform,
                 double opacity, const std::optional<QPainterPath>& localClip);
    void addImage(const QImage& image, const QPointF& offset, const QTransform& transform,
                  double opacity, const std::optional<QPainterPath>& localClip);

    QList<Entry> m_entries;
    QRectF m_bounds;
};

} // namespace Tessora
