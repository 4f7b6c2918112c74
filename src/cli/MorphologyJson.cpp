#include "MorphologyJson.h"

#include "Category.h"
#include "Digit.h"
#include "GeometryLimits.h"
#include "Joint.h"
#include "JointParam.h"
#include "JsonTree.h"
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

// Nerve point trees are as deep as a file makes them.
QByteArray nervePointsJson(const NervePoint* root)
{
    if (!root)
        return "null";
    return JsonTree::write(root, [](const NervePoint* point) {
        const QList<QByteArray> open =
            JsonTree::around({{QStringLiteral("Id"), point->id()},
                              {QStringLiteral("ParentPoint"), idOf(point->parentPoint())},
                              {QStringLiteral("Dist"), point->dist()},
                              {QStringLiteral("Ang"), point->ang()}},
                             {QStringLiteral("children")});
        QList<JsonTree::Piece<NervePoint>> pieces{open.at(0) + '['};
        for (const NervePoint* child : point->children()) {
            if (pieces.size() > 1)
                pieces.append(QByteArray(","));
            pieces.append(child);
        }
        pieces.append(']' + open.at(1));
        return pieces;
    });
}

QByteArray nerveJson(const Nerve& nerve)
{
    const QList<QByteArray> open = JsonTree::around(
        {{QStringLiteral("Id"), nerve.id()}, {QStringLiteral("Link"), idOf(nerve.link())}},
        {QStringLiteral("RootPoint")});
    return open.at(0) + nervePointsJson(nerve.rootPoint()) + open.at(1);
}

QJsonObject subJointJson(const LinkSubJoint& subJoint)
{
    return {{QStringLiteral("Id"), subJoint.id()},
            {QStringLiteral("Link"), idOf(subJoint.link())},
            {QStringLiteral("Joint"), idOf(subJoint.joint())},
            {QStringLiteral("Dist"), subJoint.dist()},
            {QStringLiteral("Ang"), subJoint.ang()}};
}

QByteArray linkJson(const Link& link)
{
    QJsonArray digits;
    for (const Digit* digit : link.digits())
        digits.append(digitJson(*digit));
    QJsonArray subJoints;
    for (const LinkSubJoint* subJoint : link.subJoints())
        subJoints.append(subJointJson(*subJoint));
    const QList<QByteArray> open =
        JsonTree::around({{QStringLiteral("Id"), link.id()},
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
                          {QStringLiteral("LinkSubJoint"), subJoints}},
                         {QStringLiteral("Nerve")});
    QList<QByteArray> nerves;
    for (const Nerve* nerve : link.nerves())
        nerves.append(nerveJson(*nerve));
    return open.at(0) + '[' + nerves.join(',') + ']' + open.at(1);
}

} // namespace

QByteArray MorphologyJson::record(DB* db, int id)
{
    const Morphology morphology(id, db);
    // Values no picture can hold are exported as they are (infinities as
    // null), and reported as damage.
    GeometryLimits::problems(morphology, true);
    return toJson(morphology);
}

QByteArray MorphologyJson::toJson(const Morphology& morphology)
{
    QJsonArray joints;
    for (const Joint* joint : morphology.joints())
        joints.append(jointJson(*joint));
    const QList<QByteArray> open =
        JsonTree::around({{QStringLiteral("Id"), morphology.id()},
                          {QStringLiteral("Category"), idOf(morphology.category())},
                          {QStringLiteral("Name"), morphology.name()},
                          {QStringLiteral("Joint"), joints}},
                         {QStringLiteral("Link")});
    QList<QByteArray> links;
    for (const Link* link : morphology.links())
        links.append(linkJson(*link));
    return open.at(0) + '[' + links.join(',') + ']' + open.at(1);
}

} // namespace Tessora::Cli
