#pragma once

#include <QtMath>

namespace Tessora::Angle {

// x reduced into [0, 2pi).
inline double reduced(double x)
{
    double r = std::fmod(x, 2 * M_PI);
    if (r < 0)
        r += 2 * M_PI;
    // fmod of a tiny negative value rounds up to exactly 2pi.
    return r >= 2 * M_PI ? 0 : r;
}

// The angle between two directions, in [0, pi].
inline double distance(double a, double b)
{
    const double r = reduced(a - b);
    return r > M_PI ? 2 * M_PI - r : r;
}

// The quarter (0 to 3) or half (0 to 1) turn in which a direction lies.
inline int sector(double x, int sectors)
{
    const int index = int(reduced(x) / (2 * M_PI / sectors));
    return index < sectors ? index : sectors - 1;
}

} // namespace Tessora::Angle
