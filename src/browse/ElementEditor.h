#pragma once

#include "ListKind.h"
#include "Prompt.h"

#include <QDialog>
#include <functional>
#include <memory>

class QWidget;

namespace Tessora {

class Category;
class DB;
class DBElement;

// What differs between the list tabs' New, Copy and Edit commands: how a
// record of the kind is made, copied and edited, and how the list shows a new
// one. The commands themselves are written once, in ElementListWidget; a kind
// gets them by having a row here.
struct ElementEditor
{
    enum class Mode
    {
        New,
        Copy,
        Edit
    };

    ListKind::Kind kind;
    // The kind's word in "Cannot save ...".
    const char* word;
    // A new record's category is asked for first ("Select category").
    bool asksCategory;
    // After New, the list selects the new row and takes the focus; otherwise
    // it is reloaded with no row selected.
    bool selectsNew;
    // A new record (of that category, when asked for); db gives a new
    // manipulation its starting morphology.
    std::unique_ptr<DBElement> (*create)(Category* category, DB* db);
    // A copy as a new record, its name (title) ending in " - copy".
    std::unique_ptr<DBElement> (*copy)(const DBElement& record);
    // Lets the user edit the record in memory; true when accepted.
    bool (*edit)(DBElement* record, DB* db, QWidget* tab, Mode mode);

    // Null for a kind whose tab has no editor yet.
    static const ElementEditor* of(ListKind::Kind kind);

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
