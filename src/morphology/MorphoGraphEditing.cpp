/*
 * Static functions that turn morphology records into the graph editor's geometry and make every
 * edit the editor applies back to those records. layout places every joint with a depth-first
 * walk. graphBounds adds the item-relative positions from digitPosition, nervePointPosition,
 * leverPosition, linkLine and connector on top of that layout. The drag functions invert those
 * same position formulas and write Dist and Ang back into the records. The add commands choose
 * directions through freeDirection, and deletions are grown by completeDeletion, can be tested
 * with keepsConnected, and are applied by remove.
 */
#include "MorphoGraphEditing.h"

#include "Angle.h"
#include "Catalogue.h"
#include "Digit.h"
#include "Joint.h"
#include "JointParam.h"
#include "Link.h"
#include "LinkSubJoint.h"
#include "LinkType.h"
#include "Morphology.h"
#include "Nerve.h"
#include "NervePoint.h"

#include <QHash>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace Tessora {

namespace {

// New parts start this far away, straight down.
constexpr double NewLinkDist = 200;
constexpr double NewPartDist = 50;
// 3pi/2 points along -y, which is straight down in the editor's y-up coordinates.
constexpr double Down = 3 * M_PI / 2;

double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

// A null type asks the catalogue for the default bone count of id 0.
int defaultBones(const LinkType* type)
{
    return Catalogue::defaultNumBones(type ? type->id() : 0);
}

// normalized() keeps the width and height non-negative whichever way the line points, so unions
// with the result grow correctly.
QRectF spanned(const QLineF& line)
{
    return QRectF(line.p1(), line.p2()).normalized();
}

// A disc of radius r around the origin with its 1 wide outline.
QRectF outlinedDisc(double r)
{
    // For r = 6 this spans -6.5..6.5 on both axes, because half of the 1-wide outline lies outside
    // the disc.
    return QRectF(-r - 0.5, -r - 0.5, 2 * r + 1, 2 * r + 1);
}

// Looks only at a's own links, so a joint reached only as a sub joint counts as not linked.
bool linked(const Joint* a, const Joint* b)
{
    for (const Link* link : a->links())
        if (link->otherJoint(a) == b)
            return true;
    return false;
}

// The joint's links are kept in angle order; the morphology's list is in the
// order they were made.
const Link* firstLinkMade(const Joint* joint)
{
    // Returns null when no link of the morphology touches the joint.
    for (const Link* link : joint->morphology()->links())
        if (link->fromJoint() == joint || link->toJoint() == joint)
            return link;
    return nullptr;
}

} // namespace

QPointF MorphoGraphEditing::direction(double a)
{
    return QPointF(std::cos(a), std::sin(a));
}

double MorphoGraphEditing::backAngle(double a)
{
    return Link::oppositeAngle(a);
}

double MorphoGraphEditing::angleOf(const QPointF& v)
{
    // atan2 gives (-pi, pi], and reducing it gives the [0, 2pi) range the header states; for
    // example, v = (0, -1) comes back as 3pi/2.
    return Angle::reduced(std::atan2(v.y(), v.x()));
}

