/*
 * Holds the ordering and validity rules of result sets as static functions with no widget, used by
 * the result set widgets.
 */
#include "ResultSetRules.h"

#include "ResultSet.h"
#include "ResultantMorphology.h"

#include <QMultiMap>

namespace Tessora {

namespace {

// A multi-map lists the values of equal keys newest first.
template <class T, class Key> QList<T*> byKey(const QList<T*>& items, Key key)
{
    // Sorted by ascending key. For example, sets with periods 3, unknown, 3 get keys 3, -1, 3 and
    // come out as the unknown set, then the second 3, then the first 3.
    QMultiMap<double, T*> ordered;
    for (T* item : items)
        ordered.insert(key(item), item);
    return ordered.values();
}

} // namespace

QList<ResultSet*> ResultSetRules::displayOrder(const QList<ResultSet*>& resultSets)
{
    // Sets of unknown period come first.
    return byKey(resultSets,
                 [](const ResultSet* set) { return set->regenPeriod().value_or(-1.0); });
}

QList<ResultantMorphology*> ResultSetRules::displayOrder(const QList<ResultantMorphology*>& entries)
{
    // Negating the frequency turns ascending keys into decreasing frequency.
    return byKey(entries, [](const ResultantMorphology* entry) { return -entry->frequency(); });
}

ResultSetRules::Fault ResultSetRules::check(const QList<double>& frequencies)
{
    if (frequencies.isEmpty())
        return Fault::NoMorphology;
    double sum = 0.0;
    for (double frequency : frequencies)
        sum += frequency;
    // For example, 0.5 + 0.3 + 0.2 passes, while 0.5 + 0.4 = 0.9 gives WrongFrequencies.
    return sum >= 0.999 && sum <= 1.001 ? Fault::None : Fault::WrongFrequencies;
}

qsizetype ResultSetRules::firstDuplicatedPeriod(const QList<double>& periods)
{
    // Compares each period with all the ones before it, using exact equality. For 2, 5, 2, index 1
    // finds no earlier 5 and index 2 finds an earlier 2, so 2 is returned.
    for (qsizetype i = 1; i < periods.size(); ++i)
        if (periods.mid(0, i).contains(periods.at(i)))
            return i;
    return -1;
}

} // namespace Tessora
