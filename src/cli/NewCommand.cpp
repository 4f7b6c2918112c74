#include "CliCommand.h"
#include "DB.h"
#include "LibraryAddress.h"
#include "Schema.h"

#include <QFileInfo>
#include <QTextStream>

namespace Tessora::Cli {

namespace {

// The tables go into an empty database only: one that holds anything is
// somebody's, whether a library or not.
int createOnServer(const QString& address)
{
    const QString shown = LibraryAddress(address).shown();
    DB db;
    const int opened = db.open(address);
    if (opened != DB::Opened)
        return fail(openFailure(opened, address));
    const QStringList tables = db.tables();
    if (db.readFailed())
        return fail(QStringLiteral("cannot read %1").arg(shown));
    if (!tables.isEmpty())
        return fail(Schema::structureProblem(&db).isEmpty()
                        ? QStringLiteral("%1 holds a library already").arg(shown)
                        : QStringLiteral("%1 is not empty and not a Tessora library").arg(shown));
    if (!Schema::createSchema(&db))
        return fail(QStringLiteral("cannot write the library structure into %1").arg(shown));
    QTextStream(stdout) << shown << '\n';
    return Success;
}

} // namespace

int runNew(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption forceOption(
        QStringLiteral("force"),
        QStringLiteral("Replace FILE when it exists: whatever it holds is lost."));
    parser.addOption(forceOption);
    int exitCode = Success;
    if (!parseArguments(parser, QStringLiteral("new"),
                        QStringLiteral("Creates a new, empty library at FILE (\".ldb\" is appended "
                                       "when the name does not end with it) and prints its path. "
                                       "An existing FILE is refused unless --force is given. FILE "
                                       "may be the address of an empty PostgreSQL database, "
                                       "postgresql://user@host:port/dbname."),
                        {QStringLiteral("FILE")}, arguments, &exitCode))
        return exitCode;
    QString file = parser.positionalArguments().at(0);
    if (LibraryAddress::isServerAddress(file))
        return createOnServer(file);
    if (!file.toLower().endsWith(QLatin1String(".ldb")))
        file += QStringLiteral(".ldb");
    // Creating truncates: a library typed by mistake would be emptied.
    if (QFileInfo(file).exists() && !parser.isSet(forceOption))
        return fail(QStringLiteral("%1 exists already; give --force to replace it").arg(file));
    DB db;
    if (!db.create(file))
        return fail(QStringLiteral("cannot create %1").arg(file));
    const bool ok = Schema::createSchema(&db);
    db.close();
    if (!ok)
        return fail(QStringLiteral("cannot write the library structure into %1").arg(file));
    QTextStream(stdout) << QFileInfo(file).absoluteFilePath() << '\n';
    return Success;
}

} // namespace Tessora::Cli
