#include "DB.h"

#include "DBElementData.h"
#include "LibraryAddress.h"
#include "ListModel.h"
#include "PostgresDialect.h"
#include "SqliteStatement.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace Tessora {

namespace {

// SQLite's codes for a lock held by another connection (busy, locked), also
// in their extended forms.
bool isSqliteLock(const QSqlError& error)
{
    bool number = false;
    const int code = error.nativeErrorCode().toInt(&number);
    return number && ((code & 0xff) == 5 || (code & 0xff) == 6);
}

// PostgreSQL's states for a transaction another one overtook or deadlocked
// with, and for a lock not granted.
bool isPostgresLock(const QSqlError& error)
{
    static const QStringList states = {QStringLiteral("40001"), QStringLiteral("40P01"),
                                       QStringLiteral("55P03")};
    return states.contains(error.nativeErrorCode());
}

// Whether a server's error says the connection itself is gone.
bool isConnectionLost(const QSqlError& error)
{
    const QString text = error.databaseText();
    return text.contains(QLatin1String("server closed the connection")) ||
           text.contains(QLatin1String("no connection to the server")) ||
           text.contains(QLatin1String("terminating connection")) ||
           text.contains(QLatin1String("connection to server was lost"));
}

// What a failed connection to a server means for the user, from libpq's text.
int serverOpenFailure(const QSqlError& error)
{
    const QString text = error.databaseText() + error.driverText();
    if (text.contains(QLatin1String("password")) || text.contains(QLatin1String("authentication")))
        return DB::PasswordRefused;
    if (text.contains(QLatin1String("does not exist")) && text.contains(QLatin1String("database")))
        return DB::NoSuchDatabase;
    if (text.contains(QLatin1String("does not support SSL")))
        return DB::NoEncryption;
    if (text.contains(QLatin1String("could not connect")) ||
        text.contains(QLatin1String("could not translate host name")) ||
        text.contains(QLatin1String("Connection refused")) ||
        text.contains(QLatin1String("timeout expired")) ||
        text.contains(QLatin1String("No such file or directory")))
        return DB::Unreachable;
    return DB::CannotOpen;
}

// The table a failed statement could not read, for a message: the one SQLite
// found missing, else the first the statement reads; empty when it names none.
QString tableRead(const QString& sql, const QSqlError& error)
{
    static const QRegularExpression missing(QStringLiteral("no such table: (?:\\w+\\.)?(\\w+)"));
    const QRegularExpressionMatch absent = missing.match(error.databaseText());
    if (absent.hasMatch())
        return absent.captured(1);
    static const QRegularExpression from(
        QStringLiteral("\\b(?:FROM|JOIN)\\s+(?:main\\.|temp\\.)?[\\[\"']?(\\w+)|\\b(?:table_info|"
                       "index_list)\\(\\[?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = from.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString table = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        // A table-valued function reads no table of the file.
        if (!table.startsWith(QLatin1String("json_")))
            return table;
    }
    return QString();
}

// What a failed read of sql could not read, for a message.
QString readFailureText(const QString& sql, const QSqlError& error, bool server)
{
    if (server && isConnectionLost(error))
        return QStringLiteral("the connection to the server was lost");
    const QString table = tableRead(sql, error);
    return table.isEmpty() ? QStringLiteral("the file could not be read")
                           : QStringLiteral("table %1 could not be read").arg(table);
}

// The SQLite connection under Qt's driver; null on a server.
sqlite3* sqliteHandle(const QSqlDatabase& connection)
{
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// A cell as QVariant::toInt() reads the value Qt's SQLite driver makes of it;
// integers, nearly every Id, and NULL, the unset references that fill most
// of an action row, without making the variant.
int idOf(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return int(sqlite3_column_int64(statement, column));
    case SQLITE_NULL:
        return 0;
    default:
        return SqliteStatement::value(statement, column).toInt();
    }
}

// The value in a column of the query's row as QVariant::toInt() reads it;
// 64-bit integers without the general conversion.
int idOf(const QSqlQuery& row, int column)
{
    const QVariant value = row.value(column);
    if (value.metaType().id() == QMetaType::LongLong)
        return int(value.toLongLong());
    return value.isNull() ? 0 : value.toInt();
}

// A pooled cursor: prepared once; forward-only where the engine allows.
QSqlQuery* prepareCursor(const QSqlDatabase& connection, const QString& sql, bool* prepared,
                         bool forwardOnly)
{
    auto* query = new QSqlQuery(connection);
    query->setForwardOnly(forwardOnly);
    *prepared = query->prepare(sql);
    return query;
}

// A value as bound: the server keeps SQLite's BOOL columns as smallint, and
// the driver would send a bool as TRUE or FALSE.
QVariant boundValue(const QVariant& value)
{
    return value.typeId() == QMetaType::Bool ? QVariant(value.toBool() ? 1 : 0) : value;
}

bool runCursor(QSqlQuery& query, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, boundValue(values.at(i)));
    return query.exec();
}

// What a write on a file left: whether it ran, whether a lock stopped it,
// the rows it changed and the last row inserted on the connection.
struct Written
{
    bool ok = false;
    bool lock = false;
    int changes = 0;
    qint64 rowId = 0;
};

Written writtenThroughSqlite(sqlite3_stmt* statement, const QVariantList& values)
{
    int status = SqliteStatement::bind(statement, values);
    if (status == SQLITE_OK)
        status = SqliteStatement::run(statement);
    Written written;
    written.ok = status == SQLITE_DONE;
    written.lock = (status & 0xff) == SQLITE_BUSY || (status & 0xff) == SQLITE_LOCKED;
    sqlite3* handle = sqlite3_db_handle(statement);
    written.changes = written.ok ? sqlite3_changes(handle) : 0;
    written.rowId = written.ok ? sqlite3_last_insert_rowid(handle) : 0;
    return written;
}

Written writtenThroughDriver(QSqlQuery& query, const QVariantList& values)
{
    Written written;
    written.ok = runCursor(query, values);
    written.lock = !written.ok && isSqliteLock(query.lastError());
    written.changes = written.ok ? query.numRowsAffected() : 0;
    written.rowId = written.ok ? query.lastInsertId().toLongLong() : 0;
    query.finish();
    return written;
}

// Saving a record graph writes many rows with the same column list: each
// text is prepared once, on a pooled cursor, and its values are bound through
// SQLite itself when the driver would bind them the same way, which spares
// the driver's bookkeeping of every bound value.
Written writeOnFile(QHash<QString, QList<QSqlQuery*>>& idleCursors, const QSqlDatabase& connection,
                    const QString& sql, const QVariantList& values, QStringList* trace,
                    QList<DB::Statement>* recorder)
{
    if (trace)
        trace->append(sql);
    if (recorder)
        recorder->append({sql, values});
    QList<QSqlQuery*>& idle = idleCursors[sql];
    bool prepared = true;
    QSqlQuery* query =
        idle.isEmpty() ? prepareCursor(connection, sql, &prepared, true) : idle.takeLast();
    if (!prepared) {
        Written failed;
        failed.lock = isSqliteLock(query->lastError());
        delete query;
        return failed;
    }
    sqlite3_stmt* statement = SqliteStatement::of(*query);
    const Written written = statement && SqliteStatement::bindable(values)
                                ? writtenThroughSqlite(statement, values)
                                : writtenThroughDriver(*query, values);
    idle.append(query);
    return written;
}

} // namespace

