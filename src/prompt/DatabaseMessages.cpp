/*
 * Builds the texts of the library's error messages and shows them through the Prompt in use. Each
 * report first asks reportLock whether the DB's last failure was a lock. If it was, only the lock
 * message is shown and the report stops, so a locked file is never reported as a failed read or
 * write. serverOpenText turns an open result of DB into a sentence naming the server's host, and
 * falls back to a plain line for any code it does not list.
 */
#include "DatabaseMessages.h"

#include "DB.h"
#include "LibraryAddress.h"
#include "Prompt.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Tessora {

namespace {

// Every text here is translated in the one context Tessora::DatabaseMessages, since this class has
// no QObject tr of its own.
QString tr(const char* text)
{
    return QCoreApplication::translate("Tessora::DatabaseMessages", text);
}

} // namespace

QString DatabaseMessages::lockedText(const QString& file)
{
    return tr("%1 is in use by another program (locked); try again when it is closed.")
        .arg(QFileInfo(file).fileName());
}

QString DatabaseMessages::serverOpenText(int opened, const QString& address)
{
    const LibraryAddress server(address);
    // An address with an empty host part is named as this computer.
    const QString host = server.host().isEmpty() ? tr("this computer") : server.host();
    switch (opened) {
    case DB::PasswordRefused:
        return tr("The server at %1 refused the user name or password of %2.")
            .arg(host, server.user().isEmpty() ? tr("this user") : server.user());
    case DB::Unreachable:
        // Two separate arg calls, because the port is a number and the host a string.
        return tr("No server answers at %1 (port %2).").arg(host).arg(server.port());
    case DB::NoSuchDatabase:
        return tr("The server at %1 has no database %2.").arg(host, server.database());
    case DB::NoEncryption:
        return tr("The server at %1 does not offer the encrypted connection (TLS) that the "
                  "address asks for.")
            .arg(host);
    default:
        // Any other code, unknown ones included, gets the plain text with the address as shown(),
        // the form without its password.
        return tr("Cannot connect to %1.").arg(server.shown());
    }
}

bool DatabaseMessages::reportLock(QWidget* parent, const DB* db)
{
    if (!db->lastFailureWasLock())
        return false;
    Prompt::instance()->critical(parent, tr("Database in use"), lockedText(db->fileName()));
    return true;
}

void DatabaseMessages::reportFailedRead(QWidget* parent, const DB* db)
{
    if (reportLock(parent, db))
        return;
    Prompt::instance()->critical(
        parent, tr("Cannot read database"),
        tr("The database could not be read: %1. Nothing was changed.").arg(db->readFailure()));
}

void DatabaseMessages::reportFailedWrite(QWidget* parent, const DB* db, const QString& nothingDone)
{
    if (reportLock(parent, db))
        return;
    // nothingDone follows the fixed sentence after one space.
    Prompt::instance()->critical(parent, tr("Cannot write database"),
                                 tr("The database file could not be written.") + QLatin1Char(' ') +
                                     nothingDone);
}

} // namespace Tessora
