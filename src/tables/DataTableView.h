#pragma once

#include <QTableView>

class QAction;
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
    // view up to date with all of its rows: reorder, when given, sorts the
    // rows, which arrive in the list model's order; otherwise they are sorted
    // as before.
    void reloadListModel(const std::function<void()>& refill,
                         const std::function<void()>& reorder = {});
    // Sizes the visible columns, except the last, to their header texts and
    // to a sample of the rows, so that the cost does not grow with the list.
    void fitColumnsToSample();
    // Columns that hold only numbers (years, counts) take the width of their
    // contents; the text columns share the rest of the width.
    void fitNumberColumns();
    // Whether setListModel fits the number columns (on by default); off for
    // owners that hide columns after it and then size the rest themselves.
    void setFitsNumberColumnsOnShow(bool fits) { m_fitsNumberColumnsOnShow = fits; }
    // The visible columns in on-screen order.
    QList<int> visibleColumns() const;
    // The selected rows as tab-separated text, in on-screen order: a line of
    // the visible column titles, then one line per row. Empty when no row is
    // selected.
    QString selectedRowsText() const;
    // A new "Export as CSV..." action, not yet connected, owned by parent.
    static QAction* newExportCsvAction(QObject* parent);
    // This view's own, connected to exportCsv, for context menus.
    QAction* exportCsvAction() const { return m_exportCsvAction; }

public slots:
    // Asks for a file name and writes every row, as shown, as comma-separated
    // values; a failed write is reported.
    void exportCsv();
    // index and row belong to the list model.
    void setCurrentIndex(const QModelIndex& index);
    void selectRow(int row);

protected:
    bool viewportEvent(QEvent* event) override;
    // The grid is drawn here rather than by QTableView, which draws each
    // line pixel by pixel (some 100,000 instructions for a line across a
    // 1,000-pixel table); the lines are QTableView's, filled as rectangles.
    // They are those of a table showing both headers, as this one always
    // does (with a header hidden, QTableView adds an outer line).
    void paintEvent(QPaintEvent* event) override;
    // Copy puts the selected rows on the clipboard.
    void keyPressEvent(QKeyEvent* event) override;

protected slots:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

private:
    // The rows looked at when sizing columns: a sample, so that the cost does
    // not grow with the list.
    QList<int> sampleRows() const;
    void fitColumnTo(int column, const QList<int>& sample);
    // The part of a dirty area that the table's rows and columns cover.
    QRect gridArea(QRect dirtyArea) const;
    // The grid lines within area of the sections of one header: below the
    // rows or beside the columns.
    void paintLines(QPainter* painter, const QRect& area, const QColor& color,
                    Qt::Orientation header) const;

    NaturalSortProxyModel* m_proxy;
    QAction* m_exportCsvAction;
    bool m_fitsNumberColumnsOnShow = true;
};

} // namespace Tessora
