#pragma once

#include "Figure.h"

#include <QList>
#include <QString>

namespace Tessora::Bench {

// site.export: the time per morphology and manipulation of exporting a
// library as a website (pages, SVG figures, index), against export-images'
// PNG pictures of the same elements, both on smallFile (target at most 1.5).
// site.memory: the peak resident memory of a child process (--site-probe)
// exporting file whole, against the file's size (target at most 4).
QList<Figure> siteFigures(const QString& smallFile, const QString& file, const QString& workFolder);

// The child process's side: exports file into folder, prints the peak
// resident bytes.
int siteProbe(const QString& file, const QString& folder);

} // namespace Tessora::Bench