QHash<const Joint*, QPointF> MorphoGraphEditing::layout(const Morphology* morphology)
{
    // A depth-first walk with its own stack, since the file decides how deep
    // the graph goes. A frame is one joint being placed: its next link, the
    // next sub joint of that link (-1: the link's other joint comes first),
    // and how far the walk to its host link's ends has got.
    struct Frame
    {
        const Joint* joint;
        QPointF p;
        qsizetype link = 0;
        qsizetype sub = -1;
        int hostEnd = 0;
    };
    QHash<const Joint*, QPointF> positions;
    // remaining holds the joints not yet placed. take removes a joint and is true only the first
    // time for a non-null joint, so each joint is placed once even when cycles and sub joints
    // reach it again.
    QSet<const Joint*> remaining(morphology->joints().cbegin(), morphology->joints().cend());
    const auto take = [&remaining](const Joint* joint) { return joint && remaining.remove(joint); };
    // Each joint still unplaced after the earlier walks starts a new walk at the origin, so
    // separate pieces of the graph are all laid out from (0, 0).
    for (const Joint* start : morphology->joints()) {
        if (!take(start))
            continue;
        positions.insert(start, QPointF(0, 0));
        QList<Frame> stack{{start, QPointF(0, 0)}};
        while (!stack.isEmpty()) {
            // f refers into the stack and is used only before the append below, which may
            // reallocate the list.
            Frame& f = stack.last();
            std::optional<Frame> next;
            const QList<Link*>& links = f.joint->links();
            while (!next && f.link < links.size()) {
                const Link* link = links.at(f.link);
                // q is where the link's other joint goes, LinkMargin beyond its Dist: Dist 100 at
                // angle 0 from (0, 0) gives (150, 0).
                const QPointF q =
                    f.p + (link->dist() + LinkMargin) * direction(link->angleAt(f.joint));
                // On the first visit to a link, its other joint is tried. The continue re-enters
                // the loop test; if that joint was taken, the loop ends, and this frame resumes at
                // sub 0 once the child's walk pops.
                if (f.sub < 0) {
                    f.sub = 0;
                    const Joint* other = link->otherJoint(f.joint);
                    if (take(other))
                        next = Frame{other, q};
                    continue;
                }
                // The sub joints are placed whether or not the other end was
                // still to be placed: a cycle reaches its last link from both.
                const QPointF centre = (f.p + q) / 2;
                const QList<LinkSubJoint*>& subJoints = link->subJoints();
                // f.sub advances before take, so a frame that pushes a sub joint resumes at the
                // following one.
                while (!next && f.sub < subJoints.size()) {
                    const LinkSubJoint* subJoint = subJoints.at(f.sub++);
                    if (take(subJoint->joint()))
                        next = Frame{subJoint->joint(), centre + (subJoint->dist() + LinkRadius) *
                                                                     direction(subJoint->ang())};
                }
                // The link is finished only when nothing was pushed; otherwise f.link stays, so
                // the remaining sub joints are tried when the walk returns.
                if (!next) {
                    ++f.link;
                    f.sub = -1;
                }
            }
            // Once its links are done, a joint that is itself a sub joint walks back to the ends
            // of its host link.
            const LinkSubJoint* subJoint = f.joint->subJoint();
            const Link* host = subJoint ? subJoint->link() : nullptr;
            if (!next && host && f.hostEnd < 2) {
                // centre inverts the sub-joint placement above. half is half the host's drawn
                // length, Dist/2 + LinkRadius, which equals (Dist + LinkMargin)/2 because
                // LinkMargin is twice LinkRadius; a host Dist of 100 puts its ends 75 either side
                // of centre.
                const QPointF centre =
                    f.p - (subJoint->dist() + LinkRadius) * direction(subJoint->ang());
                const QPointF half = (host->dist() / 2 + LinkRadius) * direction(host->ang());
                if (f.hostEnd == 0 && take(host->fromJoint()))
                    next = Frame{host->fromJoint(), centre - half};
                else if (take(host->toJoint()))
                    next = Frame{host->toJoint(), centre + half};
                // hostEnd becomes 1 only after the from end was pushed, so the to end is still
                // tried when the walk returns; in every other case both ends are settled and it
                // becomes 2.
                f.hostEnd = next && f.hostEnd == 0 && next->joint == host->fromJoint() ? 1 : 2;
            }
            // A pushed joint is placed and walked next, depth first; with nothing left to push,
            // this frame is popped and its parent resumes.
            if (next) {
                positions.insert(next->joint, next->p);
                stack.append(*next);
            } else {
                stack.removeLast();
            }
        }
    }
    return positions;
}

QPointF MorphoGraphEditing::clampJointPosition(QPointF p, const QList<QPointF>& linkedJoints,
                                               const std::optional<QPointF>& hostLinkCentre)
{
    // Each joint that is too near pushes p straight out along the line from that joint to exactly
    // LinkMargin; for example, p = (10, 0) with a linked joint at the origin gives (50, 0). With a
    // single pass, a later push can move p back inside an earlier joint's margin.
    for (const QPointF& other : linkedJoints)
        if (length(p - other) < LinkMargin)
            p = other + LinkMargin * direction(angleOf(p - other));
    // The host link's circle is checked last, so its push wins over the joint pushes.
    if (hostLinkCentre && length(p - *hostLinkCentre) < LinkRadius)
        p = *hostLinkCentre + LinkRadius * direction(angleOf(p - *hostLinkCentre));
    return p;
}

