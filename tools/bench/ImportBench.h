#pragma once

#include "Figure.h"

#include <QString>

namespace Tessora::Bench {

// The import figures: comparing a library with a lightly edited copy of
// itself, and importing a whole library into an empty one.
class ImportBench
{
public:
    // workDir holds the edited copy and the empty libraries.
    explicit ImportBench(const QString& workDir) : m_workDir(workDir) {}

    // Against reading every row of every table of both files with
    // forward-only queries. The lists are checked against a comparison that
    // loads whole records.
    Figure compareFigure(const QString& library);
    // Against replaying its INSERT statements prepared once in one transaction.
    // Checked from outside: the destination ends with the source's rows.
    Figure allNewFigure(const QString& library);
    // Comparing a copy without the lookup indexes (as another tool copies a
    // library table by table) against comparing an indexed copy, each opened
    // afresh. Checked: both list the same, which for a copy is nothing.
    Figure noIndexesFigure(const QString& library);

private:
    QString editedCopy(const QString& library);
    QString copyOf(const QString& library, const QString& name);
    QString emptyLibrary(const QString& name);

    QString m_workDir;
};

} // namespace Tessora::Bench
