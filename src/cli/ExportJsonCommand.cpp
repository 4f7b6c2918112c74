#include "Catalogue.h"
#include "CatalogueJson.h"
#include "Category.h"
#include "CliCommand.h"
#include "DB.h"
#include "DBElementData.h"
#include "ExperimentJson.h"
#include "JsonTree.h"
#include "LinkType.h"
#include "ManipulationJson.h"
#include "MorphologyJson.h"
#include "ReadAhead.h"
#include "Schema.h"

#include <QFile>
#include <QSet>
#include <QSqlQuery>
#include <QTextStream>
#include <algorithm>
#include <memory>
#include <optional>

namespace Tessora::Cli {

namespace {

// The version of the JSON format, apart from the library's structure version:
// raised when a member changes its meaning or goes away (a new member does
// not raise it). docs/tessora-library.schema.json describes this version.
constexpr int FormatVersion = 1;

// One list of the export, one element a line.
class JsonList
{
public:
    JsonList(QTextStream& out, const QString& table) : m_out(out)
    {
        m_out << ",\n    \"" << table << "\": [";
    }
    void add(const QByteArray& element)
    {
        m_out << (m_empty ? "\n        " : ",\n        ") << element;
        m_empty = false;
    }
    void close() { m_out << (m_empty ? "]" : "\n    ]"); }

private:
    QTextStream& m_out;
    bool m_empty = true;
};

// The catalogue in Id order, so that every Category and link Type Id of the
// export resolves within the export.
void writeCatalogue(QTextStream& out)
{
    QList<Category*> categories = Catalogue::categories();
    std::sort(categories.begin(), categories.end(),
              [](const Category* a, const Category* b) { return a->id() < b->id(); });
    JsonList categoryList(out, QStringLiteral("Category"));
    for (const Category* category : std::as_const(categories))
        categoryList.add(JsonTree::compact(CatalogueJson::category(*category)));
    categoryList.close();
    JsonList linkTypeList(out, QStringLiteral("LinkType"));
    for (const LinkType* linkType : Catalogue::linkTypes())
        linkTypeList.add(JsonTree::compact(CatalogueJson::linkType(*linkType)));
    linkTypeList.close();
}

// One kind of element: its table and how one element, loaded by Id through
// the record classes, becomes JSON. Kinds are written in this order.
struct JsonKind
{
    const char* table;
    QByteArray (*record)(DB* db, int id);
};

// Flat records are written by QJsonDocument.
template <QJsonObject (*Record)(DB*, int)> QByteArray compact(DB* db, int id)
{
    return JsonTree::compact(Record(db, id));
}

const JsonKind Kinds[] = {
    {"Morphology", MorphologyJson::record},
    {"Manipulation", ManipulationJson::record},
    {"Experiment", compact<ExperimentJson::record>},
    {"Treatment", compact<CatalogueJson::treatment>},
    {"Species", compact<CatalogueJson::species>},
    {"Publication", compact<CatalogueJson::publication>},
};

} // namespace

int runExportJson(const QStringList& arguments)
{
    QCommandLineParser parser;
    int exitCode = Success;
    if (!parseArguments(parser, QStringLiteral("export-json"),
                        QStringLiteral("Writes every element of FILE, loaded as the application "
                                       "loads it, as JSON on stdout. Problems of a damaged "
                                       "file go to stderr, one per line (exit code 1)."),
                        {QStringLiteral("FILE")}, arguments, &exitCode))
        return exitCode;
    const QString file = parser.positionalArguments().at(0);
    DB db;
    if (!openLibrary(db, file, &exitCode))
        return exitCode;
    // One read transaction for the whole export: another program's write in
    // between would leave references to rows the JSON does not hold.
    const DB::ReadScope snapshot(&db);
    db.clearReadFailure();
    Schema::indexTemporaryCopies(&db);

    Catalogue::loadCatalogue(&db);
    QStringList problems;
    DBElementData::setProblemSink(&problems);
    bool damaged = false;
    QSet<QString> printed;
    // Written only once every row has been read: a failed read leaves no
    // partial JSON behind.
    QByteArray json;
    QTextStream out(&json);
    QTextStream err(stderr);
    out << "{\n    \"format\": \"tessora-library\",\n    \"formatVersion\": " << FormatVersion
        << ",\n    \"version\": " << Schema::structureVersion(&db);
    writeCatalogue(out);
    for (const JsonKind& kind : Kinds) {
        const QString table = QString::fromLatin1(kind.table);
        JsonList list(out, table);
        QList<int> ids;
        std::unique_ptr<QSqlQuery> query(
            db.exec(QStringLiteral("SELECT Id FROM %1 ORDER BY Id").arg(table)));
        while (db.next(*query))
            ids.append(query->value(0).toInt());
        std::optional<ReadAhead> ahead;
        if (const auto readKind = ReadAhead::kindOfTable(table))
            ahead.emplace(&db, *readKind, ids);
        for (int id : std::as_const(ids)) {
            list.add(kind.record(&db, id));
            // A damaged row is met by every record that loads it (each
            // experiment loads its manipulation and morphologies again).
            for (const QString& problem : std::as_const(problems)) {
                if (!printed.contains(problem))
                    err << "tessora-cli: " << problem << '\n';
                printed.insert(problem);
            }
            damaged = damaged || !problems.isEmpty();
            problems.clear();
        }
        if (db.readFailed())
            break;
        list.close();
    }
    out << "\n}\n";
    out.flush();
    DBElementData::setProblemSink(nullptr);
    Catalogue::clearCatalogue();
    if (db.readFailed()) {
        err.flush();
        return fail(QStringLiteral("cannot read %1: %2").arg(file, db.readFailure()));
    }
    QFile standardOutput;
    if (!standardOutput.open(stdout, QIODevice::WriteOnly) ||
        standardOutput.write(json) != json.size() || !standardOutput.flush())
        return fail(QStringLiteral("cannot write the JSON of %1").arg(file));
    return damaged ? Failure : Success;
}

} // namespace Tessora::Cli
