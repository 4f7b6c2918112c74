#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <memory>
#include <optional>

namespace Tessora {

class DB;

// A whole-library pass (check, the exports, the import's comparison, the bulk
// pictures) loads every element of a kind by Id, one after the other. While a
// ReadAhead exists, elements of its kind loaded by Id from its DB that its list
// holds are read a chunk at a time: the first load of an Id that the current
// chunk lacks reads the chunk of the list that starts there, with one
// statement per table (and per level of the action trees and nerve trees) for
// all its elements, and the loading constructors take their rows from it.
// Memory holds one chunk's rows. The records are the same as loaded one by one.
class ReadAhead
{
public:
    enum class Kind
    {
        Morphology,
        Manipulation,
        Experiment
    };
    static constexpr int DefaultChunkSize = 200;

    ReadAhead(DB* db, Kind kind, const QList<int>& ids, int chunkSize = DefaultChunkSize);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Every Id of the kind's table in ascending order, the order of the passes.
    static QList<int> allIds(DB* db, Kind kind);
    // The kind whose elements table holds; none for the catalogue's tables.
    static std::optional<Kind> kindOfTable(const QString& table);

    // Called by the loading constructors before they read: makes sure the
    // rows of the element are at hand when a ReadAhead lists it.
    static void prepare(const DB* db, Kind kind, int id);

private:
    struct Chunk;

    void readChunkAt(qsizetype position);

    DB* m_db;
    Kind m_kind;
    QList<int> m_ids;
    QHash<int, qsizetype> m_positions;
    int m_chunkSize;
    QSet<int> m_current;
    std::unique_ptr<Chunk> m_chunk;
};

} // namespace Tessora
