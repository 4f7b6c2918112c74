#include "SiteRows.h"

#include "DB.h"

#include <QSqlQuery>

namespace Tessora {

SiteRows::SiteRows(DB* db, const QString& sql, const QVariantList& values)
    : m_db(db), m_query(db->acquire(sql, values))
{
}

SiteRows::~SiteRows()
{
    if (m_query)
        m_db->release(m_query);
}

bool SiteRows::next()
{
    // The library notes a walk that ends in an error: the export checks it.
    return m_query && m_db->next(*m_query);
}

QVariant SiteRows::value(int column) const
{
    return m_query->value(column);
}

} // namespace Tessora
