#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QString>

namespace Tessora {

// A treatment of the catalogue (a drug, a hormone, ...), shared by experiments.
class Treatment : public DBElement
{
public:
    Treatment();
    Treatment(int id, DB* db);
    Treatment(const Treatment& other, bool keepIds);
    Treatment& operator=(const Treatment& other);

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    bool isEqual(const Treatment& other) const;

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

private:
    DBElementData m_data;
    QString m_name;
};

} // namespace Tessora
