#include "Catalogue.h"
#include "CliCommand.h"
#include "DB.h"
#include "DBElementData.h"
#include "GeometryLimits.h"
#include "Manipulation.h"
#include "ManipulationAction.h"
#include "Morphology.h"
#include "ReadAhead.h"
#include "Schema.h"
#include "Species.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <memory>

namespace Tessora::Cli {

namespace {

constexpr int ProblemsFound = 2;

// Problems are gathered in the record classes' own form, "<table> <id>:
// <what>", so that one found both by SQLite and by loading reads the same and
// is printed once.
QString fileWide(const QString& table, const QString& what)
{
    return QStringLiteral("%1 0: %2").arg(table, what);
}

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace('"', QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

void reportRow(const QString& table, int id, const QString& what)
{
    const QByteArray name = table.toLatin1();
    DBElementData(name.constData(), id, nullptr).reportProblem(what);
}

void reportDangling(const QString& table, int id, const QString& column, const QVariant& value)
{
    const QByteArray name = table.toLatin1();
    DBElementData(name.constData(), id, nullptr)
        .reportMissing(column.toLatin1().constData(), value);
}

// False when SQLite cannot read the file at all. A server keeps its pages
// sound itself and has nothing to report here.
bool checkIntegrity(DB& db, QStringList& problems)
{
    if (db.isServer())
        return true;
    std::unique_ptr<QSqlQuery> check(db.exec(QStringLiteral("PRAGMA integrity_check")));
    if (check->lastError().isValid())
        return false;
    while (db.next(*check)) {
        const QString finding = check->value(0).toString();
        if (finding != QLatin1String("ok"))
            problems.append(fileWide(QStringLiteral("*"), finding));
    }
    return true;
}

// A server refuses every dangling reference as it is written.
void checkForeignKeys(DB& db)
{
    if (db.isServer())
        return;
    QHash<QString, QHash<int, QString>> columns;
    std::unique_ptr<QSqlQuery> check(db.exec(QStringLiteral("PRAGMA foreign_key_check")));
    while (db.next(*check)) {
        const QString table = check->value(0).toString();
        const int rowId = check->value(1).toInt();
        if (!columns.contains(table)) {
            std::unique_ptr<QSqlQuery> keys(
                db.exec(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(quoted(table))));
            QHash<int, QString>& byKey = columns[table];
            while (db.next(*keys))
                byKey.insert(keys->value(0).toInt(), keys->value(3).toString());
        }
        const QString column = columns.value(table).value(check->value(3).toInt());
        std::unique_ptr<QSqlQuery> value(db.execBound(
            QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(quoted(column), quoted(table)),
            rowId));
        reportDangling(table, rowId, column, db.next(*value) ? value->value(0) : QVariant());
    }
}

QList<int> idsOf(DB& db, const QString& table)
{
    QList<int> ids;
    std::unique_ptr<QSqlQuery> query(
        db.exec(QStringLiteral("SELECT Id FROM %1 ORDER BY Id").arg(table)));
    while (db.next(*query))
        ids.append(query->value(0).toInt());
    return ids;
}

// What loading drops or cuts off is reported by the record classes.
void loadEveryRecord(DB& db)
{
    const QList<int> morphologies = ReadAhead::allIds(&db, ReadAhead::Kind::Morphology);
    const ReadAhead morphologiesAhead(&db, ReadAhead::Kind::Morphology, morphologies);
    for (int id : morphologies) {
        const Morphology morphology(id, &db);
        GeometryLimits::problems(morphology, true);
        const int parts = morphology.graphParts();
        if (parts > 1)
            morphology.data().reportProblem(
                QStringLiteral("graph is not connected: its joints fall into %1 parts").arg(parts));
    }
    const QList<int> manipulations = ReadAhead::allIds(&db, ReadAhead::Kind::Manipulation);
    const ReadAhead manipulationsAhead(&db, ReadAhead::Kind::Manipulation, manipulations);
    for (int id : manipulations)
        GeometryLimits::problems(Manipulation(id, &db), true);
    for (int id : idsOf(db, QStringLiteral("Species")))
        const Species species(id, &db);
}

// Also the action rows no manipulation reaches must have exactly one kind.
void checkActionKinds(DB& db)
{
    std::unique_ptr<QSqlQuery> actions(db.selectAll(QStringLiteral("ManipulationAction")));
    while (db.next(*actions)) {
        QStringList kinds;
        for (int column = 1; column <= ManipulationAction::KindCount; ++column) {
            if (actions->value(column).toInt() != 0)
                kinds.append(QString::fromLatin1(
                    ManipulationAction::kindInfo(ManipulationAction::Kind(column)).table));
        }
        const int id = actions->value(0).toInt();
        if (kinds.isEmpty())
            reportRow(QStringLiteral("ManipulationAction"), id, QStringLiteral("has no kind"));
        else if (kinds.size() > 1)
            reportRow(QStringLiteral("ManipulationAction"), id,
                      QStringLiteral("has %1 kinds (%2); only %3 is used")
                          .arg(kinds.size())
                          .arg(kinds.join(QStringLiteral(", ")), kinds.first()));
    }
}

} // namespace

int runCheck(const QStringList& arguments)
{
    QCommandLineParser parser;
    int exitCode = Success;
    if (!parseArguments(
            parser, QStringLiteral("check"),
            QStringLiteral("Lists what is wrong with the library FILE, one problem per line as "
                           "TABLE<TAB>ID<TAB>what (ID 0 for problems of the whole file, TABLE * "
                           "for SQLite's own findings): SQLite's integrity and foreign key "
                           "checks, a structure version other than %1, and every row that "
                           "loading drops or cuts off. Exit code 0: nothing to report; 2: "
                           "problems found; 1: the file cannot be read.")
                .arg(Schema::CurrentVersion),
            {QStringLiteral("FILE")}, arguments, &exitCode))
        return exitCode;
    const QString file = parser.positionalArguments().at(0);
    DB db;
    if (!openLibrary(db, file, &exitCode, true))
        return exitCode;
    // Every statement sees the file as it was when the check began.
    const DB::ReadScope snapshot(&db);
    db.clearReadFailure();
    QStringList problems;
    if (!checkIntegrity(db, problems))
        return fail(QStringLiteral("cannot read %1").arg(file));
    const bool intact = problems.isEmpty();

    const int version = Schema::structureVersion(&db);
    if (version != Schema::CurrentVersion)
        problems.append(fileWide(QStringLiteral("Meta"),
                                 version == Schema::UnknownVersion ? Schema::versionProblem(version)
                                 : version < 0 ? QStringLiteral("no structure version")
                                               : QStringLiteral("structure version %1, expected %2")
                                                     .arg(version)
                                                     .arg(Schema::CurrentVersion)));
    DBElementData::setProblemSink(&problems);
    checkForeignKeys(db);
    // SQLite has checked the file's own tables; the loading may read copies.
    Schema::indexTemporaryCopies(&db);
    Catalogue::loadCatalogue(&db);
    loadEveryRecord(db);
    checkActionKinds(db);
    DBElementData::setProblemSink(nullptr);
    Catalogue::clearCatalogue();
    // On a damaged file an unreadable table is one more finding; on an intact
    // one nothing found would be taken for nothing wrong.
    if (db.readFailed()) {
        if (intact)
            return fail(QStringLiteral("cannot read %1: %2").arg(file, db.readFailure()));
        problems.append(fileWide(QStringLiteral("*"), db.readFailure()));
    }

    QTextStream out(stdout);
    QSet<QString> printed;
    for (const QString& problem : std::as_const(problems)) {
        if (printed.contains(problem))
            continue;
        printed.insert(problem);
        const qsizetype space = problem.indexOf(QLatin1Char(' '));
        const qsizetype colon = problem.indexOf(QStringLiteral(": "), space);
        out << problem.left(space) << '\t' << problem.mid(space + 1, colon - space - 1) << '\t'
            << problem.mid(colon + 2) << '\n';
    }
    return problems.isEmpty() ? Success : ProblemsFound;
}

} // namespace Tessora::Cli
