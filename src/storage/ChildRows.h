#pragma once

#include <QHash>
#include <QList>
#include <QVariant>

class QSqlQuery;

namespace Tessora {

class DB;

// The rows of one child table for a whole record graph, read with one
// statement and handed out by the Id of the row they belong to. Loading a
// graph this way costs a statement per table instead of one per parent row.
class ChildRows
{
public:
    using Rows = QList<QVariantList>;

    ChildRows() = default;
    // Groups rows by the Id in groupColumn, keeping their order within a group.
    ChildRows(const Rows& rows, int groupColumn);

    // Every row of sql, whose one "?" is bound to value, through a pooled cursor.
    static Rows read(DB* db, const QString& sql, const QVariant& value);

    // The current row of an executed query, every column.
    static QVariantList currentRow(const QSqlQuery& query, int columns);

    // Rows in the order of their Ids (column 0).
    static Rows inIdOrder(const Rows& rows);
    // Rows in the order of the number in column, rows of equal number in the
    // order of their Ids.
    static Rows sortedBy(const Rows& rows, int column);

    // The rows whose group column holds parentId; empty when there are none.
    const Rows& rowsOf(int parentId) const;

private:
    QHash<int, Rows> m_groups;
};

} // namespace Tessora
