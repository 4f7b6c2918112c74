/*
 * Builds the item tree that draws the product of an action tree. buildItem walks the tree with an
 * explicit stack, so that each action is built once and only after its inputs, and it stores each
 * result in m_built. buildStep picks a builder by the action's kind, and each builder takes its
 * inputs' items out of m_built through pieceOf and re-parents them into clips, groups or copies.
 * m_built and m_reverses matter only while the item is being built. ManipulationItem paints
 * nothing itself: its extent and shape are those of the root item, which lies among its
 * descendants.
 */
#include "ManipulationItem.h"

#include "ClipPathItem.h"
#include "ManipulationAction.h"
#include "MorphologyItem.h"
#include "PieceCopyItem.h"
#include "ProductGeometry.h"

#include <QBrush>
#include <QGraphicsItemGroup>
#include <QGraphicsPathItem>
#include <QPen>
#include <QtMath>

namespace Tessora {

using Kind = ManipulationAction::Kind;

// Each call makes a new MorphologyItem, so every selector gets a cartoon of its own.
CartoonBuilder morphologyCartoons()
{
    return [](const Morphology* morphology) -> QGraphicsItem* {
        return new MorphologyItem(morphology);
    };
}

ManipulationItem::ManipulationItem(ManipulationAction* action, QGraphicsItem* parent)
    : ManipulationItem(action, morphologyCartoons(), parent)
{
}

ManipulationItem::ManipulationItem(ManipulationAction* action, const CartoonBuilder& cartoons,
                                   QGraphicsItem* parent)
    : QGraphicsItem(parent), m_cartoons(cartoons)
{
    m_product = buildItem(action);
    // Later steps regroup or delete the items these maps point at, so the maps are emptied once
    // the root is built.
    m_built.clear();
    m_reverses.clear();
}

QRectF ManipulationItem::boundingRect() const
{
    return m_product->boundingRect();
}

QPainterPath ManipulationItem::shape() const
{
    return m_product->shape();
}

void ManipulationItem::paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) {}

QGraphicsItem* ManipulationItem::buildItem(ManipulationAction* action)
{
    struct Step
    {
        ManipulationAction* action;
        bool inputsBuilt;
    };
    // Each action is popped twice: first to push its inputs, then, with inputsBuilt, to be built
    // once they are in m_built. For a join J of A and B, the stack [J] becomes [J', B, A], so A is
    // built, then B, then J. Null and already built actions are skipped, so a shared input is
    // built only once.
    QList<Step> pending{{action, false}};
    while (!pending.isEmpty()) {
        const Step step = pending.takeLast();
        if (!step.action || m_built.contains(step.action))
            continue;
        if (step.inputsBuilt) {
            m_built.insert(step.action, buildStep(*step.action));
            continue;
        }
        pending.append({step.action, true});
        // The first input is built first, as its items lie below the second's.
        for (int i = step.action->inputCount() - 1; i >= 0; --i)
            pending.append({step.action->input(i), false});
    }
    return pieceOf(action);
}

QGraphicsItem* ManipulationItem::buildStep(const ManipulationAction& action)
{
    // A selector (Morphology) leaves the switch and goes to buildSelector, as does any kind that
    // no case matches.
    switch (action.kind()) {
    case Kind::Remove:
        return buildClip(action, false);
    case Kind::Crop:
        return buildClip(action, true);
    case Kind::Join:
        return buildJoin(action);
    case Kind::Irradiation:
        return buildIrradiation(action);
    case Kind::Reverse:
        return buildReverse(action);
    case Kind::Relocate:
        return buildRelocate(action);
    case Kind::Morphology:
        break;
    }
    return buildSelector(action);
}

// A missing input (a damaged file) gives an empty piece rather than no piece.
QGraphicsItem* ManipulationItem::pieceOf(const ManipulationAction* input)
{
    QGraphicsItem* piece = m_built.value(input);
    return piece ? piece : emptyPiece();
}

QGraphicsItem* ManipulationItem::emptyPiece()
{
    return new ClipPathItem(QPainterPath(), nullptr, this);
}

// The clip made here holds the cartoon only while the selector's product is
// shown by itself: a later step that takes the cartoon into a group or under
// its own clip moves it out of this one.
QGraphicsItem* ManipulationItem::buildSelector(const ManipulationAction& action)
{
    // If there is no morphology, or the builder returns null, the result is an empty piece.
    QGraphicsItem* cartoon = action.morphology() ? m_cartoons(action.morphology()) : nullptr;
    if (!cartoon)
        return emptyPiece();
    cartoon->setParentItem(this);
    const QRectF r = cartoon->boundingRect();
    QPainterPath frame;
    frame.addPolygon(QPolygonF{QPointF(r.x() + r.width(), r.y()),
                               QPointF(r.x() + r.width(), r.y() + r.height()),
                               QPointF(r.x(), r.y() + r.height()), QPointF(r.x(), r.y())});
    // The returned item is the cartoon, not the clip, so a consuming step re-parents the cartoon
    // itself.
    new ClipPathItem(cartoon->shape().intersected(frame), cartoon, this);
    return cartoon;
}

