#include "ChildRows.h"

#include "DB.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Tessora {

ChildRows::ChildRows(const Rows& rows, int groupColumn)
{
    for (const QVariantList& row : rows)
        m_groups[row.value(groupColumn).toInt()].append(row);
}

ChildRows::Rows ChildRows::read(DB* db, const QString& sql, const QVariant& value)
{
    Rows rows;
    if (!db)
        return rows;
    QSqlQuery* query = db->acquire(sql, {value});
    const int columns = query->record().count();
    while (db->next(*query))
        rows.append(currentRow(*query, columns));
    db->release(query);
    return rows;
}

QVariantList ChildRows::currentRow(const QSqlQuery& query, int columns)
{
    QVariantList row;
    row.reserve(columns);
    for (int column = 0; column < columns; ++column)
        row.append(query.value(column));
    return row;
}

const ChildRows::Rows& ChildRows::rowsOf(int parentId) const
{
    static const Rows none;
    const auto group = m_groups.constFind(parentId);
    return group == m_groups.cend() ? none : *group;
}

} // namespace Tessora
