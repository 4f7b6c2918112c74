#pragma once

#include <QJsonObject>

namespace Tessora {

class Category;
class DB;
class LinkType;

namespace Cli {

// The catalogue (categories and link types) and the treatments, species and
// publications as export-json writes them: flat rows, each loaded through its
// record class.
class CatalogueJson
{
public:
    CatalogueJson() = delete;

    static QJsonObject category(const Category& category);
    static QJsonObject linkType(const LinkType& linkType);
    static QJsonObject treatment(DB* db, int id);
    static QJsonObject species(DB* db, int id);
    static QJsonObject publication(DB* db, int id);
};

} // namespace Cli
} // namespace Tessora
