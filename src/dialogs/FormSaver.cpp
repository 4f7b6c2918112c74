#include "FormSaver.h"

#include "DB.h"
#include "DBElement.h"

#include <QCoreApplication>

namespace Tessora {

namespace {

// The texts keep the context they were first translated in.
QString listText(const char* text)
{
    return QCoreApplication::translate("Tessora::ElementListWidget", text);
}

// The DB gives the records of a rolled-back save their former Ids when the
// next transaction begins; the dialog that opens again must find a new record
// new, so that transaction is now.
void putBackAfterRollback(DB* db)
{
    db->beginTransaction();
    db->commitTransaction();
}

void reportFailedSave(DB* db, QWidget* parent, const char* word, const char* table, int idBefore)
{
    const QString kind = listText(word);
    QString reason;
    // A lock another program holds is no fault of the file: trying again
    // once that program is done saves the edit.
    if (db->lastFailureWasLock())
        reason = listText("The library file is in use by another program (locked); try again "
                          "when it is closed.");
    else if (!db->isWritable())
        reason = listText("The library file is read-only.");
    else if (idBefore > 0 &&
             !db->exists(QString::fromLatin1(table), QStringLiteral("Id"), idBefore))
        reason = listText("The %1 has been deleted from the library meanwhile.").arg(kind);
    else
        reason = listText("The library file could not be written.");
    Prompt::instance()->critical(
        parent, listText("Cannot save %1").arg(kind),
        reason + QLatin1Char(' ') +
            listText("Nothing was saved. The dialog opens again with your changes: press Ok to "
                     "try again, or Cancel to leave the library as it is."));
}

} // namespace

int FormSaver::saveEdited(DBElement* record, DB* db, QWidget* parent, const char* word,
                          const char* table, const std::function<bool()>& edit)
{
    while (edit()) {
        const int idBefore = record->id();
        const int id = record->save(db);
        if (id > 0 && !db->lastTransactionFailed())
            return id;
        putBackAfterRollback(db);
        reportFailedSave(db, parent, word, table, idBefore);
    }
    return 0;
}

} // namespace Tessora
