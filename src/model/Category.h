#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QString>

namespace Tessora {

// An animal category (salamander, frog, ...). Seeded into every library and
// never written by the program: save() and remove() leave the file alone.
class Category : public DBElement
{
public:
    Category(int id, DB* db);

    int id() const override { return m_data.id(); }
    // Returns the current Id; writes nothing.
    int save(DB* db) override;
    // Deletes nothing; false.
    bool remove() override;

    QString name() const { return m_name; }

private:
    DBElementData m_data;
    QString m_name;
};

} // namespace Tessora
