#pragma once

#include <QGraphicsItem>
#include <QHash>
#include <QSet>
#include <functional>
#include <memory>

class QGraphicsItemGroup;
class QGraphicsScene;

namespace Tessora {

class ClipPathItem;
class ManipulationAction;
class Morphology;

// Makes the cartoon item of a selector's morphology (no parent).
using CartoonBuilder = std::function<QGraphicsItem*(const Morphology* morphology)>;
// The morphologies' own cartoons (MorphologyItem).
CartoonBuilder morphologyCartoons();

// The piece of limb that an action produces, built as a tree of items whose
// clip paths, groups and transforms reproduce the cuts, joins, moves, mirrorings
// and irradiation marks of the action and its inputs. A snapshot: whoever shows
// a product builds a new item after any change of the tree.
class ManipulationItem : public QGraphicsItem
{
public:
    explicit ManipulationItem(ManipulationAction* action, QGraphicsItem* parent = nullptr);
    ManipulationItem(ManipulationAction* action, const CartoonBuilder& cartoons,
                     QGraphicsItem* parent = nullptr);
    ~ManipulationItem() override = default;

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The root item of the product.
    QGraphicsItem* product() const { return m_product; }

private:
    // Builds the inputs before their consumers with an explicit stack: a
    // damaged file may hold a very deep tree.
    QGraphicsItem* buildItem(ManipulationAction* action);
    QGraphicsItem* buildStep(const ManipulationAction& action);
    QGraphicsItem* pieceOf(const ManipulationAction* input);
    QGraphicsItem* buildSelector(const ManipulationAction& action);
    QGraphicsItem* buildClip(const ManipulationAction& action, bool keepInside);
    QGraphicsItem* buildJoin(const ManipulationAction& action);
    QGraphicsItem* buildIrradiation(const ManipulationAction& action);
    QGraphicsItem* buildReverse(const ManipulationAction& action);
    QGraphicsItem* buildRelocate(const ManipulationAction& action);
    QGraphicsItem* emptyPiece();

    CartoonBuilder m_cartoons;
    QHash<const ManipulationAction*, QGraphicsItem*> m_built;
    // The groups that reverses made, while the product is built.
    QSet<const QGraphicsItem*> m_reverses;
    QGraphicsItem* m_product;
};

// Half-transparent bone images become opaque and opaque ones half transparent:
// the look of a reversed piece. Toggling twice restores the picture.
void togglePixmapOpacity(QGraphicsItem* item);

// The graft of a relocate: the part of piece (held in its own scene) inside
// the action's polygon, in a new group (no parent) moved by vect(), turned by
// rot() and, when reversed(), mirrored by mirrorGraft(). The product and the
// relocate designer both make it here, so that a stored relocate is drawn
// where it was designed.
struct Graft
{
    QGraphicsItemGroup* group;
    ClipPathItem* clip;
};
Graft buildGraft(const std::shared_ptr<QGraphicsScene>& heldPiece, QGraphicsItem* piece,
                 const ManipulationAction& relocate);
// Mirrors a graft group about the rectangle the group reports (applied twice,
// it restores the graft) and toggles its bone images' opacity.
void mirrorGraft(QGraphicsItemGroup* graftGroup);

} // namespace Tessora