DB::DB() = default;

DB::~DB()
{
    close();
}

void DB::noteIdChange(DBElementData* data, int previousId)
{
    if (m_depth == 0 || m_idChanges.contains(data))
        return;
    keepJournalOf(data);
    m_idChanges.insert(data, previousId);
}

void DB::notePurged(DBElementData* owner, const QList<DBElement*>& elements)
{
    if (elements.isEmpty())
        return;
    keepJournalOf(owner);
    m_purged[owner].append(elements);
}

void DB::keepJournalOf(DBElementData* data)
{
    if (data->m_journal && data->m_journal != this)
        data->m_journal->forget(data);
    data->m_journal = this;
}

void DB::forget(DBElementData* data)
{
    m_idChanges.remove(data);
    const QList<DBElement*> purged = m_purged.take(data);
    data->m_journal = nullptr;
    qDeleteAll(purged);
}

void DB::transactionFailed()
{
    m_lastTransactionFailed = true;
    m_restorePending = true;
}

void DB::restoreJournal()
{
    const QHash<DBElementData*, int> idChanges = std::exchange(m_idChanges, {});
    const QHash<DBElementData*, QList<DBElement*>> purged = std::exchange(m_purged, {});
    m_restorePending = false;
    for (auto it = idChanges.cbegin(); it != idChanges.cend(); ++it) {
        it.key()->m_journal = nullptr;
        // A record saved into another DB since then has left this one's rows.
        if (it.key()->m_db == this)
            it.key()->m_id = it.value();
    }
    // Every owner is put right before anything is freed: a purged child may
    // itself own purged children.
    QList<DBElement*> orphans;
    for (auto it = purged.cbegin(); it != purged.cend(); ++it) {
        DBElementData* owner = it.key();
        owner->m_journal = nullptr;
        if (owner->m_db == this)
            owner->m_removed = it.value() + owner->m_removed;
        else
            orphans.append(it.value());
    }
    qDeleteAll(orphans);
}

