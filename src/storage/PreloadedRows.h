#pragma once

#include "ChildRows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

namespace Tessora {

class DB;

// Rows read beforehand for many record graphs at once, one statement per table
// for a chunk of elements. While one exists, records loaded from its DB take
// their own rows, related rows and child selections from it when it covers
// them, instead of running a statement each; what it does not cover is read as
// usual. Covering an Id whose row is absent means the row is missing, exactly
// as a statement that returns nothing.
class PreloadedRows
{
public:
    using Rows = ChildRows::Rows;

    explicit PreloadedRows(DB* db);
    ~PreloadedRows();
    PreloadedRows(const PreloadedRows&) = delete;
    PreloadedRows& operator=(const PreloadedRows&) = delete;

    // The rows of table for the given Ids, found by the Id in column 0.
    void addRows(const QString& table, const Rows& rows, const QList<int>& ids);
    // The child selection of each of the parent Ids (a key from childrenKey or
    // joinedChildrenKey), grouped by the Id in groupColumn. Rows must come in
    // the order the selection would give them. Parents covered before keep
    // the children they had.
    void addChildren(const QString& key, const Rows& rows, int groupColumn,
                     const QList<int>& parentIds);

    // The child selection of one parent, rows in their order.
    void addChildren(const QString& key, int parentId, const Rows& rows);

    static QString childrenKey(const QString& childTable, const QString& parentTable);
    static QString joinedChildrenKey(const QString& childTable, const QString& linkColumn,
                                     const QString& viaTable, const QString& parentTable);

    // Whether any is in force: lets the usual path skip the look-ups.
    static bool active();
    // Whether rows preloaded for db hold the row of table with the Id (or know
    // it is missing).
    static bool covers(const DB* db, const QString& table, int id)
    {
        return active() && row(db, table, id);
    }
    // The row of table with the Id, when something preloaded for db covers it
    // (empty when it is missing); null otherwise.
    static const QVariantList* row(const DB* db, const QString& table, int id);
    // The rows selected by key for the parent, when covered; null otherwise.
    static const Rows* children(const DB* db, const QString& key, int parentId);

    // The Ids without repeats, in the order of their first appearance.
    static QList<int> distinct(const QList<int>& ids);
    // The Ids as the one value bound to json_each(?).
    static QString idList(const QList<int>& ids);
    // Every row of sql, whose one "?" stands for the list of Ids (json_each(?)).
    static Rows readForIds(DB* db, const QString& sql, const QList<int>& ids);

private:
    struct Table
    {
        QHash<int, QVariantList> rows;
        QSet<int> covered;
    };
    struct Children
    {
        QHash<int, Rows> groups;
        QSet<int> covered;
    };

    DB* m_db;
    QHash<QString, Table> m_tables;
    QHash<QString, Children> m_children;
};

} // namespace Tessora
