#include "CliCommand.h"
#include "DB.h"
#include "Schema.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTextStream>
#include <memory>

namespace Tessora::Cli {

int runInfo(const QStringList& arguments)
{
    QCommandLineParser parser;
    int exitCode = Success;
    if (!parseArguments(parser, QStringLiteral("info"),
                        QStringLiteral("Prints the structure version of FILE, then each table with "
                                       "its number of rows."),
                        {QStringLiteral("FILE")}, arguments, &exitCode))
        return exitCode;
    const QString file = parser.positionalArguments().at(0);
    DB db;
    if (!openLibrary(db, file, &exitCode, true))
        return exitCode;

    const QStringList tables = Schema::tableNames();
    const DB::ReadScope snapshot(&db);
    db.clearReadFailure();
    // A server folds the names to lower case.
    const QStringList present = db.tables();
    QStringList ordered;
    for (const QString& table : tables)
        if (present.contains(table, Qt::CaseInsensitive))
            ordered.append(table);
    for (const QString& table : present)
        if (!ordered.contains(table, Qt::CaseInsensitive) &&
            !table.startsWith(QLatin1String("sqlite_")))
            ordered.append(table);

    // Printed only when every count was read: an unreadable table has no
    // number of rows, least of all 0.
    QString text;
    QTextStream out(&text);
    const int version = Schema::structureVersion(&db);
    if (version == Schema::UnknownVersion)
        out << "version\tunknown\n";
    else
        out << "version\t" << version << '\n';
    for (const QString& table : ordered) {
        std::unique_ptr<QSqlQuery> query(db.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"")
                                                     .arg(QString(table).replace('"', "\"\""))));
        out << table << '\t' << (db.next(*query) ? query->value(0).toLongLong() : 0) << '\n';
    }
    if (db.readFailed())
        return fail(QStringLiteral("cannot read %1: %2").arg(file, db.readFailure()));
    out.flush();
    QTextStream(stdout) << text;
    return Success;
}

} // namespace Tessora::Cli