void MorphoGraphEditing::setLinkEnds(Link* link, const QPointF& from, const QPointF& to,
                                     const QList<QPointF>& subJoints)
{
    const QPointF centre = (from + to) / 2;
    const double d = length(to - from);
    const double a = angleOf(to - from);
    // turn is the old angle minus the new one, read before setAng overwrites it.
    const double turn = link->ang() - a;
    // Dist is the drawn length less LinkMargin, floored at 0: joints 150 apart give Dist 100, and
    // joints 40 apart give 0.
    link->setDist(d > LinkMargin ? d - LinkMargin : 0);
    link->setAng(a);
    const QList<LinkSubJoint*>& records = link->subJoints();
    // Sub-joint records pair with positions by index, and any surplus on either side is ignored.
    // Each Dist is the distance from the new centre less LinkRadius, which inverts layout's
    // placement.
    for (qsizetype k = 0; k < records.size() && k < subJoints.size(); ++k) {
        const QPointF v = subJoints.at(k) - centre;
        records.at(k)->setDist(length(v) - LinkRadius);
        records.at(k)->setAng(angleOf(v));
    }
    // Digits turn with their link.
    const QList<Digit*> digits = link->digits();
    for (Digit* digit : digits)
        digit->setAng(Angle::reduced(digit->ang() - turn));
}

QLineF MorphoGraphEditing::linkLine(const QPointF& from, const QPointF& to)
{
    const double a = angleOf(to - from);
    // The line stops JointRadius short of each joint's centre: joints 150 apart at angle 0 give
    // (69, 0) to (-69, 0), with p1 on the side of to.
    const double half = QLineF(from, to).length() / 2 - JointRadius;
    return QLineF(half * direction(a), half * direction(backAngle(a)));
}

QRectF MorphoGraphEditing::linkBounds(const QLineF& line, const QList<QLineF>& subJointLines)
{
    // Starting from the square around the link circle means even a zero-length link covers its
    // circle.
    QRectF rect = QRectF(-LinkRadius, -LinkRadius, 2 * LinkRadius, 2 * LinkRadius) | spanned(line);
    for (const QLineF& subJointLine : subJointLines)
        rect |= spanned(subJointLine);
    // Room for the selected outline, which is 2 wide.
    return rect.adjusted(-1, -1, 1, 1);
}

QLineF MorphoGraphEditing::connector(double radius, double dist, double ang)
{
    const QPointF back = direction(backAngle(ang));
    // The line runs from the disc's rim back a further dist, which lands it on the parent's rim.
    // For example, a digit with Dist 100 sits 135 from the link centre, and its connector reaches
    // back 110, to 25, the link circle's radius.
    return QLineF(radius * back, (dist + radius) * back);
}

QRectF MorphoGraphEditing::discBounds(double radius, const QLineF& connector)
{
    const QRectF disc(-radius, -radius, 2 * radius, 2 * radius);
    // Room for the selected outline, which is 2 wide.
    return (disc | spanned(connector)).adjusted(-1, -1, 1, 1);
}

