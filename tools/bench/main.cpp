// tessora-bench: how Tessora scales on a large library. Every figure is the
// median of five runs after a warm-up, measured against a reference done the
// plainest way in the same run; see the README's performance section.
#include "Catalogue.h"
#include "DB.h"
#include "ElementListWidget.h"
#include "Experiment.h"
#include "ExportBench.h"
#include "Figure.h"
#include "HeapTuning.h"
#include "ImportBench.h"
#include "LibraryGenerator.h"
#include "ListKind.h"
#include "ListModel.h"
#include "Manipulation.h"
#include "Morphology.h"
#include "NaturalSortProxyModel.h"
#include "OwnedRowsReader.h"
#include "ProductBench.h"
#include "ReadAhead.h"
#include "ReferenceTreeWalk.h"
#include "SaveReplay.h"
#include "Schema.h"
#include "SearchResultOrder.h"
#include "SearchStatement.h"
#include "ServerBench.h"
#include "SiteBench.h"
#include "Timing.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextStream>
#include <algorithm>
#include <memory>

using namespace Tessora;
using namespace Tessora::Bench;

namespace {

constexpr int ListTargetRows = 5000;
constexpr double ListTarget = 2;
constexpr double TreeTarget = 30;
constexpr double LoadTarget = 2;
constexpr double NoIndexesTarget = 2;
constexpr double OwnedLoadTarget = 4;
constexpr double SaveTarget = 1.2;
constexpr double MemoryTarget = 4;

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

class BenchRun
{
public:
    BenchRun(DB* db, const QString& file) : m_db(db), m_file(file) {}

    void listFigures();
    void searchFigures();
    void treeFigures();
    void loadFigures();
    void saveFigures(quint64 seed);
    void memoryFigure();
    void importFigures(const QString& smallLibrary);
    void productFigures();
    void exportFigures();
    void siteFigures(const QString& smallLibrary);

    const QList<Figure>& figures() const { return m_figures; }
    // Names every figure from now on with prefix ("server."), and holds the
    // ones that have a target to a ratio of at most limit instead (none when 0).
    void setPrefix(const QString& prefix, double limit = 0)
    {
        m_prefix = prefix;
        m_limit = limit;
    }
    void addFigure(const Figure& figure) { add(figure); }
    // Figures measured and printed by another run.
    void keep(const QList<Figure>& figures) { m_figures += figures; }

private:
    void add(Figure figure)
    {
        figure.name.prepend(m_prefix);
        if (m_limit > 0 && figure.target == Figure::Target::RatioAtMost)
            figure.limit = m_limit;
        m_figures.append(figure);
        out() << figure.line() << Qt::endl;
    }
    // Steps through a statement with a forward-only query, reading every column.
    double stepThrough(const QString& sql) const;
    int rowCount(const QString& sql) const;
    QList<QStringList> rows(const SearchStatement& statement, const QString& text) const;
    // The library copied without its lookup indexes; empty when it cannot be made.
    QString withoutIndexes() const;
    void noIndexesFigure();

