#pragma once

#include <QStringList>

namespace Tessora {

class Manipulation;
class Morphology;

// What no picture can hold. SQLite stores 1e308 and infinities as REAL, so a
// file from elsewhere may give a length, coordinate or angle that no drawing
// survives, or more digits on a link or vertices in an area than any limb
// has, whose clipping would run for hours. Such an element is damaged: the
// pictures leave it out, check reports it, the import does not take it and
// the dialogs refuse to keep it.
class GeometryLimits
{
public:
    GeometryLimits() = delete;

    // The largest magnitude of a stored length or coordinate (scene units) or
    // angle (radians); the application itself writes angles within one turn.
    static constexpr double MaxMagnitude = 1e6;
    static constexpr int MaxDigitsPerLink = 50;
    static constexpr int MaxAreaPoints = 250;

    static bool isPossible(double value);

    // Each impossible value or count as "<table> <id>: <what>" (the form of
    // the problems loading reports); empty for an element that can be drawn.
    // With report, each is also reported as loading reports damage (see
    // DBElementData::setProblemSink).
    static QStringList problems(const Morphology& morphology, bool report = false);
    // The action tree from its root, with the selected morphologies.
    static QStringList problems(const Manipulation& manipulation, bool report = false);
};

} // namespace Tessora
