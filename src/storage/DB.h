#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QSqlQuery;
class QSqlQueryModel;
class QAbstractItemModel;

namespace Tessora {

class DBElement;
class DBElementData;

// One connection to one library: an SQLite file, or a database on a
// PostgreSQL server named by its address (see LibraryAddress). Callers write
// SQLite's SQL; on a server each statement is translated (PostgresDialect).
// Only the outermost transaction level reaches the engine; a rollback at an
// inner level dooms the whole transaction.
class DB
{
public:
    enum OpenResult
    {
        Opened = 0,
        CannotOpen = 1,
        Missing = 2,
        // Another program holds a lock on the file: it is sound, only busy.
        Locked = 3,
        // The server wants a password, or refused the one given.
        PasswordRefused = 4,
        // No server answers at the address.
        Unreachable = 5,
        // The server has no database of that name.
        NoSuchDatabase = 6,
        // The address asks for encryption (sslmode) the server does not offer.
        NoEncryption = 7
    };

    enum class Engine
    {
        SQLite,
        PostgreSQL
    };

    // The channel on which every commit on a server announces itself.
    static constexpr const char* ChangesChannel = "tessora_changes";

    using Values = QMap<QString, QVariant>;
    using Joins = QList<QPair<QString, QString>>;

    DB();
    virtual ~DB();

    // A file path or a server address.
    int open(const QString& location);
    // Opens a library that nothing done through this connection may change:
    // the source of an import, which belongs to another lab.
    int openReadOnly(const QString& location);
    // A new library file, or an empty database on a server, made ready for
    // createSchema().
    bool create(const QString& location);
    void close();
    bool isOpen() const;
    // The location it was opened with: a path or an address.
    QString fileName() const { return m_location; }
    Engine engine() const { return m_engine; }
    bool isServer() const { return m_engine == Engine::PostgreSQL; }
    // The password for the server, used by the next open() and kept for
    // reconnecting; never written anywhere.
    void setPassword(const QString& password) { m_password = password; }
    QSqlDatabase connection() const { return m_connection; }
    // False when this connection may not change the library: a file opened
    // read-only or that its owner may not write, a role that may only read,
    // a server that is a read-only replica.
    bool isWritable() const;
    // False when the library cannot be reached any more: a server that went
    // away or dropped the connection.
    bool isReachable() const;
    // Opens the same library again (with the password given before), after
    // its connection was lost; whatever the lost connection had not
    // committed is gone.
    bool reconnect();
    // Called after reconnect() made the connection again: whoever listened on
    // the lost one must listen anew.
    void setReconnected(std::function<void()> reconnected)
    {
        m_reconnected = std::move(reconnected);
    }
    // Whether another connection has committed to the library since the last
    // call (the first call only starts watching). On a server the channel
    // ChangesChannel tells this sooner; see subscribeToChanges().
    bool changedElsewhere();
    // Subscribes the connection's driver to ChangesChannel; false on a file.
    bool subscribeToChanges();
    // The names of the library's tables (lower case on a server).
    QStringList tables() const;
    // The names of a table's columns in their order; empty when it has none.
    QStringList columns(const QString& table) const;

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
    // Locks the row of table with the Id until the transaction ends, so that
    // a save that first compares the stored record with what it read is not
    // overtaken by another; true when the row exists. SQLite's write
    // transaction holds the whole file already.
    bool lockRow(const QString& table, int id);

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
    int openServer(const QString& address, bool readOnly);
    // A statement as the engine takes it.
    QString forEngine(const QString& sql) const;
    bool isLock(const QSqlError& error) const;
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
    QString m_location;
    Engine m_engine = Engine::SQLite;
    QString m_password;
    bool m_readOnly = false;
    std::function<void()> m_reconnected;
    qlonglong m_dataVersion = -1;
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
