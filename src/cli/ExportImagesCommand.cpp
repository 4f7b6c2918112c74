/*
 * Implements export-images. It checks the options, opens the library, makes the target folder and
 * reads the list of morphologies and manipulations to draw inside one read snapshot. It then gives
 * the whole list file names at once and draws it through ImageExport::run with one ElementPictures
 * per kind. Names taken over with an Id and the image count go to stdout; notes, left-out elements
 * and failed writes go to stderr. The exit code is Failure when any image failed or an element was
 * left out, but only after every other image has been written.
 */
#include "Catalogue.h"
#include "CliCommand.h"
#include "DB.h"
#include "ElementPictures.h"
#include "ImageExport.h"
#include "TerminalProgress.h"

#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <unistd.h>

namespace Tessora::Cli {

namespace {

// Accepted --format values. The value is lowercased before it is compared, so "PNG" passes as
// "png".
const QStringList Formats{QStringLiteral("png"), QStringLiteral("tif"), QStringLiteral("svg"),
                          QStringLiteral("pdf")};

// The word printed before an element's Id in the summary and in the left-out messages; any kind
// other than Morphologies prints as "manipulation".
const char* kindName(ImageExport::Kind kind)
{
    return kind == ImageExport::Kind::Morphologies ? "morphology" : "manipulation";
}

// Says which elements took their Id into the file name, and how many images
// were written.
void printSummary(const QList<ImageExport::Element>& elements, const ImageExport::Report& report,
                  const QString& folder)
{
    QTextStream out(stdout);
    // Only renamed elements get a line, naming the plain file base they would have had and the
    // base they were written as.
    for (const ImageExport::Element& element : elements)
        if (element.renamed)
            out << kindName(element.kind) << ' ' << element.id << ": "
                << ImageExport::plainFileBase(element.category, element.name)
                << " is taken, written as " << element.fileBase << '\n';
    // The singular is used only for exactly one: 1 prints "1 image", 0 prints "0 images".
    out << report.written << (report.written == 1 ? " image" : " images") << " written to "
        << QDir::toNativeSeparators(folder) << '\n';
}

} // namespace

int runExportImages(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption morphologiesOption(
        QStringLiteral("morphologies"),
        QStringLiteral("Draw the morphologies (graph and cartoon)."));
    const QCommandLineOption manipulationsOption(
        QStringLiteral("manipulations"),
        QStringLiteral("Draw the manipulations (action graph and resulting piece)."));
    const QCommandLineOption formatOption(
        QStringLiteral("format"),
        QStringLiteral("Image format: png (the default), tif, svg "
                       "or pdf."),
        QStringLiteral("FORMAT"), QStringLiteral("png"));
    const QCommandLineOption dpiOption = resolutionOption();
    parser.addOptions({morphologiesOption, manipulationsOption, formatOption, dpiOption});
    int exitCode = Success;
    if (!parseArguments(
            parser, QStringLiteral("export-images"),
            QStringLiteral("Saves the pictures of every morphology and manipulation of FILE into "
                           "DIR, as the Tools menu's commands do: CATEGORY_NAME.graph.FORMAT and "
                           "CATEGORY_NAME.cart.FORMAT per element, every character of the name "
                           "other than a letter, digit or underscore made \"_\". A later element "
                           "whose file name an earlier one took gets its Id appended. Both kinds "
                           "unless one is chosen. Exit code 1 when an image could not be written "
                           "(after writing all the others)."),
            {QStringLiteral("FILE"), QStringLiteral("DIR")}, arguments, &exitCode,
            {{QStringLiteral("DIR"),
              QStringLiteral("The folder for the images (made when missing).")}}))
        return exitCode;
    // The lowercased value is both checked and passed to the drawing; the error message repeats
    // the value as it was typed.
    const QString format = parser.value(formatOption).toLower();
    if (!Formats.contains(format))
        return fail(QStringLiteral("unknown image format (use png, tif, svg or pdf): %1")
                        .arg(parser.value(formatOption)));
    int dpi = 0;
    if (!readResolution(parser, dpiOption, &dpi))
        return Failure;
    // Neither flag set means both kinds, and setting both flags draws the same as setting none.
    const bool both = !parser.isSet(morphologiesOption) && !parser.isSet(manipulationsOption);

    const QString file = parser.positionalArguments().at(0);
    const QString folder = parser.positionalArguments().at(1);
    DB db;
    if (!openLibrary(db, file, &exitCode))
        return exitCode;
    // The folder is made only after FILE opened, so a bad library leaves no new folder behind.
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot make the folder %1").arg(folder));
    // The read-failure record is reset before the catalogue and the element lists are read, and it
    // is checked once the names are assigned.
    db.clearReadFailure();
    Catalogue::loadCatalogue(&db);

    // The list of what to draw is one snapshot; each picture then reads its
    // element in a read of its own. One read around the whole run would keep
    // every other program from saving for as long as the drawing takes.
    QList<ImageExport::Element> elements;
    {
        // The snapshot ends at the closing brace, before naming and drawing begin.
        const DB::ReadScope snapshot(&db);
        if (both || parser.isSet(morphologiesOption))
            elements += ImageExport::elements(&db, ImageExport::Kind::Morphologies);
        if (both || parser.isSet(manipulationsOption))
            elements += ImageExport::elements(&db, ImageExport::Kind::Manipulations);
    }
    // One naming for the whole run: a morphology and a manipulation of the
    // same name must not overwrite each other either.
    ImageExport::assignFileNames(elements);
    // A failed read returns here, before any picture is drawn, so no partial set of images is
    // written.
    if (db.readFailed())
        return fail(QStringLiteral("cannot read %1: %2").arg(file, db.readFailure()));

    // Each drawer serves one kind, and both get the same resolution read from --dpi.
    ElementPictures morphologies(&db, ImageExport::Kind::Morphologies);
    ElementPictures manipulations(&db, ImageExport::Kind::Manipulations);
    morphologies.setDpi(dpi);
    manipulations.setDpi(dpi);
    ImageExport::Report report;
    {
        std::unique_ptr<TerminalProgress> progress;
        // Progress is shown only when stderr is a terminal; otherwise run gets a null progress.
        // The progress object is destroyed at the brace, before the summary is printed.
        if (isatty(fileno(stderr))) {
            progress = std::make_unique<TerminalProgress>(int(elements.size()));
            progress->setLabelText(QStringLiteral("Drawing"));
        }
        report = ImageExport::run(elements, folder, format, {&morphologies, &manipulations},
                                  progress.get());
    }
    printSummary(elements, report, folder);
    // The notes of both drawers are printed together, morphologies first; they do not change the
    // exit code.
    printNotes(morphologies.notes() + manipulations.notes());
    // fail prints the line, and its returned code is ignored here; the exit code is decided by the
    // last line.
    for (const ImageExport::LeftOut& left : std::as_const(report.leftOut))
        fail(QStringLiteral("%1 %2 (%3) left out: %4")
                 .arg(QLatin1String(kindName(left.element.kind)))
                 .arg(left.element.id)
                 .arg(left.element.name, left.reason));
    for (const ImageExport::Failure& failure : std::as_const(report.failures))
        fail(QStringLiteral("cannot write %1: %2")
                 .arg(QDir::toNativeSeparators(failure.fileName), failure.error));
    // Success only when no element was left out and no image failed to write.
    return report.failures.isEmpty() && report.leftOut.isEmpty() ? Success : Failure;
}

} // namespace Tessora::Cli
