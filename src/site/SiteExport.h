#pragma once

#include <QString>
#include <QStringList>

namespace Tessora {

class DB;
class TaskProgress;

// Writes a library as a static website that opens from disk or from any web
// server: an index with the six lists and the search, one page per element,
// the figures as SVG, and the data of the lists and the search as JSON inside
// the index page. Widget-free; the window's command and tessora-cli share it.
//
// The site is written into a hidden folder beside the target and moved into
// place only when complete, so an aborted or failed export leaves the target
// as it was. The target must be missing or empty; a folder holding an earlier
// export is replaced only when asked to, and any other folder never.
class SiteExport
{
public:
    struct Options
    {
        QString title;
        // Replace an earlier export in the target folder.
        bool replace = false;
    };

    struct Report
    {
        bool written = false;
        bool aborted = false;
        // Why nothing was written (empty when written or aborted).
        QString error;
        int pages = 0;
        int figures = 0;
        // Figures that could not be drawn, one line each; their pages say so.
        QStringList figureFailures;
    };

    // The file whose presence marks a folder as an earlier export.
    static const char* const MarkerFile;

    SiteExport() = delete;

    // Why folder cannot take the site; empty when it can.
    static QString targetProblem(const QString& folder, bool replace);
    // True when folder exists and holds anything.
    static bool hasContent(const QString& folder);

    // The number of steps write() reports to its progress.
    static int steps(DB* db);
    // Writes the site of the open library (whose catalogue is loaded) into
    // folder, reporting each element done to progress (may be null) and
    // stopping, with nothing left behind, when it is cancelled.
    static Report write(DB* db, const QString& folder, const Options& options,
                        TaskProgress* progress);
};

} // namespace Tessora
