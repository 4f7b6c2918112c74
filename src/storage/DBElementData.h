#pragma once

#include "DB.h"
#include "DBElement.h"

#include <QList>
#include <QMap>
#include <QVariant>
#include <utility>

class QSqlQuery;

namespace Tessora {

// The persistence part every record embeds: table, Id, DB, the lazily read
// row, the current child selection and the children removed in memory.
class DBElementData
{
public:
    // The parent a child row refers to through the column named after the
    // parent's table; the parent may be null (the column is then NULL).
    struct ParentLink
    {
        QString table;
        const DBElement* parent = nullptr;
    };
    // Referenced records saved before this row, by column.
    using Refs = QMap<QString, DBElement*>;

    // While one exists, records loaded by Id are marked as references to
    // the stored rows they were read from: saving such a record into the
    // library it came from writes nothing, for its rows are there already.
    // For holders that only refer to a record and never change it; what no
    // holder needs, such as a manipulation's tree, is then left unread.
    // Copies that keep the Id keep the mark; saving into another library
    // drops it.
    class ReferenceLoading
    {
    public:
        ReferenceLoading();
        ~ReferenceLoading();
        ReferenceLoading(const ReferenceLoading&) = delete;
        ReferenceLoading& operator=(const ReferenceLoading&) = delete;

    private:
        bool m_previous;
    };

    explicit DBElementData(const char* table);
    DBElementData(const char* table, int id, DB* db);
    // Loads from the row on which the parent's child cursor stands.
    DBElementData(const char* table, const DBElementData& parent);
    DBElementData(const DBElementData& other, bool keepId);
    virtual ~DBElementData();
    virtual void assign(const DBElementData& other);

    DBElementData(const DBElementData&) = delete;
    DBElementData& operator=(const DBElementData&) = delete;

    const char* table() const { return m_table; }
    int id() const { return m_id; }
    DB* db() const { return m_db; }
    // Loaded while references were: records whose content below their own
    // row no holder needs may leave it unread.
    bool isReference() const { return m_reference; }
    // A reference to rows db holds already, which saving leaves as they are.
    bool storedIn(const DB* db) const
    {
        return m_reference && db == m_db && m_id > 0 && m_removed.isEmpty();
    }

    // Reading
    QVariant value(int column);
    void selectChildren(const QString& childTable);
    void selectChildren(const QString& childTable, const QString& orderBy);
    void selectJoinedChildren(const QString& childTable, const QString& linkColumn,
                              const QString& viaTable);
    // Walks rows read beforehand (one group of a ChildRows, which must outlive
    // the walk) as if they were a child selection.
    void selectRows(const QList<QVariantList>& rows);
    bool nextChild();
    void selectRelated(const QString& table, int id);
    QVariant relatedValue(int column) const;
    void releaseQueries();

    // Loading never stops at a damaged row; while a sink is set, each row
    // that refers to a missing row (or closes a loop) is described there as
    // "<table> <id>: <problem>".
    static void setProblemSink(QStringList* sink);
    void reportProblem(const QString& problem) const;
    // "<column> <value> not found".
    void reportMissing(const char* column, const QVariant& value) const;

    // Writing
    bool saveRow(DB::Values values);
    bool saveRowWithParent(const ParentLink& parent, DB::Values values);
    bool saveRowWithRefs(const Refs& refs, DB::Values values);
    bool saveRowWithParentAndRefs(const ParentLink& parent, const Refs& refs, DB::Values values);
    bool beginSave(DB* db);
    void endSave(bool ok);
    int saveRecord(DB* db, const DB::Values& values);
    int saveRecord(DB* db, const ParentLink& parent, const DB::Values& values);
    int saveRecord(DB* db, const ParentLink& parent, const Refs& refs, const DB::Values& values);
    template <class T> bool saveAll(const QList<T*>& list)
    {
        bool ok = true;
        for (T* element : list)
            ok = element->save(m_db) > 0 && ok;
        return ok;
    }

    // Removing
    bool deleteRow();
    template <class T> static bool removeAll(const QList<T*>& list)
    {
        bool ok = true;
        for (T* element : list)
            ok = element->remove() && ok;
        return ok;
    }
    template <class T> static bool removeAllSkipNull(const QList<T*>& list)
    {
        bool ok = true;
        for (T* element : list)
            if (element)
                ok = element->remove() && ok;
        return ok;
    }
    void markRemoved(DBElement* element);
    bool purgeRemoved();
    void discardRemoved();
    // Hands the removed elements to the caller, who then owns them.
    QList<DBElement*> takeRemoved() { return std::exchange(m_removed, {}); }
    const QList<DBElement*>& removedElements() const { return m_removed; }
    // Replaces the removed elements without freeing any: an editor's undo
    // puts back lists it took before.
    void setRemovedElements(const QList<DBElement*>& removed) { m_removed = removed; }
    void beginRemove();
    void endRemove(bool ok);
    bool removeSelf();

private:
    friend class DB;

    void adopt(DB* db);
    int saveRecordWith(DB* db, const ParentLink* parent, const Refs* refs,
                       const DB::Values& values);

    const char* m_table;
    int m_id = 0;
    DB* m_db = nullptr;
    void selectChildrenWith(const QString& sql);
    void releaseChildren();
    // Reads the first row of a statement through a pooled cursor.
    QVariantList firstRow(const QString& sql, int id) const;

    // The record's own row, read once; a snapshot rather than a live cursor so
    // that the parent may move on to the next child at once.
    QVariantList m_row;
    bool m_rowRead = false;
    // A pooled cursor of m_childrenDb, which may differ from m_db once a save
    // into another file has adopted that one.
    QSqlQuery* m_children = nullptr;
    DB* m_childrenDb = nullptr;
    int m_childColumns = 0;
    // Or rows read beforehand, and the one the walk stands on.
    const QList<QVariantList>* m_childRows = nullptr;
    qsizetype m_childRow = -1;
    QVariantList m_related;
    bool m_relatedRead = false;
    QList<DBElement*> m_removed;
    bool m_reference = false;
    // The DB that noted a change of m_id, or purged children, during its
    // current transaction.
    DB* m_journal = nullptr;
};

} // namespace Tessora