void DB::clearJournal()
{
    const QHash<DBElementData*, QList<DBElement*>> purged = std::exchange(m_purged, {});
    for (auto it = m_idChanges.cbegin(); it != m_idChanges.cend(); ++it)
        it.key()->m_journal = nullptr;
    m_idChanges.clear();
    m_restorePending = false;
    for (auto it = purged.cbegin(); it != purged.cend(); ++it)
        it.key()->m_journal = nullptr;
    for (const QList<DBElement*>& elements : purged)
        qDeleteAll(elements);
}

bool DB::isLock(const QSqlError& error) const
{
    return isServer() ? isPostgresLock(error) : isSqliteLock(error);
}

QString DB::forEngine(const QString& sql) const
{
    return isServer() ? PostgresDialect::translate(sql) : sql;
}

int DB::open(const QString& location)
{
    if (LibraryAddress::isServerAddress(location))
        return openServer(location, false);
    return openFile(location, false);
}

int DB::openReadOnly(const QString& location)
{
    if (LibraryAddress::isServerAddress(location))
        return openServer(location, true);
    return openFile(location, false, true);
}

int DB::openServer(const QString& address, bool readOnly)
{
    close();
    m_readFailure.clear();
    m_lockMet = false;
    m_location = address;
    m_engine = Engine::PostgreSQL;
    m_readOnly = readOnly;
    m_connection =
        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QUuid::createUuid().toString());
    LibraryAddress(address).applyTo(m_connection);
    if (!m_password.isEmpty())
        m_connection.setPassword(m_password);
    if (!m_connection.open())
        return serverOpenFailure(m_connection.lastError());
    runAlone(QStringLiteral("SET client_min_messages = warning"));
    if (readOnly)
        runAlone(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    return Opened;
}

int DB::openFile(const QString& fileName, bool acceptEmpty, bool readOnly)
{
    // Also a connection whose opening failed is still registered: always let
    // close() remove it.
    close();
    m_readFailure.clear();
    m_lockMet = false;
    m_location = fileName;
    m_engine = Engine::SQLite;
    m_readOnly = readOnly;
    const QFileInfo info(fileName);
    if (!info.exists())
        return Missing;
    // SQLite takes an empty file for an empty database. Only create() makes
    // one on purpose; anywhere else it is a truncated library.
    if (!acceptEmpty && info.isFile() && info.size() == 0)
        return CannotOpen;

    m_connection =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QUuid::createUuid().toString());
    m_connection.setDatabaseName(fileName);
    if (readOnly)
        m_connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!m_connection.open())
        return CannotOpen;
    // SQLite reads the header only at the first statement: a file that is not
    // a database (or a truncated one) must be caught here, before anyone
    // treats it as a library.
    QSqlQuery first(m_connection);
    if (!run(first, QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        const bool locked = isLock(first.lastError());
        first = QSqlQuery();
        m_connection.close();
        return locked ? Locked : CannotOpen;
    }
    first = QSqlQuery();
    runAlone(QStringLiteral("PRAGMA foreign_keys = true;"));
    // Libraries are exchanged between labs: never let a file's schema run
    // functions with side effects.
    runAlone(QStringLiteral("PRAGMA trusted_schema = OFF;"));
    return Opened;
}

bool DB::create(const QString& fileName)
{
    close();
    if (LibraryAddress::isServerAddress(fileName))
        return openServer(fileName, false) == Opened;
    QFile file(fileName);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.close();
    if (!written)
        return false;
    return openFile(fileName, true) == Opened;
}

