#include "Catalogue.h"
#include "CliCommand.h"
#include "DB.h"
#include "ElementPictures.h"
#include "SceneImage.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sys/stat.h>

namespace Tessora::Cli {

namespace {

// An element render can draw, chosen with --OPTION ID.
struct RenderKind
{
    const char* option;
    const char* table;
};

// One picture of an element: the kind it belongs to, the option that names
// its output file, and which of the element's pictures is drawn into that
// file. The format follows the file's suffix.
struct Picture
{
    const char* kind;
    const char* option;
    const char* description;
    ImageExport::Kind imageKind;
    // "graph" (the graph editor's picture) or "cart" (the cartoon, or the
    // piece of limb a manipulation produces).
    const char* ending;
};

const RenderKind Kinds[] = {
    {"morphology", "Morphology"},
    {"manipulation", "Manipulation"},
};

const Picture Pictures[] = {
    {"morphology", "graph", "Save the element's graph, as its editor shows it, to OUT.",
     ImageExport::Kind::Morphologies, "graph"},
    {"morphology", "cartoon", "Save the morphology's cartoon, as its dialog shows it, to OUT.",
     ImageExport::Kind::Morphologies, "cart"},
    {"manipulation", "graph", "", ImageExport::Kind::Manipulations, "graph"},
    {"manipulation", "product",
     "Save the piece of limb a manipulation produces, as its dialog shows it, to OUT.",
     ImageExport::Kind::Manipulations, "cart"},
};

QString latin(const char* text)
{
    return QString::fromLatin1(text);
}

const Picture* findPicture(const QString& kind, const QString& option)
{
    for (const Picture& picture : Pictures)
        if (kind == latin(picture.kind) && option == latin(picture.option))
            return &picture;
    return nullptr;
}

// Where a file that may not exist yet would be: its folder with links
// resolved, and its name.
QString plannedPath(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

// Whether two paths name one file: the same file on disk when both exist
// (whatever links lead there), otherwise the same planned path.
bool sameFile(const QString& a, const QString& b)
{
    struct stat statA, statB;
    const bool aExists = ::stat(QFile::encodeName(a).constData(), &statA) == 0;
    const bool bExists = ::stat(QFile::encodeName(b).constData(), &statB) == 0;
    if (aExists && bExists)
        return statA.st_dev == statB.st_dev && statA.st_ino == statB.st_ino;
    return aExists == bExists && plannedPath(a) == plannedPath(b);
}

// A picture must never replace the library it is drawn from, nor another
// picture of the same run.
int refuseClashingOutputs(const QList<std::pair<const Picture*, QString>>& requests,
                          const QString& library)
{
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const QString& fileName = requests.at(i).second;
        if (sameFile(fileName, library))
            return fail(QStringLiteral("the output %1 is the library itself").arg(fileName));
        for (qsizetype j = 0; j < i; ++j)
            if (sameFile(fileName, requests.at(j).second))
                return fail(QStringLiteral("--%1 and --%2 name the same file: %3")
                                .arg(latin(requests.at(j).first->option),
                                     latin(requests.at(i).first->option), fileName));
    }
    return Success;
}

} // namespace

int runRender(const QStringList& arguments)
{
    QCommandLineParser parser;
    for (const RenderKind& kind : Kinds)
        parser.addOption(QCommandLineOption(
            latin(kind.option), QStringLiteral("The %1 to draw.").arg(latin(kind.option)),
            QStringLiteral("ID")));
    QSet<QString> pictureOptions;
    for (const Picture& picture : Pictures) {
        if (pictureOptions.contains(latin(picture.option)))
            continue;
        pictureOptions.insert(latin(picture.option));
        parser.addOption(QCommandLineOption(latin(picture.option), latin(picture.description),
                                            QStringLiteral("OUT")));
    }
    const QCommandLineOption dpiOption = resolutionOption();
    parser.addOption(dpiOption);
    int exitCode = Success;
    if (!parseArguments(parser, QStringLiteral("render"),
                        QStringLiteral("Draws pictures of an element of FILE into image files "
                                       "(png, jpg, bmp, tif, svg or pdf, by the suffix of OUT)."),
                        {QStringLiteral("FILE")}, arguments, &exitCode))
        return exitCode;

    const QStringList given = parser.optionNames();
    for (const QString& option : given)
        if (given.count(option) > 1)
            return fail(QStringLiteral("--%1 is given more than once").arg(option));

    int dpi = 0;
    if (!readResolution(parser, dpiOption, &dpi))
        return Failure;

    const RenderKind* kind = nullptr;
    for (const RenderKind& candidate : Kinds) {
        if (!parser.isSet(latin(candidate.option)))
            continue;
        if (kind)
            return fail(QStringLiteral("render draws one element at a time"));
        kind = &candidate;
    }
    if (!kind)
        return fail(QStringLiteral("render needs the element to draw (see tessora-cli render "
                                   "--help)"));
    bool isNumber = false;
    const int id = parser.value(latin(kind->option)).toInt(&isNumber);
    if (!isNumber || id <= 0)
        return fail(QStringLiteral("not an Id: %1").arg(parser.value(latin(kind->option))));

    QList<std::pair<const Picture*, QString>> requests;
    for (const QString& option : parser.optionNames()) {
        if (!pictureOptions.contains(option))
            continue;
        const Picture* picture = findPicture(latin(kind->option), option);
        if (!picture)
            return fail(
                QStringLiteral("a %1 has no picture --%2").arg(latin(kind->option), option));
        requests.append({picture, parser.value(option)});
    }
    if (requests.isEmpty())
        return fail(QStringLiteral("render needs a picture to draw (see tessora-cli render "
                                   "--help)"));

    const QString file = parser.positionalArguments().at(0);
    if (refuseClashingOutputs(requests, file) != Success)
        return Failure;
    for (const auto& request : std::as_const(requests))
        if (!isImageSuffixSupported(QFileInfo(request.second).suffix().toLower()))
            return fail(
                QStringLiteral("unknown image format (use png, jpg, bmp, tif, svg or pdf): %1")
                    .arg(request.second));
    DB db;
    if (!openLibrary(db, file, &exitCode))
        return exitCode;
    const QString table = latin(kind->table);
    if (!db.tableExists(table))
        return fail(QStringLiteral("not a library (no table %1): %2").arg(table, file));
    if (!db.exists(table, QStringLiteral("Id"), id))
        return fail(
            QStringLiteral("no %1 with Id %2 in %3").arg(latin(kind->option)).arg(id).arg(file));
    db.clearReadFailure();
    Catalogue::loadCatalogue(&db);
    for (const auto& [picture, fileName] : std::as_const(requests)) {
        QString error;
        QStringList notes;
        bool leftOut = false;
        const bool drawn =
            ElementPictures::drawOne(&db, picture->imageKind, id, latin(picture->ending), fileName,
                                     &error, dpi, &notes, &leftOut);
        printNotes(notes);
        if (db.readFailed())
            return fail(QStringLiteral("cannot read %1: %2").arg(file, db.readFailure()));
        if (leftOut)
            return fail(
                QStringLiteral("%1 %2 left out: %3").arg(latin(kind->option)).arg(id).arg(error));
        if (!drawn)
            return fail(QStringLiteral("cannot write %1: %2").arg(fileName, error));
    }
    return Success;
}

} // namespace Tessora::Cli
