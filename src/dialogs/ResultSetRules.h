#pragma once

#include <QList>

namespace Tessora {

class ResultSet;
class ResultantMorphology;

// The rules of the results editor that need no window: the order in which it
// lists result sets and resultant morphologies, and what makes results valid.
class ResultSetRules
{
public:
    enum class Fault
    {
        None,
        NoMorphology,
        WrongFrequencies
    };

    ResultSetRules() = delete;

    // By increasing regeneration period; sets of equal period in reverse of
    // their order in the experiment.
    static QList<ResultSet*> displayOrder(const QList<ResultSet*>& resultSets);
    // By decreasing frequency; equal frequencies in reverse of their order in
    // the result set.
    static QList<ResultantMorphology*> displayOrder(const QList<ResultantMorphology*>& entries);
    // A result set needs a resultant morphology, and its frequencies, summed
    // in the order given, must make 1 within a thousandth.
    static Fault check(const QList<double>& frequencies);
    // The index of the first period equal to an earlier one; -1 when all differ.
    static qsizetype firstDuplicatedPeriod(const QList<double>& periods);
};

} // namespace Tessora