void DB::close()
{
    if (m_restorePending)
        restoreJournal();
    clearJournal();
    dropCursors();
    m_reading = false;
    m_dataVersion = -1;
    m_location.clear();
    const QString name = m_connection.connectionName();
    m_connection = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

bool DB::isOpen() const
{
    return m_connection.isOpen();
}

bool DB::isWritable() const
{
    if (!isOpen() || m_readOnly)
        return false;
    // SQLite writes a journal next to the file: both must be writable.
    if (!isServer()) {
        const QFileInfo info(m_location);
        return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
    }
    QSqlQuery query(m_connection);
    // A replica, or a role that may only read.
    return run(query, QStringLiteral("SELECT NOT pg_is_in_recovery() AND "
                                     "has_table_privilege('morphology', 'INSERT') AND "
                                     "has_table_privilege('morphology', 'UPDATE') AND "
                                     "has_table_privilege('morphology', 'DELETE')")) &&
           query.next() && query.value(0).toBool();
}

bool DB::isReachable() const
{
    return isOpen() && runAlone(QStringLiteral("SELECT 1"));
}

bool DB::reconnect()
{
    const QString location = m_location;
    const bool readOnly = m_readOnly;
    if ((readOnly ? openReadOnly(location) : open(location)) != Opened)
        return false;
    if (m_reconnected)
        m_reconnected();
    return true;
}

bool DB::changedElsewhere()
{
    if (!isOpen() || isServer())
        return false;
    // SQLite counts the commits of other connections to the file here.
    QSqlQuery query(m_connection);
    if (!run(query, QStringLiteral("PRAGMA data_version")) || !query.next())
        return false;
    const qlonglong version = query.value(0).toLongLong();
    const bool changed = m_dataVersion >= 0 && version != m_dataVersion;
    m_dataVersion = version;
    return changed;
}

bool DB::subscribeToChanges()
{
    return isServer() && isOpen() &&
           m_connection.driver()->subscribeToNotification(QLatin1String(ChangesChannel));
}

QStringList DB::tables() const
{
    const QString sql =
        isServer()
            ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                             "table_schema = current_schema() ORDER BY table_name")
            : QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    std::unique_ptr<QSqlQuery> query(exec(sql));
    QStringList names;
    while (next(*query))
        names.append(query->value(0).toString());
    return names;
}

QStringList DB::columns(const QString& table) const
{
    // The name is bound (or quoted): it may come from the file.
    std::unique_ptr<QSqlQuery> query(
        isServer()
            ? execBound(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                       "table_schema = current_schema() AND table_name = ? "
                                       "ORDER BY ordinal_position"),
                        table.toLower())
            : exec(QStringLiteral("PRAGMA table_info(\"%1\")")
                       .arg(QString(table).replace('"', QStringLiteral("\"\"")))));
    QStringList names;
    const int column = isServer() ? 0 : 1;
    while (next(*query))
        names.append(query->value(column).toString());
    return names;
}

QSqlQuery* DB::acquire(const QString& sql, const QVariantList& values) const
{
    const QString text = forEngine(sql);
    QList<QSqlQuery*>& idle = m_idleCursors[text];
    const bool reused = !idle.isEmpty();
    bool prepared = true;
    QSqlQuery* query =
        reused ? idle.takeLast() : prepareCursor(m_connection, text, &prepared, !isServer());
    if (m_trace)
        m_trace->append(sql);
    if (m_recorder)
        m_recorder->append({sql, values});
    // A statement that could not be prepared keeps SQLite's reason (a missing
    // table, say), which running it would replace.
    bool ok = prepared && runCursor(*query, values);
    // A read prepared before the file changed under it fails with a reason of
    // no use; prepared afresh it says what is wrong.
    const bool read = sql.startsWith(QLatin1String("SELECT"));
    if (!ok && reused && read && !isLock(query->lastError())) {
        delete query;
        query = prepareCursor(m_connection, text, &prepared, !isServer());
        ok = prepared && runCursor(*query, values);
    }
    if (!ok)
        m_lockMet = isLock(query->lastError());
    // Inserts fail for reasons of their own, which their callers report.
    if (read)
        noteRead(ok, *query, sql);
    return query;
}

void DB::release(QSqlQuery* query) const
{
    if (!query)
        return;
    query->finish();
    m_idleCursors[query->lastQuery()].append(query);
}

void DB::dropCursors()
{
    for (const QList<QSqlQuery*>& idle : std::as_const(m_idleCursors))
        qDeleteAll(idle);
    m_idleCursors.clear();
}

DB::ReadScope::ReadScope(DB* db) : m_db(db)
{
    if (!m_db || m_db->m_depth != 0 || m_db->m_reading || !m_db->isOpen())
        return;
    m_began = m_db->runAlone(QStringLiteral("BEGIN"));
    m_db->m_reading = m_began;
}

