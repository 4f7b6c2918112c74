#include "LinkSubJoint.h"

#include "Angle.h"
#include "Joint.h"

namespace Tessora {

LinkSubJoint::LinkSubJoint(Link* link, Joint* joint, double dist, double ang)
    : m_data("LinkSubJoint"), m_link(link), m_joint(joint), m_dist(dist), m_ang(Angle::reduced(ang))
{
    if (m_joint)
        m_joint->setSubJoint(this);
}

LinkSubJoint::LinkSubJoint(Link* link, DBElementData& linkData, const Link::JointsById& joints)
    : m_data("LinkSubJoint", linkData), m_link(link)
{
    const QVariant joint = m_data.value(2);
    m_joint = joints.value(joint.toInt());
    if (m_joint)
        m_joint->setSubJoint(this);
    else
        m_data.reportMissing("Joint", joint);
    m_dist = m_data.value(3).toDouble();
    m_ang = m_data.value(4).toDouble();
    m_data.releaseQueries();
}

LinkSubJoint::LinkSubJoint(const LinkSubJoint& other, Link* link, const Link::JointCopies& joints,
                           bool keepIds)
    : m_data(other.m_data, keepIds), m_link(link), m_joint(joints.value(other.m_joint)),
      m_dist(other.m_dist), m_ang(other.m_ang)
{
    if (m_joint)
        m_joint->setSubJoint(this);
}

int LinkSubJoint::save(DB* db)
{
    return m_data.saveRecord(
        db, {QStringLiteral("Link"), m_link},
        {{QStringLiteral("Joint"), m_joint ? QVariant(m_joint->id()) : QVariant()},
         {QStringLiteral("Dist"), m_dist},
         {QStringLiteral("Ang"), m_ang}});
}

bool LinkSubJoint::remove()
{
    return m_data.removeSelf();
}

bool LinkSubJoint::isEqual(const LinkSubJoint& other) const
{
    if (!m_joint || !other.m_joint) {
        if (m_joint != other.m_joint)
            return false;
    } else if (!m_joint->isEqual(*other.m_joint)) {
        return false;
    }
    return m_dist == other.m_dist && m_ang == other.m_ang;
}

void LinkSubJoint::detach()
{
    if (!m_link)
        return;
    m_link->m_subJoints.removeOne(this);
    m_link->m_data.markRemoved(this);
    if (m_joint && m_joint->subJoint() == this)
        m_joint->setSubJoint(nullptr);
    // The joint may go before this object does; nothing reads it any more.
    m_joint = nullptr;
    m_link = nullptr;
}

} // namespace Tessora
