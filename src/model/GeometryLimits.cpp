#include "GeometryLimits.h"

#include "ActionAreaPoint.h"
#include "Digit.h"
#include "Joint.h"
#include "JointParam.h"
#include "Link.h"
#include "LinkSubJoint.h"
#include "Manipulation.h"
#include "ManipulationAction.h"
#include "Morphology.h"
#include "Nerve.h"
#include "NervePoint.h"

#include <QLocale>
#include <QSet>
#include <cmath>

namespace Tessora {

namespace {

class Findings
{
public:
    // report: also through the problem sink of loading, as of that row.
    Findings(QStringList& problems, bool report) : m_problems(problems), m_report(report) {}

    void value(const DBElementData& row, const char* column, double value)
    {
        if (!GeometryLimits::isPossible(value))
            add(row, QStringLiteral("impossible %1 (%2)")
                         .arg(QLatin1String(column),
                              QString::number(value, 'g', QLocale::FloatingPointShortest)));
    }

    void count(const DBElementData& row, qsizetype count, const char* what, int limit)
    {
        if (count > limit)
            add(row, QStringLiteral("%1 %2, more than a picture can hold (at most %3)")
                         .arg(count)
                         .arg(QLatin1String(what))
                         .arg(limit));
    }

private:
    void add(const DBElementData& row, const QString& what)
    {
        m_problems.append(
            QStringLiteral("%1 %2: %3").arg(QLatin1String(row.table())).arg(row.id()).arg(what));
        if (m_report)
            row.reportProblem(what);
    }

    QStringList& m_problems;
    bool m_report;
};

// Nerve point trees may be as deep as a file likes: walked without recursion.
void checkNerve(const Nerve& nerve, Findings& findings)
{
    QList<const NervePoint*> pending;
    if (nerve.rootPoint())
        pending.append(nerve.rootPoint());
    while (!pending.isEmpty()) {
        const NervePoint* point = pending.takeLast();
        findings.value(point->data(), "Dist", point->dist());
        findings.value(point->data(), "Ang", point->ang());
        for (const NervePoint* child : point->children())
            pending.append(child);
    }
}

void checkLink(const Link& link, Findings& findings)
{
    findings.value(link.data(), "Dist", link.dist());
    findings.value(link.data(), "Ang", link.ang());
    findings.count(link.data(), link.digits().size(), "digits", GeometryLimits::MaxDigitsPerLink);
    for (const Digit* digit : link.digits()) {
        findings.value(digit->data(), "Dist", digit->dist());
        findings.value(digit->data(), "Ang", digit->ang());
    }
    for (const LinkSubJoint* subJoint : link.subJoints()) {
        findings.value(subJoint->data(), "Dist", subJoint->dist());
        findings.value(subJoint->data(), "Ang", subJoint->ang());
    }
    for (const Nerve* nerve : link.nerves())
        checkNerve(*nerve, findings);
}

void checkAction(const ManipulationAction& action, Findings& findings)
{
    const DBElementData& row = action.kindData();
    if (action.kindInfo().placed) {
        findings.value(row, "VectX", action.vect().x());
        findings.value(row, "VectY", action.vect().y());
        findings.value(row, "Rot", action.rot());
    }
    if (!action.kindInfo().areaKind)
        return;
    findings.count(row, action.areaPoints().size(), "area points", GeometryLimits::MaxAreaPoints);
    for (const ActionAreaPoint* point : action.areaPoints()) {
        findings.value(point->data(), "PointX", point->point().x());
        findings.value(point->data(), "PointY", point->point().y());
    }
}

void checkMorphology(const Morphology& morphology, Findings& findings)
{
    for (const Joint* joint : morphology.joints())
        for (const JointParam* param : joint->params())
            findings.value(param->data(), "Value", param->value());
    for (const Link* link : morphology.links())
        checkLink(*link, findings);
}

void checkManipulation(const Manipulation& manipulation, Findings& findings)
{
    const ManipulationAction* root = manipulation.rootAction();
    if (!root)
        return;
    QSet<const Morphology*> seen;
    for (const ManipulationAction* action : root->subtree()) {
        checkAction(*action, findings);
        const Morphology* morphology = action->morphology();
        if (morphology && !seen.contains(morphology)) {
            seen.insert(morphology);
            checkMorphology(*morphology, findings);
        }
    }
}

} // namespace

bool GeometryLimits::isPossible(double value)
{
    return std::isfinite(value) && std::abs(value) <= MaxMagnitude;
}

QStringList GeometryLimits::problems(const Morphology& morphology, bool report)
{
    QStringList problems;
    Findings findings(problems, report);
    checkMorphology(morphology, findings);
    return problems;
}

QStringList GeometryLimits::problems(const Manipulation& manipulation, bool report)
{
    QStringList problems;
    Findings findings(problems, report);
    checkManipulation(manipulation, findings);
    return problems;
}

} // namespace Tessora
