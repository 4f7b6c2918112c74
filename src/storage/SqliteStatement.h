#pragma once

#include <QList>
#include <QVariant>
#include <functional>

class QSqlQuery;
struct sqlite3_stmt;

namespace Tessora {

// A statement that Qt's SQLite driver prepared, run through SQLite itself.
// Qt's driver keeps its bookkeeping for every value it binds and every cell it
// reads (a placeholder name made per bound value, a cache of each row); the
// access layer's hot paths, saving record graphs and reading chunks of rows,
// bind and read here instead, with exactly the values the driver would bind
// and make. The query stays Qt's: it prepared the statement, owns it and
// finalizes it, so the connection closes as before.
class SqliteStatement
{
public:
    // The statement under a prepared query of Qt's SQLite driver; null for
    // another driver or a query that holds none.
    static sqlite3_stmt* of(const QSqlQuery& query);

    // Whether every value is of a type bound here as the driver binds it
    // (the values the records write); others go through the driver.
    static bool bindable(const QVariantList& values);
    // Resets the statement and binds the values by position; SQLite's result
    // code (SQLITE_RANGE when the statement takes another number of values).
    static int bind(sqlite3_stmt* statement, const QVariantList& values);
    // Runs a bound statement that returns no rows and resets it: SQLite's
    // result code of the step, SQLITE_DONE on success.
    static int run(sqlite3_stmt* statement);

    // The cell of the row the statement stands on, as the driver makes it: a
    // 64-bit integer, a double, a byte array or a text; NULL is a null text.
    static QVariant value(sqlite3_stmt* statement, int column);
    // Every cell of the row the statement stands on.
    static QVariantList row(sqlite3_stmt* statement, int columns);
    // From the row the statement stands on (the driver's first step, which
    // notes a failure as for every read) to the last: eachRow on each, the
    // driver's cache of each row costing more than the cells themselves.
    // False when a step fails.
    static bool readRows(sqlite3_stmt* statement, const std::function<void()>& eachRow);
};

} // namespace Tessora
