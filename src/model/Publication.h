#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QString>
#include <optional>

namespace Tessora {

// A publication of the catalogue; its title is unique.
class Publication : public DBElement
{
public:
    // Empty title and URL, the current calendar year. The URL and the year
    // may be unknown (NULL in the file), which is kept apart from "" and 0.
    Publication();
    Publication(int id, DB* db);

    // Where "the current calendar year" comes from: the clock, unless tests
    // fix it. A null source restores the clock.
    using YearSource = int (*)();
    static void setYearSource(YearSource source);
    Publication(const Publication& other, bool keepIds);
    Publication& operator=(const Publication& other);

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    bool isEqual(const Publication& other) const;

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    std::optional<QString> url() const { return m_url; }
    void setUrl(const std::optional<QString>& url) { m_url = url; }
    std::optional<int> year() const { return m_year; }
    void setYear(std::optional<int> year) { m_year = year; }

private:
    DBElementData m_data;
    QString m_title;
    std::optional<QString> m_url = QString();
    std::optional<int> m_year;
};

} // namespace Tessora
