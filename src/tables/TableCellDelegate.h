#pragma once

#include <QStyledItemDelegate>

namespace Tessora {

// Paints the cells of the list tables as QStyledItemDelegate does, for less.
// Before drawing a cell, the style lays out its whole text once only to
// measure it, then again to draw it; the size places an icon or a check box
// beside the text, and a table cell, which shows neither, hands its text the
// whole cell whatever the size. Measuring was a fifth of painting a long
// list's first screen.
class TableCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace Tessora
