#pragma once

#include <QList>

namespace Tessora {

class Category;
class DB;
class DBElement;
class LinkType;

// The process-wide registry of the open library's categories and link types.
// Records hold plain pointers into it; it is refilled only when the main
// window switches files.
class Catalogue
{
public:
    Catalogue() = delete;

    // Empties the registry, then loads every category (by name) and every
    // link type (by Id) of db.
    static void loadCatalogue(DB* db);
    static void clearCatalogue();

    static const QList<Category*>& categories();
    // Null when the Id is not registered.
    static Category* category(int id);
    static const QList<LinkType*>& linkTypes();
    static LinkType* linkType(int id);

    // Bone counts by link type Id; 0 for types without bones.
    static int defaultNumBones(int linkTypeId);
    static int maxNumBones(int linkTypeId);

    // Catalogue references compare by Id, since every library seeds the same
    // rows. A missing reference (damaged file) equals only another missing one.
    static bool sameEntry(const DBElement* a, const DBElement* b);
};

} // namespace Tessora
