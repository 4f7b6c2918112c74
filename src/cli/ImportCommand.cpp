#include "Catalogue.h"
#include "CliCommand.h"
#include "DB.h"
#include "LibraryMerge.h"
#include "Schema.h"
#include "TableText.h"
#include "TerminalProgress.h"

#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace Tessora::Cli {

namespace {

const char* const ListNames[LibraryMerge::ListCount] = {"Modified", "New", "Deleted"};

bool openSource(DB& db, const QString& file, int* exitCode)
{
    const int opened = db.openReadOnly(file);
    if (opened != DB::Opened) {
        *exitCode =
            fail(opened == DB::Missing
                     ? QStringLiteral("no such file: %1").arg(file)
                     : QStringLiteral("not a library (cannot open as SQLite): %1").arg(file));
        return false;
    }
    return true;
}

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
    for (const ListKind& kind : ListKind::all())
        for (int list = 0; list < LibraryMerge::ListCount; ++list)
            for (const LibraryMerge::Row& row : merge.rows(kind.index, LibraryMerge::List(list)))
                out << kind.key << '\t' << ListNames[list] << '\t' << TableText::cell(row.key)
                    << '\n';
}

void tick(LibraryMerge& merge, LibraryMerge::List list, bool ticked)
{
    for (const ListKind& kind : ListKind::all())
        for (int row = 0; row < merge.rows(kind.index, list).size(); ++row)
            merge.setTicked(kind.index, list, row, ticked);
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
    if (!parseArguments(parser, QStringLiteral("import"),
                        QStringLiteral("Compares the library SRC with DEST, prints each listed "
                                       "element as KIND<TAB>Modified|New|Deleted<TAB>KEY and "
                                       "imports the new and modified ones into DEST in one "
                                       "transaction. SRC is never written."),
                        {QStringLiteral("DEST"), QStringLiteral("SRC")}, arguments, &exitCode))
        return exitCode;
    const QString destinationFile = parser.positionalArguments().at(0);
    const QString sourceFile = parser.positionalArguments().at(1);

    DB destination;
    DB source;
    if (!openLibrary(destination, destinationFile, &exitCode) ||
        !checkVersion(destination, destinationFile, &exitCode) ||
        !openSource(source, sourceFile, &exitCode) || !checkVersion(source, sourceFile, &exitCode))
        return exitCode;
    Catalogue::loadCatalogue(&destination);
    LibraryMerge merge(&source, &destination);
    const QString refusal = merge.refusal();
    if (!refusal.isEmpty())
        return fail(refusal);

    std::unique_ptr<TerminalProgress> progress;
    if (isatty(fileno(stderr)))
        progress = std::make_unique<TerminalProgress>(merge.sourceCount());
    merge.compare(progress.get());
    printLists(merge);
    if (parser.isSet(listOption))
        return Success;

    tick(merge, LibraryMerge::New, !parser.isSet(noNewOption));
    tick(merge, LibraryMerge::Modified, !parser.isSet(noModifiedOption));
    tick(merge, LibraryMerge::Deleted, parser.isSet(deleteOption));
    if (progress)
        progress->restart(merge.total());
    const bool imported = merge.importTicked(progress.get());
    progress.reset();
    if (!imported)
        return fail(merge.failure());
    // What a damaged source could not give is said, but does not fail the run.
    QTextStream err(stderr);
    for (const QString& line : merge.leftOut())
        err << "tessora-cli: " << line << '\n';
    return Success;
}

} // namespace Tessora::Cli