DB::ReadScope::~ReadScope()
{
    // A write transaction begun meanwhile has already ended this read.
    if (!m_began || !m_db->m_reading)
        return;
    m_db->m_reading = false;
    m_db->runAlone(QStringLiteral("COMMIT"));
}

bool DB::beginTransaction()
{
    if (m_depth != 0) {
        ++m_depth;
        return true;
    }
    if (m_reading) {
        m_reading = false;
        runAlone(QStringLiteral("COMMIT"));
    }
    if (m_restorePending)
        restoreJournal();
    m_rollbackMark = false;
    m_lastTransactionFailed = false;
    // SQLite takes the write lock at once: a save that reads before it
    // writes then sees what it overwrites.
    const bool ok = runAlone(isServer() ? QStringLiteral("BEGIN TRANSACTION;")
                                        : QStringLiteral("BEGIN IMMEDIATE TRANSACTION;"));
    ++m_depth;
    return ok;
}

bool DB::commitTransaction()
{
    --m_depth;
    if (m_depth == 0) {
        if (m_rollbackMark) {
            runAlone(QStringLiteral("ROLLBACK;"));
            m_rollbackMark = false;
            transactionFailed();
            return false;
        }
        // Others' windows follow the commit (delivered only when it succeeds).
        if (isServer())
            runAlone(QStringLiteral("NOTIFY ") + QLatin1String(ChangesChannel));
        if (runAlone(QStringLiteral("COMMIT;"))) {
            clearJournal();
            return true;
        }
        // A failed COMMIT (a deferred foreign key, say) leaves the transaction
        // open in SQLite; end it so the file is exactly as before.
        runAlone(QStringLiteral("ROLLBACK;"));
        transactionFailed();
        return false;
    }
    if (m_depth < 0) {
        m_depth = 0;
        return false;
    }
    return true;
}

bool DB::rollbackTransaction()
{
    if (m_depth == 1) {
        // Ending a transaction that failed is no failure of its own: what
        // made it fail (a lock, say) is what the caller reports.
        const bool lockMet = m_lockMet;
        const bool ok = runAlone(QStringLiteral("ROLLBACK;"));
        m_lockMet = lockMet;
        m_depth = 0;
        m_rollbackMark = false;
        transactionFailed();
        return ok;
    }
    if (m_depth > 1) {
        m_rollbackMark = true;
        --m_depth;
        return true;
    }
    if (m_depth == 0)
        return true;
    m_depth = 0;
    return false;
}

bool DB::vacuum()
{
    return runAlone(QStringLiteral("VACUUM"));
}

bool DB::lockRow(const QString& table, int id)
{
    const QString lock = isServer() ? QStringLiteral(" FOR UPDATE") : QString();
    std::unique_ptr<QSqlQuery> query(
        execBound(QStringLiteral("SELECT Id FROM %1 WHERE Id = ?").arg(table) + lock, id));
    return next(*query);
}

bool DB::run(QSqlQuery& query, const QString& sql) const
{
    if (m_trace)
        m_trace->append(sql);
    if (m_recorder)
        m_recorder->append({sql, {}});
    const bool ok = query.exec(forEngine(sql));
    if (!ok)
        m_lockMet = isLock(query.lastError());
    return ok;
}

bool DB::runPrepared(QSqlQuery& query, const QString& sql, const QVariantList& values) const
{
    if (m_trace)
        m_trace->append(sql);
    if (m_recorder)
        m_recorder->append({sql, values});
    bool ok = query.prepare(forEngine(sql));
    if (ok) {
        for (const QVariant& value : values)
            query.addBindValue(boundValue(value));
        ok = query.exec();
    }
    if (!ok)
        m_lockMet = isLock(query.lastError());
    return ok;
}

bool DB::runAlone(const QString& sql) const
{
    QSqlQuery query(m_connection);
    return run(query, sql);
}

bool DB::noteRead(bool ok, const QSqlQuery& query, const QString& sql) const
{
    if (!ok && m_readFailure.isEmpty())
        m_readFailure = readFailureText(sql, query.lastError(), isServer());
    return ok;
}

bool DB::next(QSqlQuery& query) const
{
    if (query.next())
        return true;
    // An inactive query failed when it ran, and was noted then.
    if (query.isActive() && query.lastError().isValid()) {
        m_lockMet = isLock(query.lastError());
        noteRead(false, query, query.lastQuery());
    }
    return false;
}

