#include "SearchResultOrder.h"

#include <QSortFilterProxyModel>

namespace Tessora {

void sortSearchResult(QSortFilterProxyModel* proxy, Qt::SortOrder order)
{
    for (int column = proxy->columnCount() - 1; column >= 1; --column)
        proxy->sort(column, order);
}

} // namespace Tessora
