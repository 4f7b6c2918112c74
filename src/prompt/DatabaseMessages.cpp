#include "DatabaseMessages.h"

#include "DB.h"
#include "Prompt.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Tessora {

namespace {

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
    Prompt::instance()->critical(parent, tr("Cannot write database"),
                                 tr("The database file could not be written.") + QLatin1Char(' ') +
                                     nothingDone);
}

} // namespace Tessora