    DB* m_db;
    QString m_file;
    QString m_prefix;
    double m_limit = 0;
    QList<Figure> m_figures;
};

double BenchRun::stepThrough(const QString& sql) const
{
    std::unique_ptr<QSqlQuery> query(m_db->exec(sql));
    const int columns = query->record().count();
    double sink = 0;
    while (query->next())
        for (int column = 0; column < columns; ++column)
            sink += query->value(column).toString().size();
    return sink;
}

int BenchRun::rowCount(const QString& sql) const
{
    std::unique_ptr<QSqlQuery> query(
        m_db->exec(QStringLiteral("SELECT COUNT(*) FROM (%1) AS Listed").arg(sql)));
    return query->next() ? query->value(0).toInt() : 0;
}

QList<QStringList> BenchRun::rows(const SearchStatement& statement, const QString& text) const
{
    std::unique_ptr<QSqlQuery> query(statement.bindsText ? m_db->execBound(statement.text, text)
                                                         : m_db->exec(statement.text));
    QList<QStringList> result;
    const int columns = query->record().count();
    while (query->next()) {
        QStringList row;
        for (int column = 0; column < columns; ++column)
            row.append(query->value(column).toString());
        result.append(row);
    }
    std::sort(result.begin(), result.end());
    return result;
}

void BenchRun::listFigures()
{
    for (const ListKind& kind : ListKind::all()) {
        const QString sql = kind.statement();
        // A fresh, shown tab for every run, made outside the clock.
        std::unique_ptr<ElementListWidget> tab;
        const MedianPair times = medianPairMs(
            [&] {
                tab->refreshList(0);
                QCoreApplication::processEvents();
            },
            [&] { stepThrough(sql); },
            [&] {
                tab = std::make_unique<ElementListWidget>(kind, m_db);
                tab->resize(1000, 700);
                tab->show();
                QCoreApplication::processEvents();
            });
        tab.reset();
        const int count = rowCount(sql);
        Figure figure{QStringLiteral("list.%1").arg(QString::fromLatin1(kind.key)), times.value,
                      QStringLiteral("ms"), times.reference};
        if (count >= ListTargetRows) {
            figure.target = Figure::Target::RatioAtMost;
            figure.limit = ListTarget;
        }
        add(figure);
    }
}

// A text and operator that match a fair share of the generated library.
QPair<int, QString> searchInput(const QString& label)
{
    if (label.contains(QLatin1String("year"), Qt::CaseInsensitive))
        return {GreaterThan, QStringLiteral("2000")};
    if (label.startsWith(QLatin1String("Num.")))
        return {GreaterThan, QStringLiteral("3")};
    if (label.startsWith(QLatin1String("Category")))
        return {Containing, QStringLiteral("a")};
    return {Containing, QStringLiteral("1")};
}

QString slug(const QString& label)
{
    QString text = label.toLower();
    text.replace(QLatin1Char('.'), QString());
    return text.simplified().replace(QLatin1Char(' '), QLatin1Char('-'));
}

void BenchRun::searchFigures()
{
    const QList<const char*> types = searchTypeLabels();
    for (int type = 0; type < types.size(); ++type) {
        const QList<const char*> fields = searchFieldLabels(type);
        for (int field = 0; field < fields.size(); ++field) {
            const QString label = QString::fromLatin1(fields.at(field));
            const auto [op, text] = searchInput(label);
            int found = 0;
            const double value = medianMs([&] {
                const std::optional<SearchStatement> statement =
                    buildSearchStatement(type, field, op, text, m_db);
                if (!statement)
                    return;
                std::unique_ptr<ListModel> model(statement->bindsText
                                                     ? m_db->queryModel(statement->text, text)
                                                     : m_db->queryModel(statement->text));
                NaturalSortProxyModel proxy;
                proxy.setSourceModel(model.get());
                sortSearchResult(&proxy, Qt::AscendingOrder);
                found = model->rowCount();
            });
            add({QStringLiteral("search.%1.%2 (%3 rows)")
                     .arg(slug(QString::fromLatin1(types.at(type))), slug(label))
                     .arg(found),
                 value, QStringLiteral("ms"), 0});
        }
    }
}

void BenchRun::treeFigures()
{
    struct Tree
    {
        const char* name;
        int type;
        int field;
        bool usingMorphology;
    };
    const Tree trees[] = {{"tree.using-morphology", 1, 3, true},
                          {"tree.used-in-manipulation", 2, 7, false}};
    const QString text = QStringLiteral("1");
    for (const Tree& tree : trees) {
        std::optional<SearchStatement> fast;
        SearchStatement plain;
        const MedianPair times = medianPairMs(
            [&] { fast = buildSearchStatement(tree.type, tree.field, Containing, text, m_db); },
            [&] {
                ReferenceTreeWalk walk(m_db, Containing, text);
                plain = tree.usingMorphology ? walk.usingMorphologyStatement()
                                             : walk.usedInManipulationStatement();
            });
        Figure figure{QString::fromLatin1(tree.name), times.value,
                      QStringLiteral("ms"),           times.reference,
                      Figure::Target::RatioAtLeast,   TreeTarget};
        figure.identical = fast && rows(*fast, text) == rows(plain, text);
        add(figure);
    }
}

void BenchRun::loadFigures()
{
    struct Load
    {
        const char* name;
        ReadAhead::Kind kind;
        QStringList tables;
        std::function<void(int)> load;
        // Reads the rows one record needs; empty: step through all the tables.
        std::function<void(int)> reference;
        double target = LoadTarget;
    };
    const QStringList morphologyTables{"Morphology", "Joint", "JointParam", "Link",
                                       "Digit",      "Nerve", "NervePoint", "LinkSubJoint"};
    QStringList manipulationTables{
        "Manipulation",           "ManipulationAction",  "MorphologyAction",
        "RemoveAction",           "CropAction",          "JoinAction",
        "IrradiationAction",      "ReverseAction",       "RelocateAction",
        "RemoveActionAreaPoint",  "CropActionAreaPoint", "IrradiationActionAreaPoint",
        "RelocateActionAreaPoint"};
    manipulationTables += morphologyTables;
    QStringList experimentTables{"Experiment", "ExperimentTreatment", "Treatment",
                                 "ResultSet",  "ResultantMorphology", "Publication",
                                 "Species"};
    experimentTables += manipulationTables;
    DB* db = m_db;
    OwnedRowsReader owned(m_db);
    const Load loads[] = {
        {"load.morphologies",
         ReadAhead::Kind::Morphology,
         morphologyTables,
         [db](int id) { Morphology morphology(id, db); },
         {},
         LoadTarget},
        {"load.manipulations",
         ReadAhead::Kind::Manipulation,
         manipulationTables,
         [db](int id) { Manipulation manipulation(id, db); },
         {},
         LoadTarget},
        // An experiment owns copies of the graphs it refers to: the reference
        // reads each owned graph wherever it is owned, as loading must.
        {"load.experiments", ReadAhead::Kind::Experiment, experimentTables,
         [db](int id) { Experiment experiment(id, db); },
         [&owned](int id) { owned.readExperiment(id); }, OwnedLoadTarget},
    };
    for (const Load& load : loads) {
        const QList<int> ids = ReadAhead::allIds(m_db, load.kind);
        // As the whole-library passes of the commands load them: in chunks.
        const MedianPair times = medianPairMs(
            [&] {
                const ReadAhead ahead(m_db, load.kind, ids);
                for (int id : ids)
                    load.load(id);
            },
            [&] {
                if (load.reference) {
                    for (int id : ids)
                        load.reference(id);
                    return;
                }
                for (const QString& table : load.tables)
                    stepThrough(QStringLiteral("SELECT * FROM ") + table);
            });
        add({QString::fromLatin1(load.name), times.value, QStringLiteral("ms"), times.reference,
             Figure::Target::RatioAtMost, load.target});
    }
    noIndexesFigure();
}

QString BenchRun::withoutIndexes() const
{
    // Made once next to the library, as another tool copying it table by
    // table would leave it.
    const QString copy = m_file + QStringLiteral(".no-indexes");
    if (QFileInfo::exists(copy))
        return copy;
    const QString partial = copy + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(m_file, partial))
        return {};
    {
        DB db;
        if (db.open(partial) != DB::Opened)
            return {};
        static const QRegularExpression name(QStringLiteral("\\[(IX_\\w+)\\]"));
        for (const QString& statement : Schema::indexStatements())
            delete db.exec(QStringLiteral("DROP INDEX IF EXISTS ") +
                           name.match(statement).captured(1));
        db.vacuum();
    }
    return QFile::rename(partial, copy) ? copy : QString();
}

