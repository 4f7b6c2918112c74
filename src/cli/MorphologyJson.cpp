#include "MorphologyJson.h"

#include "Category.h"
#include "Digit.h"
#include "Joint.h"
#include "JointParam.h"
#include "Link.h"
#include "LinkSubJoint.h"
#include "LinkType.h"
#include "Morphology.h"
#include "Nerve.h"
#include "NervePoint.h"

#include <QJsonArray>

namespace Tessora::Cli {

namespace {

// A reference as its Id; null when it did not load.
QJsonValue idOf(const DBElement* element)
{
    return element ? QJsonValue(element->id()) : QJsonValue(QJsonValue::Null);
}

QJsonObject jointParamJson(const JointParam& param)
{
    return {{QStringLiteral("Id"), param.id()},
            {QStringLiteral("Joint"), idOf(param.joint())},
            {QStringLiteral("ParamInd"), param.paramInd()},
            {QStringLiteral("Value"), param.value()}};
}

QJsonObject jointJson(const Joint& joint)
{
    QJsonArray params;
    for (const JointParam* param : joint.params())
        params.append(jointParamJson(*param));
    QJsonArray links;
    for (const Link* link : joint.links())
        links.append(link->id());
    return {{QStringLiteral("Id"), joint.id()},
            {QStringLiteral("Morphology"), idOf(joint.morphology())},
            {QStringLiteral("JointParam"), params},
            {QStringLiteral("Links"), links}};
}

QJsonObject digitJson(const Digit& digit)
{
    return {{QStringLiteral("Id"), digit.id()},
            {QStringLiteral("Link"), idOf(digit.link())},
            {QStringLiteral("Dist"), digit.dist()},
            {QStringLiteral("Ang"), digit.ang()},
            {QStringLiteral("NumBones"), digit.numBones()},
            {QStringLiteral("Reversed"), digit.reversed()}};
}

QJsonObject nervePointJson(const NervePoint& point)
{
    QJsonArray children;
    for (const NervePoint* child : point.children())
        children.append(nervePointJson(*child));
    return {{QStringLiteral("Id"), point.id()},
            {QStringLiteral("ParentPoint"), idOf(point.parentPoint())},
            {QStringLiteral("Dist"), point.dist()},
            {QStringLiteral("Ang"), point.ang()},
            {QStringLiteral("children"), children}};
}

QJsonObject nerveJson(const Nerve& nerve)
{
    return {{QStringLiteral("Id"), nerve.id()},
            {QStringLiteral("Link"), idOf(nerve.link())},
            {QStringLiteral("RootPoint"), nerve.rootPoint() ? nervePointJson(*nerve.rootPoint())
                                                            : QJsonValue(QJsonValue::Null)}};
}

QJsonObject subJointJson(const LinkSubJoint& subJoint)
{
    return {{QStringLiteral("Id"), subJoint.id()},
            {QStringLiteral("Link"), idOf(subJoint.link())},
            {QStringLiteral("Joint"), idOf(subJoint.joint())},
            {QStringLiteral("Dist"), subJoint.dist()},
            {QStringLiteral("Ang"), subJoint.ang()}};
}

QJsonObject linkJson(const Link& link)
{
    QJsonArray digits;
    for (const Digit* digit : link.digits())
        digits.append(digitJson(*digit));
    QJsonArray nerves;
    for (const Nerve* nerve : link.nerves())
        nerves.append(nerveJson(*nerve));
    QJsonArray subJoints;
    for (const LinkSubJoint* subJoint : link.subJoints())
        subJoints.append(subJointJson(*subJoint));
    return {{QStringLiteral("Id"), link.id()},
            {QStringLiteral("Type"), idOf(link.linkType())},
            {QStringLiteral("FromJoint"), idOf(link.fromJoint())},
            {QStringLiteral("ToJoint"), idOf(link.toJoint())},
            {QStringLiteral("Dist"), link.dist()},
            {QStringLiteral("Ang"), link.ang()},
            {QStringLiteral("Side"), link.side()},
            {QStringLiteral("Reversed"), link.reversed()},
            {QStringLiteral("Inverted"), link.inverted()},
            {QStringLiteral("NumBones"), link.numBones()},
            {QStringLiteral("Digit"), digits},
            {QStringLiteral("Nerve"), nerves},
            {QStringLiteral("LinkSubJoint"), subJoints}};
}

} // namespace

QJsonObject MorphologyJson::record(DB* db, int id)
{
    return toJson(Morphology(id, db));
}

QJsonObject MorphologyJson::toJson(const Morphology& morphology)
{
    QJsonArray joints;
    for (const Joint* joint : morphology.joints())
        joints.append(jointJson(*joint));
    QJsonArray links;
    for (const Link* link : morphology.links())
        links.append(linkJson(*link));
    return {{QStringLiteral("Id"), morphology.id()},
            {QStringLiteral("Category"), idOf(morphology.category())},
            {QStringLiteral("Name"), morphology.name()},
            {QStringLiteral("Joint"), joints},
            {QStringLiteral("Link"), links}};
}

} // namespace Tessora::Cli
