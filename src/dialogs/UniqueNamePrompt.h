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

    // What the dialog shows again after a refused name.
    enum class Retry
    {
        RefusedName,
        StartValue
    };

    // kind is the record kind and its table ("Treatment"), field its column
    // ("Name"); the dialog starts with value. own, when not empty, is the
    // name of the record being renamed: keeping it is no conflict. Empty when
    // cancelled or accepted empty.
    static QString ask(DB* db, QWidget* parent, const QString& title, const QString& kind,
                       const QString& field, const QString& value, const QString& own = {},
                       Retry retry = Retry::RefusedName);
};

} // namespace Tessora