void BenchRun::noIndexesFigure()
{
    // A whole-library pass of a reading command (every morphology and
    // manipulation through the record classes, as export-json and check
    // load them) on a fresh connection, over the library without its lookup
    // indexes against the library itself.
    const QString plain = withoutIndexes();
    if (plain.isEmpty())
        return;
    const QList<int> morphologies = ReadAhead::allIds(m_db, ReadAhead::Kind::Morphology);
    const QList<int> manipulations = ReadAhead::allIds(m_db, ReadAhead::Kind::Manipulation);
    // Both files carry the same seed rows, so the catalogue loaded from the
    // library serves the copy as well.
    const auto pass = [&](const QString& file) {
        DB db;
        db.open(file);
        Schema::indexTemporaryCopies(&db);
        {
            const ReadAhead ahead(&db, ReadAhead::Kind::Morphology, morphologies);
            for (int id : std::as_const(morphologies))
                Morphology morphology(id, &db);
        }
        const ReadAhead ahead(&db, ReadAhead::Kind::Manipulation, manipulations);
        for (int id : std::as_const(manipulations))
            Manipulation manipulation(id, &db);
    };
    const MedianPair times = medianPairMs([&] { pass(plain); }, [&] { pass(m_file); });
    add({QStringLiteral("load.no-indexes"), times.value, QStringLiteral("ms"), times.reference,
         Figure::Target::RatioAtMost, NoIndexesTarget});
}

