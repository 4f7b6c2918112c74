#include "ImportBench.h"

#include "Catalogue.h"
#include "DB.h"
#include "Experiment.h"
#include "LibraryMerge.h"
#include "ListKind.h"
#include "Manipulation.h"
#include "Morphology.h"
#include "Publication.h"
#include "SaveReplay.h"
#include "Schema.h"
#include "Species.h"
#include "Timing.h"
#include "Treatment.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

namespace Tessora::Bench {

namespace {

constexpr double CompareTarget = 5;
constexpr double AllNewTarget = 2;
constexpr double NoIndexesTarget = 2;
constexpr int Repetitions = 3;

void readEveryRow(DB* db)
{
    qint64 sink = 0;
    for (const QString& table : Schema::tableNames()) {
        const std::unique_ptr<QSqlQuery> query(db->exec(QStringLiteral("SELECT * FROM ") + table));
        const int columns = query->record().count();
        while (query->next())
            for (int column = 0; column < columns; ++column)
                sink += query->value(column).toString().size();
    }
    Q_UNUSED(sink);
}

QList<int> ids(DB* db, const QString& table)
{
    QList<int> result;
    const std::unique_ptr<QSqlQuery> query(
        db->exec(QStringLiteral("SELECT Id FROM %1 ORDER BY Id").arg(table)));
    while (query->next())
        result.append(query->value(0).toInt());
    return result;
}

bool inUse(DB* db, const ListKind& kind, int id)
{
    for (const ListKind::InUseCheck& check : kind.inUseChecks)
        if (db->exists(QString::fromLatin1(check.table), QString::fromLatin1(check.column), id))
            return true;
    return false;
}

void rename(DB* db, const ListKind& kind, int id)
{
    const QString column =
        kind.index == ListKind::Publications ? QStringLiteral("Title") : QStringLiteral("Name");
    delete db->execBound(QStringLiteral("UPDATE %1 SET %2 = %2 || ' (revised)' WHERE Id = ?")
                             .arg(QString::fromLatin1(kind.table), column),
                         id);
}

// Changes what the comparison looks at without touching the key; false for
// kinds whose key is all they compare.
bool modify(DB* db, const ListKind& kind, int id)
{
    switch (kind.index) {
    case ListKind::Experiments:
        delete db->execBound(
            QStringLiteral(
                "UPDATE ResultSet SET RegenPeriod = RegenPeriod + 1 WHERE Experiment = ?"),
            id);
        return true;
    case ListKind::Manipulations: {
        Manipulation manipulation(id, db);
        manipulation.addReverseAction(manipulation.rootAction());
        manipulation.save(db);
        return true;
    }
    case ListKind::Morphologies:
        delete db->execBound(QStringLiteral("UPDATE Link SET Dist = Dist * 1.5 WHERE FromJoint IN "
                                            "(SELECT Id FROM Joint WHERE Morphology = ?)"),
                             id);
        return true;
    case ListKind::Publications:
        delete db->execBound(QStringLiteral("UPDATE Publication SET Year = Year + 1 WHERE Id = ?"),
                             id);
        return true;
    default:
        return false;
    }
}

// Every hundredth element of each kind is modified, renamed or deleted in
// turn; an element still in use is renamed instead of deleted.
void editOnePercent(DB* db)
{
    db->beginTransaction();
    for (const ListKind& kind : ListKind::all()) {
        const QList<int> all = ids(db, QString::fromLatin1(kind.table));
        for (int i = 50, turn = 0; i < all.size(); i += 100, ++turn) {
            const int id = all.at(i);
            if (turn % 3 == 2 && !inUse(db, kind, id))
                kind.loadRecord(db, id)->remove();
            else if (turn % 3 == 1 && modify(db, kind, id))
                continue;
            else
                rename(db, kind, id);
        }
    }
    db->commitTransaction();
}

// What an import into an empty library has to write: its INSERTs, without
// the reads and any rewriting of rows it wrote already.
QList<DB::Statement> insertsOf(const QList<DB::Statement>& statements)
{
    QList<DB::Statement> inserts;
    for (const DB::Statement& statement : statements)
        if (statement.sql.startsWith(QLatin1String("INSERT")))
            inserts.append(statement);
    return inserts;
}

QString listsOf(const LibraryMerge& merge)
{
    QString text;
    for (const ListKind& kind : ListKind::all())
        for (int list = 0; list < LibraryMerge::ListCount; ++list)
            for (const LibraryMerge::Row& row : merge.rows(kind.index, LibraryMerge::List(list)))
                text += QStringLiteral("%1 %2 %3 %4\n")
                            .arg(QString::fromLatin1(kind.key))
                            .arg(list)
                            .arg(row.id)
                            .arg(row.key);
    return text;
}

// The comparison the plain way: every record known in both files loaded
// whole from both and compared with isEqual.
QString plainLists(DB* source, DB* destination)
{
    QString text;
    for (const ListKind& kind : ListKind::all()) {
        const QString table = QString::fromLatin1(kind.table);
        const bool category = LibraryMerge::hasCategoryPart(kind.index);
        const int keyColumn = category ? 2 : 1;
        auto keysOf = [&](DB* db) {
            QList<QPair<int, QString>> keys;
            const std::unique_ptr<QSqlQuery> query(db->selectAll(table));
            while (query->next())
                keys.append({query->value(0).toInt(),
                             query->value(keyColumn).toString() +
                                 (category ? QStringLiteral(" C") + query->value(1).toString()
                                           : QString())});
            return keys;
        };
        const auto destinationKeys = keysOf(destination);
        QMap<QString, int> known;
        for (const auto& [id, key] : destinationKeys)
            known.insert(key, id);
        QString modified, added, deleted;
        QSet<int> matched;
        for (const auto& [id, key] : keysOf(source)) {
            if (!known.contains(key)) {
                added += QStringLiteral("%1 1 %2 %3\n")
                             .arg(QString::fromLatin1(kind.key))
                             .arg(id)
                             .arg(key);
                continue;
            }
            matched.insert(known.value(key));
            const std::unique_ptr<DBElement> fromSource = kind.loadRecord(source, id);
            const std::unique_ptr<DBElement> inDestination =
                kind.loadRecord(destination, known.value(key));
            if (!LibraryMerge::sameContent(kind.index, *fromSource, *inDestination))
                modified += QStringLiteral("%1 0 %2 %3\n")
                                .arg(QString::fromLatin1(kind.key))
                                .arg(id)
                                .arg(key);
        }
        for (const auto& [id, key] : destinationKeys)
            if (!matched.contains(id))
                deleted += QStringLiteral("%1 2 %2 %3\n")
                               .arg(QString::fromLatin1(kind.key))
                               .arg(id)
                               .arg(key);
        text += modified + added + deleted;
    }
    return text;
}

} // namespace

QString ImportBench::emptyLibrary(const QString& name)
{
    const QString path = QDir(m_workDir).filePath(name);
    QFile::remove(path);
    DB db;
    if (!db.create(path) || !Schema::createSchema(&db))
        return QString();
    return path;
}

QString ImportBench::copyOf(const QString& library, const QString& name)
{
    const QString path = QDir(m_workDir).filePath(name);
    QFile::remove(path);
    return QFile::copy(library, path) ? path : QString();
}

QString ImportBench::editedCopy(const QString& library)
{
    const QString path = QDir(m_workDir).filePath(QStringLiteral("edited-copy.ldb"));
    QFile::remove(path);
    if (!QFile::copy(library, path))
        return QString();
    DB db;
    if (db.open(path) != DB::Opened)
        return QString();
    editOnePercent(&db);
    return path;
}

Figure ImportBench::compareFigure(const QString& library)
{
    QDir().mkpath(m_workDir);
    const QString copy = editedCopy(library);
    DB source;
    DB destination;
    source.openReadOnly(copy);
    destination.openReadOnly(library);
    LibraryMerge merge(&source, &destination);
    const MedianPair times = medianPairMs([&] { merge.compare(nullptr); },
                                          [&] {
                                              readEveryRow(&source);
                                              readEveryRow(&destination);
                                          },
                                          {}, Repetitions);
    Figure figure{QStringLiteral("import.compare (%1 rows listed)").arg(merge.total()),
                  times.value,
                  QStringLiteral("ms"),
                  times.reference,
                  Figure::Target::RatioAtMost,
                  CompareTarget};
    figure.identical = listsOf(merge) == plainLists(&source, &destination);
    return figure;
}

Figure ImportBench::allNewFigure(const QString& library)
{
    QDir().mkpath(m_workDir);
    DB source;
    source.openReadOnly(library);
    DB destination;
    DB replayTarget;
    replayTarget.open(emptyLibrary(QStringLiteral("replay-target.ldb")));
    SaveReplay replay(&replayTarget);
    std::unique_ptr<LibraryMerge> merge;
    bool recorded = false;
    QList<DB::Statement> statements;
    const MedianPair times = medianPairMs(
        [&] {
            if (!recorded)
                destination.setRecorder(&statements);
            merge->importTicked(nullptr);
            destination.setRecorder(nullptr);
            if (!recorded)
                replay.setStatements(insertsOf(statements));
            recorded = true;
        },
        [&] { replay.replay(SaveReplay::Ending::Commit); },
        [&] {
            // Both write into an empty file and commit: the rows reach the disk.
            replayTarget.close();
            replayTarget.open(emptyLibrary(QStringLiteral("replay-target.ldb")));
            destination.open(emptyLibrary(QStringLiteral("all-new.ldb")));
            merge = std::make_unique<LibraryMerge>(&source, &destination);
            merge->compare(nullptr);
        },
        Repetitions);
    Figure figure{QStringLiteral("import.all-new (%1 elements)").arg(merge->total()),
                  times.value,
                  QStringLiteral("ms"),
                  times.reference,
                  Figure::Target::RatioAtMost,
                  AllNewTarget};
    for (const QString& table : Schema::tableNames())
        figure.identical = figure.identical && source.count(table) == destination.count(table);
    return figure;
}

Figure ImportBench::noIndexesFigure(const QString& library)
{
    QDir().mkpath(m_workDir);
    const QString indexed = copyOf(library, QStringLiteral("indexed-copy.ldb"));
    const QString indexless = copyOf(library, QStringLiteral("indexless-copy.ldb"));
    {
        DB db;
        db.open(indexless);
        const std::unique_ptr<QSqlQuery> indexes(db.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'IX_%'")));
        QStringList names;
        while (db.next(*indexes))
            names.append(indexes->value(0).toString());
        for (const QString& name : std::as_const(names))
            delete db.exec(QStringLiteral("DROP INDEX [%1]").arg(name));
    }
    DB destination;
    destination.openReadOnly(library);
    QString lists;
    QString referenceLists;
    auto compareWith = [&destination](const QString& file, QString* listed) {
        DB source;
        source.openReadOnly(file);
        LibraryMerge merge(&source, &destination);
        merge.compare(nullptr);
        *listed = listsOf(merge);
    };
    const MedianPair times =
        medianPairMs([&] { compareWith(indexless, &lists); },
                     [&] { compareWith(indexed, &referenceLists); }, {}, Repetitions);
    Figure figure{
        QStringLiteral("import.no-indexes"), times.value,    QStringLiteral("ms"), times.reference,
        Figure::Target::RatioAtMost,         NoIndexesTarget};
    figure.identical = lists == referenceLists && lists.isEmpty();
    return figure;
}

} // namespace Tessora::Bench
