#include "TableCellDelegate.h"

#include <QApplication>
#include <QWidget>

namespace Tessora {

void TableCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    // The style draws any text it is given; the flag only asks it to measure
    // the text first. A cell whose text fills it (a table's, with nothing
    // beside the text) is drawn the same without.
    constexpr QStyleOptionViewItem::ViewItemFeatures besideText =
        QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasCheckIndicator;
    if (cell.showDecorationSelected && !(cell.features & besideText))
        cell.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
}

} // namespace Tessora
