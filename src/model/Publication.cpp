#include "Publication.h"

#include <QDate>

namespace Tessora {

namespace {
const char* const Table = "Publication";
}

Publication::Publication() : m_data(Table), m_year(QDate::currentDate().year()) {}

Publication::Publication(int id, DB* db) : m_data(Table, id, db)
{
    m_title = m_data.value(1).toString();
    m_url = m_data.value(2).toString();
    m_year = m_data.value(3).toInt();
    m_data.releaseQueries();
}

Publication::Publication(const Publication& other, bool keepIds)
    : m_data(other.m_data, keepIds), m_title(other.m_title), m_url(other.m_url),
      m_year(other.m_year)
{
}

Publication& Publication::operator=(const Publication& other)
{
    m_data.assign(other.m_data);
    m_title = other.m_title;
    m_url = other.m_url;
    m_year = other.m_year;
    return *this;
}

int Publication::save(DB* db)
{
    return m_data.saveRecord(db, DB::Values{{QStringLiteral("Title"), m_title},
                                            {QStringLiteral("URL"), m_url},
                                            {QStringLiteral("Year"), m_year}});
}

bool Publication::remove()
{
    return m_data.removeSelf();
}

bool Publication::isEqual(const Publication& other) const
{
    return m_title == other.m_title && m_url == other.m_url && m_year == other.m_year;
}

} // namespace Tessora
