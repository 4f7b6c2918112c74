#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace Tessora::Bench {

// One measured figure: a value against a reference measured in the same run.
struct Figure
{
    enum class Target
    {
        None,
        RatioAtMost,
        RatioAtLeast,
        Identical
    };

    QString name;
    double value = 0;
    QString unit;
    double reference = 0;
    Target target = Target::None;
    double limit = 0;
    // For figures whose rows must match their reference's exactly: a figure
    // whose rows differ fails whatever its time.
    bool identical = true;

    double ratio() const { return reference > 0 ? value / reference : 0; }
    // Speed-ups are printed as reference / value so that "at least 10" reads naturally.
    double shownRatio() const;
    QString targetText() const;
    std::optional<bool> pass() const;
    QString line() const;
    QJsonObject json() const;
};

} // namespace Tessora::Bench
