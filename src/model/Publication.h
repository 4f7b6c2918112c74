#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QString>

namespace Tessora {

// A publication of the catalogue; its title is unique.
class Publication : public DBElement
{
public:
    // Empty title and URL, the current calendar year.
    Publication();
    Publication(int id, DB* db);
    Publication(const Publication& other, bool keepIds);
    Publication& operator=(const Publication& other);

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    bool isEqual(const Publication& other) const;

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString url() const { return m_url; }
    void setUrl(const QString& url) { m_url = url; }
    int year() const { return m_year; }
    void setYear(int year) { m_year = year; }

private:
    DBElementData m_data;
    QString m_title;
    QString m_url;
    int m_year;
};

} // namespace Tessora
