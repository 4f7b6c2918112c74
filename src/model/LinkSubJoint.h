#pragma once

#include "DBElement.h"
#include "DBElementData.h"
#include "Link.h"

namespace Tessora {

class Joint;

// A joint that sits along a link and starts a side branch there.
class LinkSubJoint : public DBElement
{
public:
    // ang is reduced into [0, 2pi); each form makes itself the joint's subJoint.
    LinkSubJoint(Link* link, Joint* joint, double dist, double ang);
    LinkSubJoint(Link* link, DBElementData& linkData, const Link::JointsById& joints);
    LinkSubJoint(const LinkSubJoint& other, Link* link, const Link::JointCopies& joints,
                 bool keepIds);

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    bool isEqual(const LinkSubJoint& other) const;

    // Null once detached from its link.
    Link* link() const { return m_link; }
    // Null when the stored joint is missing (a damaged file).
    Joint* joint() const { return m_joint; }
    double dist() const { return m_dist; }
    void setDist(double dist) { m_dist = dist; }
    double ang() const { return m_ang; }
    void setAng(double ang) { m_ang = ang; }
    const DBElementData& data() const { return m_data; }

private:
    friend class MorphologySnapshot;
    friend class Link;
    friend class Morphology;

    // Leaves the link's list into its removed elements and clears the joint's
    // subJoint; a second call does nothing.
    void detach();

    DBElementData m_data;
    Link* m_link;
    Joint* m_joint = nullptr;
    double m_dist = 0;
    double m_ang = 0;
};

} // namespace Tessora
