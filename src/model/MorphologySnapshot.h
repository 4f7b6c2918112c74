#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace Tessora {

class DBElement;
class Digit;
class Joint;
class JointParam;
class Link;
class LinkSubJoint;
class LinkType;
class Morphology;
class NervePoint;

// Everything an editor can change in a morphology, remembered by object: its
// name, which joints, links, digits, nerves, points and parameters it holds and
// in what order, their values, and what waits in each removed list. Restoring
// puts the very same objects back where they were, so that a part brought back
// after a deletion keeps its row (and leaves its owner's removed list again)
// instead of being stored twice.
class MorphologySnapshot
{
public:
    explicit MorphologySnapshot(const Morphology* morphology);

    // Makes the morphology what it was when this snapshot was taken. Parts
    // created since then stay alive in the morphology's removed list (they have
    // no row, so a save only frees them), where a later restore finds them.
    // Nothing taken since may have been freed: no save in between.
    void restore(Morphology* morphology) const;

    bool operator==(const MorphologySnapshot& other) const = default;

private:
    struct Owned
    {
        // The part whose list holds this one; null for the morphology itself.
        const DBElement* holder = nullptr;
        QList<DBElement*> removed;
        bool operator==(const Owned&) const = default;
    };
    struct JointState
    {
        Morphology* morphology = nullptr;
        QList<JointParam*> params;
        QList<Link*> links;
        LinkSubJoint* subJoint = nullptr;
        bool operator==(const JointState&) const = default;
    };
    struct ParamState
    {
        int index = 0;
        double value = 0;
        bool operator==(const ParamState&) const = default;
    };
    struct LinkState
    {
        LinkType* linkType = nullptr;
        Morphology* morphology = nullptr;
        double dist = 0;
        double ang = 0;
        bool side = false;
        bool reversed = false;
        bool inverted = false;
        int numBones = 0;
        QList<Digit*> digits;
        QList<DBElement*> nerves;
        QList<LinkSubJoint*> subJoints;
        bool operator==(const LinkState&) const = default;
    };
    struct SubJointState
    {
        Link* link = nullptr;
        Joint* joint = nullptr;
        double dist = 0;
        double ang = 0;
        bool operator==(const SubJointState&) const = default;
    };
    struct DigitState
    {
        double dist = 0;
        double ang = 0;
        int numBones = 0;
        bool reversed = false;
        bool operator==(const DigitState&) const = default;
    };
    struct PointState
    {
        double dist = 0;
        double ang = 0;
        QList<NervePoint*> children;
        bool operator==(const PointState&) const = default;
    };

    void visit(DBElement* part, const DBElement* holder);

    QString m_name;
    QList<Joint*> m_joints;
    QList<Link*> m_links;
    QList<DBElement*> m_removed;
    QHash<DBElement*, Owned> m_owned;
    QHash<Joint*, JointState> m_jointStates;
    QHash<JointParam*, ParamState> m_paramStates;
    QHash<Link*, LinkState> m_linkStates;
    QHash<LinkSubJoint*, SubJointState> m_subJointStates;
    QHash<Digit*, DigitState> m_digitStates;
    QHash<NervePoint*, PointState> m_pointStates;
};

} // namespace Tessora
