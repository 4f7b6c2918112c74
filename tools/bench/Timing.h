#pragma once

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace Tessora::Bench {

// Median wall time in milliseconds of `repetitions` runs after one warm-up run.
inline double medianMs(const std::function<void()>& work, int repetitions = 5)
{
    work();
    std::vector<double> times;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct MedianPair
{
    double value;
    double reference;
};

// Medians like medianMs of work and of its reference, run in turns so that
// a slow spell of the machine weighs on both alike.
inline MedianPair medianPairMs(const std::function<void()>& work,
                               const std::function<void()>& reference,
                               const std::function<void()>& prepare = {}, int repetitions = 5)
{
    auto time = [](const std::function<void()>& run) {
        QElapsedTimer timer;
        timer.start();
        run();
        return timer.nsecsElapsed() / 1e6;
    };
    std::vector<double> values, references;
    for (int i = 0; i <= repetitions; ++i) {
        if (prepare)
            prepare();
        const double value = time(work);
        const double referenceTime = time(reference);
        // The first turn is the warm-up.
        if (i > 0) {
            values.push_back(value);
            references.push_back(referenceTime);
        }
    }
    auto median = [](std::vector<double>& times) {
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    return {median(values), median(references)};
}

// Peak resident set size of this process in bytes (Linux), 0 when unknown.
qint64 peakResidentBytes();

} // namespace Tessora::Bench
