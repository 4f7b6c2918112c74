#pragma once

#include "Figure.h"

#include <QList>
#include <QString>

namespace Tessora {
class DB;
}

namespace Tessora::Bench {

// export.morphologies: the time per morphology of writing its two PNG
// pictures, as the Tools menu and export-images do (no reference, no target).
Figure exportFigure(DB* db, const QString& workFolder);

// The list viewer on the whole library, in a child process of this program
// started with --viewer-probe: viewer.memory, its peak resident memory once
// it has been opened and scrolled to the end, against the
// library file's size; viewer.first-screen, the time until the first screen
// is drawn (no target).
QList<Figure> viewerFigures(const QString& file);

// The child process's side: prints the peak resident bytes and the first
// screen's milliseconds on one line.
int viewerProbe(const QString& file);

} // namespace Tessora::Bench
