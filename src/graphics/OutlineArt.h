#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QByteArray;

namespace Tessora {

// A picture made of filled outlines, each layer painted over the ones before
// it, as the plain SVG files that tools/make_images.py writes hold it: one
// even-odd path of straight lines per layer, in absolute coordinates. The
// bone pictures of the cartoon come in this form too, so that SVG and PDF
// figures draw them sharp at any size.
class OutlineArt
{
public:
    struct Layer
    {
        QPainterPath path;
        QColor colour;
    };

    // The picture in the SVG text; a null picture when the text is not of
    // that plain form.
    static OutlineArt fromSvg(const QByteArray& svg);
    // The picture in a file or resource, read once per process; a null
    // picture when there is none.
    static const OutlineArt& load(const QString& fileName);

    bool isNull() const { return m_layers.isEmpty(); }
    // The area the outlines' coordinates lie in (the SVG's view box).
    QRectF viewBox() const { return m_viewBox; }
    const QList<Layer>& layers() const { return m_layers; }
    // The same picture with no two layers overlapping: each keeps only what
    // the layers after it leave visible. Drawn at an opacity below one, the
    // stacked layers would show through one another and darken the middle.
    const QList<Layer>& disjointLayers() const { return m_disjointLayers; }

private:
    QRectF m_viewBox;
    QList<Layer> m_layers;
    QList<Layer> m_disjointLayers;
};

} // namespace Tessora
