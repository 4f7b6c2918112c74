#pragma once

#include "Figure.h"

#include <QList>
#include <QString>

namespace Tessora::Bench {

// A throw-away PostgreSQL cluster for the server figures: started with the
// test suite's script in folder, stopped when this goes away.
class ThrowAwayServer
{
public:
    explicit ThrowAwayServer(const QString& folder);
    ~ThrowAwayServer();
    ThrowAwayServer(const ThrowAwayServer&) = delete;
    ThrowAwayServer& operator=(const ThrowAwayServer&) = delete;

    // The maintenance database's address; empty when the server did not start.
    QString address() const { return m_address; }
    // A new database on the server holding the library at file; its address,
    // empty on failure.
    QString copyOf(const QString& file) const;

private:
    QString m_folder;
    QString m_address;
};

// server.saves: clients connections at once, each saving edits to morphologies
// the others edit too, through the record classes and the check made before
// every save of an opened element (row locked, stored element compared with
// what was opened). Saves per second with 20 clients against 1 client,
// reported without a target. Each run also verifies that every element holds
// the last save accepted for it, so no accepted save was lost; a failed
// verification fails the figure.
Figure concurrentSavesFigure(const QString& address);

} // namespace Tessora::Bench
