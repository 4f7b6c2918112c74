#include "ReferenceTreeWalk.h"

#include "DB.h"

#include <QSqlQuery>
#include <memory>

namespace Tessora::Bench {

namespace {
const char* const SingleInputKinds[] = {"RemoveAction", "CropAction", "IrradiationAction",
                                        "ReverseAction", "RelocateAction"};
// Beyond any real tree; guards against loops in a damaged file.
constexpr int MaxDepth = 10000;
} // namespace

ReferenceTreeWalk::ReferenceTreeWalk(DB* db, int op, const QString& text)
    : m_db(db), m_clause(comparisonClause(op, text)), m_text(text)
{
}

void ReferenceTreeWalk::addName(QString& names, const QString& name)
{
    if (names.isEmpty())
        names = name;
    else if (!names.split(QStringLiteral("; ")).contains(name))
        names += QStringLiteral("; ") + name;
}

bool ReferenceTreeWalk::matchName(const QString& sql, QString& names)
{
    std::unique_ptr<QSqlQuery> query(m_clause.bindsText
                                         ? m_db->execBound(sql + m_clause.text, m_text)
                                         : m_db->exec(sql + m_clause.text));
    if (!query->next())
        return false;
    addName(names, query->value(0).toString());
    return true;
}

bool ReferenceTreeWalk::walkDown(int actionId, QString& names)
{
    std::unique_ptr<QSqlQuery> action(
        m_db->selectById(QStringLiteral("ManipulationAction"), actionId));
    if (!action->next())
        return false;
    int kind = 0;
    int kindId = 0;
    for (int column = 1; column <= 7 && kind == 0; ++column) {
        kindId = action->value(column).toInt();
        if (kindId != 0)
            kind = column;
    }
    switch (kind) {
    case 1:
        return matchName(QStringLiteral("SELECT Morphology.Name FROM Morphology INNER JOIN "
                                        "MorphologyAction ON MorphologyAction.Morphology = "
                                        "Morphology.Id WHERE MorphologyAction.Id = %1 AND "
                                        "Morphology.Name ")
                             .arg(kindId),
                         names);
    case 4: {
        std::unique_ptr<QSqlQuery> join(m_db->selectById(QStringLiteral("JoinAction"), kindId));
        if (!join->next())
            return false;
        const int first = join->value(1).toInt();
        const int second = join->value(2).toInt();
        const bool a = walkDown(first, names);
        const bool b = walkDown(second, names);
        return a || b;
    }
    case 0:
        return false;
    default: {
        const char* table = kind == 2   ? "RemoveAction"
                            : kind == 3 ? "CropAction"
                            : kind == 5 ? "IrradiationAction"
                            : kind == 6 ? "ReverseAction"
                                        : "RelocateAction";
        std::unique_ptr<QSqlQuery> row(m_db->selectById(QString::fromLatin1(table), kindId));
        if (!row->next())
            return false;
        return walkDown(row->value(1).toInt(), names);
    }
    }
}

bool ReferenceTreeWalk::walkUp(int actionId, QString& names, int depth)
{
    if (depth > MaxDepth)
        return false;
    bool found = matchName(
        QStringLiteral("SELECT Manipulation.Name FROM Manipulation WHERE Manipulation.RootAction = "
                       "%1 AND Manipulation.Name ")
            .arg(actionId),
        names);
    for (const char* kind : SingleInputKinds) {
        const QString table = QString::fromLatin1(kind);
        std::unique_ptr<QSqlQuery> consumer(m_db->exec(
            QStringLiteral("SELECT ManipulationAction.Id FROM ManipulationAction INNER JOIN %1 ON "
                           "%1.Id = ManipulationAction.%1 WHERE %1.FromAction = %2")
                .arg(table)
                .arg(actionId)));
        if (consumer->next())
            found = walkUp(consumer->value(0).toInt(), names, depth + 1) || found;
    }
    std::unique_ptr<QSqlQuery> join(m_db->execBound(
        QStringLiteral("SELECT ManipulationAction.Id FROM ManipulationAction INNER JOIN JoinAction "
                       "ON JoinAction.Id = ManipulationAction.JoinAction WHERE "
                       "JoinAction.FromAction1 = ? OR JoinAction.FromAction2 = ?"),
        QVariantList{actionId, actionId}));
    if (join->next())
        found = walkUp(join->value(0).toInt(), names, depth + 1) || found;
    return found;
}

bool ReferenceTreeWalk::walkUpFromMorphology(int morphologyId, QString& names)
{
    std::unique_ptr<QSqlQuery> selectors(m_db->exec(
        QStringLiteral("SELECT ManipulationAction.Id FROM ManipulationAction INNER JOIN "
                       "MorphologyAction ON MorphologyAction.Id = "
                       "ManipulationAction.MorphologyAction WHERE MorphologyAction.Morphology = %1")
            .arg(morphologyId)));
    QList<int> actions;
    while (selectors->next())
        actions.append(selectors->value(0).toInt());
    bool found = false;
    for (int action : actions)
        found = walkUp(action, names, 0) || found;
    return found;
}

SearchStatement ReferenceTreeWalk::build(const QList<QPair<int, QString>>& found,
                                         bool manipulations)
{
    const QString base =
        manipulations ? QStringLiteral("Manipulation") : QStringLiteral("Morphology");
    const QString other =
        manipulations ? QStringLiteral("Morphology") : QStringLiteral("Manipulation");
    const QString select =
        QStringLiteral("SELECT %1.Id, Category.Name AS Category, %1.Name AS %1").arg(base);
    const QString start =
        QStringLiteral(" FROM %1 INNER JOIN Category ON %1.Category = Category.Id ").arg(base);
    if (found.isEmpty())
        return {select + start + QStringLiteral("WHERE 1 = 0"), false};
    auto literal = [](QString text) {
        return '\'' + text.replace('\'', QStringLiteral("''")) + '\'';
    };
    // SQLite refuses more than 500 UNION terms; the application then writes
    // the table as one VALUES list, and so must the reference.
    QString table;
    if (found.size() <= 500) {
        table = QStringLiteral("SELECT %1 as '%2Id', %3 as '%4Name'")
                    .arg(found.first().first)
                    .arg(base, literal(found.first().second), other);
        for (qsizetype i = 1; i < found.size(); ++i)
            table += QStringLiteral(" UNION SELECT %1, %2")
                         .arg(found.at(i).first)
                         .arg(literal(found.at(i).second));
    } else {
        QStringList rows;
        for (const auto& [id, names] : found)
            rows.append(QStringLiteral("(%1, %2)").arg(id).arg(literal(names)));
        table = QStringLiteral("SELECT column1 AS '%1Id', column2 AS '%2Name' FROM (VALUES %3)")
                    .arg(base, other, rows.join(QStringLiteral(", ")));
    }
    return {select + QStringLiteral(", T.%1Name AS '%1'").arg(other) + start +
                QStringLiteral("INNER JOIN (%1) AS T ON %2.Id = T.%2Id GROUP BY %2.Id, T.%3Name")
                    .arg(table, base, other),
            false};
}

SearchStatement ReferenceTreeWalk::usingMorphologyStatement()
{
    QList<QPair<int, QString>> found;
    std::unique_ptr<QSqlQuery> manipulations(m_db->selectAll(QStringLiteral("Manipulation")));
    QList<QPair<int, int>> roots;
    while (manipulations->next())
        roots.append({manipulations->value(0).toInt(), manipulations->value(3).toInt()});
    for (const auto& [id, root] : roots) {
        QString names;
        if (walkDown(root, names))
            found.append({id, names});
    }
    return build(found, true);
}

SearchStatement ReferenceTreeWalk::usedInManipulationStatement()
{
    QList<QPair<int, QString>> found;
    std::unique_ptr<QSqlQuery> morphologies(m_db->selectAll(QStringLiteral("Morphology")));
    QList<int> ids;
    while (morphologies->next())
        ids.append(morphologies->value(0).toInt());
    for (int id : ids) {
        QString names;
        if (walkUpFromMorphology(id, names))
            found.append({id, names});
    }
    return build(found, false);
}

} // namespace Tessora::Bench
