#include "Treatment.h"

namespace Tessora {

namespace {
const char* const Table = "Treatment";
}

Treatment::Treatment() : m_data(Table) {}

Treatment::Treatment(int id, DB* db) : m_data(Table, id, db)
{
    m_name = m_data.value(1).toString();
    m_data.releaseQueries();
}

Treatment::Treatment(const Treatment& other, bool keepIds)
    : m_data(other.m_data, keepIds), m_name(other.m_name)
{
}

Treatment& Treatment::operator=(const Treatment& other)
{
    m_data.assign(other.m_data);
    m_name = other.m_name;
    return *this;
}

int Treatment::save(DB* db)
{
    return m_data.saveRecord(db, DB::Values{{QStringLiteral("Name"), m_name}});
}

bool Treatment::remove()
{
    return m_data.removeSelf();
}

bool Treatment::isEqual(const Treatment& other) const
{
    return m_name == other.m_name;
}

} // namespace Tessora
