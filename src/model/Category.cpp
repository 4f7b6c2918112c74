#include "Category.h"

namespace Tessora {

Category::Category(int id, DB* db) : m_data("Category", id, db)
{
    m_name = m_data.value(1).toString();
    m_data.releaseQueries();
}

int Category::save(DB*)
{
    return m_data.id();
}

bool Category::remove()
{
    return false;
}

} // namespace Tessora
