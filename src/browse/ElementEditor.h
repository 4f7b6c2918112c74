#pragma once

#include "ListKind.h"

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
    // Lets the user edit the record in memory; true when accepted.
    bool (*edit)(DBElement* record, DB* db, QWidget* tab, Mode mode);

    // Null for a kind whose tab has no editor yet.
    static const ElementEditor* of(ListKind::Kind kind);
};

} // namespace Tessora
