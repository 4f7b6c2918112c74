#include "PreloadedRows.h"

#include "DB.h"

namespace Tessora {

namespace {

// The preloaded rows in force, the latest last; a handful at most (an
// experiment's chunk holds its manipulations' and morphologies').
QList<PreloadedRows*>& installed()
{
    static QList<PreloadedRows*> list;
    return list;
}

} // namespace

QList<int> PreloadedRows::distinct(const QList<int>& ids)
{
    QList<int> distinct;
    distinct.reserve(ids.size());
    QSet<int> seen;
    for (int id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            distinct.append(id);
        }
    }
    return distinct;
}

QString PreloadedRows::idList(const QList<int>& ids)
{
    QStringList texts;
    texts.reserve(ids.size());
    for (int id : ids)
        texts.append(QString::number(id));
    return QLatin1Char('[') + texts.join(QLatin1Char(',')) + QLatin1Char(']');
}

PreloadedRows::PreloadedRows(DB* db) : m_db(db)
{
    installed().append(this);
}

PreloadedRows::~PreloadedRows()
{
    installed().removeOne(this);
}

void PreloadedRows::addRows(const QString& table, const Rows& rows, const QList<int>& ids)
{
    Table& entry = m_tables[table];
    entry.rows.reserve(entry.rows.size() + rows.size());
    entry.covered.reserve(entry.covered.size() + ids.size());
    for (const QVariantList& row : rows)
        entry.rows.insert(row.value(0).toInt(), row);
    for (int id : ids)
        entry.covered.insert(id);
}

void PreloadedRows::addChildren(const QString& key, const Rows& rows, int groupColumn,
                                const QList<int>& parentIds)
{
    Children& entry = m_children[key];
    entry.covered.reserve(entry.covered.size() + parentIds.size());
    entry.groups.reserve(entry.groups.size() + parentIds.size());
    QSet<int> fresh;
    fresh.reserve(parentIds.size());
    for (int id : parentIds) {
        if (!entry.covered.contains(id)) {
            entry.covered.insert(id);
            fresh.insert(id);
        }
    }
    for (const QVariantList& row : rows) {
        const int parent = row.value(groupColumn).toInt();
        if (fresh.contains(parent))
            entry.groups[parent].append(row);
    }
}

void PreloadedRows::addChildren(const QString& key, int parentId, const Rows& rows)
{
    Children& entry = m_children[key];
    if (entry.covered.contains(parentId))
        return;
    entry.covered.insert(parentId);
    if (!rows.isEmpty())
        entry.groups.insert(parentId, rows);
}

QString PreloadedRows::childrenKey(const QString& childTable, const QString& parentTable)
{
    return childTable + QLatin1Char('.') + parentTable;
}

QString PreloadedRows::joinedChildrenKey(const QString& childTable, const QString& linkColumn,
                                         const QString& viaTable, const QString& parentTable)
{
    return childTable + QLatin1Char('.') + linkColumn + QLatin1Char('>') + viaTable +
           QLatin1Char('.') + parentTable;
}

bool PreloadedRows::active()
{
    return !installed().isEmpty();
}

const QVariantList* PreloadedRows::row(const DB* db, const QString& table, int id)
{
    static const QVariantList missing;
    for (const PreloadedRows* preloaded : std::as_const(installed())) {
        if (preloaded->m_db != db)
            continue;
        const auto entry = preloaded->m_tables.constFind(table);
        if (entry == preloaded->m_tables.cend() || !entry->covered.contains(id))
            continue;
        const auto found = entry->rows.constFind(id);
        return found == entry->rows.cend() ? &missing : &*found;
    }
    return nullptr;
}

const PreloadedRows::Rows* PreloadedRows::children(const DB* db, const QString& key, int parentId)
{
    for (const PreloadedRows* preloaded : std::as_const(installed())) {
        if (preloaded->m_db != db)
            continue;
        const auto entry = preloaded->m_children.constFind(key);
        if (entry == preloaded->m_children.cend() || !entry->covered.contains(parentId))
            continue;
        static const Rows none;
        const auto group = entry->groups.constFind(parentId);
        return group == entry->groups.cend() ? &none : &*group;
    }
    return nullptr;
}

PreloadedRows::Rows PreloadedRows::readForIds(DB* db, const QString& sql, const QList<int>& ids)
{
    if (ids.isEmpty())
        return {};
    // An Id listed twice would bring its rows twice.
    return ChildRows::read(db, sql, idList(distinct(ids)));
}

} // namespace Tessora
