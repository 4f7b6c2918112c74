#include "SiteBench.h"

#include "Catalogue.h"
#include "DB.h"
#include "ElementPictures.h"
#include "ImageExport.h"
#include "SiteExport.h"
#include "Timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

namespace Tessora::Bench {

namespace {

constexpr double ExportTarget = 1.5;
constexpr double MemoryTarget = 4;
// Whole exports take a while; three turns after the warm-up.
constexpr int ExportTurns = 3;

Figure exportFigure(const QString& smallFile, const QString& workFolder)
{
    DB db;
    if (db.open(smallFile) != DB::Opened)
        return {QStringLiteral("site.export (library not opened)"), 0, QStringLiteral("ms"), 0};
    QList<ImageExport::Element> elements =
        ImageExport::elements(&db, ImageExport::Kind::Morphologies) +
        ImageExport::elements(&db, ImageExport::Kind::Manipulations);
    ImageExport::assignFileNames(elements);
    const QString site = workFolder + QStringLiteral("/site");
    const QString images = workFolder + QStringLiteral("/images");
    ElementPictures morphologies(&db, ImageExport::Kind::Morphologies);
    ElementPictures manipulations(&db, ImageExport::Kind::Manipulations);
    const MedianPair times = medianPairMs(
        [&] {
            SiteExport::write(&db, site, {QStringLiteral("Bench"), true}, nullptr);
        },
        [&] {
            ImageExport::run(elements, images, QStringLiteral("png"),
                             {&morphologies, &manipulations}, nullptr);
        },
        [&] {
            QDir(workFolder).removeRecursively();
            QDir().mkpath(images);
        },
        ExportTurns);
    QDir(workFolder).removeRecursively();
    const double n = std::max<qsizetype>(1, elements.size());
    return {QStringLiteral("site.export (per element, %1 morphologies and manipulations)")
                .arg(elements.size()),
            times.value / n,
            QStringLiteral("ms"),
            times.reference / n,
            Figure::Target::RatioAtMost,
            ExportTarget};
}

Figure memoryFigure(const QString& file, const QString& workFolder)
{
    QDir(workFolder).removeRecursively();
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--site-probe"), file, workFolder + QStringLiteral("/site")});
    probe.waitForFinished(-1);
    QDir(workFolder).removeRecursively();
    const double peak =
        QString::fromLatin1(probe.readAllStandardOutput()).trimmed().toDouble() / (1024.0 * 1024.0);
    return {QStringLiteral("site.memory"), peak,
            QStringLiteral("MiB"),         QFileInfo(file).size() / (1024.0 * 1024.0),
            Figure::Target::RatioAtMost,   MemoryTarget};
}

} // namespace

QList<Figure> siteFigures(const QString& smallFile, const QString& file, const QString& workFolder)
{
    return {exportFigure(smallFile, workFolder), memoryFigure(file, workFolder)};
}

int siteProbe(const QString& file, const QString& folder)
{
    DB db;
    if (db.open(file) != DB::Opened)
        return 1;
    Catalogue::loadCatalogue(&db);
    const SiteExport::Report report =
        SiteExport::write(&db, folder, {QStringLiteral("Bench"), true}, nullptr);
    if (!report.written) {
        QTextStream(stderr) << "tessora-bench: " << report.error << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << peakResidentBytes() << Qt::endl;
    return 0;
}

} // namespace Tessora::Bench
