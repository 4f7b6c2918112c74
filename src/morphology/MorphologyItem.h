#pragma once

#include <QGraphicsPathItem>
#include <QHash>
#include <QList>
#include <optional>

namespace Tessora {

class Link;
class Morphology;

// The cartoon of a morphology: every link a piece of coloured tissue with its
// bone and digit pictures, nerves as green tubes, all clipped to the union of
// the link outlines, which the item strokes in black. Immutable: a changed
// morphology gets a new item. Reads the morphology only while it is built.
class MorphologyItem : public QGraphicsPathItem
{
public:
    explicit MorphologyItem(const Morphology* morphology, QGraphicsItem* parent = nullptr);
    ~MorphologyItem() override;

    QRectF boundingRect() const override;
    // The outline with its stroke, as one simple polygonal path, made once.
    // Manipulations clip cartoons against it: a boolean operation on the
    // overlapping curved tissue outlines themselves takes some hundred times
    // longer on a long limb, and takes that time again for every clip.
    QPainterPath shape() const override;

    // Moves the cartoon so that the centre of its bounds is the origin.
    void centerOnBounds();
    // The item's own path: every tissue outline where its item lies.
    void updateOutline();

    // The tissue item of each link.
    const QHash<const Link*, QGraphicsPathItem*>& tissueItems() const { return m_tissueItems; }
    const QList<QGraphicsPathItem*>& nerveItems() const { return m_nerveItems; }

private:
    QHash<const Link*, QGraphicsPathItem*> m_tissueItems;
    // The same items in the morphology's link order.
    QList<QGraphicsPathItem*> m_tissueList;
    QList<QGraphicsPathItem*> m_nerveItems;
    mutable std::optional<QPainterPath> m_shape;
};

} // namespace Tessora
