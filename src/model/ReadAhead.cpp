#include "ReadAhead.h"

#include "DB.h"
#include "ManipulationAction.h"
#include "MorphologyRows.h"
#include "PreloadedRows.h"

#include <QSqlQuery>
#include <algorithm>
#include <iterator>
#include <optional>

namespace Tessora {

namespace {

QList<ReadAhead*>& installed()
{
    static QList<ReadAhead*> list;
    return list;
}

using Rows = PreloadedRows::Rows;

// The rows of table whose Ids are listed.
Rows rowsWithIds(DB* db, const QString& table, const QList<int>& ids)
{
    return PreloadedRows::readForIds(
        db,
        QStringLiteral("SELECT %1.* FROM json_each(?) AS Wanted INNER JOIN %1 ON %1.Id = "
                       "Wanted.value")
            .arg(table),
        ids);
}

void preloadRows(DB* db, PreloadedRows& preloaded, const QString& table, const QList<int>& ids)
{
    preloaded.addRows(table, rowsWithIds(db, table, ids), ids);
}

// The children in childTable of the listed rows of parentTable, each parent's
// in the order of their Ids, or of orderColumn and then Id (as an index on the
// parent column gives them).
void preloadChildren(DB* db, PreloadedRows& preloaded, const QString& childTable,
                     const QString& parentTable, const QList<int>& parentIds,
                     std::optional<int> orderColumn = std::nullopt)
{
    const Rows rows = PreloadedRows::readForIds(
        db,
        QStringLiteral("SELECT %1.* FROM json_each(?) AS Wanted INNER JOIN %1 ON %1.%2 = "
                       "Wanted.value")
            .arg(childTable, parentTable),
        parentIds);
    preloaded.addChildren(PreloadedRows::childrenKey(childTable, parentTable),
                          orderColumn ? ChildRows::sortedBy(rows, *orderColumn)
                                      : ChildRows::inIdOrder(rows),
                          1, parentIds);
}

QList<int> nonZeroIds(const Rows& rows, int column)
{
    QList<int> ids;
    for (const QVariantList& row : rows) {
        const int id = row.value(column).toInt();
        if (id != 0)
            ids.append(id);
    }
    return ids;
}

// The action trees below the listed common rows, a level at a time: common
// rows, kind rows and area points. Returns the Ids of the morphologies the
// selectors hold. An action met again (a damaged file's loop) is not followed.
QList<int> preloadActionTrees(DB* db, PreloadedRows& preloaded, QList<int> level)
{
    using Kind = ManipulationAction::Kind;
    QList<int> morphologies;
    QSet<int> seen;
    while (!level.isEmpty()) {
        QList<int> fresh;
        for (int id : std::as_const(level)) {
            if (!seen.contains(id)) {
                seen.insert(id);
                fresh.append(id);
            }
        }
        const QString common = QStringLiteral("ManipulationAction");
        const Rows commonRows = rowsWithIds(db, common, fresh);
        preloaded.addRows(common, commonRows, fresh);
        QList<int> kindIds[ManipulationAction::KindCount];
        for (const QVariantList& row : commonRows) {
            for (int kind = 1; kind <= ManipulationAction::KindCount; ++kind) {
                const int kindId = row.value(kind).toInt();
                if (kindId != 0) {
                    kindIds[kind - 1].append(kindId);
                    break;
                }
            }
        }
        level.clear();
        for (int kind = 1; kind <= ManipulationAction::KindCount; ++kind) {
            const QList<int>& ids = kindIds[kind - 1];
            if (ids.isEmpty())
                continue;
            const ManipulationAction::KindInfo& info = ManipulationAction::kindInfo(Kind(kind));
            const QString table = QString::fromLatin1(info.table);
            const Rows rows = rowsWithIds(db, table, ids);
            preloaded.addRows(table, rows, ids);
            // Kind rows hold their inputs (or the selected morphology) first.
            if (info.inputCount == 0)
                morphologies += nonZeroIds(rows, 1);
            for (int input = 1; input <= info.inputCount; ++input)
                level += nonZeroIds(rows, input);
            if (info.areaKind)
                preloadChildren(db, preloaded,
                                QString::fromLatin1(ActionAreaPoint::pointTable(*info.areaKind)),
                                table, ids, 2);
        }
    }
    return morphologies;
}

QList<int> preloadManipulations(DB* db, PreloadedRows& preloaded, const QList<int>& ids)
{
    const QString table = QStringLiteral("Manipulation");
    const Rows rows = rowsWithIds(db, table, ids);
    preloaded.addRows(table, rows, ids);
    return preloadActionTrees(db, preloaded, nonZeroIds(rows, 3));
}

// Returns the Ids of the morphologies the experiments hold.
QList<int> preloadExperiments(DB* db, PreloadedRows& preloaded, const QList<int>& ids)
{
    const QString table = QStringLiteral("Experiment");
    const Rows rows = rowsWithIds(db, table, ids);
    preloaded.addRows(table, rows, ids);
    preloadRows(db, preloaded, QStringLiteral("Publication"), nonZeroIds(rows, 3));
    preloadRows(db, preloaded, QStringLiteral("Species"), nonZeroIds(rows, 4));
    preloadChildren(db, preloaded, QStringLiteral("ExperimentTreatment"), table, ids);
    preloadChildren(db, preloaded, QStringLiteral("ResultSet"), table, ids);
    Rows treatments = PreloadedRows::readForIds(
        db,
        QStringLiteral("SELECT ExperimentTreatment.Treatment FROM json_each(?) AS Wanted INNER "
                       "JOIN ExperimentTreatment ON ExperimentTreatment.Experiment = "
                       "Wanted.value"),
        ids);
    preloadRows(db, preloaded, QStringLiteral("Treatment"), nonZeroIds(treatments, 0));
    const Rows resultSets = PreloadedRows::readForIds(
        db,
        QStringLiteral("SELECT ResultSet.Id FROM json_each(?) AS Wanted INNER JOIN ResultSet ON "
                       "ResultSet.Experiment = Wanted.value"),
        ids);
    const QList<int> resultSetIds = nonZeroIds(resultSets, 0);
    preloadChildren(db, preloaded, QStringLiteral("ResultantMorphology"),
                    QStringLiteral("ResultSet"), resultSetIds);
    const Rows resultants = PreloadedRows::readForIds(
        db,
        QStringLiteral("SELECT ResultantMorphology.Morphology FROM json_each(?) AS Wanted INNER "
                       "JOIN ResultantMorphology ON ResultantMorphology.ResultSet = Wanted.value"),
        resultSetIds);
    return nonZeroIds(resultants, 0) + preloadManipulations(db, preloaded, nonZeroIds(rows, 2));
}

const char* const KindTables[] = {"Morphology", "Manipulation", "Experiment"};

} // namespace

QList<int> ReadAhead::allIds(DB* db, Kind kind)
{
    QList<int> ids;
    std::unique_ptr<QSqlQuery> query(db->exec(
        QStringLiteral("SELECT Id FROM %1 ORDER BY Id").arg(QLatin1String(KindTables[int(kind)]))));
    while (db->next(*query))
        ids.append(query->value(0).toInt());
    return ids;
}

std::optional<ReadAhead::Kind> ReadAhead::kindOfTable(const QString& table)
{
    for (int kind = 0; kind < int(std::size(KindTables)); ++kind)
        if (table == QLatin1String(KindTables[kind]))
            return Kind(kind);
    return std::nullopt;
}

struct ReadAhead::Chunk
{
    explicit Chunk(DB* db) : preloaded(db) {}

