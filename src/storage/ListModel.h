#pragma once

#include <QAbstractTableModel>
#include <QSqlError>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace Tessora {

// The rows of one statement, read once from first to last and kept as the
// values the driver gave: the read-only model of every element list and
// search result. Showing, sorting and searching a list read the cells many
// times over, which costs nothing more here than an array access.
class ListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ListModel(QObject* parent = nullptr);

    // The statement the rows came from, and the values bound to it, so that
    // the list can be read again.
    QString statement() const { return m_statement; }
    QVariantList boundValues() const { return m_boundValues; }
    void setStatement(const QString& sql, const QVariantList& values);

    // Replaces the rows held (one reset): cells holds the rows one after the
    // other, columns.size() values each, titled by columns.
    void setRows(const QStringList& columns, QList<QVariant> cells);
    // Why the rows could not be read; invalid when they were. A model that
    // could not be read holds no rows.
    QSqlError lastError() const { return m_error; }
    void setFailed(const QSqlError& error);

    // The value in a cell, without an index: row and column must be in range.
    const QVariant& value(int row, int column) const
    {
        return m_cells[qsizetype(row) * m_columns.size() + column];
    }

    // The sort proxy asks for two indexes per comparison of a sort; the
    // base class checks them through the virtual row and column counts,
    // which costs more than the comparison itself.
    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString m_statement;
    QVariantList m_boundValues;
    QStringList m_columns;
    // Row after row, columnCount() cells each.
    QList<QVariant> m_cells;
    int m_rows = 0;
    QSqlError m_error;
};

} // namespace Tessora
