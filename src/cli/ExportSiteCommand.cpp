/*
 * Implements export-site. It parses the options, refuses an unsuitable DIR before FILE is even
 * opened, then opens the library and loads its catalogue. It then writes the site through
 * SiteExport::write with the chosen title and the --force replacement flag. When the write as a
 * whole fails, only its error is printed. Otherwise each figure that could not be drawn is printed
 * on stderr, the page and figure counts go to stdout, and any figure failure makes the exit code
 * Failure.
 */
#include "Catalogue.h"
#include "CliCommand.h"
#include "DB.h"
#include "SiteExport.h"
#include "TerminalProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace Tessora::Cli {

int runExportSite(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption titleOption(
        QStringLiteral("title"),
        QStringLiteral("The site's title (the name of DIR when not given)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption forceOption(
        QStringLiteral("force"), QStringLiteral("Replace a website exported into DIR before."));
    parser.addOptions({titleOption, forceOption});
    int exitCode = Success;
    if (!parseArguments(
            parser, QStringLiteral("export-site"),
            QStringLiteral("Writes FILE as a static website into DIR: an index with the six "
                           "element lists and the search, one page per element with its "
                           "relations as links, and the figures as SVG. It opens from disk or "
                           "from any web server and requests nothing from elsewhere. DIR must be "
                           "missing or empty; a website exported there before is replaced only "
                           "with --force. The site is written beside DIR and moved into place "
                           "when complete."),
            {QStringLiteral("FILE"), QStringLiteral("DIR")}, arguments, &exitCode,
            {{QStringLiteral("DIR"), QStringLiteral("The folder for the website.")}}))
        return exitCode;
    const QString file = parser.positionalArguments().at(0);
    const QString folder = parser.positionalArguments().at(1);
    // A non-empty string is the reason DIR cannot take the site. --force counts here and is passed
    // on again as options.replace.
    const QString problem = SiteExport::targetProblem(folder, parser.isSet(forceOption));
    if (!problem.isEmpty())
        return fail(problem);
    DB db;
    if (!openLibrary(db, file, &exitCode))
        return exitCode;
    Catalogue::loadCatalogue(&db);

    SiteExport::Options options;
    options.title =
        parser.isSet(titleOption) ? parser.value(titleOption) : QFileInfo(file).completeBaseName();
    options.replace = parser.isSet(forceOption);
    SiteExport::Report report;
    {
        std::unique_ptr<TerminalProgress> progress;
        if (isatty(fileno(stderr))) {
            // The progress total is counted from the library before the write starts; progress is
            // shown only when stderr is a terminal.
            progress = std::make_unique<TerminalProgress>(SiteExport::steps(&db));
            progress->setLabelText(QStringLiteral("Writing pages"));
        }
        report = SiteExport::write(&db, folder, options, progress.get());
    }
    // When the site was not written, only its error is printed, and figure failures are not
    // listed.
    if (!report.written)
        return fail(report.error);
    // A figure that could not be drawn does not stop the site: each one is printed, and together
    // they turn the exit code into Failure.
    for (const QString& failure : std::as_const(report.figureFailures))
        fail(QStringLiteral("cannot draw %1").arg(failure));
    // The counts are printed even when some figures failed.
    QTextStream(stdout) << report.pages << " pages and " << report.figures << " figures written to "
                        << QDir::toNativeSeparators(folder) << '\n';
    return report.figureFailures.isEmpty() ? Success : Failure;
}

} // namespace Tessora::Cli
