#include "ListModel.h"

namespace Tessora {

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

void ListModel::setStatement(const QString& sql, const QVariantList& values)
{
    m_statement = sql;
    m_boundValues = values;
}

void ListModel::setRows(const QStringList& columns, QList<QVariant> cells)
{
    beginResetModel();
    m_columns = columns;
    m_cells = std::move(cells);
    m_rows = m_columns.isEmpty() ? 0 : int(m_cells.size() / m_columns.size());
    m_error = QSqlError();
    endResetModel();
}

void ListModel::setFailed(const QSqlError& error)
{
    beginResetModel();
    m_columns.clear();
    m_cells.clear();
    m_rows = 0;
    m_error = error;
    endResetModel();
}

QModelIndex ListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || row >= m_rows || column >= m_columns.size() || parent.isValid())
        return {};
    return createIndex(row, column);
}

int ListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const
{
    // Only the value itself: the view's own defaults for every other role.
    if ((role != Qt::DisplayRole && role != Qt::EditRole) || !index.isValid() ||
        index.model() != this)
        return {};
    return value(index.row(), index.column());
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace Tessora
