#pragma once

#include "DB.h"
#include "DatabaseMessages.h"
#include "Prompt.h"

#include <QDialog>
#include <functional>
#include <memory>

class QWidget;

namespace Tessora {

class DBElement;

// The save-and-retry loop of every dialog that edits a stored record: the
// list tabs' New, Copy and Edit, and the records a dialog creates from its
// own buttons (a new morphology, publication, species or treatment).
struct FormSaver
{
    FormSaver() = delete;

    // Runs edit (the dialog on record) until the user cancels it or record
    // is saved. A failed save is rolled back whole, reported ("Cannot save"
    // the kind's word, with the reason) and the dialog opens again on the
    // same record, so that nothing drawn is lost. word is untranslated, table
    // the record's table. Returns the saved Id, 0 when cancelled.
    static int saveEdited(DBElement* record, DB* db, QWidget* parent, const char* word,
                          const char* table, const std::function<bool()>& edit);

    // An element the dialog opened from the library, which others may change
    // while it is open: another window, another program on the same file, or
    // another user of the same server.
    struct Opened
    {
        // The element as stored when the dialog opened, loaded apart from the
        // record the dialog edits.
        std::unique_ptr<DBElement> asOpened;
        std::unique_ptr<DBElement> (*load)(DB* db, int id);
        bool (*sameContent)(const DBElement& one, const DBElement& other);
        QString (*name)(const DBElement& record);
        // A new record holding the edit, its name ending in " - copy".
        std::function<std::unique_ptr<DBElement>(const DBElement&)> copy;
        // Set when the user chose to reload the stored element, losing the
        // edit: the caller opens the dialog again on it.
        bool reload = false;
    };
    // saveEdited for an opened element: inside the save's transaction, with
    // the element's row locked, the stored element must still be what the
    // dialog opened. If someone else saved or deleted it meanwhile, nothing is
    // written and the user chooses: reload it (losing this edit), save this
    // edit as a copy, or keep editing. Returns the saved Id (the copy's when
    // saved as a copy), 0 when cancelled or reloaded.
    static int saveOpened(DBElement* record, DB* db, QWidget* parent, const char* word,
                          const char* table, const std::function<bool()>& edit, Opened* opened);
    // The Opened of a record of the list kind stored in table, which the
    // dialog opened as asOpened.
    static Opened openedAs(const char* table, std::unique_ptr<DBElement> asOpened);

    // Runs the modal Form(record, db, parent); prepare, when given, is
    // applied to it first. True when accepted; false, said, when the form
    // could not read what it shows.
    template <class Form, class Record>
    static bool accepted(Record* record, DB* db, QWidget* parent,
                         const std::function<void(Form*)>& prepare = {})
    {
        db->clearReadFailure();
        Form form(record, db, parent);
        if (prepare)
            prepare(&form);
        // A list the dialog could not read would offer part of the library
        // as the whole of it.
        if (db->readFailed()) {
            DatabaseMessages::reportFailedRead(parent, db);
            return false;
        }
        return Prompt::instance()->exec(&form) == QDialog::Accepted;
    }

    // The save loop of a dialog opened from another dialog, with Form as the
    // editor: the form opens until the user cancels it or record is saved. A
    // stored record is saved as saveOpened saves it, compared with what it
    // held when this began; when the user reloads it, record becomes the
    // stored element and the form opens again on it.
    template <class Form, class Record>
    static int saveFromForm(std::unique_ptr<Record>& record, DB* db, QWidget* parent,
                            const char* word, const char* table,
                            const std::function<void(Form*)>& prepare = {})
    {
        const auto edit = [&] { return accepted<Form>(record.get(), db, parent, prepare); };
        const int id = record->id();
        if (id <= 0)
            return saveEdited(record.get(), db, parent, word, table, edit);
        for (;;) {
            Opened opened = openedAs(table, std::make_unique<Record>(*record, true));
            const int saved = saveOpened(record.get(), db, parent, word, table, edit, &opened);
            if (!opened.reload || !db->exists(QString::fromLatin1(table), QStringLiteral("Id"), id))
                return saved;
            record = std::make_unique<Record>(id, db);
        }
    }
};

} // namespace Tessora