QRectF MorphoGraphEditing::graphBounds(const Morphology* morphology)
{
    // The editor gives every joint of the morphology an item, and a link one
    // when both its ends have one. Positions add up as the items' do: each
    // relative to its parent item, the lever to its joint, the digit and the
    // nerve's points to the link's centre, a nerve point to its parent point.
    const QHash<const Joint*, QPointF> positions = layout(morphology);
    // A default QRectF is null, and Qt's union with a null rectangle returns the other one, so the
    // first item sets the bounds; an empty morphology returns a null rectangle.
    QRectF bounds;
    for (const Joint* joint : morphology->joints()) {
        // layout places every joint of the morphology, so value finds each one here.
        const QPointF p = positions.value(joint);
        bounds |= outlinedDisc(JointRadius).translated(p);
        for (int i = 0; i < joint->params().size(); ++i)
            bounds |= outlinedDisc(LeverRadius).translated(leverPosition(joint, i) + p);
    }
    for (const Link* link : morphology->links()) {
        const auto from = positions.constFind(link->fromJoint());
        const auto to = positions.constFind(link->toJoint());
        // A link with an end that layout did not place gets no item, so it adds nothing.
        if (from == positions.cend() || to == positions.cend())
            continue;
        const QPointF centre = (*from + *to) / 2;
        QList<QLineF> subJointLines;
        for (const LinkSubJoint* subJoint : link->subJoints()) {
            const auto at = positions.constFind(subJoint->joint());
            if (at != positions.cend())
                subJointLines.append(QLineF(QPointF(), *at - centre));
        }
        bounds |= linkBounds(linkLine(*from, *to), subJointLines).translated(centre);
        for (const Digit* digit : link->digits())
            bounds |= discBounds(DigitRadius, connector(DigitRadius, digit->dist(), digit->ang()))
                          .translated(digitPosition(digit) + centre);
        for (const Nerve* nerve : link->nerves()) {
            if (!nerve->rootPoint())
                continue;
            // A breadth-first walk of the nerve's point tree over a growing list. Each entry
            // carries its point's position relative to the link centre, which is the sum of the
            // positions along its path from the root.
            QList<QPair<const NervePoint*, QPointF>> points{
                {nerve->rootPoint(), nervePointPosition(nerve->rootPoint())}};
            for (qsizetype i = 0; i < points.size(); ++i) {
                const auto [point, p] = points.at(i);
                const double radius = nervePointRadius(point);
                bounds |= discBounds(radius, connector(radius, point->dist(), point->ang()))
                              .translated(p + centre);
                for (const NervePoint* child : point->children())
                    points.append({child, p + nervePointPosition(child)});
            }
        }
    }
    return bounds;
}

QPointF MorphoGraphEditing::digitPosition(const Digit* digit)
{
    // Dist 0 ignores Ang and hangs the digit at (0, -35); otherwise, Dist 100 at angle 0 gives
    // (135, 0).
    if (digit->dist() > 0)
        return (DigitOffset + digit->dist()) * direction(digit->ang());
    return QPointF(0, -DigitOffset);
}

void MorphoGraphEditing::moveDigit(Digit* digit, const QPointF& p)
{
    const double d = length(p);
    // This inverts digitPosition. A drag within DigitOffset of the centre gives Dist 0, and the
    // digit then shows straight down whatever Ang is stored.
    digit->setDist(d >= DigitOffset ? d - DigitOffset : 0);
    digit->setAng(angleOf(p));
}

double MorphoGraphEditing::nervePointRadius(const NervePoint* point)
{
    return point->parentPoint() ? 6 : 8;
}

double MorphoGraphEditing::nervePointOffset(const NervePoint* point)
{
    // The offsets put the connector's far end on the parent's rim. The root's 33 less its radius 8
    // reaches the link circle at 25; a child's 14 less 6 reaches the root's rim at 8; a deeper
    // point's 12 less 6 reaches its parent's rim at 6.
    if (!point->parentPoint())
        return LinkRadius + 8;
    return point->parentPoint()->parentPoint() ? 12 : 14;
}

QPointF MorphoGraphEditing::nervePointPosition(const NervePoint* point)
{
    const double offset = nervePointOffset(point);
    // As for digits, Dist 0 hangs the point straight down at the offset, whatever its Ang.
    if (point->dist() > 0)
        return (offset + point->dist()) * direction(point->ang());
    return QPointF(0, -offset);
}

QPointF MorphoGraphEditing::moveNervePoint(NervePoint* point, QPointF p)
{
    const double offset = nervePointOffset(point);
    const double a = angleOf(p);
    // A drag inside the offset is pushed out along the same angle, so the Dist written below is
    // never negative.
    if (length(p) < offset)
        p = offset * direction(a);
    // Each child's place relative to the grandparent stays what it was.
    const QPointF old = nervePointPosition(point);
    for (NervePoint* child : point->children()) {
        // old must be read before the point's records change below. The child's place in the
        // parent's frame is old plus its own position, and c re-expresses that place from the new
        // p. The child's Dist is floored at 0, so a child that ends up closer than its offset
        // moves out.
        const QPointF c = old + nervePointPosition(child) - p;
        child->setDist(qMax(length(c) - nervePointOffset(child), 0.0));
        child->setAng(angleOf(c));
    }
    point->setDist(length(p) - offset);
    point->setAng(a);
    return p;
}

