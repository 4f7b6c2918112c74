#pragma once

#include <QJsonObject>

namespace Tessora {

class DB;

namespace Cli {

// Treatments, species and publications as export-json writes them: flat rows,
// each loaded through its record class.
class CatalogueJson
{
public:
    CatalogueJson() = delete;

    static QJsonObject treatment(DB* db, int id);
    static QJsonObject species(DB* db, int id);
    static QJsonObject publication(DB* db, int id);
};

} // namespace Cli
} // namespace Tessora
