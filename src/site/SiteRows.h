#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class QSqlQuery;

namespace Tessora {

class DB;

// The rows of one statement prepared once per connection (DB::acquire) and
// given back when done, for the many small lookups of a site export.
class SiteRows
{
public:
    SiteRows(DB* db, const QString& sql, const QVariantList& values = {});
    ~SiteRows();
    SiteRows(const SiteRows&) = delete;
    SiteRows& operator=(const SiteRows&) = delete;

    bool next();
    QVariant value(int column) const;
    int id(int column) const { return value(column).toInt(); }
    QString text(int column) const { return value(column).toString(); }

private:
    DB* m_db;
    QSqlQuery* m_query;
};

} // namespace Tessora
