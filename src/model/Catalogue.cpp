#include "Catalogue.h"

#include "Category.h"
#include "DB.h"
#include "LinkType.h"

#include <QHash>
#include <QSqlQuery>
#include <iterator>
#include <memory>

namespace Tessora {

namespace {

// Owns its entries: whatever a program leaves loaded goes when it exits.
struct Registry
{
    QList<Category*> categories;
    QHash<int, Category*> categoryIndex;
    QList<LinkType*> linkTypes;
    QHash<int, LinkType*> linkTypeIndex;

    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;
    ~Registry() { clear(); }

    void clear()
    {
        qDeleteAll(categories);
        qDeleteAll(linkTypes);
        categories.clear();
        categoryIndex.clear();
        linkTypes.clear();
        linkTypeIndex.clear();
    }
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

// Bone counts of the salamander and frog segment types 1 to 12, by Id - 1:
// the count a new link gets, and the most the editor offers.
struct BoneCounts
{
    int defaultCount;
    int maxCount;
};
constexpr BoneCounts BoneCountTable[] = {
    {1, 1}, {2, 2}, {8, 10}, {1, 1}, {2, 2}, {8, 10}, // salamander
    {1, 1}, {1, 2}, {6, 10}, {1, 1}, {1, 2}, {5, 5},  // frog
};

const BoneCounts* boneCounts(int linkTypeId)
{
    if (linkTypeId < 1 || linkTypeId > int(std::size(BoneCountTable)))
        return nullptr;
    return &BoneCountTable[linkTypeId - 1];
}

} // namespace

void Catalogue::loadCatalogue(DB* db)
{
    clearCatalogue();
    if (!db)
        return;
    Registry& r = registry();
    std::unique_ptr<QSqlQuery> query(
        db->selectAll(QStringLiteral("Category"), QStringLiteral("Name")));
    while (db->next(*query)) {
        auto* category = new Category(query->value(0).toInt(), db);
        r.categories.append(category);
        r.categoryIndex.insert(category->id(), category);
    }
    query.reset(db->selectAll(QStringLiteral("LinkType"), QStringLiteral("Id")));
    while (db->next(*query)) {
        auto* linkType = new LinkType(query->value(0).toInt(), db);
        r.linkTypes.append(linkType);
        r.linkTypeIndex.insert(linkType->id(), linkType);
    }
}

void Catalogue::clearCatalogue()
{
    registry().clear();
}

const QList<Category*>& Catalogue::categories()
{
    return registry().categories;
}

Category* Catalogue::category(int id)
{
    return registry().categoryIndex.value(id);
}

const QList<LinkType*>& Catalogue::linkTypes()
{
    return registry().linkTypes;
}

LinkType* Catalogue::linkType(int id)
{
    return registry().linkTypeIndex.value(id);
}

int Catalogue::defaultNumBones(int linkTypeId)
{
    const BoneCounts* counts = boneCounts(linkTypeId);
    return counts ? counts->defaultCount : 0;
}

int Catalogue::maxNumBones(int linkTypeId)
{
    const BoneCounts* counts = boneCounts(linkTypeId);
    return counts ? counts->maxCount : 0;
}

bool Catalogue::sameEntry(const DBElement* a, const DBElement* b)
{
    if (!a || !b)
        return a == b;
    return a->id() == b->id();
}

} // namespace Tessora
