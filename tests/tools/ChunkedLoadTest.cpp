#include "Catalogue.h"
#include "DB.h"
#include "DBElementData.h"
#include "DamagedLibraries.h"
#include "ExperimentJson.h"
#include "LibraryMerge.h"
#include "ManipulationJson.h"
#include "MorphologyJson.h"
#include "ReadAhead.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <optional>

using namespace Tessora;

namespace {

using Kind = ReadAhead::Kind;

// Everything loading gave: each record as export-json writes it (Ids,
// values, children in their order) and each problem it reported.
struct Loaded
{
    QList<QByteArray> records;
    QStringList problems;
};

QByteArray recordJson(DB* db, Kind kind, int id)
{
    switch (kind) {
    case Kind::Morphology:
        return Cli::MorphologyJson::record(db, id);
    case Kind::Manipulation:
        return Cli::ManipulationJson::record(db, id);
    case Kind::Experiment:
        return QJsonDocument(Cli::ExperimentJson::record(db, id)).toJson(QJsonDocument::Compact);
    }
    return {};
}

// Loads the records of order one by one, read ahead over aheadIds (in chunks
// of chunkSize) when given.
Loaded load(DB* db, Kind kind, const QList<int>& order, const QList<int>* aheadIds = nullptr,
            int chunkSize = ReadAhead::DefaultChunkSize)
{
    Loaded loaded;
    DBElementData::setProblemSink(&loaded.problems);
    std::optional<ReadAhead> ahead;
    if (aheadIds)
        ahead.emplace(db, kind, *aheadIds, chunkSize);
    for (int id : order)
        loaded.records.append(recordJson(db, kind, id));
    DBElementData::setProblemSink(nullptr);
    return loaded;
}

const char* kindName(Kind kind)
{
    static const char* const names[] = {"morphologies", "manipulations", "experiments"};
    return names[int(kind)];
}

} // namespace

// Whole-library passes read elements in chunks; what they load must be what
// loading each element alone gives, problems included.
class ChunkedLoadTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data() { Test::addEngineRows(); }
    void initTestCase();
    void init();
    void cleanup();
    void chunksLoadWhatSingleLoadsDo_data();
    void chunksLoadWhatSingleLoadsDo();
    void chunksReadFewStatements();

private:
    // The library at path, as a file or uploaded to the server.
    QString onEngine(const QString& path);

    QTemporaryDir m_dir;
    QString m_example;
    QString m_generated;
};

void ChunkedLoadTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_example = m_dir.filePath(QStringLiteral("example.ldb"));
    QCOMPARE(Test::runProgram(QStringLiteral(TESSORA_EXAMPLE), {m_example}), 0);
    m_generated = m_dir.filePath(QStringLiteral("generated.ldb"));
    QCOMPARE(Test::runProgram(QStringLiteral(TESSORA_BENCH),
                              {"--generate", m_generated, "--seed", "7", "--scale", "0.003"}),
             0);
}

void ChunkedLoadTest::init()
{
    Test::useGlobalEngine();
}

void ChunkedLoadTest::cleanup()
{
    Catalogue::clearCatalogue();
}

QString ChunkedLoadTest::onEngine(const QString& path)
{
    if (!Test::onServer())
        return path;
    const QString address = Test::createLibrary(m_dir);
    DB source;
    DB destination;
    if (source.openReadOnly(path) != DB::Opened || destination.open(address) != DB::Opened)
        return {};
    // The source's categories and link types, as the window has them when it
    // imports.
    Catalogue::loadCatalogue(&source);
    LibraryMerge merge(&source, &destination);
    const bool uploaded = merge.compare(nullptr) && merge.importTicked(nullptr);
    Catalogue::clearCatalogue();
    return uploaded && ReadAhead::allIds(&destination, Kind::Morphology).size() ==
                           ReadAhead::allIds(&source, Kind::Morphology).size()
               ? address
               : QString();
}

void ChunkedLoadTest::chunksLoadWhatSingleLoadsDo_data()
{
    QTest::addColumn<QString>("variant");
    QTest::newRow("example") << QStringLiteral("example");
    QTest::newRow("generated") << QStringLiteral("generated");
    for (const Test::DamagedLibraries::Variant& variant : Test::DamagedLibraries::variants())
        QTest::newRow(qPrintable(QStringLiteral("damaged: ") + variant.name)) << variant.name;
}

