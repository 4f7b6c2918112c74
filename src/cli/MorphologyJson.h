#pragma once

#include <QJsonObject>

namespace Tessora {

class DB;
class Morphology;

namespace Cli {

// A morphology as export-json writes it: the stored columns under their
// names and the children in the order the record classes keep them.
class MorphologyJson
{
public:
    MorphologyJson() = delete;

    // Loads the morphology through the record classes.
    static QJsonObject record(DB* db, int id);
    static QJsonObject toJson(const Morphology& morphology);
};

} // namespace Cli
} // namespace Tessora
