#include "Species.h"

#include "Catalogue.h"
#include "Category.h"

namespace Tessora {

namespace {
const char* const Table = "Species";
}

Species::Species(Category* category) : m_data(Table), m_category(category) {}

Species::Species(int id, DB* db) : m_data(Table, id, db)
{
    const QVariant category = m_data.value(1);
    m_category = Catalogue::category(category.toInt());
    if (!m_category && !m_data.value(0).isNull())
        m_data.reportMissing("Category", category);
    m_name = m_data.value(2).toString();
    m_data.releaseQueries();
}

Species::Species(const Species& other, bool keepIds)
    : m_data(other.m_data, keepIds), m_category(other.m_category), m_name(other.m_name)
{
}

Species& Species::operator=(const Species& other)
{
    m_data.assign(other.m_data);
    m_category = other.m_category;
    m_name = other.m_name;
    return *this;
}

int Species::save(DB* db)
{
    return m_data.saveRecord(db, DB::Values{{QStringLiteral("Category"),
                                             m_category ? QVariant(m_category->id()) : QVariant()},
                                            {QStringLiteral("Name"), m_name}});
}

bool Species::remove()
{
    return m_data.removeSelf();
}

bool Species::isEqual(const Species& other) const
{
    return Catalogue::sameEntry(m_category, other.m_category) && m_name == other.m_name;
}

} // namespace Tessora
