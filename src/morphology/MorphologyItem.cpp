#include "MorphologyItem.h"

#include "GeometryLimits.h"
#include "Morphology.h"
#include "MorphologyCartoon.h"
#include "OutlinePictureItem.h"

#include <QBrush>
#include <QHash>
#include <QPen>
#include <QPixmap>
#include <QRadialGradient>

namespace Tessora {

namespace {

// Bone pictures are decoded once per process and shared by every cartoon.
const QPixmap& bonePixmap(const QString& resource)
{
    static QHash<QString, QPixmap> pixmaps;
    auto found = pixmaps.find(resource);
    if (found == pixmaps.end())
        found = pixmaps.insert(resource, QPixmap(resource));
    return *found;
}

// Each bone picture has its outlines beside it, for vector figures.
const OutlineArt& boneOutlines(const QString& resource)
{
    return OutlineArt::load(
        QString(resource).replace(QLatin1String(".png"), QLatin1String(".svg")));
}

QGraphicsPixmapItem* imageOnQuad(const CartoonImage& image, QGraphicsItem* parent)
{
    const QPixmap& pixmap = bonePixmap(image.resource);
    auto* item = new OutlinePictureItem(pixmap, boneOutlines(image.resource), parent);
    item->setZValue(20);
    item->setTransformationMode(Qt::SmoothTransformation);
    const QRectF rect = pixmap.rect();
    const QPolygonF corners(
        {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()});
    QTransform transform;
    if (QTransform::quadToQuad(corners, image.quad, transform))
        item->setTransform(transform);
    item->setOpacity(image.opacity);
    return item;
}

QGraphicsPathItem* tissueItem(const CartoonTissue& tissue, QGraphicsItem* parent)
{
    auto* item = new QGraphicsPathItem(tissue.outline, parent);
    item->setPos(tissue.pos);
    item->setPen(Qt::NoPen);
    QRadialGradient gradient(QPointF(0, 0), tissue.radius, QPointF(0, 0));
    gradient.setColorAt(0, tissue.core);
    gradient.setColorAt(1, tissue.edge);
    item->setBrush(gradient);
    item->setZValue(-5);
    item->setFlag(QGraphicsItem::ItemClipsChildrenToShape);
    for (const CartoonImage& image : tissue.images)
        imageOnQuad(image, item);
    return item;
}

} // namespace

MorphologyItem::MorphologyItem(const Morphology* morphology, QGraphicsItem* parent)
    : QGraphicsPathItem(parent)
{
    setFlag(ItemClipsChildrenToShape);
    setPen(QPen(Qt::black, 2));
    setBrush(Qt::NoBrush);
    // What no picture can hold is not drawn at all (the pictures of a
    // damaged file leave such an element out).
    if (!morphology || !GeometryLimits::problems(*morphology).isEmpty())
        return;
    const MorphologyCartoon cartoon(*morphology);
    for (const CartoonTissue& tissue : cartoon.tissues()) {
        m_tissueList.append(tissueItem(tissue, this));
        m_tissueItems.insert(tissue.link, m_tissueList.last());
    }
    updateOutline();
    for (const CartoonNerve& nerve : cartoon.nerves()) {
        auto* item = new QGraphicsPathItem(nerve.path, this);
        item->setPos(nerve.pos);
        item->setZValue(5);
        item->setPen(QPen(Qt::black, 1));
        item->setBrush(QColor(0, 255, 0));
        m_nerveItems.append(item);
    }
}

MorphologyItem::~MorphologyItem() = default;

QRectF MorphologyItem::boundingRect() const
{
    QRectF bounds;
    for (const QGraphicsPathItem* item : m_tissueList)
        bounds |= item->boundingRect().translated(item->pos());
    return bounds;
}

QPainterPath MorphologyItem::shape() const
{
    if (!m_shape) {
        const QPainterPath curved = QGraphicsPathItem::shape();
        QPainterPath flat;
        flat.setFillRule(curved.fillRule());
        for (const QPolygonF& polygon : curved.toSubpathPolygons())
            flat.addPolygon(polygon);
        m_shape = flat.simplified();
    }
    return *m_shape;
}

void MorphologyItem::centerOnBounds()
{
    QList<QPointF> positions;
    QList<QSizeF> sizes;
    for (const QGraphicsPathItem* item : std::as_const(m_tissueList)) {
        positions.append(item->pos());
        sizes.append(item->boundingRect().size());
    }
    const QPointF centre = MorphologyCartoon::boundsCentre(positions, sizes);
    prepareGeometryChange();
    for (QGraphicsPathItem* item : std::as_const(m_tissueList))
        item->moveBy(-centre.x(), -centre.y());
    // The nerves lie on their links and move with them.
    for (QGraphicsPathItem* item : std::as_const(m_nerveItems))
        item->moveBy(-centre.x(), -centre.y());
    updateOutline();
}

void MorphologyItem::updateOutline()
{
    QPainterPath outline;
    for (const QGraphicsPathItem* item : std::as_const(m_tissueList))
        outline.addPath(item->path().translated(item->pos()));
    setPath(outline);
    m_shape.reset();
}

} // namespace Tessora
