#include "ServerBench.h"

#include "DB.h"
#include "LibraryMerge.h"
#include "Morphology.h"
#include "Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QSqlQuery>
#include <QUuid>
#include <atomic>
#include <memory>
#include <thread>

namespace Tessora::Bench {

namespace {

constexpr int Clients = 20;
constexpr int EditsPerClient = 100;
// Few enough that the clients overtake each other often.
constexpr int SharedMorphologies = 10;

int runScript(const QString& command, const QString& folder)
{
    return QProcess::execute(QStringLiteral("bash"),
                             {QStringLiteral(TESSORA_CLUSTER_SCRIPT), command, folder});
}

struct Accepted
{
    qint64 order;
    QString name;
};

struct SaveRun
{
    std::atomic<qint64> nextOrder{0};
    std::atomic<int> accepted{0};
    std::atomic<int> refused{0};
    std::atomic<int> failed{0};
    QMutex mutex;
    QHash<int, Accepted> last;
};

// One client's edits: open, rename, and save unless someone else saved first.
void client(const QString& address, const QList<int>& ids, int number, SaveRun* run)
{
    DB db;
    if (db.open(address) != DB::Opened) {
        run->failed += EditsPerClient;
        return;
    }
    for (int edit = 0; edit < EditsPerClient; ++edit) {
        const int id = ids.at((number * 7 + edit) % ids.size());
        Morphology opened(id, &db);
        Morphology record(id, &db);
        const QString name = QStringLiteral("Edited %1.%2.%3").arg(id).arg(number).arg(edit);
        record.setName(name);
        db.beginTransaction();
        const bool locked = db.lockRow(QStringLiteral("Morphology"), id);
        const Morphology stored(id, &db);
        if (!locked || !stored.isEqual(opened)) {
            db.rollbackTransaction();
            ++run->refused;
            continue;
        }
        // The row lock orders the savers of one element: the order taken
        // under it is the order of their commits.
        const qint64 order = run->nextOrder++;
        const int saved = record.save(&db);
        if (!db.commitTransaction() || saved <= 0) {
            ++run->failed;
            continue;
        }
        ++run->accepted;
        const QMutexLocker lock(&run->mutex);
        if (!run->last.contains(id) || run->last.value(id).order < order)
            run->last.insert(id, {order, name});
    }
}

// Saves per second; *sound false when an element lacks its last accepted save.
double savesPerSecond(const QString& address, const QList<int>& ids, int clients, bool* sound,
                      QString* counts)
{
    SaveRun run;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    for (int number = 0; number < clients; ++number)
        threads.emplace_back(client, address, ids, number, &run);
    for (std::thread& thread : threads)
        thread.join();
    const double seconds = clock.nsecsElapsed() / 1e9;
    DB db;
    *sound = db.open(address) == DB::Opened && run.failed == 0;
    for (auto it = run.last.cbegin(); it != run.last.cend() && *sound; ++it) {
        std::unique_ptr<QSqlQuery> query(
            db.execBound(QStringLiteral("SELECT Name FROM Morphology WHERE Id = ?"), it.key()));
        *sound = db.next(*query) && query->value(0).toString() == it.value().name;
    }
    *counts = QStringLiteral("%1 accepted, %2 refused, %3 failed")
                  .arg(int(run.accepted))
                  .arg(int(run.refused))
                  .arg(int(run.failed));
    return seconds > 0 ? run.accepted / seconds : 0;
}

} // namespace

ThrowAwayServer::ThrowAwayServer(const QString& folder) : m_folder(folder)
{
    QDir().mkpath(folder);
    if (runScript(QStringLiteral("start"), folder) != 0)
        return;
    QFile file(folder + QStringLiteral("/pg/address"));
    if (file.open(QIODevice::ReadOnly))
        m_address = QString::fromUtf8(file.readAll()).trimmed();
}

ThrowAwayServer::~ThrowAwayServer()
{
    runScript(QStringLiteral("stop"), m_folder);
}

QString ThrowAwayServer::copyOf(const QString& file) const
{
    DB server;
    if (m_address.isEmpty() || server.open(m_address) != DB::Opened)
        return {};
    const QString name =
        QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    std::unique_ptr<QSqlQuery> created(server.exec(QStringLiteral("CREATE DATABASE ") + name));
    if (!created->isActive())
        return {};
    QString address = m_address;
    address.replace(QStringLiteral("/postgres"), QLatin1Char('/') + name);
    DB source;
    DB destination;
    if (source.openReadOnly(file) != DB::Opened || !destination.create(address) ||
        !Schema::createSchema(&destination))
        return {};
    LibraryMerge merge(&source, &destination);
    if (!merge.compare(nullptr) || !merge.importTicked(nullptr))
        return {};
    return address;
}

Figure concurrentSavesFigure(const QString& address)
{
    QList<int> ids;
    {
        DB db;
        if (db.open(address) == DB::Opened) {
            std::unique_ptr<QSqlQuery> query(
                db.exec(QStringLiteral("SELECT Id FROM Morphology ORDER BY Id")));
            while (db.next(*query) && ids.size() < SharedMorphologies)
                ids.append(query->value(0).toInt());
        }
    }
    Figure figure{QStringLiteral("saves (%1 clients)").arg(Clients), 0, QStringLiteral("saves/s")};
    if (ids.isEmpty()) {
        figure.identical = false;
        return figure;
    }
    bool alone = false;
    bool together = false;
    QString aloneCounts;
    QString togetherCounts;
    figure.reference = savesPerSecond(address, ids, 1, &alone, &aloneCounts);
    figure.value = savesPerSecond(address, ids, Clients, &together, &togetherCounts);
    figure.name += QStringLiteral(": ") + togetherCounts;
    // A lost save makes the figure fail, whatever its speed.
    figure.identical = alone && together;
    figure.target = Figure::Target::Identical;
    return figure;
}

} // namespace Tessora::Bench
