#pragma once

#include <QTableView>
#include <functional>

namespace Tessora {

class NaturalSortProxyModel;

// The read-only table of every element list. It shows its list model through
// its own natural-sort proxy; the slots below take rows and indexes of the
// list model, never of the proxy.
class DataTableView : public QTableView
{
    Q_OBJECT

public:
    explicit DataTableView(QWidget* parent = nullptr);

    NaturalSortProxyModel* proxyModel() const { return m_proxy; }

    // Shows model (not owned; null shows nothing and changes no other setting),
    // sorted by sortColumn. Column 0, the Id, is hidden. With a groupColumn the
    // rows are grouped by it and sorted by sortColumn within each group, while
    // the header's sort indicator shows sortColumn.
    virtual void setListModel(QAbstractItemModel* model, int sortColumn, Qt::SortOrder order,
                              int groupColumn = -1);
    void fetchAllRows();
    // Runs refill, which re-runs the list model's statement, and brings the
    // view up to date with all of its rows in the current sort order.
    void reloadListModel(const std::function<void()>& refill);
    // Sizes the visible columns, except the last, to their header texts and
    // to a sample of the rows, so that the cost does not grow with the list.
    void fitColumnsToSample();

public slots:
    // index and row belong to the list model.
    void setCurrentIndex(const QModelIndex& index);
    void selectRow(int row);

protected:
    bool viewportEvent(QEvent* event) override;

protected slots:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    NaturalSortProxyModel* m_proxy;
};

} // namespace Tessora
