#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QString>

namespace Tessora {

class Category;

// A kind of limb segment of one category (upper arm, femur, ...). Seeded and
// read-only like Category.
class LinkType : public DBElement
{
public:
    // The category is looked up in the catalogue: load the categories first.
    LinkType(int id, DB* db);

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;

    // Null when the stored category is not in the catalogue.
    Category* category() const { return m_category; }
    QString name() const { return m_name; }

private:
    DBElementData m_data;
    Category* m_category = nullptr;
    QString m_name;
};

} // namespace Tessora
