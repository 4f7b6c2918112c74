#include "Figure.h"

namespace Tessora::Bench {

double Figure::shownRatio() const
{
    if (target == Target::RatioAtLeast)
        return value > 0 ? reference / value : 0;
    return ratio();
}

QString Figure::targetText() const
{
    switch (target) {
    case Target::None:
        return QStringLiteral("-");
    case Target::RatioAtMost:
        return QStringLiteral("<=%1").arg(limit);
    case Target::RatioAtLeast:
        return QStringLiteral(">=%1x,same rows").arg(limit);
    case Target::Identical:
        return QStringLiteral("same rows");
    }
    return {};
}

std::optional<bool> Figure::pass() const
{
    switch (target) {
    case Target::None:
        return std::nullopt;
    case Target::RatioAtMost:
        return identical && ratio() <= limit;
    case Target::RatioAtLeast:
        return identical && shownRatio() >= limit;
    case Target::Identical:
        return identical;
    }
    return std::nullopt;
}

QString Figure::line() const
{
    const std::optional<bool> verdict = pass();
    return QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7")
        .arg(name)
        .arg(value, 0, 'g', 4)
        .arg(unit)
        .arg(reference, 0, 'g', 4)
        .arg(shownRatio(), 0, 'f', 2)
        .arg(targetText())
        .arg(verdict ? (*verdict ? QStringLiteral("PASS") : QStringLiteral("FAIL"))
                     : QStringLiteral("-"));
}

QJsonObject Figure::json() const
{
    QJsonObject object{
        {QStringLiteral("name"), name},          {QStringLiteral("value"), value},
        {QStringLiteral("unit"), unit},          {QStringLiteral("reference"), reference},
        {QStringLiteral("ratio"), shownRatio()}, {QStringLiteral("target"), targetText()}};
    const std::optional<bool> verdict = pass();
    object.insert(QStringLiteral("pass"), verdict ? QJsonValue(*verdict) : QJsonValue());
    return object;
}

} // namespace Tessora::Bench
