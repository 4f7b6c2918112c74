#pragma once

#include <QList>

namespace Tessora {

class DB;

// Base of every record class: one row of the library file and all it owns.
class DBElement
{
public:
    virtual ~DBElement() = default;
    // The row Id; 0 while the record has no row in its DB.
    virtual int id() const = 0;
    // Writes the record and everything it owns into db; returns the Id after
    // saving (above 0 on success). A failed save dooms the transaction it runs
    // in: check DB::lastTransactionFailed() after the outermost save.
    virtual int save(DB* db) = 0;
    // Deletes the record's row and the rows of everything it owns.
    virtual bool remove() = 0;
};

// A list of parts as the records they are, for code that treats parts of any
// kind alike (removed lists, snapshots).
template <class Part> QList<DBElement*> asElements(const QList<Part*>& parts)
{
    return QList<DBElement*>(parts.cbegin(), parts.cend());
}

} // namespace Tessora