void BenchRun::saveFigures(quint64 seed)
{
    LibraryGenerator generator(m_db, seed);
    generator.useStoredMorphologies(50);
    Category* category = Catalogue::categories().value(0);
    int serial = 0;
    auto measure = [&](const char* name, const std::function<std::unique_ptr<DBElement>()>& make) {
        // One fresh record per run (the warm-up included), made outside the clock.
        std::vector<std::unique_ptr<DBElement>> records;
        for (int i = 0; i < 6; ++i)
            records.push_back(make());
        size_t next = 0;
        SaveReplay replay(m_db);
        // Each save runs inside a transaction that is rolled back, so every
        // repetition starts from the same library and writes the same rows.
        const double value = medianMs([&] {
            DBElement* record = records.at(next++).get();
            m_db->beginTransaction();
            replay.record(true);
            record->save(m_db);
            replay.record(false);
            m_db->rollbackTransaction();
        });
        const double reference = medianMs([&] { replay.replay(); });
        add({QString::fromLatin1(name), value, QStringLiteral("ms"), reference,
             Figure::Target::RatioAtMost, SaveTarget});
    };
    measure("save.morphology", [&]() -> std::unique_ptr<DBElement> {
        return generator.makeMorphology(category, 40,
                                        QStringLiteral("Bench save %1").arg(++serial));
    });
    measure("save.manipulation", [&]() -> std::unique_ptr<DBElement> {
        return generator.makeManipulation(category, 12,
                                          QStringLiteral("Bench save %1").arg(++serial));
    });
}

void BenchRun::memoryFigure()
{
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory-probe"), m_file});
    probe.waitForFinished(-1);
    const double peak = probe.readAllStandardOutput().trimmed().toDouble() / (1024.0 * 1024.0);
    const double size = QFileInfo(m_file).size() / (1024.0 * 1024.0);
    add({QStringLiteral("memory.lists"), peak, QStringLiteral("MiB"), size,
         Figure::Target::RatioAtMost, MemoryTarget});
}

void BenchRun::importFigures(const QString& smallLibrary)
{
    ImportBench bench(QFileInfo(m_file).absolutePath() + QStringLiteral("/import-work"));
    add(bench.compareFigure(m_file));
    add(bench.noIndexesFigure(m_file));
    add(bench.allNewFigure(smallLibrary));
}

// Run in a child process so that nothing else this program did counts.
int memoryProbe(const QString& file)
{
    DB db;
    if (db.open(file) != DB::Opened)
        return 1;
    Catalogue::loadCatalogue(&db);
    QTabWidget tabs;
    for (const ListKind& kind : ListKind::all())
        tabs.addTab(new ElementListWidget(kind, &db), QString::fromLatin1(kind.tabTitle));
    tabs.resize(1000, 700);
    tabs.show();
    for (int i = 0; i < tabs.count(); ++i) {
        tabs.setCurrentIndex(i);
        static_cast<ElementListWidget*>(tabs.widget(i))->refreshList(0);
        QCoreApplication::processEvents();
    }
    out() << peakResidentBytes() << Qt::endl;
    return 0;
}

// The offscreen platform warns about every window it shows; the figures are
// easier to read without that.
QtMessageHandler qtHandler = nullptr;

void BenchRun::productFigures()
{
    for (const Figure& figure : Bench::productFigures(m_db))
        add(figure);
}

void BenchRun::exportFigures()
{
    add(exportFigure(m_db, QFileInfo(m_file).absolutePath() + QStringLiteral("/export-work")));
    for (const Figure& figure : viewerFigures(m_file))
        add(figure);
}

void BenchRun::siteFigures(const QString& smallLibrary)
{
    for (const Figure& figure : Bench::siteFigures(
             smallLibrary, m_file, QFileInfo(m_file).absolutePath() + QStringLiteral("/site-work")))
        add(figure);
}

void dropPlatformNoise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    if (qtHandler)
        qtHandler(type, context, message);
    else
        QTextStream(stderr) << qFormatLogMessage(type, context, message) << '\n';
}

// Libraries whose references are all uniform keep the name they always had.
QString libraryPath(const QString& cacheDir, quint64 seed, double scale, bool uniform)
{
    return QDir(cacheDir).filePath(QStringLiteral("library-seed%1-scale%2%3.ldb")
                                       .arg(seed)
                                       .arg(scale, 0, 'g', 6)
                                       .arg(uniform ? QString() : QStringLiteral("-skewed")));
}

