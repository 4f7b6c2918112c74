/*
 * Implements import, which merges the library SRC into DEST through LibraryMerge. Both files are
 * opened and must carry the current structure version, SRC opened read-only. The command then
 * refuses a read-only DEST unless --list is given, loads the catalogue from DEST and stops on the
 * merge's refusal. It compares the two libraries, prints every listed row and, unless --list is
 * given, ticks rows by the options and imports the ticked ones. A single terminal progress, shown
 * only when stderr is a terminal, is restarted with the import total after the comparison.
 */
#include "Catalogue.h"
#include "CliCommand.h"
#include "DB.h"
#include "LibraryAddress.h"
#include "LibraryMerge.h"
#include "Schema.h"
#include "TableText.h"
#include "TerminalProgress.h"

#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace Tessora::Cli {

namespace {

// Indexed by the LibraryMerge::List value, so the order of these names must follow that enum.
const char* const ListNames[LibraryMerge::ListCount] = {"Modified", "New", "Deleted"};

// Accepts only Schema::CurrentVersion. Version 1 gets a message pointing at the upgrade command;
// any other mismatch names the file's version and the current one.
bool checkVersion(DB& db, const QString& file, int* exitCode)
{
    const int version = Schema::structureVersion(&db);
    if (version == Schema::CurrentVersion)
        return true;
    *exitCode = fail(version == 1 ? QStringLiteral("%1 has the old structure (version 1); bring it "
                                                   "to the current one with tessora-cli upgrade")
                                        .arg(file)
                                  : QStringLiteral("%1 has structure version %2, not %3")
                                        .arg(file)
                                        .arg(version)
                                        .arg(Schema::CurrentVersion));
    return false;
}

void printLists(const LibraryMerge& merge)
{
    QTextStream out(stdout);
    // Rows are grouped by kind, and within a kind by list in ListNames order; keys and damage text
    // go through TableText::cell so they fit one tab-separated line.
    for (const ListKind& kind : ListKind::all())
        for (int list = 0; list < LibraryMerge::ListCount; ++list)
            for (const LibraryMerge::Row& row : merge.rows(kind.index, LibraryMerge::List(list))) {
                out << kind.key << '\t' << ListNames[list] << '\t' << TableText::cell(row.key);
                if (!row.damage.isEmpty())
                    out << "\tdamaged: " << TableText::cell(row.damage);
                out << '\n';
            }
}

// Damaged source elements stay unticked.
void tick(LibraryMerge& merge, LibraryMerge::List list, bool ticked)
{
    // Every row of the list is set, not only the ones that change, so passing false clears ticks
    // left from before.
    for (const ListKind& kind : ListKind::all()) {
        const QList<LibraryMerge::Row>& rows = merge.rows(kind.index, list);
        for (int row = 0; row < rows.size(); ++row)
            merge.setTicked(kind.index, list, row, ticked && rows.at(row).damage.isEmpty());
    }
}

} // namespace

int runImport(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption listOption(
        QStringLiteral("list"),
        QStringLiteral("Only compare and print the lists; change nothing."));
    const QCommandLineOption noNewOption(QStringLiteral("no-new"),
                                         QStringLiteral("Leave out the elements new in SRC."));
    const QCommandLineOption noModifiedOption(
        QStringLiteral("no-modified"),
        QStringLiteral("Leave the elements that differ in SRC as they are in DEST."));
    const QCommandLineOption deleteOption(
        QStringLiteral("delete"),
        QStringLiteral("Delete the elements only DEST has, unless something still uses them."));
    parser.addOptions({listOption, noNewOption, noModifiedOption, deleteOption});
    int exitCode = Success;
    if (!parseArguments(
            parser, QStringLiteral("import"),
            QStringLiteral("Compares the library SRC with DEST, prints each listed "
                           "element as KIND<TAB>Modified|New|Deleted<TAB>KEY (followed by "
                           "<TAB>damaged: PROBLEMS for a damaged element of SRC, which "
                           "is not imported) and "
                           "imports the new and modified ones into DEST in one "
                           "transaction. SRC is never written."),
            {QStringLiteral("DEST"), QStringLiteral("SRC")}, arguments, &exitCode))
        return exitCode;
    const QString destinationFile = parser.positionalArguments().at(0);
    const QString sourceFile = parser.positionalArguments().at(1);

    // DEST is opened and version-checked before SRC is opened. SRC opens read-only with
    // acceptUnknownVersion, so checkVersion, not openLibrary, gives the message for its version.
    DB destination;
    DB source;
    // The source is checked exactly as every command checks the file it opens:
    // a table it lacks must not read as a table without rows.
    if (!openLibrary(destination, destinationFile, &exitCode) ||
        !checkVersion(destination, destinationFile, &exitCode) ||
        !openLibrary(source, sourceFile, &exitCode, true, true) ||
        !checkVersion(source, sourceFile, &exitCode))
        return exitCode;
    const bool listOnly = parser.isSet(listOption);
    // With --list nothing is written, so a read-only DEST is refused only when importing.
    if (!listOnly && !destination.isWritable())
        return fail(QStringLiteral("%1 is read-only; nothing was imported")
                        .arg(LibraryAddress(destinationFile).shown()));
    // The catalogue comes from DEST only.
    Catalogue::loadCatalogue(&destination);
    LibraryMerge merge(&source, &destination);
    const QString refusal = merge.refusal();
    if (!refusal.isEmpty())
        return fail(refusal);

    std::unique_ptr<TerminalProgress> progress;
    // The first progress total is the source count for the comparison; it is restarted with
    // merge.total() before the import.
    if (isatty(fileno(stderr)))
        progress = std::make_unique<TerminalProgress>(merge.sourceCount());
    if (!merge.compare(progress.get())) {
        // The progress is destroyed before the failure message is printed.
        progress.reset();
        return fail(merge.failure());
    }
    printLists(merge);
    if (listOnly)
        return Success;

    // By default new and modified elements are imported and elements only DEST has are kept;
    // --delete is needed to tick the Deleted list.
    tick(merge, LibraryMerge::New, !parser.isSet(noNewOption));
    tick(merge, LibraryMerge::Modified, !parser.isSet(noModifiedOption));
    tick(merge, LibraryMerge::Deleted, parser.isSet(deleteOption));
    if (progress)
        progress->restart(merge.total());
    const bool imported = merge.importTicked(progress.get());
    progress.reset();
    // A failure caused by another program's lock on DEST is reported as in use rather than with
    // the merge's own failure text.
    if (!imported)
        return fail(destination.lastFailureWasLock() ? lockedMessage(destinationFile)
                                                     : merge.failure());
    // What a damaged source could not give is said, but does not fail the run.
    QTextStream err(stderr);
    for (const QString& line : merge.leftOut())
        err << "tessora-cli: " << line << '\n';
    return Success;
}

} // namespace Tessora::Cli
