#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace Tessora {

// Where the morphology list viewer draws each morphology, one below the
// other, from the sizes of its pictures alone, so that the viewer can place
// any row without building the rows above it.
//
// Row i has a base line y (0 for the first row; y axis up). Its graph fills x
// from 0 to its width and y from y - height to y; its cartoon is centred on
// the graph's middle line, CartoonGap to the right of the graph; its caption
// hangs from y + CaptionRise. The next row's base line lies the taller of
// graph and cartoon plus RowGap lower.
class MorphologyListLayout
{
public:
    static constexpr double CartoonGap = 40;
    static constexpr double RowGap = 110;
    static constexpr double CaptionRise = 50;

    // graph: the bounding rectangle of the graph's items where the graph
    // editor puts them; cartoon: the size of the cartoon, centred on its
    // origin; caption: the size of the caption's text.
    void append(const QRectF& graph, const QSizeF& cartoon, const QSizeF& caption);

    // Forgets every row from count on, so that they can be laid out anew.
    void truncate(int count);
    // Whether the row was laid out for pictures of these sizes.
    bool fits(int row, const QRectF& graph, const QSizeF& cartoon) const;

    int count() const { return int(m_rows.size()); }
    double baseLine(int row) const { return m_rows.at(row).y; }
    // How far the graph's items move from where the editor puts them.
    QPointF graphOffset(int row) const;
    // The cartoon's centre.
    QPointF cartoonPos(int row) const;
    // The caption's top-left corner (the caption is drawn mirrored, so that
    // it reads upright in a view whose y axis points up).
    QPointF captionPos(int row) const;
    // Everything the row draws.
    QRectF rowBounds(int row) const { return m_rows.at(row).bounds; }
    // Every row.
    QRectF bounds() const { return m_bounds; }

    // The rows, top to bottom, whose drawings reach into the band of y from
    // low to high.
    QList<int> rowsBetween(double low, double high) const;

private:
    struct Row
    {
        QRectF graph;
        QSizeF cartoon;
        double y = 0;
        QRectF bounds;
    };

    QList<Row> m_rows;
    QRectF m_bounds;
    double m_nextY = 0;
    // How far any row reaches above and below its base line.
    double m_maxAbove = 0;
    double m_maxBelow = 0;
};

} // namespace Tessora
