#pragma once

#include <QJsonObject>
#include <QJsonValue>

namespace Tessora {

class DB;
class Manipulation;
class ManipulationAction;

namespace Cli {

// A manipulation as export-json writes it: its row with the action tree nested
// from the root, every action under its kind table's name with its inputs
// inside it.
class ManipulationJson
{
public:
    ManipulationJson() = delete;

    // Loads the manipulation through the record classes.
    static QJsonObject record(DB* db, int id);
    static QJsonObject toJson(const Manipulation& manipulation);
    // Null for a missing action.
    static QJsonValue actionJson(const ManipulationAction* action);
};

} // namespace Cli
} // namespace Tessora
