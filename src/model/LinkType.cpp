#include "LinkType.h"

#include "Catalogue.h"

namespace Tessora {

LinkType::LinkType(int id, DB* db) : m_data("LinkType", id, db)
{
    m_category = Catalogue::category(m_data.value(1).toInt());
    m_name = m_data.value(2).toString();
    m_data.releaseQueries();
}

int LinkType::save(DB*)
{
    return m_data.id();
}

bool LinkType::remove()
{
    return false;
}

} // namespace Tessora
