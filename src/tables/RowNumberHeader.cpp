#include "RowNumberHeader.h"

namespace Tessora {

RowNumberHeader::RowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    // As the header a table view makes for itself.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize RowNumberHeader::sizeHint() const
{
    QSize size(0, 0);
    if (count() == 0)
        return size;
    size = size.expandedTo(sectionSizeFromContents(logicalIndex(0)));
    return size.expandedTo(sectionSizeFromContents(logicalIndex(count() - 1)));
}

} // namespace Tessora