void ChunkedLoadTest::chunksLoadWhatSingleLoadsDo()
{
    QFETCH(QString, variant);
    const bool damaged =
        variant != QLatin1String("example") && variant != QLatin1String("generated");
    QString path;
    if (variant == QLatin1String("example")) {
        path = m_example;
    } else if (variant == QLatin1String("generated")) {
        path = m_generated;
    } else {
        // A damaged file cannot be uploaded as it is.
        TESSORA_FILE_ONLY();
        for (const Test::DamagedLibraries::Variant& damaged : Test::DamagedLibraries::variants())
            if (damaged.name == variant)
                path = Test::DamagedLibraries::write(m_dir, damaged,
                                                     QStringLiteral("damaged-%1.ldb")
                                                         .arg(QTest::currentDataTag())
                                                         .replace(QRegularExpression("\\W"), "_"));
        QVERIFY(!path.isEmpty());
    }
    const QString location = onEngine(path);
    QVERIFY(!location.isEmpty());
    DB db;
    if (db.open(location) != DB::Opened || Schema::structureVersion(&db) < 1)
        QSKIP("the variant is refused before anything loads");
    Catalogue::loadCatalogue(&db);
    for (Kind kind : {Kind::Morphology, Kind::Manipulation, Kind::Experiment}) {
        const QList<int> ids = ReadAhead::allIds(&db, kind);
        const Loaded single = load(&db, kind, ids);
        QVERIFY(!db.readFailed() || damaged);
        // Chunks of three, so that every library crosses chunk ends; and an
        // order against the list's, which reads a chunk at every load.
        QList<int> backwards = ids;
        std::reverse(backwards.begin(), backwards.end());
        for (const auto& [order, chunkSize] :
             {std::pair{ids, 3}, std::pair{ids, ReadAhead::DefaultChunkSize},
              std::pair{backwards, 3}}) {
            const Loaded chunked = load(&db, kind, order, &ids, chunkSize);
            const QString what = QStringLiteral("%1, chunks of %2%3")
                                     .arg(QLatin1String(kindName(kind)))
                                     .arg(chunkSize)
                                     .arg(order == ids ? "" : ", backwards");
            QVERIFY2(chunked.problems ==
                         (order == ids ? single.problems : load(&db, kind, order).problems),
                     qPrintable(what));
            QList<QByteArray> expected = single.records;
            if (order != ids)
                std::reverse(expected.begin(), expected.end());
            QCOMPARE(chunked.records.size(), expected.size());
            for (qsizetype i = 0; i < expected.size(); ++i)
                QVERIFY2(chunked.records.at(i) == expected.at(i),
                         qPrintable(what + QStringLiteral(": ") + chunked.records.at(i) +
                                    QStringLiteral("\n  alone: ") + expected.at(i)));
        }
    }
}

void ChunkedLoadTest::chunksReadFewStatements()
{
    const QString location = onEngine(m_generated);
    QVERIFY(!location.isEmpty());
    DB db;
    QCOMPARE(db.open(location), int(DB::Opened));
    Catalogue::loadCatalogue(&db);
    for (Kind kind : {Kind::Morphology, Kind::Manipulation, Kind::Experiment}) {
        const QList<int> ids = ReadAhead::allIds(&db, kind);
        QVERIFY2(ids.size() >= 20, qPrintable(QString::number(ids.size()) + kindName(kind)));
        QStringList alone;
        db.setTrace(&alone);
        load(&db, kind, ids);
        QStringList chunked;
        db.setTrace(&chunked);
        load(&db, kind, ids, &ids);
        db.setTrace(nullptr);
        // Alone, every element takes several statements of each table of its
        // graph; read ahead, the whole list is one chunk of a few statements
        // per table and tree level.
        QVERIFY2(chunked.size() * 4 < alone.size(),
                 qPrintable(QStringLiteral("%1 statements for %2 %3, %4 alone")
                                .arg(chunked.size())
                                .arg(ids.size())
                                .arg(QLatin1String(kindName(kind)))
                                .arg(alone.size())));
    }
}

QTEST_MAIN(ChunkedLoadTest)
#include "ChunkedLoadTest.moc"