bool DB::readIds(const QString& sql, const std::function<void(const int* row)>& take) const
{
    sqlite3* handle = isServer() ? nullptr : sqliteHandle(m_connection);
    if (!handle) {
        const std::unique_ptr<QSqlQuery> query(exec(sql));
        if (!query->isActive())
            return false;
        std::vector<int> row(size_t(query->record().count()));
        while (next(*query)) {
            for (size_t column = 0; column < row.size(); ++column)
                row[column] = idOf(*query, int(column));
            take(row.data());
        }
        return !query->lastError().isValid();
    }

    if (m_trace)
        m_trace->append(sql);
    if (m_recorder)
        m_recorder->append({sql, {}});
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    int status =
        sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr);
    if (status == SQLITE_OK) {
        std::vector<int> row(size_t(sqlite3_column_count(statement)));
        while ((status = sqlite3_step(statement)) == SQLITE_ROW) {
            for (size_t column = 0; column < row.size(); ++column)
                row[column] = idOf(statement, int(column));
            take(row.data());
        }
    }
    const QSqlError error =
        status == SQLITE_DONE
            ? QSqlError()
            : QSqlError(QStringLiteral("Unable to read rows"),
                        QString::fromUtf8(sqlite3_errmsg(handle)), QSqlError::StatementError,
                        QString::number(sqlite3_extended_errcode(handle)));
    sqlite3_finalize(statement);
    if (!error.isValid())
        return true;
    m_lockMet = isLock(error);
    if (m_readFailure.isEmpty())
        m_readFailure = readFailureText(sql, error, false);
    return false;
}

QSqlQuery* DB::newQuery() const
{
    auto* query = new QSqlQuery(m_connection);
    // The server's driver streams a forward-only query row by row, which the
    // next statement on the connection cuts off; walks over child rows run
    // statements while their parent's rows are still being read.
    query->setForwardOnly(!isServer());
    return query;
}

QSqlQuery* DB::exec(const QString& sql) const
{
    QSqlQuery* query = newQuery();
    noteRead(run(*query, sql), *query, sql);
    return query;
}

QSqlQuery* DB::selectAll(const QString& table) const
{
    return exec(QStringLiteral("SELECT * FROM ") + table);
}

QSqlQuery* DB::selectAll(const QString& table, const QString& orderBy) const
{
    return exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ") + orderBy);
}

QSqlQuery* DB::selectById(const QString& table, int id) const
{
    return exec(QStringLiteral("SELECT * FROM ") + table +
                QStringLiteral(" WHERE Id = %1").arg(id));
}

QSqlQuery* DB::selectWhere(const QString& table, const QString& column, int value) const
{
    return exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + table + '.' +
                column + QStringLiteral(" = %1").arg(value));
}

QSqlQuery* DB::selectWhere(const QString& table, const QString& column, int value,
                           const QString& orderBy) const
{
    return exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ") + table + '.' +
                column + QStringLiteral(" = %1 ORDER BY ").arg(value) + orderBy);
}

QSqlQuery* DB::execBound(const QString& sql, const QVariant& value) const
{
    return execBound(sql, QVariantList{value});
}

QSqlQuery* DB::execBound(const QString& sql, const QVariantList& values) const
{
    QSqlQuery* query = newQuery();
    noteRead(runPrepared(*query, sql, values), *query, sql);
    return query;
}

int DB::insert(const QString& table, const Values& values, bool orIgnore)
{
    // A server hands the new Id back with the insert itself.
    const QString returning = isServer() ? QStringLiteral(" RETURNING Id") : QString();
    if (values.isEmpty()) {
        QSqlQuery query(m_connection);
        if (!run(query, QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES") +
                            returning))
            return 0;
        if (isServer())
            return query.next() ? query.value(0).toInt() : 0;
        return query.lastInsertId().toInt();
    }
    QString columns = QStringLiteral(" (");
    QString placeholders = QStringLiteral(" (");
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns += it.key() + QStringLiteral(", ");
        placeholders += QStringLiteral("?, ");
    }
    columns[columns.size() - 2] = ')';
    placeholders[placeholders.size() - 2] = ')';
    const QString sql =
        (orIgnore ? QStringLiteral("INSERT OR IGNORE INTO ") : QStringLiteral("INSERT INTO ")) +
        table + columns + QStringLiteral("VALUES") + placeholders + returning;
    if (!isServer()) {
        const Written written =
            writeOnFile(m_idleCursors, m_connection, sql, values.values(), m_trace, m_recorder);
        if (!written.ok)
            m_lockMet = written.lock;
        // An ignored insert leaves SQLite's last row id at an older row:
        // report it as no row rather than as somebody else's Id.
        return written.changes > 0 ? int(written.rowId) : 0;
    }
    // Saving a record graph inserts many rows into the same tables: reuse the
    // prepared statement of each column list.
    QSqlQuery* pooled = acquire(sql, values.values());
    const int id = pooled->isActive() && pooled->next() ? pooled->value(0).toInt() : 0;
    release(pooled);
    return id;
}

