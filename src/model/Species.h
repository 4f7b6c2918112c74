#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QString>

namespace Tessora {

class Category;

// A species of the catalogue; its name is unique within its category.
class Species : public DBElement
{
public:
    explicit Species(Category* category);
    Species(int id, DB* db);
    Species(const Species& other, bool keepIds);
    Species& operator=(const Species& other);

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    bool isEqual(const Species& other) const;

    Category* category() const { return m_category; }
    void setCategory(Category* category) { m_category = category; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

private:
    DBElementData m_data;
    Category* m_category = nullptr;
    QString m_name;
};

} // namespace Tessora
