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

// Peak resident set size of this process in bytes (Linux), 0 when unknown.
qint64 peakResidentBytes();

} // namespace Tessora::Bench