// The library for this seed and scale, generated on first use and kept.
bool ensureLibrary(const QString& path, quint64 seed, double scale, bool uniform)
{
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString partial = path + QStringLiteral(".partial");
    QElapsedTimer timer;
    timer.start();
    out() << "# generating " << path << " (scale " << scale << ", seed " << seed << ")" << Qt::endl;
    {
        DB db;
        if (!db.create(partial) || !Schema::createSchema(&db))
            return false;
        Catalogue::loadCatalogue(&db);
        LibraryGenerator generator(&db, seed);
        generator.setUniformReferences(uniform);
        if (!generator.generate(LibrarySize().scaled(scale)))
            return false;
    }
    out() << "# generated in " << timer.elapsed() / 1000.0 << " s" << Qt::endl;
    return QFile::rename(partial, path);
}

} // namespace

// Lists and loads on a server, against the raw rows from the same server.
constexpr double ServerTarget = 3;

// The list and load figures again on a server holding smallFile, against the
// raw rows fetched from the same server, and the concurrent saves.
void serverFigures(BenchRun& bench, const QString& cache, const QString& smallFile)
{
    const ThrowAwayServer server(cache + QStringLiteral("/server"));
    const QString address = server.copyOf(smallFile);
    DB db;
    if (address.isEmpty() || db.open(address) != DB::Opened) {
        QTextStream(stderr) << "tessora-bench: no throw-away server; server figures left out\n";
        return;
    }
    BenchRun onServer(&db, address);
    onServer.setPrefix(QStringLiteral("server."), ServerTarget);
    onServer.listFigures();
    onServer.loadFigures();
    onServer.addFigure(concurrentSavesFigure(address));
    bench.keep(onServer.figures());
}

