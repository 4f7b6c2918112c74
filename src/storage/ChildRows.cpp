#include "ChildRows.h"

#include "DB.h"
#include "SqliteStatement.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace Tessora {

ChildRows::ChildRows(const Rows& rows, int groupColumn)
{
    // A chunk's rows fall into thousands of groups: growing the table as
    // they come would rehash it again and again.
    m_groups.reserve(rows.size());
    for (const QVariantList& row : rows)
        m_groups[row.value(groupColumn).toInt()].append(row);
}

namespace {

// The rows of a file's statement that the driver has run, read straight from
// SQLite. False when a step fails.
bool readFromSqlite(DB* db, QSqlQuery& query, sqlite3_stmt* statement, int columns,
                    ChildRows::Rows& rows)
{
    return !db->next(query) || SqliteStatement::readRows(statement, [&] {
        rows.append(SqliteStatement::row(statement, columns));
    });
}

} // namespace

ChildRows::Rows ChildRows::read(DB* db, const QString& sql, const QVariant& value)
{
    Rows rows;
    if (!db)
        return rows;
    QSqlQuery* query = db->acquire(sql, {value});
    const int columns = query->record().count();
    sqlite3_stmt* statement = SqliteStatement::of(*query);
    if (statement && !readFromSqlite(db, *query, statement, columns, rows)) {
        // The driver runs it again, and notes the failure as for every read.
        rows.clear();
        db->release(query);
        query = db->acquire(sql, {value});
        statement = nullptr;
    }
    if (!statement)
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

namespace {

// Each sort key is read from its variant once, not at every comparison.
template <class Key> ChildRows::Rows ordered(const ChildRows::Rows& rows, Key key)
{
    std::vector<std::pair<decltype(key(rows.first())), qsizetype>> keys;
    keys.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.emplace_back(key(rows.at(i)), i);
    std::sort(keys.begin(), keys.end());
    ChildRows::Rows sorted;
    sorted.reserve(rows.size());
    for (const auto& entry : keys)
        sorted.append(rows.at(entry.second));
    return sorted;
}

} // namespace

ChildRows::Rows ChildRows::inIdOrder(const Rows& rows)
{
    if (rows.isEmpty())
        return rows;
    return ordered(rows, [](const QVariantList& row) { return row.value(0).toLongLong(); });
}

ChildRows::Rows ChildRows::sortedBy(const Rows& rows, int column)
{
    if (rows.isEmpty())
        return rows;
    return ordered(rows, [column](const QVariantList& row) {
        return std::pair(row.value(column).toDouble(), row.value(0).toLongLong());
    });
}

const ChildRows::Rows& ChildRows::rowsOf(int parentId) const
{
    static const Rows none;
    const auto group = m_groups.constFind(parentId);
    return group == m_groups.cend() ? none : *group;
}

} // namespace Tessora
