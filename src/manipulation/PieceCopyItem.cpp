#include "PieceCopyItem.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>

namespace Tessora {

struct PieceCopyItem::OpacityUndo
{
    QList<std::pair<QGraphicsPixmapItem*, qreal>> opacities;
    QList<PieceCopyItem*> copies;

    void apply()
    {
        for (const auto& [pixmap, opacity] : opacities)
            pixmap->setOpacity(opacity);
        for (PieceCopyItem* copy : copies)
            copy->m_opacityToggled = !copy->m_opacityToggled;
    }
};

std::shared_ptr<QGraphicsScene> PieceCopyItem::holdPiece(QGraphicsItem* piece)
{
    auto scene = std::make_shared<QGraphicsScene>();
    // The scene only ever draws its one piece: no index to keep up.
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    piece->setParentItem(nullptr);
    scene->addItem(piece);
    return scene;
}

PieceCopyItem::PieceCopyItem(std::shared_ptr<QGraphicsScene> pieceScene, QGraphicsItem* piece,
                             QGraphicsItem* parent)
    : QGraphicsItem(parent), m_scene(std::move(pieceScene)), m_piece(piece)
{
    const QTransform toScene = m_piece->sceneTransform();
    m_boundingRect = toScene.mapRect(m_piece->boundingRect() | m_piece->childrenBoundingRect());
    m_shape = toScene.map(m_piece->shape());
}

namespace {

// Where, on the device, the copies being drawn may still leave pixels: every
// clip around them, each widened by a pixel for the painter's rounding. Null
// while no copy is being drawn. Pictures may be painted on several threads.
QRectF& openClip()
{
    thread_local QRectF clip;
    return clip;
}

QRectF widened(const QRectF& r)
{
    return r.adjusted(-1, -1, 1, 1);
}

} // namespace

// The device rectangle inside which the clips of this copy's ancestors and of
// the copies that hold it let anything through. The painter's own account of
// its clip cannot serve: clips that only touch intersect in nothing there,
// while the painter still draws the row of pixels they share.
QRectF PieceCopyItem::deviceClip(const QTransform& toDevice) const
{
    QRectF clip = widened(toDevice.mapRect(m_boundingRect));
    for (const QGraphicsItem* a = parentItem(); a; a = a->parentItem())
        if (a->flags().testFlag(ItemClipsChildrenToShape))
            clip &= widened(toDevice.mapRect(mapRectFromItem(a, a->boundingRect())));
    if (!openClip().isNull())
        clip &= openClip();
    return clip;
}

void PieceCopyItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_boundingRect.isEmpty())
        return;
    // A copy held by a copy is drawn once for each of its holders: skipping
    // those whose clips leave nothing of them keeps a chain of relocates from
    // drawing its first piece twice over at every level.
    const QRectF clip = deviceClip(painter->worldTransform());
    if (clip.isEmpty())
        return;
    const QRectF outer = std::exchange(openClip(), clip);
    showCopiedScene([&](QGraphicsScene* scene) {
        scene->render(painter, m_boundingRect, m_boundingRect, Qt::IgnoreAspectRatio);
    });
    openClip() = outer;
}

void PieceCopyItem::showCopiedScene(const std::function<void(QGraphicsScene*)>& draw) const
{
    OpacityUndo undo;
    if (m_opacityToggled)
        toggleOpacities(m_piece, &undo);
    draw(m_scene.get());
    undo.apply();
}

void PieceCopyItem::toggleOpacity()
{
    m_opacityToggled = !m_opacityToggled;
    update();
}

void PieceCopyItem::toggleOpacities(QGraphicsItem* item, OpacityUndo* undo)
{
    QList<QGraphicsItem*> pending{item};
    while (!pending.isEmpty()) {
        QGraphicsItem* current = pending.takeLast();
        if (auto* pixmap = qgraphicsitem_cast<QGraphicsPixmapItem*>(current)) {
            if (undo)
                undo->opacities.append({pixmap, pixmap->opacity()});
            pixmap->setOpacity(pixmap->opacity() == 1.0 ? 0.5 : 1.0);
            continue;
        }
        if (auto* copy = qgraphicsitem_cast<PieceCopyItem*>(current)) {
            if (undo)
                undo->copies.append(copy);
            copy->toggleOpacity();
            continue;
        }
        pending += current->childItems();
    }
}

} // namespace Tessora