double MorphoGraphEditing::leverAngle(const Joint* joint, int index)
{
    const QList<Link*>& links = joint->links();
    // With no links, the levers point along 0, pi/2, pi and 3pi/2 in turn by index.
    if (links.isEmpty())
        return Angle::reduced(index * M_PI / 2);
    // With one link, the first lever is a quarter turn counter-clockwise from it, the next points
    // opposite the link, and so on.
    if (links.size() == 1)
        return Angle::reduced(links.first()->angleAt(joint) + (index + 1) * M_PI / 2);
    // Otherwise, lever i bisects the counter-clockwise gap from link i to link i+1 in the joint's
    // angle-ordered links, wrapping past the last. For example, links at 0 and pi/2 give pi/4 for
    // lever 0 and 5pi/4 for lever 1; with more parameters than links, the indices wrap again.
    const double a = links.at(index % links.size())->angleAt(joint);
    const double b = links.at((index + 1) % links.size())->angleAt(joint);
    return Angle::reduced(a + Angle::reduced(b - a) / 2);
}

QPointF MorphoGraphEditing::leverPosition(const Joint* joint, int index)
{
    return (LeverOffset + joint->params().at(index)->value()) * direction(leverAngle(joint, index));
}

QPointF MorphoGraphEditing::moveLever(Joint* joint, int index, const QPointF& q)
{
    const QPointF along = direction(leverAngle(joint, index));
    // reach is q projected onto the lever direction, floored at LeverOffset so the value stays at
    // least 0. Along (1, 0), q = (30, 40) gives value 19 and returns (30, 0); a q behind the joint
    // gives value 0.
    const double reach = qMax(QPointF::dotProduct(q, along), LeverOffset);
    joint->params().at(index)->setValue(reach - LeverOffset);
    return reach * along;
}

Link* MorphoGraphEditing::createFirstLink(Morphology* morphology, LinkType* type)
{
    // Both joints are new, and the link between them starts NewLinkDist long, pointing straight
    // down.
    Joint* from = morphology->addJoint();
    Joint* to = morphology->addJoint();
    return morphology->addLink(type, from, to, NewLinkDist, Down, true, false, false,
                               defaultBones(type));
}

double MorphoGraphEditing::freeDirection(double preferred, double step, const QList<double>& taken)
{
    const auto isFree = [&](double a) {
        return std::all_of(taken.cbegin(), taken.cend(), [&](double t) {
            // remainder brings the difference into [-pi, pi], so apart is measured the shorter way
            // round the circle. The 1e-9 lets an angle exactly half a step away count as free
            // despite rounding.
            const double apart = std::abs(std::remainder(a - t, 2 * M_PI));
            return apart >= step / 2 - 1e-9;
        });
    };
    // Tries preferred alone, then preferred plus and minus k steps, out to half a turn. For
    // example, with preferred 3pi/2, step pi/4 and taken {3pi/2}, k = 0 fails and k = 1 gives
    // 7pi/4, which is pi/4 away.
    const int turns = int(std::floor(M_PI / step));
    for (int k = 0; k <= turns; ++k) {
        for (const int sign : {1, -1}) {
            const double a = Angle::reduced(preferred + sign * k * step);
            if (isFree(a))
                return a;
            if (k == 0)
                break;
        }
    }
    // This point is reached only when some angle is taken, since with none the first try is free,
    // so sorted.first() below exists. The last gap wraps from the largest angle to the smallest
    // plus 2pi.
    QList<double> sorted;
    for (double t : taken)
        sorted.append(Angle::reduced(t));
    std::sort(sorted.begin(), sorted.end());
    double widest = -1;
    double middle = preferred;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const double next = i + 1 < sorted.size() ? sorted.at(i + 1) : sorted.first() + 2 * M_PI;
        if (next - sorted.at(i) > widest) {
            widest = next - sorted.at(i);
            middle = Angle::reduced((sorted.at(i) + next) / 2);
        }
    }
    return middle;
}

namespace {

// The directions around a link's centre its own line and its parts take.
QList<double> takenAroundLink(const Link* link)
{
    // Both directions of the link's own line count, along with its sub joints and digits; nerves
    // do not.
    QList<double> taken{link->ang(), Link::oppositeAngle(link->ang())};
    for (const LinkSubJoint* subJoint : link->subJoints())
        taken.append(subJoint->ang());
    for (const Digit* digit : link->digits())
        taken.append(digit->ang());
    return taken;
}

} // namespace