bool DB::update(const QString& table, int id, const Values& values)
{
    if (values.isEmpty())
        return true;
    QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        sql += it.key() + QStringLiteral("=?, ");
    sql.chop(2);
    // The Id is bound like the values, so that saving a record graph prepares
    // each column list once instead of once per row.
    sql += QStringLiteral(" WHERE Id=?");
    QVariantList bound = values.values();
    bound.append(id);
    // A row that has vanished matches nothing: the record was not saved.
    if (!isServer()) {
        const Written written =
            writeOnFile(m_idleCursors, m_connection, sql, bound, m_trace, m_recorder);
        if (!written.ok)
            m_lockMet = written.lock;
        return written.changes > 0;
    }
    QSqlQuery* pooled = acquire(sql, bound);
    const bool saved = pooled->isActive() && pooled->numRowsAffected() > 0;
    release(pooled);
    return saved;
}

bool DB::deleteById(const QString& table, int id)
{
    return runAlone(QStringLiteral("DELETE FROM %1 WHERE Id=%2").arg(table).arg(id));
}

void DB::deleteAllRows(const QStringList& tables)
{
    beginTransaction();
    for (const QString& table : tables)
        runAlone(QStringLiteral("DELETE FROM ") + table);
    commitTransaction();
}

void DB::deleteAllRowsUnchecked(const QStringList& tables)
{
    if (isServer()) {
        // The tables go together, so no row of one is left referring to
        // another; a server checks references even so.
        beginTransaction();
        runAlone(QStringLiteral("TRUNCATE ") + tables.join(QStringLiteral(", ")));
        commitTransaction();
        return;
    }
    // SQLite ignores this pragma inside a transaction, so it goes around it.
    runAlone(QStringLiteral("PRAGMA foreign_keys = false;"));
    deleteAllRows(tables);
    runAlone(QStringLiteral("PRAGMA foreign_keys = true;"));
}

int DB::count(const QString& table) const
{
    QSqlQuery query(m_connection);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
    if (!noteRead(run(query, sql), query, sql) || !next(query))
        return 0;
    return query.value(0).toInt();
}

bool DB::tableExists(const QString& name) const
{
    QSqlQuery query(m_connection);
    // The name is bound rather than pasted: it may come from a caller's data.
    if (isServer())
        return runPrepared(query,
                           QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                          "table_schema = current_schema() AND table_name = ?"),
                           {name.toLower()}) &&
               query.next();
    return runPrepared(
               query,
               QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"),
               {name}) &&
           query.next();
}

