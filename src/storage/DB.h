#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;
class QSqlQueryModel;
class QAbstractItemModel;

namespace Tessora {

class DBElement;
class DBElementData;

// One connection to one library file. Only the outermost transaction level
// reaches SQLite; a rollback at an inner level dooms the whole transaction.
class DB
{
public:
    enum OpenResult
    {
        Opened = 0,
        CannotOpen = 1,
        Missing = 2,
        // Another program holds a lock on the file: it is sound, only busy.
        Locked = 3
    };

    using Values = QMap<QString, QVariant>;
    using Joins = QList<QPair<QString, QString>>;

    DB();
    virtual ~DB();

    int open(const QString& fileName);
    // Opens a file that nothing done through this connection may change: the
    // source of an import, which belongs to another lab.
    int openReadOnly(const QString& fileName);
    bool create(const QString& fileName);
    void close();
    bool isOpen() const;
    QString fileName() const;
    QSqlDatabase connection() const { return m_connection; }

    bool beginTransaction();
    bool commitTransaction();
    bool rollbackTransaction();
    int transactionDepth() const { return m_depth; }
    // True inside a transaction that a failed inner level has doomed: it can
    // only end in a rollback.
    bool transactionDoomed() const { return m_depth > 0 && m_rollbackMark; }
    // True when the last outermost transaction ended in a rollback or a failed
    // commit: the reliable way for callers of save() to learn that their
    // writes were discarded.
    bool lastTransactionFailed() const { return m_lastTransactionFailed; }
    bool vacuum();

    // A statement that fails, or a walk over its rows that ends in an error
    // rather than after the last row, is a failed read: it is noted here until
    // clearReadFailure(), so that no caller takes "could not read" for
    // "nothing there". Walk rows with next() for the error to be seen.
    bool next(QSqlQuery& query) const;
    bool readFailed() const { return !m_readFailure.isEmpty(); }
    // What could not be read, for a message: "table Digit could not be read".
    QString readFailure() const { return m_readFailure; }
    void clearReadFailure() { m_readFailure.clear(); }
    // Whether the last failure (of a read or a write) was a lock another
    // program holds on the file.
    bool lastFailureWasLock() const { return m_lockMet; }

    // Each returns a new, executed query owned by the caller.
    QSqlQuery* newQuery() const;
    QSqlQuery* exec(const QString& sql) const;
    QSqlQuery* selectAll(const QString& table) const;
    QSqlQuery* selectAll(const QString& table, const QString& orderBy) const;
    QSqlQuery* selectById(const QString& table, int id) const;
    QSqlQuery* selectWhere(const QString& table, const QString& column, int value) const;
    QSqlQuery* selectWhere(const QString& table, const QString& column, int value,
                           const QString& orderBy) const;
    QSqlQuery* execBound(const QString& sql, const QVariant& value) const;
    QSqlQuery* execBound(const QString& sql, const QVariantList& values) const;

    int insert(const QString& table, const Values& values, bool orIgnore = false);
    bool update(const QString& table, int id, const Values& values);
    bool deleteById(const QString& table, int id);
    void deleteAllRows(const QStringList& tables);
    void deleteAllRowsUnchecked(const QStringList& tables);
    int count(const QString& table) const;
    bool tableExists(const QString& name) const;
    bool exists(const QString& table, const QString& column, const QVariant& value) const;
    bool exists(const QString& table, const QString& column1, const QVariant& value1,
                const QString& column2, const QVariant& value2) const;

    // The persistence framework notes every row Id it gives or takes inside a
    // transaction. When that transaction is rolled back, save() still returns
    // the Ids it reached, but the next transaction on this DB first puts the
    // noted records back to the Ids they had before: a save retried with the
    // same records then inserts their rows again instead of updating rows
    // that the rollback removed.
    void noteIdChange(DBElementData* data, int previousId);
    // Children removed in memory whose rows an owner deleted inside a
    // transaction: kept until the outermost level ends. A commit frees them;
    // after a rollback they are put back into their owner's removed list, so
    // that a retried save deletes their rows again.
    void notePurged(DBElementData* owner, const QList<DBElement*>& elements);
    // Drops what was noted for data (which is going away), freeing its
    // purged children.
    void forget(DBElementData* data);

    // Cursors of the persistence framework: each distinct statement text is
    // prepared once and its query reused, since preparing costs SQLite more
    // than running a small lookup. An acquired query is executed with the
    // values bound and stays the caller's until given back with release().
    QSqlQuery* acquire(const QString& sql, const QVariantList& values) const;
    void release(QSqlQuery* query) const;

    // A read transaction around loading one record graph: SQLite then takes
    // its lock once instead of once per statement. Does nothing inside a
    // transaction or another read.
    class ReadScope
    {
    public:
        explicit ReadScope(DB* db);
        ~ReadScope();
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        DB* m_db;
        bool m_began = false;
    };

    // Each returns a new, fully fetched model with no parent, owned by the caller.
    QSqlQueryModel* queryModel(const QString& sql) const;
    QSqlQueryModel* queryModel(const QString& sql, const QVariant& value) const;
    QSqlQueryModel* queryModel(const QString& sql, const QVariantList& values) const;
    QSqlQueryModel* tableModel(const QString& table) const;
    QSqlQueryModel* tableModel(const QString& table, const QString& orderBy) const;
    QSqlQueryModel* tableModelWhere(const QString& table, const QString& column, int value) const;
    QSqlQueryModel* joinedTableModel(const QString& table, const Joins& joins) const;
    void refreshModel(QSqlQueryModel* model) const;

    static QString joinedSelect(const QString& table, const Joins& joins);
    static int idAtRow(const QAbstractItemModel* model, int row);
    static int rowOfId(const QAbstractItemModel* model, int id);
    static void fetchAll(QSqlQueryModel* model);

    // Every statement text sent to SQLite is appended to the sink while one is
    // set; tests use it to see exactly which transaction statements ran.
    void setTrace(QStringList* sink) { m_trace = sink; }
    // Like the trace, with the values bound to each statement: lets the
    // benchmark replay exactly what a save sent.
    struct Statement
    {
        QString sql;
        QVariantList values;
    };
    void setRecorder(QList<Statement>* sink) { m_recorder = sink; }

private:
    int openFile(const QString& fileName, bool acceptEmpty, bool readOnly = false);
    bool run(QSqlQuery& query, const QString& sql) const;
    bool runPrepared(QSqlQuery& query, const QString& sql, const QVariantList& values) const;
    bool runAlone(const QString& sql) const;
    // Notes a failed statement or step of sql; returns ok.
    bool noteRead(bool ok, const QSqlQuery& query, const QString& sql) const;
    void dropCursors();
    void transactionFailed();
    // Makes this DB the one that journals data, dropping what another noted.
    void keepJournalOf(DBElementData* data);
    // After a rollback: Ids back to what they were, purged children back
    // into their owners' removed lists.
    void restoreJournal();
    // After a commit: nothing to restore; the purged children are freed.
    void clearJournal();

    QSqlDatabase m_connection;
    int m_depth = 0;
    bool m_rollbackMark = false;
    bool m_lastTransactionFailed = false;
    QStringList* m_trace = nullptr;
    QList<Statement>* m_recorder = nullptr;
    mutable QHash<QString, QList<QSqlQuery*>> m_idleCursors;
    bool m_reading = false;
    QHash<DBElementData*, int> m_idChanges;
    QHash<DBElementData*, QList<DBElement*>> m_purged;
    bool m_restorePending = false;
    mutable QString m_readFailure;
    mutable bool m_lockMet = false;
};

} // namespace Tessora