Link* MorphoGraphEditing::addLinkToJoint(Joint* joint, LinkType* type)
{
    QList<double> taken;
    for (const Link* link : joint->links())
        taken.append(link->angleAt(joint));
    // Only the directions of the joint's own links count here; candidates fan out from straight
    // down in eighth turns.
    const double ang = freeDirection(Down, M_PI / 4, taken);
    Joint* end = joint->morphology()->addJoint();
    return joint->connectTo(type, end, NewLinkDist, ang, true, false, false, defaultBones(type));
}

LinkSubJoint* MorphoGraphEditing::addLinkToLink(Link* link, LinkType* type)
{
    constexpr double BranchDist = 150;
    // Candidates start at angle 0 in eighth turns, and the new sub joint's link takes the side,
    // reversed and inverted settings of the link it branches from.
    const double ang = freeDirection(0, M_PI / 4, takenAroundLink(link));
    return link->addSubJoint(BranchDist, ang, type, BranchDist, ang, link->side(), link->reversed(),
                             link->inverted(), defaultBones(type));
}

void MorphoGraphEditing::changeLinkType(Link* link, LinkType* type)
{
    // The same catalogue entry leaves the link untouched and keeps any bone count already set; a
    // different type resets the bones to that type's default.
    if (Catalogue::sameEntry(link->linkType(), type))
        return;
    link->setLinkType(type);
    link->setNumBones(defaultBones(type));
}

void MorphoGraphEditing::setLinkNumBones(Link* link, int numBones)
{
    link->setNumBones(numBones);
}

void MorphoGraphEditing::setLinkSide(const QList<Link*>& links, bool side)
{
    for (Link* link : links)
        link->setSide(side);
}

void MorphoGraphEditing::invertLinks(const QList<Link*>& links)
{
    for (Link* link : links)
        link->toggleInverted();
}

void MorphoGraphEditing::reverseLinks(const QList<Link*>& links)
{
    for (Link* link : links)
        link->reverse(true);
}

Digit* MorphoGraphEditing::addDigit(Link* link)
{
    constexpr double DigitDist = 100;
    constexpr int DigitBones = 3;
    // Digits fan out around the link's distal direction.
    const double ang = freeDirection(link->ang(), M_PI / 8, takenAroundLink(link));
    // The sixteenth-turn step lets digits sit twice as close together as the eighth-turn step used
    // for links.
    return link->addDigit(DigitDist, ang, DigitBones);
}

void MorphoGraphEditing::reverseDigits(const QList<Digit*>& digits)
{
    for (Digit* digit : digits)
        digit->toggleReversed();
}

void MorphoGraphEditing::setDigitNumBones(const QList<Digit*>& digits, int numBones)
{
    for (Digit* digit : digits)
        digit->setNumBones(numBones);
}

Nerve* MorphoGraphEditing::addNerve(Link* link)
{
    // New nerves and nerve points start NewPartDist out, straight down from their link centre or
    // parent point.
    return link->addNerve(NewPartDist, Down);
}

NervePoint* MorphoGraphEditing::addNervePoint(NervePoint* parent)
{
    return parent->addChild(NewPartDist, Down);
}

QList<Link*> MorphoGraphEditing::connectJoints(const QList<Joint*>& joints,
                                               const QList<QPointF>& positions)
{
    QList<Link*> created;
    // positions pairs with joints by index. Links made earlier in this loop count in linked(), so
    // a pair is never linked twice, and a from joint with no link of its own is skipped.
    for (qsizetype i = 0; i < joints.size(); ++i) {
        for (qsizetype j = i + 1; j < joints.size(); ++j) {
            Joint* from = joints.at(i);
            Joint* to = joints.at(j);
            // Every joint the editor makes has a link; the new one takes the
            // type of the first made.
            const Link* first = firstLinkMade(from);
            if (linked(from, to) || !first)
                continue;
            LinkType* type = first->linkType();
            const QPointF v = positions.at(j) - positions.at(i);
            Link* link = from->morphology()->addLink(type, from, to, length(v), angleOf(v), true,
                                                     false, false, defaultBones(type));
            // A null result from addLink is left out of the returned list.
            if (link)
                created.append(link);
        }
    }
    return created;
}

