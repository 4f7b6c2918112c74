#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QHash>
#include <QList>

namespace Tessora {

class Digit;
class Joint;
class LinkSubJoint;
class LinkType;
class Morphology;
class MorphologyRows;
class Nerve;

// A limb segment between two joints of a morphology, with its digits, nerves
// and sub joints. Ang is the direction from the from-joint to the to-joint.
class Link : public DBElement
{
public:
    using JointsById = QHash<int, Joint*>;
    using JointCopies = QHash<const Joint*, Joint*>;

    // ang is reduced into [0, 2pi); registers with both joints, updating their
    // parameters. The morphology is the from-joint's.
    Link(LinkType* linkType, Joint* from, Joint* to, double dist, double ang, bool side,
         bool reversed, bool inverted, int numBones);
    // Joints missing from the map (a damaged file) stay null.
    Link(Morphology* morphology, DBElementData& morphologyData, const JointsById& joints,
         const MorphologyRows& rows);
    Link(const Link& other, Morphology* morphology, const JointCopies& joints, bool keepIds);
    ~Link() override;

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    bool isEqual(const Link& other) const;

    LinkType* linkType() const { return m_linkType; }
    void setLinkType(LinkType* linkType) { m_linkType = linkType; }
    // Null once the link was removed from its morphology.
    Morphology* morphology() const { return m_morphology; }
    Joint* fromJoint() const { return m_from; }
    Joint* toJoint() const { return m_to; }
    double dist() const { return m_dist; }
    void setDist(double dist) { m_dist = dist; }
    double ang() const { return m_ang; }
    // Keeps both joints' link orders (and, where due, their parameters).
    void setAng(double ang);
    bool side() const { return m_side; }
    void setSide(bool side) { m_side = side; }
    bool reversed() const { return m_reversed; }
    // Toggles reversed; with digits, also mirrors them across the link.
    void reverse(bool withDigits);
    bool inverted() const { return m_inverted; }
    void toggleInverted() { m_inverted = !m_inverted; }
    int numBones() const { return m_numBones; }
    void setNumBones(int numBones) { m_numBones = numBones; }
    const DBElementData& data() const { return m_data; }

    // The joint at the other end; null when joint is not an end of this link.
    Joint* otherJoint(const Joint* joint) const;
    // The link's direction seen from joint: ang at the from-joint, the
    // opposite direction at the to-joint.
    double angleAt(const Joint* joint) const;
    static double oppositeAngle(double ang);

    const QList<Digit*>& digits() const { return m_digits; }
    Digit* addDigit(double dist, double ang, int numBones);
    void removeDigit(Digit* digit);
    const QList<Nerve*>& nerves() const { return m_nerves; }
    Nerve* addNerve(double dist, double ang);
    void removeNerve(Nerve* nerve);
    const QList<LinkSubJoint*>& subJoints() const { return m_subJoints; }
    // Adds joints A and B to the morphology, a link A -> B with the branch
    // values and a sub joint of this link at (dist, ang) whose joint is A.
    // Null when the link no longer belongs to a morphology.
    LinkSubJoint* addSubJoint(double dist, double ang, LinkType* linkType, double branchDist,
                              double branchAng, bool side, bool reversed, bool inverted,
                              int numBones);
    void removeSubJoint(LinkSubJoint* subJoint);

private:
    friend class MorphologySnapshot;
    friend class Digit;
    friend class LinkSubJoint;
    friend class Morphology;
    friend class Nerve;

    void registerWithJoints(bool newLink);
    // Takes the link out of its morphology: out of both joints' lists, its
    // sub joints detached.
    void detach();
    void resortDigit(Digit* digit);

    DBElementData m_data;
    LinkType* m_linkType = nullptr;
    Morphology* m_morphology = nullptr;
    Joint* m_from = nullptr;
    Joint* m_to = nullptr;
    double m_dist = 0;
    double m_ang = 0;
    bool m_side = false;
    bool m_reversed = false;
    bool m_inverted = false;
    int m_numBones = 0;
    QList<Digit*> m_digits;
    QList<Nerve*> m_nerves;
    QList<LinkSubJoint*> m_subJoints;
};

} // namespace Tessora
