/*
 * Runs the upgrade command, which moves a version-1 library to the current structure. The checks
 * run in a fixed order: already current, unknown version, any version but 1, read-only file, then
 * SQLite's integrity check. The structure is therefore only changed on an intact, writable
 * version-1 file.
 */
#include "CliCommand.h"
#include "DB.h"
#include "Schema.h"

#include <QTextStream>

namespace Tessora::Cli {

int runUpgrade(const QStringList& arguments)
{
    QCommandLineParser parser;
    int exitCode = Success;
    if (!parseArguments(parser, QStringLiteral("upgrade"),
                        QStringLiteral("Brings a version-1 library FILE to the current structure."),
                        {QStringLiteral("FILE")}, arguments, &exitCode))
        return exitCode;
    const QString file = parser.positionalArguments().at(0);
    DB db;
    if (!openLibrary(db, file, &exitCode, true))
        return exitCode;
    const bool writable = db.isWritable();
    const int version = Schema::structureVersion(&db);
    QTextStream out(stdout);
    // A file that is already current succeeds even when it is read-only.
    if (version == Schema::CurrentVersion) {
        out << "Nothing to do: " << file << " is at version " << version << ".\n";
        return Success;
    }
    if (version == Schema::UnknownVersion)
        return fail(
            QStringLiteral("cannot upgrade %1: %2").arg(file, Schema::versionProblem(version)));
    // Any other known version, older or newer, is refused with its number.
    if (version != 1)
        return fail(QStringLiteral("cannot upgrade %1: its structure version is %2")
                        .arg(file)
                        .arg(version));
    // Writability is checked before the integrity check, so a read-only file is never scanned.
    if (!writable)
        return fail(QStringLiteral("The database contains an old structure (version %1). I need to "
                                   "update the database structure (to version %2) to continue. "
                                   "However, the database is read only and cannot be updated. "
                                   "Please,  make the database writable and try again.")
                        .arg(version)
                        .arg(Schema::CurrentVersion));
    if (!Schema::isIntact(&db))
        return fail(QStringLiteral("cannot upgrade %1: SQLite finds the file damaged; it was left "
                                   "unchanged")
                        .arg(file));
    // A false result is reported as the file not being version 1, and the message says the file
    // was left unchanged.
    if (!Schema::upgradeStructure(&db, version))
        return fail(
            QStringLiteral("%1 is not a version-1 library; it was left unchanged").arg(file));
    out << "Upgraded " << file << " from version 1 to version " << Schema::CurrentVersion << ".\n";
    return Success;
}

} // namespace Tessora::Cli