    PreloadedRows preloaded;
    std::unique_ptr<MorphologyRows> morphologies;
};

ReadAhead::ReadAhead(DB* db, Kind kind, const QList<int>& ids, int chunkSize)
    : m_db(db), m_kind(kind), m_ids(ids), m_chunkSize(qMax(1, chunkSize))
{
    m_positions.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i)
        m_positions.insert(ids.at(i), i);
    installed().append(this);
}

ReadAhead::~ReadAhead()
{
    installed().removeOne(this);
}

void ReadAhead::prepare(const DB* db, Kind kind, int id)
{
    for (ReadAhead* readAhead : std::as_const(installed())) {
        if (readAhead->m_db != db || readAhead->m_kind != kind || readAhead->m_current.contains(id))
            continue;
        const auto position = readAhead->m_positions.constFind(id);
        if (position != readAhead->m_positions.cend())
            readAhead->readChunkAt(*position);
    }
}

void ReadAhead::readChunkAt(qsizetype position)
{
    const QList<int> ids = m_ids.mid(position, m_chunkSize);
    m_chunk.reset();
    m_current = QSet<int>(ids.cbegin(), ids.cend());
    // One read transaction for the chunk, as for one record graph.
    const DB::ReadScope reading(m_db);
    m_chunk = std::make_unique<Chunk>(m_db);
    QList<int> morphologies;
    switch (m_kind) {
    case Kind::Morphology:
        morphologies = ids;
        break;
    case Kind::Manipulation:
        morphologies = preloadManipulations(m_db, m_chunk->preloaded, ids);
        break;
    case Kind::Experiment:
        morphologies = preloadExperiments(m_db, m_chunk->preloaded, ids);
        break;
    }
    m_chunk->morphologies = std::make_unique<MorphologyRows>(m_db, morphologies, m_chunk->preloaded,
                                                             !MorphologyRows::graphsSkipped());
}

} // namespace Tessora
