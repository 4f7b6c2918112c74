#include "PieceCopyItem.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPaintEngine>
#include <QPainter>
#include <QtMath>
#include <atomic>
#include <cmath>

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

namespace {

bool holdsCopies(const QGraphicsItem* item)
{
    QList<const QGraphicsItem*> pending{item};
    while (!pending.isEmpty()) {
        const QGraphicsItem* current = pending.takeLast();
        if (current->type() == PieceCopyItem::Type)
            return true;
        for (const QGraphicsItem* child : current->childItems())
            pending.append(child);
    }
    return false;
}

// A picture of a piece holds at most this many pixels: a larger device scale
// draws it coarser.
constexpr double MaxPicturePixels = 4.0 * 1024 * 1024;
// The pictures of all pieces hold at most this many bytes; beyond, pieces are
// drawn item by item. Items may be painted and deleted on different threads.
constexpr qint64 MaxPictureBytes = qint64(256) * 1024 * 1024;
std::atomic<qint64> pictureBytes = 0;

// The scale at which a device shows one unit of the item, the larger of its
// two directions.
double deviceScale(const QTransform& t)
{
    return std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
}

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

PieceCopyItem::PieceCopyItem(std::shared_ptr<QGraphicsScene> pieceScene, QGraphicsItem* piece,
                             QGraphicsItem* parent)
    : QGraphicsItem(parent), m_scene(std::move(pieceScene)), m_piece(piece)
{
    const QTransform toScene = m_piece->sceneTransform();
    m_boundingRect = toScene.mapRect(m_piece->boundingRect() | m_piece->childrenBoundingRect());
    m_shape = toScene.map(m_piece->shape());
    m_holdsCopies = holdsCopies(m_piece);
}

PieceCopyItem::~PieceCopyItem()
{
    for (Picture& picture : m_pictures)
        dropPicture(picture);
}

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
    if (drawsPicture(painter))
        drawPicture(painter);
    else
        drawItems(painter);
    openClip() = outer;
}

void PieceCopyItem::drawItems(QPainter* painter) const
{
    showCopiedScene([&](QGraphicsScene* scene) {
        scene->render(painter, m_boundingRect, m_boundingRect, Qt::IgnoreAspectRatio);
    });
}

bool PieceCopyItem::drawsPicture(const QPainter* painter) const
{
    return m_holdsCopies && painter->paintEngine() &&
           painter->paintEngine()->type() == QPaintEngine::Raster;
}

void PieceCopyItem::drawPicture(QPainter* painter)
{
    Picture& picture = m_pictures[m_opacityToggled];
    const double wanted = deviceScale(painter->worldTransform());
    const double scale = std::min(
        wanted, std::sqrt(MaxPicturePixels / (m_boundingRect.width() * m_boundingRect.height())));
    if (picture.image.isNull() || picture.scale != scale)
        makePicture(picture, scale, *painter);
    if (picture.image.isNull()) {
        drawItems(painter);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF start = m_boundingRect.topLeft() - picture.offset / scale;
    painter->drawImage(QRectF(start, QSizeF(picture.image.size()) / scale), picture.image);
    painter->restore();
}

void PieceCopyItem::makePicture(Picture& picture, double scale, const QPainter& device)
{
    dropPicture(picture);
    // Laid on the device's pixels as this copy shows it, so that a copy that
    // is only moved by whole pixels draws the picture without resampling it.
    const QTransform& toDevice = device.worldTransform();
    if (toDevice.type() <= QTransform::TxScale) {
        const QPointF at = toDevice.map(m_boundingRect.topLeft());
        picture.offset = at - QPointF(std::floor(at.x()), std::floor(at.y()));
    }
    const QSize size(qCeil(m_boundingRect.width() * scale + picture.offset.x()),
                     qCeil(m_boundingRect.height() * scale + picture.offset.y()));
    const qint64 bytes = qint64(size.width()) * size.height() * 4;
    if (size.isEmpty() || pictureBytes.fetch_add(bytes) + bytes > MaxPictureBytes) {
        if (!size.isEmpty())
            pictureBytes -= bytes;
        return;
    }
    picture.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    picture.image.fill(Qt::transparent);
    picture.scale = scale;
    // The copies inside draw onto the picture: no clip of this device holds them.
    const QRectF outer = std::exchange(openClip(), QRectF());
    QPainter painter(&picture.image);
    painter.setRenderHints(device.renderHints());
    painter.translate(picture.offset);
    painter.scale(scale, scale);
    painter.translate(-m_boundingRect.topLeft());
    drawItems(&painter);
    openClip() = outer;
}

void PieceCopyItem::dropPicture(Picture& picture)
{
    pictureBytes -= picture.image.sizeInBytes();
    picture = Picture();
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
