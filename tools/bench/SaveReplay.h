#pragma once

#include "DB.h"

#include <QList>

namespace Tessora::Bench {

// Records the statements (and bound values) one save sends to SQLite, and
// replays them the hand-written way: one transaction, each distinct statement
// prepared once, by default rolled back at the end so the library stays as it
// was.
class SaveReplay
{
public:
    explicit SaveReplay(DB* db);
    ~SaveReplay();

    // Starts (clearing what was recorded) or stops recording.
    void record(bool on);
    // Takes statements recorded elsewhere, to replay them into this DB.
    void setStatements(const QList<DB::Statement>& statements) { m_statements = statements; }
    // Committed, the rows reach the file, as they do for work that must keep
    // them; rolled back, they never leave SQLite's cache.
    enum class Ending
    {
        RollBack,
        Commit
    };
    void replay(Ending ending = Ending::RollBack);
    qsizetype statementCount() const { return m_statements.size(); }

private:
    DB* m_db;
    QList<DB::Statement> m_statements;
};

} // namespace Tessora::Bench
