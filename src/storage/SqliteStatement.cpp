/*
 * Reaches past Qt's SQL driver to the SQLite statement under a query, and binds, steps and reads
 * that statement directly. of gives the handle, or null when there is none. bindable tells whether
 * bind can take every value; bind then prepares the statement for run or readRows, and value and
 * row turn the current row into variants.
 */
#include "SqliteStatement.h"

#include <QSqlQuery>
#include <QSqlResult>
#include <sqlite3.h>

namespace Tessora {

sqlite3_stmt* SqliteStatement::of(const QSqlQuery& query)
{
    const QSqlResult* result = query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    // Checking the type name makes sure the variant holds a sqlite3_stmt pointer before it is read
    // out.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

bool SqliteStatement::bindable(const QVariantList& values)
{
    for (const QVariant& value : values) {
        // These are the types bindValue handles; an empty variant binds as NULL.
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Int:
        case QMetaType::Bool:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Double:
        case QMetaType::QString:
        case QMetaType::QByteArray:
            break;
        default:
            return false;
        }
    }
    return true;
}

namespace {

// The driver binds a null QString or QByteArray, like an empty variant, as
// NULL; a typed variant without a value too.
int bindValue(sqlite3_stmt* statement, int index, const QVariant& value)
{
    // isNull catches an empty variant and a typed one with no value; null byte arrays and strings
    // are checked on their own below.
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(statement, index, value.toInt());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(value.constData());
        if (bytes->isNull())
            return sqlite3_bind_null(statement, index);
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so the variant need not outlive the
        // statement.
        return sqlite3_bind_blob(statement, index, bytes->constData(), int(bytes->size()),
                                 SQLITE_TRANSIENT);
    }
    default: {
        // Only a QString reaches this branch when bindable accepted the list; the length passed is
        // in bytes, two per QChar.
        const auto* text = static_cast<const QString*>(value.constData());
        if (text->isNull())
            return sqlite3_bind_null(statement, index);
        return sqlite3_bind_text16(statement, index, text->utf16(),
                                   int(text->size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

int SqliteStatement::bind(sqlite3_stmt* statement, const QVariantList& values)
{
    // Resetting first lets a statement that was already stepped take new values. On a count
    // mismatch nothing is bound and SQLITE_RANGE is returned; parameters are numbered from 1.
    sqlite3_reset(statement);
    if (sqlite3_bind_parameter_count(statement) != values.size())
        return SQLITE_RANGE;
    for (int i = 0; i < values.size(); ++i) {
        const int status = bindValue(statement, i + 1, values.at(i));
        if (status != SQLITE_OK)
            return status;
    }
    return SQLITE_OK;
}

int SqliteStatement::run(sqlite3_stmt* statement)
{
    // Steps once and resets, returning the step's status (SQLITE_DONE for a successful write) and
    // leaving the statement ready for the next bind.
    const int status = sqlite3_step(statement);
    sqlite3_reset(statement);
    return status;
}

bool SqliteStatement::readRows(sqlite3_stmt* statement, const std::function<void()>& eachRow)
{
    // eachRow runs before the first step here, so the caller must already have stepped onto a
    // first row. The result is true only when stepping ends in SQLITE_DONE and false on an error.
    int status = SQLITE_ROW;
    while (status == SQLITE_ROW) {
        eachRow();
        status = sqlite3_step(statement);
    }
    return status == SQLITE_DONE;
}

QVariant SqliteStatement::value(sqlite3_stmt* statement, int column)
{
    // Integers come back as qlonglong, and NULL as a typed null QString rather than an empty
    // variant.
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)));
    default:
        // The length is the byte count halved, since each QChar takes two bytes.
        return QVariant(QString(static_cast<const QChar*>(sqlite3_column_text16(statement, column)),
                                sqlite3_column_bytes16(statement, column) / int(sizeof(QChar))));
    }
}

QVariantList SqliteStatement::row(sqlite3_stmt* statement, int columns)
{
    QVariantList cells;
    cells.reserve(columns);
    for (int column = 0; column < columns; ++column)
        cells.append(value(statement, column));
    return cells;
}

} // namespace Tessora
