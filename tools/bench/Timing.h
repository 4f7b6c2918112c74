#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace Tessora::Bench {

// Wall time of one run of work, in milliseconds.
inline double elapsedMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

inline double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Median wall time in milliseconds of `repetitions` runs after one warm-up run.
inline double medianMs(const std::function<void()>& work, int repetitions = 5)
{
    work();
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i)
        times.push_back(elapsedMs(work));
    return median(times);
}

struct MedianPair
{
    double value;
    double reference;
};

// Medians like medianMs of work and of its reference, run in turns so that
// a slow spell of the machine weighs on both alike; `prepare`, when given,
// runs before each turn outside the clock.
inline MedianPair medianPairMs(const std::function<void()>& work,
                               const std::function<void()>& reference,
                               const std::function<void()>& prepare = {}, int repetitions = 5)
{
    std::vector<double> values, references;
    for (int i = 0; i <= repetitions; ++i) {
        if (prepare)
            prepare();
        const double value = elapsedMs(work);
        const double referenceTime = elapsedMs(reference);
        // The first turn is the warm-up.
        if (i > 0) {
            values.push_back(value);
            references.push_back(referenceTime);
        }
    }
    return {median(values), median(references)};
}

// Peak resident set size of this process in bytes (Linux), 0 when unknown.
qint64 peakResidentBytes();

} // namespace Tessora::Bench
