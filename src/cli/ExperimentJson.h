#pragma once

#include <QJsonObject>

namespace Tessora {

class DB;
class Experiment;

namespace Cli {

// An experiment as export-json writes it: the manipulation, publication and
// species by Id, its treatments and result sets nested.
class ExperimentJson
{
public:
    ExperimentJson() = delete;

    // Loads the experiment through the record classes.
    static QJsonObject record(DB* db, int id);
    static QJsonObject toJson(const Experiment& experiment);
};

} // namespace Cli
} // namespace Tessora
