#include "Publication.h"

#include "Nullable.h"

#include <QDate>

namespace Tessora {

namespace {
const char* const Table = "Publication";

int clockYear()
{
    return QDate::currentDate().year();
}

Publication::YearSource yearSource = clockYear;
} // namespace

Publication::Publication() : m_data(Table), m_year(yearSource()) {}

void Publication::setYearSource(YearSource source)
{
    yearSource = source ? source : clockYear;
}

Publication::Publication(int id, DB* db) : m_data(Table, id, db)
{
    m_title = m_data.value(1).toString();
    m_url = fromNullable<QString>(m_data.value(2));
    m_year = fromNullable<int>(m_data.value(3));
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
                                            {QStringLiteral("URL"), toNullable(m_url)},
                                            {QStringLiteral("Year"), toNullable(m_year)}});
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
