#include "CatalogueJson.h"

#include "Category.h"
#include "JsonId.h"
#include "LinkType.h"
#include "Publication.h"
#include "Species.h"
#include "Treatment.h"

namespace Tessora::Cli {

QJsonObject CatalogueJson::category(const Category& category)
{
    return {{QStringLiteral("Id"), category.id()}, {QStringLiteral("Name"), category.name()}};
}

QJsonObject CatalogueJson::linkType(const LinkType& linkType)
{
    return {{QStringLiteral("Id"), linkType.id()},
            {QStringLiteral("Category"), jsonId(linkType.category())},
            {QStringLiteral("Name"), linkType.name()}};
}

QJsonObject CatalogueJson::treatment(DB* db, int id)
{
    const Treatment treatment(id, db);
    return {{QStringLiteral("Id"), treatment.id()}, {QStringLiteral("Name"), treatment.name()}};
}

QJsonObject CatalogueJson::species(DB* db, int id)
{
    const Species species(id, db);
    return {{QStringLiteral("Id"), species.id()},
            {QStringLiteral("Category"), jsonId(species.category())},
            {QStringLiteral("Name"), species.name()}};
}

QJsonObject CatalogueJson::publication(DB* db, int id)
{
    const Publication publication(id, db);
    return {{QStringLiteral("Id"), publication.id()},
            {QStringLiteral("Title"), publication.title()},
            {QStringLiteral("URL"), jsonNullable(publication.url())},
            {QStringLiteral("Year"), jsonNullable(publication.year())}};
}

} // namespace Tessora::Cli