QSet<const Link*> MorphoGraphEditing::deletedLinks(const Deletion& deletion)
{
    // As a QSet, a link named directly and again through one of its joints counts once.
    QSet<const Link*> links(deletion.links.cbegin(), deletion.links.cend());
    for (const Joint* joint : deletion.joints)
        for (const Link* link : joint->links())
            links.insert(link);
    return links;
}

MorphoGraphEditing::Deletion MorphoGraphEditing::completeDeletion(Deletion deletion)
{
    QSet<const Joint*> joints(deletion.joints.cbegin(), deletion.joints.cend());
    const QSet<const Link*> links = deletedLinks(deletion);
    // ordered walks the same links as the set but in list order, so joints are appended to the
    // deletion in a repeatable order; the joints set stops an end from being added twice.
    QList<const Link*> ordered(deletion.links.cbegin(), deletion.links.cend());
    for (const Joint* joint : std::as_const(deletion.joints))
        for (const Link* link : joint->links())
            ordered.append(link);
    // A joint all of whose links go would be left on its own: it goes too.
    // Adding it adds no further links, so one pass is enough.
    for (const Link* link : ordered) {
        for (Joint* end : {link->fromJoint(), link->toJoint()}) {
            if (!end || joints.contains(end))
                continue;
            bool allGo = true;
            for (const Link* other : end->links())
                allGo = allGo && links.contains(other);
            if (allGo) {
                joints.insert(end);
                deletion.joints.append(end);
            }
        }
    }
    return deletion;
}

bool MorphoGraphEditing::keepsConnected(const Morphology* morphology, const Deletion& deletion)
{
    const QSet<const Joint*> gone(deletion.joints.cbegin(), deletion.joints.cend());
    const QSet<const Link*> goneLinks = deletedLinks(deletion);
    QList<const Joint*> remaining;
    for (const Joint* joint : morphology->joints())
        if (!gone.contains(joint))
            remaining.append(joint);
    // Deleting every joint counts as staying connected.
    if (remaining.isEmpty())
        return true;

    // A depth-first search from one remaining joint; the graph stays in one piece only if the
    // search reaches every remaining joint.
    QSet<const Joint*> reached{remaining.first()};
    QList<const Joint*> toVisit{remaining.first()};
    const auto reach = [&](const Joint* joint) {
        if (joint && !gone.contains(joint) && !reached.contains(joint)) {
            reached.insert(joint);
            toVisit.append(joint);
        }
    };
    while (!toVisit.isEmpty()) {
        const Joint* joint = toVisit.takeLast();
        for (const Link* link : joint->links()) {
            // Each remaining link leads to its other joint and to its sub joints, and a gone joint
            // is never reached.
            if (goneLinks.contains(link))
                continue;
            reach(link->otherJoint(joint));
            for (const LinkSubJoint* subJoint : link->subJoints())
                reach(subJoint->joint());
        }
        // A sub joint also reaches back to both ends of its host link, provided that link stays.
        const Link* host = joint->subJoint() ? joint->subJoint()->link() : nullptr;
        if (host && !goneLinks.contains(host)) {
            reach(host->fromJoint());
            reach(host->toJoint());
        }
    }
    return reached.size() == remaining.size();
}

void MorphoGraphEditing::remove(Morphology* morphology, const Deletion& deletion)
{
    // Digits go first, each only if it still has a link.
    for (Digit* digit : deletion.digits)
        if (digit->link())
            digit->link()->removeDigit(digit);
    QSet<const NervePoint*> removedPoints;
    for (NervePoint* point : deletion.points) {
        if (removedPoints.contains(point))
            continue;
        // Every point below this one is recorded, so a later entry for any of them in the list is
        // skipped, and removePoint is not called on it.
        QList<const NervePoint*> subtree{point};
        for (qsizetype i = 0; i < subtree.size(); ++i) {
            removedPoints.insert(subtree.at(i));
            for (const NervePoint* child : subtree.at(i)->children())
                subtree.append(child);
        }
        point->removePoint();
    }
    for (Link* link : deletion.links)
        morphology->removeLink(link);
    for (Joint* joint : deletion.joints)
        morphology->removeJoint(joint);
}

} // namespace Tessora
