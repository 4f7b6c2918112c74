#pragma once

#include "Prompt.h"

#include <QDialog>
#include <functional>

class QWidget;

namespace Tessora {

class DB;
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

    // Runs the modal Form(record, db, parent); prepare, when given, is
    // applied to it first. True when accepted.
    template <class Form, class Record>
    static bool accepted(Record* record, DB* db, QWidget* parent,
                         const std::function<void(Form*)>& prepare = {})
    {
        Form form(record, db, parent);
        if (prepare)
            prepare(&form);
        return Prompt::instance()->exec(&form) == QDialog::Accepted;
    }

    // saveEdited with Form as the editor: the form opens until the user
    // cancels it or record is saved.
    template <class Form, class Record>
    static int saveFromForm(Record* record, DB* db, QWidget* parent, const char* word,
                            const char* table, const std::function<void(Form*)>& prepare = {})
    {
        return saveEdited(record, db, parent, word, table,
                          [&] { return accepted<Form>(record, db, parent, prepare); });
    }
};

} // namespace Tessora
