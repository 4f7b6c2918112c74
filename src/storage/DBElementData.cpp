/*
 * Loads and saves one record's row for the record classes: reads its own row, child rows and one
 * related row lazily, either from rows preloaded for its DB or through the DB's reused cursors,
 * and writes the row inside a transaction level of that DB. A save adopts the target DB, opens a
 * level, purges removed children, writes referenced records first so their Ids can be stored, then
 * writes the row and commits or rolls back that level. Id changes and purged children are reported
 * to the DB so that a rollback can restore them. ReferenceLoading is a scoped flag that marks
 * records built while it lives as references.
 */
#include "DBElementData.h"

#include "ChildRows.h"
#include "PreloadedRows.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

namespace Tessora {

namespace {
// Shared by all records; problems are dropped while no sink is set.
QStringList* problemSink = nullptr;
// Set only while a ReferenceLoading lives; the Id constructor copies it into m_reference.
bool loadingReferences = false;

// The row of table with the Id when rows preloaded for db cover it.
const QVariantList* preloadedRow(const DB* db, const QString& table, int id)
{
    // Null when db is null or no preloading is active, so callers fall back to a select.
    return db && PreloadedRows::active() ? PreloadedRows::row(db, table, id) : nullptr;
}

// Walks the preloaded children under key when rows preloaded for the
// record's DB cover them; false when they must be selected.
bool selectPreloaded(DBElementData& data, const QString& key)
{
    // The row list is pointed to by selectRows, not copied, so it must outlive the walk over the
    // children.
    const QList<QVariantList>* rows = PreloadedRows::children(data.db(), key, data.id());
    if (rows)
        data.selectRows(*rows);
    return rows;
}
} // namespace

// Saves the previous flag so nested scopes restore it in reverse order.
DBElementData::ReferenceLoading::ReferenceLoading() : m_previous(loadingReferences)
{
    loadingReferences = true;
}

DBElementData::ReferenceLoading::~ReferenceLoading()
{
    loadingReferences = m_previous;
}

DBElementData::DBElementData(const char* table) : m_table(table) {}

DBElementData::DBElementData(const char* table, int id, DB* db)
    : m_table(table), m_id(id), m_db(db), m_reference(loadingReferences)
{
}

// A child built while its parent walks children takes the current row of that walk. Column 0 holds
// the Id. Without a walk it stays unsaved with Id 0.
DBElementData::DBElementData(const char* table, const DBElementData& parent)
    : m_table(table), m_db(parent.m_db)
{
    // m_childRow was advanced by nextChild(), so it indexes the current preloaded row.
    if (parent.m_childRows) {
        m_row = parent.m_childRows->value(parent.m_childRow);
    } else if (parent.m_children && parent.m_children->isValid()) {
        m_row = ChildRows::currentRow(*parent.m_children, parent.m_childColumns);
    } else {
        return;
    }
    m_rowRead = true;
    m_id = m_row.value(0).toInt();
}

// Without keepId the copy is a new record that is not a reference; saving it inserts a row.
DBElementData::DBElementData(const DBElementData& other, bool keepId)
    : m_table(other.m_table), m_id(keepId ? other.m_id : 0), m_db(other.m_db),
      m_reference(keepId && other.m_reference)
{
}

DBElementData::~DBElementData()
{
    // Drops the Id and purged children the DB noted for this record, so a later rollback does not
    // reach a deleted object.
    if (m_journal)
        m_journal->forget(this);
    releaseQueries();
    discardRemoved();
}

void DBElementData::assign(const DBElementData& other)
{
    // The cached row belongs to the old Id; dropping it makes value() read the new one.
    releaseQueries();
    m_id = other.m_id;
    m_db = other.m_db;
    m_reference = other.m_reference;
}

QVariantList DBElementData::firstRow(const QString& sql, int id) const
{
    // Read failures are noted by next(); an empty list means no row or a failed read.
    QSqlQuery* query = m_db->acquire(sql, {id});
    QVariantList row;
    if (m_db->next(*query))
        row = ChildRows::currentRow(*query, query->record().count());
    m_db->release(query);
    return row;
}

QVariant DBElementData::value(int column)
{
    // An unsaved record has no row, so every column is null.
    if (m_id == 0)
        return {};
    if (!m_rowRead) {
        // Marked before reading, so a missing row is not selected again on each call.
        m_rowRead = true;
        const QString table = QString::fromLatin1(m_table);
        const QVariantList* preloaded = preloadedRow(m_db, table, m_id);
        if (preloaded)
            m_row = *preloaded;
        else if (m_db)
            m_row = firstRow(QStringLiteral("SELECT * FROM %1 WHERE Id = ?").arg(table), m_id);
    }
    // A column past the end of the row, or an empty row, gives a null QVariant.
    return m_row.value(column);
}

void DBElementData::selectChildrenWith(const QString& sql)
{
    releaseChildren();
    if (!m_db)
        return;
    // Kept apart from m_db so the cursor goes back to the DB that gave it, even after adopt()
    // changes m_db.
    m_childrenDb = m_db;
    m_children = m_db->acquire(sql, {m_id});
    m_childColumns = m_children->record().count();
}

void DBElementData::selectChildren(const QString& childTable)
{
    if (m_db && PreloadedRows::active() &&
        selectPreloaded(*this,
                        PreloadedRows::childrenKey(childTable, QString::fromLatin1(m_table))))
        return;
    // The child's column named after this table holds this record's Id: for child table Digit and
    // table Sample this runs SELECT * FROM Digit WHERE Digit.Sample = ?.
    selectChildrenWith(QStringLiteral("SELECT * FROM %1 WHERE %1.%2 = ?")
                           .arg(childTable, QString::fromLatin1(m_table)));
}

void DBElementData::selectChildren(const QString& childTable, const QString& orderBy)
{
    // Preloaded children come in the order the selection gives.
    if (m_db && PreloadedRows::active() &&
        selectPreloaded(*this,
                        PreloadedRows::childrenKey(childTable, QString::fromLatin1(m_table))))
        return;
    selectChildrenWith(QStringLiteral("SELECT * FROM %1 WHERE %1.%2 = ? ORDER BY %3")
                           .arg(childTable, QString::fromLatin1(m_table), orderBy));
}

void DBElementData::selectJoinedChildren(const QString& childTable, const QString& linkColumn,
                                         const QString& viaTable)
{
    if (m_db && PreloadedRows::active() &&
        selectPreloaded(*this, PreloadedRows::joinedChildrenKey(childTable, linkColumn, viaTable,
                                                                QString::fromLatin1(m_table))))
        return;
    // Each child row meets at most one row of viaTable, the one whose Id it
    // holds, so no row can come twice and DISTINCT, which would make SQLite
    // build a temporary index on every run, is left out.
    selectChildrenWith(QStringLiteral("SELECT %1.* FROM %1 INNER JOIN %3 ON "
                                      "%1.%2 = %3.Id WHERE %3.%4 = ?")
                           .arg(childTable, linkColumn, viaTable, QString::fromLatin1(m_table)));
}

void DBElementData::selectRows(const QList<QVariantList>& rows)
{
    releaseChildren();
    m_childRows = &rows;
    // Starts before the first row; the first nextChild() moves to row 0. With two rows the calls
    // return true, true, false.
    m_childRow = -1;
}

bool DBElementData::nextChild()
{
    if (m_childRows)
        return ++m_childRow < m_childRows->size();
    return m_children && m_childrenDb->next(*m_children);
}

void DBElementData::releaseChildren()
{
    if (m_children)
        m_childrenDb->release(m_children);
    m_children = nullptr;
    m_childrenDb = nullptr;
    m_childRows = nullptr;
}

void DBElementData::selectRelated(const QString& table, int id)
{
    // Cleared first so a failed lookup never leaves the previous related row readable.
    m_related.clear();
    m_relatedRead = false;
    if (!m_db)
        return;
    if (const QVariantList* preloaded = preloadedRow(m_db, table, id))
        m_related = *preloaded;
    else
        m_related = firstRow(QStringLiteral("SELECT * FROM %1 WHERE Id = ?").arg(table), id);
    // An empty result, a missing or unreadable row, makes relatedValue() return null.
    m_relatedRead = !m_related.isEmpty();
}

QVariant DBElementData::relatedValue(int column) const
{
    return m_relatedRead ? m_related.value(column) : QVariant();
}

void DBElementData::releaseQueries()
{
    releaseChildren();
    m_row.clear();
    m_rowRead = false;
    m_related.clear();
    m_relatedRead = false;
}

void DBElementData::setProblemSink(QStringList* sink)
{
    problemSink = sink;
}

void DBElementData::reportProblem(const QString& problem) const
{
    if (problemSink)
        problemSink->append(
            QStringLiteral("%1 %2: %3").arg(QString::fromLatin1(m_table)).arg(m_id).arg(problem));
}

void DBElementData::reportMissing(const char* column, const QVariant& value) const
{
    if (problemSink)
        reportProblem(QStringLiteral("%1 %2 not found")
                          .arg(QString::fromLatin1(column),
                               value.isNull() ? QStringLiteral("NULL") : value.toString()));
}

bool DBElementData::saveRow(DB::Values values)
{
    if (!m_db)
        return false;
    // A positive Id means the row exists, so only its columns change.
    if (m_id > 0)
        return m_db->update(QString::fromLatin1(m_table), m_id, values);
    // Noted before the insert overwrites the Id, so a rollback can put the record back to it and a
    // retry inserts again.
    m_db->noteIdChange(this, m_id);
    m_id = m_db->insert(QString::fromLatin1(m_table), values);
    return m_id > 0;
}

bool DBElementData::saveRowWithParent(const ParentLink& parent, DB::Values values)
{
    // The column named after the parent's table gets the parent's Id, or NULL without a parent; an
    // empty table name skips it.
    if (!parent.table.isEmpty())
        values[parent.table] = parent.parent ? QVariant(parent.parent->id()) : QVariant();
    return saveRow(values);
}

bool DBElementData::saveRowWithRefs(const Refs& refs, DB::Values values)
{
    bool ok = true;
    for (auto it = refs.cbegin(); it != refs.cend(); ++it) {
        if (it.value()) {
            // Referenced records are saved first; their new Ids are written into this row.
            const int id = it.value()->save(m_db);
            // save() runs before ok is tested, so every reference is saved even after one fails.
            ok = id > 0 && ok;
            values[it.key()] = id;
        } else {
            // A dangling reference from a damaged file: the row cannot be written.
            values[it.key()] = QVariant();
            ok = false;
        }
    }
    // The row is written even when a reference failed, inside the same transaction, which the
    // failure dooms.
    return saveRow(values) && ok;
}

bool DBElementData::saveRowWithParentAndRefs(const ParentLink& parent, const Refs& refs,
                                             DB::Values values)
{
    if (!parent.table.isEmpty())
        values[parent.table] = parent.parent ? QVariant(parent.parent->id()) : QVariant();
    return saveRowWithRefs(refs, values);
}

void DBElementData::adopt(DB* db)
{
    // Moving to another DB drops the old Id, so the next save inserts a fresh row there, not a
    // reference.
    if (db != m_db) {
        m_db = db;
        m_id = 0;
        m_reference = false;
    }
}

bool DBElementData::beginSave(DB* db)
{
    adopt(db);
    // With no DB the removed children are still freed, since no rows can be deleted.
    if (!m_db) {
        purgeRemoved();
        return false;
    }
    // The level opens before purging, so the deletions fall inside it and are noted for a
    // rollback.
    m_db->beginTransaction();
    return purgeRemoved();
}

void DBElementData::endSave(bool ok)
{
    if (!m_db)
        return;
    // A rollback at an inner level dooms the whole transaction, not just this save.
    if (ok)
        m_db->commitTransaction();
    else
        m_db->rollbackTransaction();
}

int DBElementData::saveRecordWith(DB* db, const ParentLink* parent, const Refs* refs,
                                  const DB::Values& values)
{
    // Nothing is written when storedIn(db) holds; the current Id is returned.
    if (storedIn(db))
        return m_id;
    adopt(db);
    if (!m_db)
        return m_id;
    m_db->beginTransaction();
    bool ok = purgeRemoved();
    if (parent && refs)
        ok = saveRowWithParentAndRefs(*parent, *refs, values) && ok;
    else if (parent)
        ok = saveRowWithParent(*parent, values) && ok;
    else
        ok = saveRow(values) && ok;
    endSave(ok);
    // The Id stays even after a rollback; callers learn of failure through
    // DB::lastTransactionFailed().
    return m_id;
}

int DBElementData::saveRecord(DB* db, const DB::Values& values)
{
    return saveRecordWith(db, nullptr, nullptr, values);
}

int DBElementData::saveRecord(DB* db, const ParentLink& parent, const DB::Values& values)
{
    return saveRecordWith(db, &parent, nullptr, values);
}

int DBElementData::saveRecord(DB* db, const ParentLink& parent, const Refs& refs,
                              const DB::Values& values)
{
    return saveRecordWith(db, &parent, &refs, values);
}

bool DBElementData::deleteRow()
{
    // An unsaved record has nothing to delete, so this counts as success.
    if (m_id < 1)
        return true;
    const bool ok = m_db && m_db->deleteById(QString::fromLatin1(m_table), m_id);
    // Noted before the Id is cleared, so a rollback restores the Id of the row it brings back.
    if (m_db)
        m_db->noteIdChange(this, m_id);
    m_id = 0;
    return ok;
}

void DBElementData::markRemoved(DBElement* element)
{
    // This record now owns the element; purgeRemoved() or discardRemoved() deletes it.
    if (element)
        m_removed.append(element);
}

bool DBElementData::purgeRemoved()
{
    bool ok = true;
    // The list is emptied before any remove() runs, so nothing is removed twice.
    const QList<DBElement*> removed = std::exchange(m_removed, {});
    for (DBElement* element : removed)
        ok = element->remove() && ok;
    // A rollback brings the rows back: the DB keeps the elements until the
    // outermost level ends, so that a retried save deletes them again.
    if (m_db && m_db->transactionDepth() > 0)
        m_db->notePurged(this, removed);
    else
        qDeleteAll(removed);
    return ok;
}

void DBElementData::discardRemoved()
{
    // Frees the elements without deleting their rows.
    qDeleteAll(m_removed);
    m_removed.clear();
}

void DBElementData::beginRemove()
{
    if (m_db)
        m_db->beginTransaction();
}

void DBElementData::endRemove(bool ok)
{
    endSave(ok);
}

bool DBElementData::removeSelf()
{
    // Removed children go first; both steps run even when the first fails.
    const bool purged = purgeRemoved();
    const bool deleted = deleteRow();
    return purged && deleted;
}

} // namespace Tessora
