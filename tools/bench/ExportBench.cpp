#include "ExportBench.h"

#include "Catalogue.h"
#include "DB.h"
#include "DataTableView.h"
#include "ElementListWidget.h"
#include "ElementPictures.h"
#include "ImageExport.h"
#include "ListKind.h"
#include "MorphologyListViewerForm.h"
#include "Timing.h"
#include "ZoomGraphicsView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QScrollBar>
#include <QTextStream>
#include <algorithm>

namespace Tessora::Bench {

namespace {

// Enough morphologies for a steady figure, few enough for a quick run.
constexpr int ExportedMorphologies = 40;
constexpr double ViewerMemoryTarget = 4;
// Drawing and writing an element's pictures against writing them alone.
constexpr double ExportTarget = 2;
constexpr int Runs = 5;

} // namespace

Figure exportFigure(DB* db, const QString& workFolder)
{
    QList<ImageExport::Element> elements =
        ImageExport::elements(db, ImageExport::Kind::Morphologies).mid(0, ExportedMorphologies);
    ImageExport::assignFileNames(elements);
    QDir(workFolder).removeRecursively();
    QDir().mkpath(workFolder);
    ElementPictures pictures(db, ImageExport::Kind::Morphologies);
    const auto exportAll = [&] {
        ImageExport::run(elements, workFolder, QStringLiteral("png"), {&pictures}, nullptr);
    };
    // The reference encodes the very pictures the export wrote, each read
    // back beforehand into a ready image (one at a time: at the picture limit
    // an image takes a quarter of a gigabyte).
    const QString encoded = workFolder + QStringLiteral("/encoded");
    const auto encodeAll = [&] {
        QDir(encoded).removeRecursively();
        QDir().mkpath(encoded);
        double ms = 0;
        for (const QFileInfo& file : QDir(workFolder).entryInfoList(QDir::Files, QDir::Name)) {
            const QImage image(file.filePath());
            ms += elapsedMs(
                [&] { QImageWriter(encoded + QLatin1Char('/') + file.fileName()).write(image); });
        }
        return ms;
    };
    std::vector<double> values, references;
    for (int run = 0; run <= Runs; ++run) {
        const double value = elapsedMs(exportAll);
        const double reference = encodeAll();
        // The first run is the warm-up.
        if (run > 0) {
            values.push_back(value);
            references.push_back(reference);
        }
    }
    const MedianPair times{median(values), median(references)};
    QDir(workFolder).removeRecursively();
    const double count = std::max<qsizetype>(elements.size(), 1);
    return {QStringLiteral("export.morphologies (per morphology, %1 drawn)").arg(elements.size()),
            times.value / count,
            QStringLiteral("ms"),
            times.reference / count,
            Figure::Target::RatioAtMost,
            ExportTarget};
}

QList<Figure> viewerFigures(const QString& file)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--viewer-probe"), file});
    probe.waitForFinished(-1);
    const QStringList values =
        QString::fromLatin1(probe.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    const double peak = values.value(0).toDouble() / (1024.0 * 1024.0);
    const double size = QFileInfo(file).size() / (1024.0 * 1024.0);
    return {{QStringLiteral("viewer.memory"), peak, QStringLiteral("MiB"), size,
             Figure::Target::RatioAtMost, ViewerMemoryTarget},
            {QStringLiteral("viewer.first-screen"), values.value(1).toDouble(),
             QStringLiteral("ms"), 0}};
}

int viewerProbe(const QString& file)
{
    DB db;
    if (db.open(file) != DB::Opened)
        return 1;
    Catalogue::loadCatalogue(&db);
    ElementListWidget tab(ListKind::at(ListKind::Morphologies), &db);
    tab.refreshList(0);
    QElapsedTimer timer;
    timer.start();
    MorphologyListViewerForm viewer(tab.view(), &db, nullptr);
    viewer.show();
    // The first screen is there once its rows are built.
    while (viewer.builtRows().isEmpty() && viewer.listLayout().count() > 0)
        QCoreApplication::processEvents();
    const double shownMs = timer.nsecsElapsed() / 1e6;
    while (!viewer.isLaidOut())
        QCoreApplication::processEvents();
    // To the end in at most a thousand steps of at least a page, as a reader
    // drags the scroll bar.
    QScrollBar* bar = viewer.view()->verticalScrollBar();
    const int step = std::max(bar->pageStep(), (bar->maximum() - bar->minimum()) / 1000);
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + step);
        QCoreApplication::processEvents();
    }
    QTextStream(stdout) << peakResidentBytes() << ' ' << shownMs << Qt::endl;
    return 0;
}

} // namespace Tessora::Bench