QGraphicsItem* ManipulationItem::buildClip(const ManipulationAction& action, bool keepInside)
{
    QGraphicsItem* piece = pieceOf(action.input(0));
    const QPainterPath area = areaPath(action);
    // With an empty polygon, a Remove keeps the whole shape and a Crop keeps nothing.
    const QPainterPath clip =
        keepInside ? piece->shape().intersected(area) : piece->shape().subtracted(area);
    return new ClipPathItem(clip, piece, this);
}

QGraphicsItem* ManipulationItem::buildJoin(const ManipulationAction& action)
{
    QGraphicsItem* first = pieceOf(action.input(0));
    QGraphicsItem* second = pieceOf(action.input(1));
    auto* placed = new QGraphicsItemGroup(this);
    placed->addToGroup(second);
    // The second piece turns about its group's origin and then moves by vect. rot is in radians,
    // while Qt wants degrees: π/2 becomes 90.
    placed->setPos(action.vect());
    placed->setRotation(qRadiansToDegrees(action.rot()));
    // The first piece stays in place, and the pair becomes one item for the next step to take.
    auto* joined = new QGraphicsItemGroup(this);
    joined->addToGroup(first);
    joined->addToGroup(placed);
    return joined;
}

QGraphicsItem* ManipulationItem::buildIrradiation(const ManipulationAction& action)
{
    QGraphicsItem* piece = pieceOf(action.input(0));
    // The mark covers only the part of the polygon that lies on the piece. It is added after the
    // piece, so it lies above it, in yellow at alpha 150 of 255.
    auto* mark = new QGraphicsPathItem(areaPath(action).intersected(piece->shape()), this);
    mark->setPen(Qt::NoPen);
    mark->setBrush(QColor(255, 254, 2, 150));
    auto* group = new QGraphicsItemGroup(this);
    group->addToGroup(piece);
    group->addToGroup(mark);
    return group;
}

// A reverse of a reverse takes the piece inside out of the first one, with its
// mirror, instead of nesting a group in a group: a chain of reverses stays two
// levels deep, where the graphics framework walks every level of a nesting
// for each item it draws or gathers.
QGraphicsItem* ManipulationItem::buildReverse(const ManipulationAction& action)
{
    QGraphicsItem* piece = pieceOf(action.input(0));
    togglePixmapOpacity(piece);
    const QTransform mirror = mirrorTransform(piece->boundingRect());
    auto* group = new QGraphicsItemGroup(this);
    // The input was a reverse group made during this build. addToGroup keeps each inner item where
    // it is drawn, so the items take on the first mirror in their own transforms before the new
    // group applies the second. The old group is deleted and its m_built entry is repointed to the
    // new group.
    if (m_reverses.remove(piece)) {
        const QList<QGraphicsItem*> reversed = piece->childItems();
        for (QGraphicsItem* inner : reversed)
            group->addToGroup(inner);
        delete piece;
        m_built.insert(action.input(0), group);
    } else {
        group->addToGroup(piece);
    }
    group->setTransform(mirror, true);
    m_reverses.insert(group);
    return group;
}

QGraphicsItem* ManipulationItem::buildRelocate(const ManipulationAction& action)
{
    QGraphicsItem* piece = pieceOf(action.input(0));
    // The piece leaves this item for a scene of its own, and both copies below draw it from there,
    // so the input is built only once.
    const std::shared_ptr<QGraphicsScene> held = PieceCopyItem::holdPiece(piece);
    const QPainterPath area = areaPath(action);

    auto* restCopy = new PieceCopyItem(held, piece, this);
    auto* rest = new ClipPathItem(restCopy->shape().subtracted(area), restCopy, this);

    const Graft graft = buildGraft(held, piece, action);
    auto* outline = new QGraphicsPathItem(graft.clip->shape(), graft.group);
    outline->setPen(QPen(QBrush(Qt::gray), 0, Qt::DotLine));

    auto* group = new QGraphicsItemGroup(this);
    // The rest goes in first, so the graft is drawn over it.
    group->addToGroup(rest);
    group->addToGroup(graft.group);
    return group;
}

void togglePixmapOpacity(QGraphicsItem* item)
{
    // No undo is recorded, so the toggle stays in place.
    PieceCopyItem::toggleOpacities(item);
}

Graft buildGraft(const std::shared_ptr<QGraphicsScene>& heldPiece, QGraphicsItem* piece,
                 const ManipulationAction& relocate)
{
    auto* copy = new PieceCopyItem(heldPiece, piece, nullptr);
    auto* clip = new ClipPathItem(copy->shape().intersected(areaPath(relocate)), copy, nullptr);
    // The copy, the clip and the group have no parent, so the caller must place the group into a
    // tree.
    auto* group = new QGraphicsItemGroup;
    group->addToGroup(clip);
    group->setPos(relocate.vect());
    group->setRotation(qRadiansToDegrees(relocate.rot()));
    if (relocate.reversed())
        mirrorGraft(group);
    return {group, clip};
}

void mirrorGraft(QGraphicsItemGroup* graftGroup)
{
    togglePixmapOpacity(graftGroup);
    // The mirror is combined with the transform the group already has, and the group's own rect
    // does not change, so a second call cancels the first.
    graftGroup->setTransform(mirrorTransform(graftGroup->boundingRect()), true);
}

} // namespace Tessora
