#pragma once

#include "VectorDrawing.h"

#include <QGraphicsItem>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <memory>

class QGraphicsScene;

namespace Tessora {

// Draws a built piece that lives in a scene of its own. A relocate shows its
// input twice, as the rest and as the graft; drawing one built input through
// two copies keeps the cost of a product linear in its actions, where building
// the input twice would double it at every relocate of a chain.
//
// Drawing stays linear too: a copy of a piece that itself holds copies (a
// relocate of a relocate) draws, on a raster device, a picture of the piece
// made once at the device's scale, instead of drawing every copy below it
// again for each copy above. A piece of a single relocate, and any vector
// drawing, is drawn item by item.
class PieceCopyItem : public QGraphicsItem, public SceneCopy
{
public:
    enum
    {
        Type = UserType + 151
    };

    // A scene that takes over piece (out of any parent) and keeps it for the
    // copies made from it; the last copy deleted deletes it.
    static std::shared_ptr<QGraphicsScene> holdPiece(QGraphicsItem* piece);

    // piece is the item that pieceScene holds.
    PieceCopyItem(std::shared_ptr<QGraphicsScene> pieceScene, QGraphicsItem* piece,
                  QGraphicsItem* parent);
    ~PieceCopyItem() override;

    int type() const override { return Type; }
    // The piece's own and its children's extent, as a group that took the piece
    // in would accumulate it.
    QRectF boundingRect() const override { return m_boundingRect; }
    QPainterPath shape() const override { return m_shape; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void showCopiedScene(const std::function<void(QGraphicsScene*)>& draw) const override;

    // The copy shows the piece's bone images with their opacity toggled, as
    // togglePixmapOpacity() would show a piece built for it alone.
    void toggleOpacity();
    bool opacityToggled() const { return m_opacityToggled; }

    // Toggles the opacity of every bone image below item (an image at full
    // opacity becomes half transparent, any other fully opaque) and of every
    // copy below it. With undo, records how to put each back.
    struct OpacityUndo;
    static void toggleOpacities(QGraphicsItem* item, OpacityUndo* undo = nullptr);

private:
    // The piece's picture at a scale, with the opacities as shown; one for
    // each opacity state.
    struct Picture
    {
        double scale = 0;
        // Where the image's first pixel starts within a device pixel.
        QPointF offset;
        QImage image;
    };

    QRectF deviceClip(const QTransform& toDevice) const;
    void drawItems(QPainter* painter) const;
    bool drawsPicture(const QPainter* painter) const;
    void drawPicture(QPainter* painter);
    void makePicture(Picture& picture, double scale, const QPainter& device);
    void dropPicture(Picture& picture);

    std::shared_ptr<QGraphicsScene> m_scene;
    QGraphicsItem* m_piece;
    QRectF m_boundingRect;
    QPainterPath m_shape;
    bool m_opacityToggled = false;
    bool m_holdsCopies = false;
    Picture m_pictures[2];
};

} // namespace Tessora
