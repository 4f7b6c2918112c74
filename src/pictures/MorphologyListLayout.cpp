#include "MorphologyListLayout.h"

#include <algorithm>

namespace Tessora {

void MorphologyListLayout::append(const QRectF& graph, const QSizeF& cartoon, const QSizeF& caption)
{
    Row row{graph, cartoon, m_nextY, {}};
    const double y = row.y;
    const double middle = y - graph.height() / 2;
    const double top = std::max({y, middle + cartoon.height() / 2, y + CaptionRise});
    const double bottom = std::min(
        {y - graph.height(), middle - cartoon.height() / 2, y + CaptionRise - caption.height()});
    const double right = std::max(graph.width() + CartoonGap + cartoon.width(), caption.width());
    row.bounds = QRectF(0, bottom, right, top - bottom);
    m_rows.append(row);
    m_bounds = m_rows.size() == 1 ? row.bounds : m_bounds.united(row.bounds);
    m_maxAbove = std::max(m_maxAbove, top - y);
    m_maxBelow = std::max(m_maxBelow, y - bottom);
    m_nextY = y - (std::max(graph.height(), cartoon.height()) + RowGap);
}

void MorphologyListLayout::truncate(int count)
{
    if (count >= m_rows.size())
        return;
    m_rows.resize(count);
    m_bounds = QRectF();
    m_maxAbove = 0;
    m_maxBelow = 0;
    m_nextY = 0;
    for (const Row& row : std::as_const(m_rows)) {
        m_bounds = m_bounds.isNull() ? row.bounds : m_bounds.united(row.bounds);
        m_maxAbove = std::max(m_maxAbove, row.bounds.top() - row.y);
        m_maxBelow = std::max(m_maxBelow, row.y - row.bounds.bottom());
        m_nextY = row.y - (std::max(row.graph.height(), row.cartoon.height()) + RowGap);
    }
}

bool MorphologyListLayout::fits(int row, const QRectF& graph, const QSizeF& cartoon) const
{
    const Row& r = m_rows.at(row);
    return r.graph == graph && r.cartoon == cartoon;
}

QPointF MorphologyListLayout::graphOffset(int row) const
{
    const Row& r = m_rows.at(row);
    const QPointF c = r.graph.center();
    return QPointF(r.graph.width() / 2 - c.x(), r.y - r.graph.height() / 2 - c.y());
}

QPointF MorphologyListLayout::cartoonPos(int row) const
{
    const Row& r = m_rows.at(row);
    return QPointF(r.cartoon.width() / 2 + r.graph.width() + CartoonGap,
                   r.y - r.graph.height() / 2);
}

QPointF MorphologyListLayout::captionPos(int row) const
{
    return QPointF(0, m_rows.at(row).y + CaptionRise);
}

QList<int> MorphologyListLayout::rowsBetween(double low, double high) const
{
    // Base lines fall from row to row: the rows that can reach the band have
    // theirs within it, widened by the farthest any row reaches.
    const auto above = [](const Row& row, double y) { return row.y > y; };
    const auto first = std::lower_bound(m_rows.begin(), m_rows.end(), high + m_maxBelow, above);
    QList<int> rows;
    for (auto it = first; it != m_rows.end() && it->y >= low - m_maxAbove; ++it)
        if (it->bounds.bottom() >= low && it->bounds.top() <= high)
            rows.append(int(it - m_rows.begin()));
    return rows;
}

} // namespace Tessora
