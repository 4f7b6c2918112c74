#include "SaveReplay.h"

#include <QHash>
#include <QSqlQuery>

namespace Tessora::Bench {

namespace {
bool isTransactionControl(const QString& sql)
{
    return sql.startsWith(QLatin1String("BEGIN")) || sql.startsWith(QLatin1String("COMMIT")) ||
           sql.startsWith(QLatin1String("ROLLBACK"));
}
} // namespace

SaveReplay::SaveReplay(DB* db) : m_db(db) {}

SaveReplay::~SaveReplay()
{
    m_db->setRecorder(nullptr);
}

void SaveReplay::record(bool on)
{
    if (on)
        m_statements.clear();
    m_db->setRecorder(on ? &m_statements : nullptr);
}

void SaveReplay::replay(Ending ending)
{
    QSqlDatabase connection = m_db->connection();
    QSqlQuery control(connection);
    control.exec(QStringLiteral("BEGIN TRANSACTION;"));
    QHash<QString, QSqlQuery> prepared;
    for (const DB::Statement& statement : std::as_const(m_statements)) {
        if (isTransactionControl(statement.sql))
            continue;
        auto found = prepared.find(statement.sql);
        if (found == prepared.end()) {
            QSqlQuery query(connection);
            query.prepare(statement.sql);
            found = prepared.insert(statement.sql, query);
        }
        for (int i = 0; i < statement.values.size(); ++i)
            found->bindValue(i, statement.values.at(i));
        found->exec();
    }
    prepared.clear();
    control.exec(ending == Ending::Commit ? QStringLiteral("COMMIT;")
                                          : QStringLiteral("ROLLBACK;"));
}

} // namespace Tessora::Bench
