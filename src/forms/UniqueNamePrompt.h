#pragma once

#include <QString>

class QWidget;

namespace Tessora {

class DB;

// Asks for a name that no row of a table has yet in a column: the input
// dialog repeats, with a warning, until the name is new or the user gives up.
class UniqueNamePrompt
{
public:
    UniqueNamePrompt() = delete;

    // kind is the record kind and its table ("Treatment"), field its column
    // ("Name"); the dialog starts with value, and after a refused name with
    // that name. Empty when cancelled or accepted empty.
    static QString ask(DB* db, QWidget* parent, const QString& title, const QString& kind,
                       const QString& field, const QString& value);
};

} // namespace Tessora
