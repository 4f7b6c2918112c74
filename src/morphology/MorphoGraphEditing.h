#pragma once

#include <QHash>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <optional>

namespace Tessora {

class Digit;
class Joint;
class Link;
class LinkSubJoint;
class LinkType;
class Morphology;
class Nerve;
class NervePoint;

// Every change the morphology graph editor makes to the records, and the
// geometry that ties its picture to them, without any widget. The editor's
// items and commands call these functions, one per command, so that each
// command has one place that changes the morphology.
//
// Coordinates are scene units with y up; angles are radians counter-clockwise
// from +x, kept in [0, 2pi).
class MorphoGraphEditing
{
public:
    MorphoGraphEditing() = delete;

    // A link is drawn this much longer than its Dist (two joint discs with
    // their margins), a sub joint this much further from its link's centre
    // than its Dist (the link circle's radius).
    static constexpr double LinkMargin = 50;
    static constexpr double LinkRadius = 25;
    // A digit's centre is this far beyond its link's centre plus its Dist.
    static constexpr double DigitOffset = 35;
    // A lever's centre is this far beyond its joint's centre plus its value.
    static constexpr double LeverOffset = 11;
    // The radii of the joint, digit and lever discs.
    static constexpr double JointRadius = 6;
    static constexpr double DigitRadius = 10;
    static constexpr double LeverRadius = 5;

    // The unit vector of angle a; the opposite direction; the angle of v.
    static QPointF direction(double a);
    static double backAngle(double a);
    static double angleOf(const QPointF& v);

    // Where the editor shows each joint: from the first joint not yet placed
    // (at the origin), along the links in each joint's link order, each link
    // LinkMargin longer than its Dist and each sub joint LinkRadius further
    // from its link's centre than its Dist.
    static QHash<const Joint*, QPointF> layout(const Morphology* morphology);

    // Joint drag: p moved out to 50 from every joint it is linked to (in
    // order), then out to 25 from the centre of its host link, if any.
    static QPointF clampJointPosition(QPointF p, const QList<QPointF>& linkedJoints,
                                      const std::optional<QPointF>& hostLinkCentre);
    // Writes a link's Dist and Ang from its joints' positions, its sub joints'
    // Dist and Ang from theirs (in the link's sub-joint order), and turns its
    // digits with it.
    static void setLinkEnds(Link* link, const QPointF& from, const QPointF& to,
                            const QList<QPointF>& subJoints);

    // A link's line between its joints' discs, relative to the link's centre.
    static QLineF linkLine(const QPointF& from, const QPointF& to);
    // What a link's item covers around its centre: its circle, its line and
    // the lines to its sub joints, with room for the selected outline.
    static QRectF linkBounds(const QLineF& line, const QList<QLineF>& subJointLines);

    // Digits and nerve points: a disc of the given radius at the item's
    // origin, tied by a connector line reaching back dist along the opposite
    // of ang; what the two cover with room for the selected outline.
    static QLineF connector(double radius, double dist, double ang);
    static QRectF discBounds(double radius, const QLineF& connector);

    // What the editor's picture of the morphology covers, from the records
    // alone: the bounding rectangle of every item the editor builds for it.
    static QRectF graphBounds(const Morphology* morphology);

    // Digit centre relative to its link's centre; Dist 0 hangs straight down.
    static QPointF digitPosition(const Digit* digit);
    // Digit drag to p (relative to the link's centre).
    static void moveDigit(Digit* digit, const QPointF& p);

    // Radius and offset of a nerve point's disc: the root 8 and 33 (beyond the
    // link circle), its children 6 and 14, deeper points 6 and 12.
    static double nervePointRadius(const NervePoint* point);
    static double nervePointOffset(const NervePoint* point);
    // Position relative to the parent point (the link centre for the root).
    static QPointF nervePointPosition(const NervePoint* point);
    // Nerve point drag to p (relative to its parent); returns p kept at least
    // the offset from the parent. The child points keep their place.
    static QPointF moveNervePoint(NervePoint* point, QPointF p);

    // Direction of the lever of joint parameter i: between the joint's links.
    static double leverAngle(const Joint* joint, int index);
    static QPointF leverPosition(const Joint* joint, int index);
    // Lever drag to q (joint coordinates): the parameter becomes q's reach
    // along the lever, never below 0. Returns the lever's new position.
    static QPointF moveLever(Joint* joint, int index, const QPointF& q);

    // The first direction from preferred, turning step by step alternately
    // one way and the other, that stays at least half a step from every taken
    // angle; the middle of the widest gap between them when none does. New
    // parts go there, so that they never hide earlier ones.
    static double freeDirection(double preferred, double step, const QList<double>& taken);

    // The commands of the editor's context menu. New links, sub joints and
    // digits take the first free direction around their joint or link.
    static Link* createFirstLink(Morphology* morphology, LinkType* type);
    static Link* addLinkToJoint(Joint* joint, LinkType* type);
    static LinkSubJoint* addLinkToLink(Link* link, LinkType* type);
    static void changeLinkType(Link* link, LinkType* type);
    static void setLinkNumBones(Link* link, int numBones);
    static void setLinkSide(const QList<Link*>& links, bool side);
    static void invertLinks(const QList<Link*>& links);
    static void reverseLinks(const QList<Link*>& links);
    static Digit* addDigit(Link* link);
    static void reverseDigits(const QList<Digit*>& digits);
    static void setDigitNumBones(const QList<Digit*>& digits, int numBones);
    static Nerve* addNerve(Link* link);
    static NervePoint* addNervePoint(NervePoint* parent);
    // A link for every pair (i < j) of the joints, in order, not yet linked;
    // joints positions give their Dist and Ang. Returns the new links.
    static QList<Link*> connectJoints(const QList<Joint*>& joints, const QList<QPointF>& positions);

    // What a deletion takes away.
    struct Deletion
    {
        QList<Link*> links;
        QList<Digit*> digits;
        QList<NervePoint*> points;
        QList<Joint*> joints;
    };
    // Adds the joints a deletion would leave without links: the ends of
    // deleted links (and of the links of deleted joints) all of whose links go.
    static Deletion completeDeletion(Deletion deletion);
    // True when what remains of the graph stays in one piece.
    static bool keepsConnected(const Morphology* morphology, const Deletion& deletion);
    // Removes a completed deletion from the records.
    static void remove(Morphology* morphology, const Deletion& deletion);
    // The links gone with a deletion: its own and those of its joints.
    static QSet<const Link*> deletedLinks(const Deletion& deletion);
};

} // namespace Tessora
