#pragma once

#include <Qt>

class QSortFilterProxyModel;

namespace Tessora {

// Orders a search result by every column after the Id, the first one first:
// stable sorts by the last column, then the one before it, and so on down to
// column 1. The search tab and the command-line search both show results in
// this order.
void sortSearchResult(QSortFilterProxyModel* proxy, Qt::SortOrder order);

} // namespace Tessora
