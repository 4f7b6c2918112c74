#include "MorphologyRows.h"

namespace Tessora {

namespace {

// Children of the links of one morphology; a link belongs to the morphology
// of its from-joint, as when the links themselves are selected.
ChildRows::Rows linkChildren(DB* db, const char* table, const char* order, int morphologyId)
{
    return ChildRows::read(
        db,
        QStringLiteral(
            "SELECT %1.* FROM %1 INNER JOIN Link ON %1.Link = Link.Id INNER JOIN Joint "
            "ON Link.FromJoint = Joint.Id WHERE Joint.Morphology = ? ORDER BY %1.Link, %2")
            .arg(QLatin1String(table), QLatin1String(order)),
        morphologyId);
}

} // namespace

MorphologyRows::MorphologyRows(DB* db, int morphologyId)
    : m_params(
          ChildRows::read(db,
                          QStringLiteral("SELECT JointParam.* FROM JointParam INNER JOIN Joint "
                                         "ON JointParam.Joint = Joint.Id WHERE "
                                         "Joint.Morphology = ? ORDER BY JointParam.Joint, "
                                         "JointParam.ParamInd, JointParam.Id"),
                          morphologyId),
          1),
      m_digits(linkChildren(db, "Digit", "Digit.Ang, Digit.Id", morphologyId), 1),
      m_nerves(linkChildren(db, "Nerve", "Nerve.Id", morphologyId), 1),
      m_subJoints(linkChildren(db, "LinkSubJoint", "LinkSubJoint.Id", morphologyId), 1)
{
    // UNION rather than UNION ALL: a ParentPoint loop in a damaged file ends
    // the walk instead of running forever.
    const ChildRows::Rows points = ChildRows::read(
        db,
        QStringLiteral(
            "WITH RECURSIVE Tree(Id) AS (SELECT Nerve.RootPoint FROM Nerve INNER JOIN Link ON "
            "Nerve.Link = Link.Id INNER JOIN Joint ON Link.FromJoint = Joint.Id WHERE "
            "Joint.Morphology = ? UNION SELECT NervePoint.Id FROM NervePoint INNER JOIN Tree ON "
            "NervePoint.ParentPoint = Tree.Id) SELECT NervePoint.* FROM NervePoint INNER JOIN "
            "Tree ON NervePoint.Id = Tree.Id ORDER BY NervePoint.Id"),
        morphologyId);
    m_pointsById = ChildRows(points, 0);
    m_pointsByParent = ChildRows(points, 1);
}

} // namespace Tessora
