#pragma once

#include "SearchStatement.h"

#include <QString>

namespace Tessora {
class DB;
}

namespace Tessora::Bench {

// The two action-tree searches done the plain way: one or more small queries
// per action, for every manipulation (walking down) or every morphology
// (walking up). The benchmark checks that the application's walks find
// exactly the same rows, faster.
class ReferenceTreeWalk
{
public:
    ReferenceTreeWalk(DB* db, int op, const QString& text);

    SearchStatement usingMorphologyStatement();
    SearchStatement usedInManipulationStatement();

private:
    bool walkDown(int actionId, QString& names);
    bool walkUpFromMorphology(int morphologyId, QString& names);
    bool walkUp(int actionId, QString& names, int depth);
    bool matchName(const QString& sql, QString& names);
    static void addName(QString& names, const QString& name);
    static SearchStatement build(const QList<QPair<int, QString>>& found, bool manipulations);

    DB* m_db;
    SearchStatement m_clause;
    QString m_text;
};

} // namespace Tessora::Bench
