#pragma once

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace Tessora {
class DB;
}

namespace Tessora::Bench {

// Reads, by hand, every row that loading one experiment has to read because
// the experiment owns copies of its manipulation's and its results'
// morphologies: each owned graph is read again wherever it is owned, with
// one statement per table, as the record classes read a graph. Each
// statement is prepared once and run forward-only, all of one experiment in
// one read transaction; nerve point trees are read a level at a time.
class OwnedRowsReader
{
public:
    explicit OwnedRowsReader(DB* db);

    void readExperiment(int id);

private:
    void readManipulation(int id);
    void readAction(int id, int depth);
    void readMorphology(int id);
    void readNervePoints(QStringList rootIds);
    // Runs a statement; returns its rows, reading every column.
    QList<QVariantList> rows(const QString& sql, const QVariant& value);

    DB* m_db;
    QHash<QString, QSqlQuery> m_queries;
    qint64 m_sink = 0;
};

} // namespace Tessora::Bench