bool DB::exists(const QString& table, const QString& column, const QVariant& value) const
{
    if (value.isNull()) {
        QSqlQuery query(m_connection);
        return run(query,
                   QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS null").arg(table, column)) &&
               query.next() && query.value(0).toInt() > 0;
    }
    // Asked once per reference when a library is checked or merged: each
    // statement is prepared once.
    QSqlQuery* query =
        acquire(QStringLiteral("SELECT COUNT(%2) FROM %1 WHERE %2=?").arg(table, column), {value});
    const bool found = query->isActive() && query->next() && query->value(0).toInt() > 0;
    release(query);
    return found;
}

bool DB::exists(const QString& table, const QString& column1, const QVariant& value1,
                const QString& column2, const QVariant& value2) const
{
    QVariantList bound;
    auto condition = [&bound](const QString& column, const QVariant& value) {
        if (value.isNull())
            return column + QStringLiteral(" IS null");
        bound.append(value);
        return column + QStringLiteral("=?");
    };
    const QString first = condition(column1, value1);
    const QString second = condition(column2, value2);
    const QString sql = QStringLiteral("SELECT COUNT(Id) FROM ") + table +
                        QStringLiteral(" WHERE ") + first + QStringLiteral(" AND ") + second;
    QSqlQuery query(m_connection);
    return runPrepared(query, sql, bound) && query.next() && query.value(0).toInt() > 0;
}

ListModel* DB::queryModel(const QString& sql) const
{
    return queryModel(sql, QVariantList{});
}

ListModel* DB::queryModel(const QString& sql, const QVariant& value) const
{
    return queryModel(sql, QVariantList{value});
}

ListModel* DB::queryModel(const QString& sql, const QVariantList& values) const
{
    auto* model = new ListModel;
    model->setStatement(sql, values);
    refreshModel(model);
    return model;
}

ListModel* DB::tableModel(const QString& table) const
{
    return queryModel(QStringLiteral("SELECT * FROM ") + table);
}

ListModel* DB::tableModel(const QString& table, const QString& orderBy) const
{
    return queryModel(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY ") +
                      orderBy);
}

ListModel* DB::tableModelWhere(const QString& table, const QString& column, int value) const
{
    return queryModel(
        QStringLiteral("SELECT * FROM %1 WHERE %1.%2 = %3").arg(table, column).arg(value));
}

QString DB::joinedSelect(const QString& table, const Joins& joins)
{
    QString sql = QStringLiteral("SELECT ") + table + QStringLiteral(".*");
    for (const auto& [joined, column] : joins)
        sql +=
            QStringLiteral(", ") + joined + '.' + column + QStringLiteral(" AS '") + joined + '\'';
    sql += QStringLiteral(" FROM ") + table;
    for (const auto& join : joins) {
        const QString& joined = join.first;
        sql += QStringLiteral(" INNER JOIN ") + joined + QStringLiteral(" ON ") + table + '.' +
               joined + QStringLiteral(" = ") + joined + QStringLiteral(".Id");
    }
    return sql;
}

ListModel* DB::joinedTableModel(const QString& table, const Joins& joins) const
{
    return queryModel(joinedSelect(table, joins));
}

namespace {

// Every cell of every row, row after row, as the driver makes them.
void readCellsThroughDriver(const DB& db, QSqlQuery& query, int columns, QList<QVariant>* cells)
{
    while (db.next(query))
        for (int column = 0; column < columns; ++column)
            cells->append(query.value(column));
}

// The same, on a file straight from SQLite. False when a step fails.
bool readCellsFromSqlite(const DB& db, QSqlQuery& query, int columns, QList<QVariant>* cells)
{
    sqlite3_stmt* statement = db.isServer() ? nullptr : SqliteStatement::of(query);
    if (!statement) {
        readCellsThroughDriver(db, query, columns, cells);
        return true;
    }
    return !db.next(query) || SqliteStatement::readRows(statement, [&] {
        for (int column = 0; column < columns; ++column)
            cells->append(SqliteStatement::value(statement, column));
    });
}

} // namespace

void DB::refreshModel(ListModel* model) const
{
    QSqlQuery query(m_connection);
    // On a file one pass from the first row to the last, so that the driver
    // keeps no copy of the rows besides the model's; a server's driver would
    // hand a forward-only query over row by row, and its whole result in one
    // piece is quicker. A statement without values is sent as it is: on a
    // server, preparing it would cost two more round trips.
    query.setForwardOnly(!isServer());
    const QString sql = model->statement();
    const QVariantList values = model->boundValues();
    const auto runNoted = [&] {
        return noteRead(values.isEmpty() ? run(query, sql) : runPrepared(query, sql, values), query,
                        sql);
    };
    if (!runNoted()) {
        model->setFailed(query.lastError());
        return;
    }
    const QSqlRecord record = query.record();
    const int columnCount = record.count();
    QStringList columns;
    for (int column = 0; column < columnCount; ++column)
        columns.append(record.fieldName(column));
    QList<QVariant> cells;
    if (!readCellsFromSqlite(*this, query, columnCount, &cells)) {
        // The driver reads them again, and notes the failure as for every read.
        cells.clear();
        query.finish();
        if (runNoted())
            readCellsThroughDriver(*this, query, columnCount, &cells);
    }
    // A step that fails ends the rows like the last one does; only the
    // query's error tells them apart. The rows of a failed read are not the
    // table's: the model shows none.
    if (query.lastError().isValid())
        model->setFailed(query.lastError());
    else
        model->setRows(columns, std::move(cells));
}

int DB::idAtRow(const QAbstractItemModel* model, int row)
{
    return model->data(model->index(row, 0)).toInt();
}

int DB::rowOfId(const QAbstractItemModel* model, int id)
{
    const int rows = model->rowCount();
    for (int row = 0; row < rows; ++row) {
        const QVariant value = model->data(model->index(row, 0));
        if (value.isValid() && value.toInt() == id && value.toString() == QString::number(id))
            return row;
    }
    return -1;
}

} // namespace Tessora