int main(int argc, char** argv)
{
    HeapTuning::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHandler = qInstallMessageHandler(dropPlatformNoise);
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessora-bench"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Measures how Tessora scales on a large library."));
    parser.addHelpOption();
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Generator seed."),
                                        QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"),
                                         QStringLiteral("Multiplies every library size."),
                                         QStringLiteral("F"), QStringLiteral("1"));
    const QCommandLineOption quickOption(QStringLiteral("quick"),
                                         QStringLiteral("Same as --scale 0.1."));
    const QCommandLineOption jsonOption(QStringLiteral("json"),
                                        QStringLiteral("Also write the figures as JSON to FILE."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption cacheOption(
        QStringLiteral("cache"), QStringLiteral("Where generated libraries are kept."),
        QStringLiteral("DIR"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/bench-libraries"));
    const QCommandLineOption probeOption(QStringLiteral("memory-probe"),
                                         QStringLiteral("Internal: measure the list tabs' memory."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption viewerProbeOption(
        QStringLiteral("viewer-probe"),
        QStringLiteral("Internal: measure the morphology list viewer's memory."),
        QStringLiteral("FILE"));
    const QCommandLineOption siteProbeOption(
        QStringList{QStringLiteral("site-probe")},
        QStringLiteral("Internal: measure a website export's memory (FILE, then the folder as "
                       "the first argument)."),
        QStringLiteral("FILE"));
    const QCommandLineOption generateOption(
        QStringLiteral("generate"),
        QStringLiteral("Only write a generated library of the given scale to FILE (which must not "
                       "exist yet), for trying the application on."),
        QStringLiteral("FILE"));
    const QCommandLineOption onlyOption(
        QStringLiteral("only"),
        QStringLiteral(
            "Only the comma-separated groups of figures named (list, search, tree, load, "
            "save, memory, import, product, export, site, server)."),
        QStringLiteral("GROUPS"));
    const QCommandLineOption uniformOption(
        QStringLiteral("uniform-references"),
        QStringLiteral("Generate libraries whose selectors and results pick morphologies "
                       "uniformly, instead of mostly from the \"Wild Type\" ones and a few "
                       "popular ones."));
    parser.addOptions({seedOption, scaleOption, quickOption, jsonOption, cacheOption, probeOption,
                       viewerProbeOption, siteProbeOption, generateOption, onlyOption,
                       uniformOption});
    parser.process(app);

    if (parser.isSet(probeOption))
        return memoryProbe(parser.value(probeOption));
    if (parser.isSet(viewerProbeOption))
        return viewerProbe(parser.value(viewerProbeOption));
    if (parser.isSet(siteProbeOption))
        return siteProbe(parser.value(siteProbeOption), parser.positionalArguments().value(0));

    const quint64 seed = parser.value(seedOption).toULongLong();
    const bool uniform = parser.isSet(uniformOption);
    const double scale = parser.isSet(quickOption) ? 0.1 : parser.value(scaleOption).toDouble();
    if (scale <= 0) {
        QTextStream(stderr) << "tessora-bench: --scale must be a positive number\n";
        return 1;
    }
    if (parser.isSet(generateOption)) {
        const QString target = parser.value(generateOption);
        if (QFileInfo::exists(target) || !ensureLibrary(target, seed, scale, uniform)) {
            QTextStream(stderr) << "tessora-bench: cannot generate " << target << '\n';
            return 1;
        }
        return 0;
    }
    const QString file = libraryPath(parser.value(cacheOption), seed, scale, uniform);
    if (!ensureLibrary(file, seed, scale, uniform)) {
        QTextStream(stderr) << "tessora-bench: cannot generate " << file << '\n';
        return 1;
    }

    DB db;
    if (db.open(file) != DB::Opened) {
        QTextStream(stderr) << "tessora-bench: cannot open " << file << '\n';
        return 1;
    }
    Catalogue::loadCatalogue(&db);
    out() << "# NAME\tVALUE\tUNIT\tREFERENCE\tRATIO\tTARGET\tVERDICT" << Qt::endl;
    BenchRun bench(&db, file);
    const QStringList only = parser.value(onlyOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QList<QPair<QString, std::function<void()>>> groups{
        {QStringLiteral("list"), [&] { bench.listFigures(); }},
        {QStringLiteral("search"), [&] { bench.searchFigures(); }},
        {QStringLiteral("tree"), [&] { bench.treeFigures(); }},
        {QStringLiteral("load"), [&] { bench.loadFigures(); }},
        {QStringLiteral("save"), [&] { bench.saveFigures(seed); }},
        {QStringLiteral("memory"), [&] { bench.memoryFigure(); }},
        {QStringLiteral("import"),
         [&] {
             // A whole import is measured on a library of a tenth of the
             // default size (or the run's own, when smaller).
             const double smallScale = std::min(scale, 0.1);
             const QString small =
                 libraryPath(parser.value(cacheOption), seed, smallScale, uniform);
             if (ensureLibrary(small, seed, smallScale, uniform))
                 bench.importFigures(small);
         }},
        {QStringLiteral("product"), [&] { bench.productFigures(); }},
        {QStringLiteral("export"), [&] { bench.exportFigures(); }},
        {QStringLiteral("site"),
         [&] {
             // Whole exports are timed on a library of a five-hundredth of
             // the default size (or the run's own, when smaller), since the
             // reference draws PNG pictures of up to 64 megapixels; the
             // memory on the run's own.
             const double smallScale = std::min(scale, 0.002);
             const QString small =
                 libraryPath(parser.value(cacheOption), seed, smallScale, uniform);
             if (ensureLibrary(small, seed, smallScale, uniform))
                 bench.siteFigures(small);
         }},
        {QStringLiteral("server"),
         [&] {
             // A throw-away cluster on loopback, holding a library of a
             // quarter of the default size (or the run's own, when smaller):
             // lists of at least 5,000 rows, where a list's fixed cost of
             // painting its first screen no longer outweighs its rows.
             const double smallScale = std::min(scale, 0.25);
             const QString small =
                 libraryPath(parser.value(cacheOption), seed, smallScale, uniform);
             if (ensureLibrary(small, seed, smallScale, uniform))
                 serverFigures(bench, parser.value(cacheOption), small);
         }},
    };
    for (const auto& [group, measure] : groups)
        if (only.isEmpty() || only.contains(group))
            measure();

    if (parser.isSet(jsonOption)) {
        QJsonArray figures;
        for (const Figure& figure : bench.figures())
            figures.append(figure.json());
        QFile json(parser.value(jsonOption));
        if (!json.open(QIODevice::WriteOnly) ||
            json.write(QJsonDocument(QJsonObject{{QStringLiteral("library"), file},
                                                 {QStringLiteral("scale"), scale},
                                                 {QStringLiteral("seed"), qint64(seed)},
                                                 {QStringLiteral("figures"), figures}})
                           .toJson()) < 0) {
            QTextStream(stderr) << "tessora-bench: cannot write " << json.fileName() << '\n';
            return 1;
        }
    }
    const bool failed = std::any_of(bench.figures().begin(), bench.figures().end(),
                                    [](const Figure& figure) { return figure.pass() == false; });
    return failed ? 2 : 0;
}
