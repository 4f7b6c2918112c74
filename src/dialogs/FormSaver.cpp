#include "FormSaver.h"

#include "DB.h"
#include "DBElement.h"
#include "DBElementData.h"
#include "ListKind.h"
#include "Schema.h"

#include <QCoreApplication>
#include <algorithm>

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

// Describes the damage loading met in the stored element, "" when none: a
// save of what the dialog could show then fails on the rows it lacks.
QString storedDamage(const char* word, const QStringList& problems)
{
    if (problems.isEmpty())
        return {};
    constexpr qsizetype Named = 3;
    QString list = problems.mid(0, Named).join(QStringLiteral("; "));
    if (problems.size() > Named)
        list += listText(" and %1 more").arg(problems.size() - Named);
    return listText(
               "The library file is damaged where the %1 is stored (%2); \"tessora-cli check\" "
               "lists every problem of the file.")
        .arg(listText(word), list);
}

void reportFailedSave(DB* db, QWidget* parent, const char* word, const char* table, int idBefore,
                      const QStringList& damage = {})
{
    const QString kind = listText(word);
    QString reason;
    // A lock another program holds is no fault of the file: trying again
    // once that program is done saves the edit.
    if (db->lastFailureWasLock())
        reason = listText("The library file is in use by another program (locked); try again "
                          "when it is closed.");
    else if (!db->isReachable())
        reason = db->reconnect()
                     ? listText("The connection to the library was lost; it has been made again.")
                     : listText("The connection to the library was lost and cannot be made again "
                                "now.");
    else if (!db->isWritable())
        reason = listText("The library file is read-only.");
    else if (idBefore > 0 &&
             !db->exists(QString::fromLatin1(table), QStringLiteral("Id"), idBefore))
        reason = listText("The %1 has been deleted from the library meanwhile.").arg(kind);
    else if (!damage.isEmpty())
        reason = storedDamage(word, damage);
    else
        reason = listText("The library file could not be written.");
    Prompt::instance()->critical(
        parent, listText("Cannot save %1").arg(kind),
        reason + QLatin1Char(' ') +
            listText("Nothing was saved. The dialog opens again with your changes: press Ok to "
                     "try again, or Cancel to leave the library as it is."));
}

} // namespace

namespace {

enum class Stored
{
    AsOpened,
    Changed,
    Unreadable
};

// Whether the stored element is still the one the dialog opened; the row
// stays locked until the caller's transaction ends.
Stored storedElement(DB* db, const char* table, int id, const FormSaver::Opened& opened)
{
    db->clearReadFailure();
    const bool there = db->lockRow(QString::fromLatin1(table), id);
    if (db->readFailed())
        return Stored::Unreadable;
    if (!there)
        return Stored::Changed;
    const std::unique_ptr<DBElement> stored = opened.load(db, id);
    if (db->readFailed())
        return Stored::Unreadable;
    return opened.sameContent(*stored, *opened.asOpened) ? Stored::AsOpened : Stored::Changed;
}

Prompt::ConflictChoice askAboutConflict(QWidget* parent, const char* word,
                                        const FormSaver::Opened& opened)
{
    const QString kind = listText(word);
    return Prompt::instance()->changedElsewhere(
        parent, listText("Changed by someone else"),
        listText("The %1 \"%2\" was changed by someone else since you opened it.")
                .arg(kind, opened.name(*opened.asOpened)) +
            QLatin1Char(' ') +
            listText("Reload it (your changes are lost), save your changes as a copy, or keep "
                     "editing."));
}

// What is damaged in the stored element: rows it refers to that are missing,
// loops loading had to cut.
QStringList loadProblems(DB* db, const char* table, int id, const FormSaver::Opened& opened)
{
    QStringList problems;
    DBElementData::setProblemSink(&problems);
    opened.load(db, id);
    DBElementData::setProblemSink(nullptr);
    return problems + Schema::danglingReferences(db, QString::fromLatin1(table), id);
}

// Saves the edit as a new element; its Id, 0 when that failed (reported).
int saveCopy(const DBElement& record, DB* db, QWidget* parent, const char* word, const char* table,
             const FormSaver::Opened& opened)
{
    const std::unique_ptr<DBElement> copy = opened.copy(record);
    const int id = copy->save(db);
    if (id > 0 && !db->lastTransactionFailed())
        return id;
    putBackAfterRollback(db);
    reportFailedSave(db, parent, word, table, 0);
    return 0;
}

} // namespace

int FormSaver::saveOpened(DBElement* record, DB* db, QWidget* parent, const char* word,
                          const char* table, const std::function<bool()>& edit, Opened* opened)
{
    const int id = record->id();
    while (edit()) {
        db->beginTransaction();
        const Stored stored = storedElement(db, table, id, *opened);
        if (stored == Stored::Unreadable) {
            db->rollbackTransaction();
            reportFailedSave(db, parent, word, table, id);
            continue;
        }
        if (stored == Stored::Changed) {
            db->rollbackTransaction();
            switch (askAboutConflict(parent, word, *opened)) {
            case Prompt::ConflictChoice::Reload:
                opened->reload = true;
                return 0;
            case Prompt::ConflictChoice::SaveAsCopy:
                if (const int copied = saveCopy(*record, db, parent, word, table, *opened))
                    return copied;
                continue;
            case Prompt::ConflictChoice::KeepEditing:
                continue;
            }
        }
        const int saved = record->save(db);
        if (db->commitTransaction() && saved > 0)
            return saved;
        putBackAfterRollback(db);
        reportFailedSave(db, parent, word, table, id, loadProblems(db, table, id, *opened));
    }
    return 0;
}

FormSaver::Opened FormSaver::openedAs(const char* table, std::unique_ptr<DBElement> asOpened)
{
    const QList<ListKind>& kinds = ListKind::all();
    const auto kind = std::find_if(kinds.begin(), kinds.end(), [table](const ListKind& kind) {
        return qstrcmp(kind.table, table) == 0;
    });
    Q_ASSERT(kind != kinds.end());
    Opened opened;
    opened.asOpened = std::move(asOpened);
    opened.load = kind->loadRecord;
    opened.sameContent = kind->sameContent;
    opened.name = kind->recordName;
    opened.copy = kind->copyRecord;
    return opened;
}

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
