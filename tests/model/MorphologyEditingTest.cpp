/*
 * Tests the editing operations of Morphology and its parts: adding and removing joints and links,
 * how a joint's parameter list grows, shrinks and reorders as links arrive, leave or turn, sorting
 * links and digits by angle, sub-joint branches, nerve point trees, and which removed elements are
 * recorded in each owner's data(). Most tests build a hub joint with star and set its parameter
 * values to 1, 2, 3, ... with label, so each surviving value can be identified. They then compare
 * the value list, its numbering and the link order after an edit. Only
 * clearContentAndReplaceContent opens a database and catalogue; the others use a bare Morphology.
 */
#include "Catalogue.h"
#include "DB.h"
#include "Digit.h"
#include "Joint.h"
#include "JointParam.h"
#include "Link.h"
#include "LinkSubJoint.h"
#include "Morphology.h"
#include "Nerve.h"
#include "NervePoint.h"
#include "TestSupport.h"

#include <QApplication>
#include <QtMath>

using namespace Tessora;

namespace {

// Collects the joint's parameter values in list order, so a test can see which labelled values
// survived an edit and where a fresh parameter (valued 40) was placed.
QList<double> values(const Joint* joint)
{
    QList<double> result;
    for (const JointParam* param : joint->params())
        result.append(param->value());
    return result;
}

// True when the parameters are numbered 0, 1, 2, ... in list order.
bool numbered(const Joint* joint)
{
    for (int i = 0; i < joint->params().size(); ++i)
        if (joint->params()[i]->paramInd() != i)
            return false;
    return true;
}

// The links' positions in order, as indexes into links.
QList<int> order(const QList<Link*>& sorted, const QList<Link*>& links)
{
    QList<int> result;
    // indexOf yields -1 for a link not in links, which would make the comparison fail.
    for (Link* link : sorted)
        result.append(int(links.indexOf(link)));
    return result;
}

// Digit angles in the link's list order, used to check that the list stays sorted, or that
// reverse(true) mirrors it without re-sorting.
QList<double> angles(const Link* link)
{
    QList<double> result;
    for (const Digit* digit : link->digits())
        result.append(digit->ang());
    return result;
}

// Sets the joint's parameter values to 1, 2, 3, ...
void label(Joint* joint)
{
    // Values start at 1 so none equals 40, the value a fresh parameter shows in these tests.
    for (int i = 0; i < joint->params().size(); ++i)
        joint->params()[i]->setValue(i + 1);
}

// A hub joint with one link to a new joint per angle, in that order.
QList<Link*> star(Morphology& morphology, Joint* hub, const QList<double>& angs)
{
    // Every link gets the same 10, false, false, false, 1 arguments, so only the angle differs.
    // The returned list keeps call order, not the hub's sorted order.
    QList<Link*> links;
    for (double ang : angs)
        links.append(
            hub->connectTo(nullptr, morphology.addJoint(), 10, ang, false, false, false, 1));
    return links;
}

} // namespace

// QtTest runs each private slot as a test function, and a slot ending in _data supplies the rows
// that its namesake runs once each through QFETCH.
class MorphologyEditingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newJointHasFourParameters();
    void linksUpdateParameters_data();
    void linksUpdateParameters();
    void removingLinksRestoresParameters();
    void equalAnglesKeepInsertionOrder();
    void newLinkAngleIsReducedAndSeenOppositeAtToJoint();
    void setAngResorts_data();
    void setAngResorts();
    void digitsStaySortedByAngle();
    void reverseMirrorsDigits();
    void removeJointBookkeeping();
    void removeLinkDetachesSubJoints();
    void removingJointWithSubJointDetachesIt();
    void clearContentAndReplaceContent();
    void subJointAddsBranch();
    void nervePointRemoval();
    void partsOfDetachedLinkStay();
};

void MorphologyEditingTest::newJointHasFourParameters()
{
    Morphology morphology;
    Joint* joint = morphology.addJoint();
    // A fresh joint with no links has four parameters, each valued 40.
    QCOMPARE(values(joint), QList<double>({40, 40, 40, 40}));
    QVERIFY(numbered(joint));
    QCOMPARE(joint->morphology(), &morphology);
    QCOMPARE(joint->subJoint(), nullptr);
}

void MorphologyEditingTest::linksUpdateParameters_data()
{
    // Each row gives the angles of a second and a third link added after the first at 1.75, the
    // hub values expected after each addition, and the final link order as indexes in creation
    // order. Counting quadrants from zero, 0.5 in the first row lies in quadrant 0, so value 1
    // goes and 3, 4 remain.
    QTest::addColumn<double>("second");
    QTest::addColumn<double>("third");
    QTest::addColumn<QList<double>>("afterSecond");
    QTest::addColumn<QList<double>>("afterThird");
    QTest::addColumn<QList<int>>("linkOrder");
    // The first link at 1.75 removes the second of 1, 2, 3, 4.
    QTest::newRow("second below pi")
        << 0.5 << 3.0 << QList<double>{3, 4} << QList<double>{3, 4, 40} << QList<int>{1, 0, 2};
    // 4.0 lies in quadrant 2, between pi (about 3.14) and 3pi/2 (about 4.71), so value 3 goes and
    // 1, 4 remain.
    QTest::newRow("second above pi")
        << 4.0 << 3.0 << QList<double>{1, 4} << QList<double>{1, 40, 4} << QList<int>{0, 2, 1};
    // A third link at 0.2 sorts before both others, giving order 2, 1, 0, and its fresh 40 comes
    // first.
    QTest::newRow("third first") << 0.5 << 0.2 << QList<double>{3, 4} << QList<double>{40, 3, 4}
                                 << QList<int>{2, 1, 0};
}

void MorphologyEditingTest::linksUpdateParameters()
{
    QFETCH(double, second);
    QFETCH(double, third);
    QFETCH(QList<double>, afterSecond);
    QFETCH(QList<double>, afterThird);
    QFETCH(QList<int>, linkOrder);

    Morphology morphology;
    Joint* hub = morphology.addJoint();
    label(hub);
    const QList<double> first = {1.75};
    QList<Link*> links = star(morphology, hub, first);
    QCOMPARE(values(hub), QList<double>({1, 3, 4}));
    QVERIFY(numbered(hub));
    // Each dropped parameter is recorded in the hub's removed elements, so the count rises to 2
    // after the second link.
    QCOMPARE(hub->data().removedElements().size(), 1);
    // Seen from the other joint the link points at 1.75 + pi: the fourth quadrant.
    QCOMPARE(links[0]->toJoint()->params().size(), 3);
    QCOMPARE(links[0]->toJoint()->data().removedElements().size(), 1);

    links += star(morphology, hub, {second});
    QCOMPARE(values(hub), afterSecond);
    QVERIFY(numbered(hub));
    QCOMPARE(hub->data().removedElements().size(), 2);

    links += star(morphology, hub, {third});
    QCOMPARE(values(hub), afterThird);
    QVERIFY(numbered(hub));
    // A third link brings the count back up to three, with a fresh 40 placed where each row shows.
    QCOMPARE(hub->params().size(), 3);
    // Links are kept sorted by angle: the first row's 1.75, 0.5, 3.0 sort to indexes 1, 0, 2.
    QCOMPARE(order(hub->links(), links), linkOrder);
}

void MorphologyEditingTest::removingLinksRestoresParameters()
{
    Morphology morphology;
    Joint* hub = morphology.addJoint();
    label(hub);
    QList<Link*> links = star(morphology, hub, {1.75});
    Joint* end = links[0]->toJoint();
    // Returns true only while the link belongs to the morphology; the repeat call below returns
    // false.
    QVERIFY(morphology.removeLink(links[0]));
    // A new parameter takes the freed quadrant.
    QCOMPARE(values(hub), QList<double>({1, 40, 3, 4}));
    QVERIFY(numbered(hub));
    // The far joint, left with no links, is back to four parameters.
    QCOMPARE(end->params().size(), 4);
    QVERIFY(end->links().isEmpty());
    QVERIFY(!morphology.removeLink(links[0]));

    Joint* other = morphology.addJoint();
    links = star(morphology, other, {0.5, 1.75, 3.0, 5.0});
    // Labelled only after all four links exist, so 1 to 4 are the values of the four-link state.
    label(other);
    QVERIFY(morphology.removeLink(links[1]));
    // Removing the link at 1.75 drops value 2, and the rest renumber to 0, 1, 2.
    QCOMPARE(values(other), QList<double>({1, 3, 4}));
    QVERIFY(numbered(other));
    QVERIFY(morphology.removeLink(links[3]));
    QCOMPARE(values(other), QList<double>({1, 3}));
    // Down to one link: the freed half turn (the removed link at 3.0) gets a parameter.
    QVERIFY(morphology.removeLink(links[2]));
    // With only the link at 0.5 left, the count returns to three and the fresh 40 comes first.
    QCOMPARE(values(other), QList<double>({40, 1, 3}));
    QVERIFY(numbered(other));
    QCOMPARE(other->links(), QList<Link*>({links[0]}));
}

void MorphologyEditingTest::equalAnglesKeepInsertionOrder()
{
    Morphology morphology;
    Joint* hub = morphology.addJoint();
    const QList<Link*> links = star(morphology, hub, {1.0, 2.0, 1.0, 1.0});
    // Ties sort after links already at that angle: the later links at 1.0 follow the first one,
    // and the link at 2.0 ends last.
    QCOMPARE(order(hub->links(), links), QList<int>({0, 2, 3, 1}));
}

void MorphologyEditingTest::newLinkAngleIsReducedAndSeenOppositeAtToJoint()
{
    Morphology morphology;
    Joint* from = morphology.addJoint();
    Joint* to = morphology.addJoint();
    Link* link = from->connectTo(nullptr, to, 10, -M_PI / 2, false, false, false, 1);
    // The angle -pi/2 is stored reduced into one turn by adding 2pi, giving 3pi/2.
    QVERIFY(qFuzzyCompare(link->ang(), 3 * M_PI / 2));
    // Seen from the to-joint the link points the opposite way, 3pi/2 - pi = pi/2. From the
    // from-joint it is the stored angle.
    QVERIFY(qFuzzyCompare(link->angleAt(to), M_PI / 2));
    QCOMPARE(link->angleAt(from), link->ang());
    QCOMPARE(link->otherJoint(from), to);
    QCOMPARE(link->otherJoint(to), from);
    // A joint at neither end gives nullptr.
    QCOMPARE(link->otherJoint(morphology.addJoint()), nullptr);
    QCOMPARE(link->morphology(), &morphology);
    // Quadrant 3 at the from-joint, quadrant 1 at the to-joint.
    label(from);
    QVERIFY(morphology.removeLink(link));
    // The from-joint regains quadrant 3 as a fresh 40 at the end. The unlabelled to-joint shows
    // four 40s, yet the parameter it dropped stays in its removed elements.
    QCOMPARE(values(from), QList<double>({1, 2, 3, 40}));
    QCOMPARE(values(to), QList<double>({40, 40, 40, 40}));
    QCOMPARE(to->data().removedElements().size(), 1);
    // addLink returns nullptr for a null to-joint and for a joint owned by another morphology.
    QCOMPARE(morphology.addLink(nullptr, from, nullptr, 1, 1, false, false, false, 0), nullptr);
    Morphology elsewhere;
    QCOMPARE(morphology.addLink(nullptr, from, elsewhere.addJoint(), 1, 1, false, false, false, 0),
             nullptr);
}

void MorphologyEditingTest::setAngResorts_data()
{
    // Each row gives the starting link angles, the index of the link that setAng moves, its new
    // angle, the expected link order, and the hub values, which start as 1, 2, 3.
    QTest::addColumn<QList<double>>("angles");
    QTest::addColumn<int>("moved");
    QTest::addColumn<double>("ang");
    QTest::addColumn<QList<int>>("linkOrder");
    QTest::addColumn<QList<double>>("params");
    QTest::newRow("unchanged position")
        << QList<double>{1, 2, 3} << 1 << 2.2 << QList<int>{0, 1, 2} << QList<double>{1, 2, 3};
    // Moving the link from 1 to 2.5 passes only the link at 2. The two swap places and the values
    // stay where they were.
    QTest::newRow("forward, parameters stay")
        << QList<double>{1, 2, 3} << 0 << 2.5 << QList<int>{1, 0, 2} << QList<double>{1, 2, 3};
    QTest::newRow("backward, parameters stay")
        << QList<double>{1, 2, 3} << 2 << 1.5 << QList<int>{0, 2, 1} << QList<double>{1, 2, 3};
    // Moving the link from 3 to 0.5 passes both others. The values rotate with it, so 3 now comes
    // first.
    QTest::newRow("backward past two, parameter moves")
        << QList<double>{1, 2, 3} << 2 << 0.5 << QList<int>{2, 0, 1} << QList<double>{3, 1, 2};
    QTest::newRow("backward towards zero, parameter moves")
        << QList<double>{0.1, 3, 5} << 2 << 0.05 << QList<int>{2, 0, 1} << QList<double>{3, 1, 2};
    // Crossing angle zero while passing both others also rotates the values, here in the other
    // direction.
    QTest::newRow("forward towards zero, parameter moves")
        << QList<double>{0.1, 3, 5} << 0 << 6.0 << QList<int>{1, 2, 0} << QList<double>{2, 3, 1};
}

void MorphologyEditingTest::setAngResorts()
{
    QFETCH(QList<double>, angles);
    QFETCH(int, moved);
    QFETCH(double, ang);
    QFETCH(QList<int>, linkOrder);
    QFETCH(QList<double>, params);

    Morphology morphology;
    Joint* hub = morphology.addJoint();
    const QList<Link*> links = star(morphology, hub, angles);
    label(hub);
    links[moved]->setAng(ang);
    QCOMPARE(links[moved]->ang(), ang);
    QCOMPARE(order(hub->links(), links), linkOrder);
    QCOMPARE(values(hub), params);
    QVERIFY(numbered(hub));
    // The far joint still has three parameters after the move.
    QCOMPARE(links[moved]->toJoint()->params().size(), 3);
}

void MorphologyEditingTest::digitsStaySortedByAngle()
{
    Morphology morphology;
    Joint* from = morphology.addJoint();
    Link* link = from->connectTo(nullptr, morphology.addJoint(), 10, 1, false, false, false, 1);
    Digit* low = link->addDigit(5, 0.2, 3);
    link->addDigit(5, 0.5, 3);
    link->addDigit(5, 0.8, 3);
    Digit* tie = link->addDigit(6, 0.5, 2);
    // Digits sort by their second argument, the angle. The tie at 0.5 goes after the digit already
    // there, at index 2.
    QCOMPARE(angles(link), QList<double>({0.2, 0.5, 0.5, 0.8}));
    QCOMPARE(link->digits()[2], tie);
    QCOMPARE(tie->reversed(), false);

    // setAng re-sorts: 0.6 moves low past both 0.5 digits to index 2, then 0.1 moves it to the
    // front.
    low->setAng(0.6);
    QCOMPARE(angles(link), QList<double>({0.5, 0.5, 0.6, 0.8}));
    QCOMPARE(link->digits()[2], low);
    low->setAng(0.1);
    QCOMPARE(angles(link), QList<double>({0.1, 0.5, 0.5, 0.8}));
    QCOMPARE(link->digits()[0], low);

    // A removed digit is recorded once in the link's removed elements, and removing it again
    // changes nothing.
    link->removeDigit(tie);
    QCOMPARE(link->digits().size(), 3);
    QCOMPARE(link->data().removedElements(), QList<DBElement*>({tie}));
    link->removeDigit(tie);
    QCOMPARE(link->data().removedElements().size(), 1);
}

void MorphologyEditingTest::reverseMirrorsDigits()
{
    Morphology morphology;
    Joint* from = morphology.addJoint();
    Link* link = from->connectTo(nullptr, morphology.addJoint(), 10, 1.0, false, false, false, 1);
    link->addDigit(5, 0.5, 3);
    link->addDigit(5, 1.2, 3);
    Digit* last = link->addDigit(5, 1.4, 3);
    last->toggleReversed();

    // With false, only the link's reversed flag flips; the digit angles stay as they were.
    link->reverse(false);
    QVERIFY(link->reversed());
    QCOMPARE(angles(link), QList<double>({0.5, 1.2, 1.4}));

    // With true, the flag flips back and each digit angle a becomes 2 × 1.0 - a, so 0.5 becomes
    // 1.5. The first digit now reads reversed and the toggled last one does not.
    link->reverse(true);
    QVERIFY(!link->reversed());
    // Mirrored across the link's direction and left in their old order.
    QCOMPARE(angles(link), QList<double>({1.5, 2 - 1.2, 2 - 1.4}));
    QCOMPARE(link->digits()[0]->reversed(), true);
    QCOMPARE(last->reversed(), false);

    link->reverse(false);
    // A digit added to a reversed link starts out reversed.
    QVERIFY(link->addDigit(5, 3, 1)->reversed());
}

void MorphologyEditingTest::removeJointBookkeeping()
{
    Morphology morphology;
    Joint* hub = morphology.addJoint();
    const QList<Link*> links = star(morphology, hub, {0.5, 2.0, 4.0});
    Joint* first = links[0]->toJoint();
    Joint* second = links[1]->toJoint();
    Link* side = first->connectTo(nullptr, second, 10, 1.0, false, false, false, 1);

    // Removing the hub also removes every link touching it. The side link does not touch the hub,
    // so it stays.
    QVERIFY(morphology.removeJoint(hub));
    QVERIFY(!morphology.removeJoint(hub));
    QCOMPARE(morphology.joints().size(), 3);
    QCOMPARE(morphology.links(), QList<Link*>({side}));
    // The hub's links are recorded in the hub's order, followed by the hub itself.
    QCOMPARE(morphology.data().removedElements(),
             QList<DBElement*>({links[0], links[1], links[2], hub}));
    QCOMPARE(hub->morphology(), nullptr);
    for (Link* link : links)
        QCOMPARE(link->morphology(), nullptr);
    QCOMPARE(first->links(), QList<Link*>({side}));
    QCOMPARE(second->links(), QList<Link*>({side}));
    // Each end joint, now left with only the side link, has three parameters again, renumbered.
    QCOMPARE(first->params().size(), 3);
    QCOMPARE(second->params().size(), 3);
    QVERIFY(numbered(first) && numbered(second));
    QVERIFY(links[2]->toJoint()->links().isEmpty());
    // The third end joint, left with no links, has four parameters again.
    QCOMPARE(links[2]->toJoint()->params().size(), 4);
    // A removed link keeps its values.
    QCOMPARE(links[1]->ang(), 2.0);
    QCOMPARE(links[1]->fromJoint(), hub);
}

void MorphologyEditingTest::removeLinkDetachesSubJoints()
{
    Morphology morphology;
    Joint* from = morphology.addJoint();
    Link* link = from->connectTo(nullptr, morphology.addJoint(), 10, 1.0, false, false, false, 1);
    // addSubJoint adds a joint on the link plus a branch link from that joint to another new
    // joint, giving four joints and two links.
    LinkSubJoint* sub = link->addSubJoint(4, 0.5, nullptr, 6, 2.0, false, false, false, 1);
    Joint* branchStart = sub->joint();
    Digit* digit = link->addDigit(3, 1, 1);
    Nerve* nerve = link->addNerve(2, 1);

    // Removing the link detaches its sub-joint in both directions, and the link records the
    // sub-joint as removed.
    QVERIFY(morphology.removeLink(link));
    QVERIFY(link->subJoints().isEmpty());
    QCOMPARE(link->data().removedElements(), QList<DBElement*>({sub}));
    QCOMPARE(branchStart->subJoint(), nullptr);
    QCOMPARE(sub->link(), nullptr);
    // Digits and nerves stay attached to the removed link.
    QCOMPARE(link->digits(), QList<Digit*>({digit}));
    QCOMPARE(link->nerves(), QList<Nerve*>({nerve}));
    // The branch itself stays in the morphology.
    QCOMPARE(morphology.links().size(), 1);
    QCOMPARE(morphology.joints().size(), 4);
}

void MorphologyEditingTest::removingJointWithSubJointDetachesIt()
{
    Morphology morphology;
    Joint* from = morphology.addJoint();
    Link* link = from->connectTo(nullptr, morphology.addJoint(), 10, 1.0, false, false, false, 1);
    LinkSubJoint* sub = link->addSubJoint(4, 0.5, nullptr, 6, 2.0, false, false, false, 1);
    Joint* branchStart = sub->joint();
    // The branch link is the last link added, by addSubJoint.
    Link* branch = morphology.links().last();

    // Removing the branch start joint takes out its branch link and the sub-joint on the main
    // link.
    QVERIFY(morphology.removeJoint(branchStart));
    QVERIFY(link->subJoints().isEmpty());
    QCOMPARE(link->data().removedElements(), QList<DBElement*>({sub}));
    QCOMPARE(branchStart->subJoint(), nullptr);
    QCOMPARE(morphology.data().removedElements(), QList<DBElement*>({branch, branchStart}));
    QCOMPARE(morphology.links(), QList<Link*>({link}));
}

void MorphologyEditingTest::clearContentAndReplaceContent()
{
    // Declared before db, so db is destroyed first and the temporary directory holding the library
    // goes last.
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    // Loading the catalogue lets category(1) and linkType(1) resolve; clearCatalogue at the end
    // undoes this.
    Catalogue::loadCatalogue(&db);
    Morphology source(Catalogue::category(1));
    source.setName(QStringLiteral("Source"));
    Joint* a = source.addJoint();
    source.addLink(Catalogue::linkType(1), a, source.addJoint(), 10, 1, true, false, false, 1);

    Morphology morphology(Catalogue::category(1));
    Joint* hub = morphology.addJoint();
    const QList<Link*> links = star(morphology, hub, {0.5, 2.0});
    const QList<Joint*> joints = morphology.joints();
    // Everything is removed. Links are recorded first, then joints in their former order.
    morphology.clearContent();
    QVERIFY(morphology.joints().isEmpty());
    QVERIFY(morphology.links().isEmpty());
    QList<DBElement*> expected{links[0], links[1]};
    for (Joint* joint : joints)
        expected.append(joint);
    QCOMPARE(morphology.data().removedElements(), expected);

    morphology.setName(QStringLiteral("Target"));
    // The target gets the source's joints and links but keeps its own name.
    morphology.replaceContent(source);
    QCOMPARE(morphology.name(), QStringLiteral("Target"));
    QCOMPARE(morphology.joints().size(), 2);
    QCOMPARE(morphology.joints()[0]->id(), 0);
    // The copied link points at the target's own first joint.
    QCOMPARE(morphology.links()[0]->fromJoint(), morphology.joints()[0]);
    // isEqual reports a match once the names agree.
    morphology.setName(source.name());
    QVERIFY(morphology.isEqual(source));
    // Replacing the content with itself leaves both joints in place.
    morphology.replaceContent(morphology);
    QCOMPARE(morphology.joints().size(), 2);
    Catalogue::clearCatalogue();
}

void MorphologyEditingTest::subJointAddsBranch()
{
    Morphology morphology;
    Joint* from = morphology.addJoint();
    Link* link = from->connectTo(nullptr, morphology.addJoint(), 10, 1.0, false, false, false, 1);
    // The last six arguments become the branch's dist, angle, side, reversed and inverted flags,
    // and bone count, as checked below. The sub-joint angle -0.5 is stored as 2pi - 0.5.
    LinkSubJoint* sub = link->addSubJoint(4, -0.5, nullptr, 6, 2.0, true, true, false, 3);
    QCOMPARE(link->subJoints(), QList<LinkSubJoint*>({sub}));
    QVERIFY(qFuzzyCompare(sub->ang(), 2 * M_PI - 0.5));
    QCOMPARE(sub->link(), link);
    QCOMPARE(morphology.joints().size(), 4);
    // Joints are appended in creation order: the sub-joint's joint at index 2, the branch end at
    // index 3.
    QCOMPARE(sub->joint(), morphology.joints()[2]);
    QCOMPARE(sub->joint()->subJoint(), sub);
    Link* branch = morphology.links().last();
    QCOMPARE(branch->fromJoint(), morphology.joints()[2]);
    QCOMPARE(branch->toJoint(), morphology.joints()[3]);
    QCOMPARE(branch->dist(), 6.0);
    QCOMPARE(branch->ang(), 2.0);
    QVERIFY(branch->side() && branch->reversed() && !branch->inverted());
    QCOMPARE(branch->numBones(), 3);

    // Detaches the sub-joint in both directions and records it once; a second call adds nothing.
    link->removeSubJoint(sub);
    QVERIFY(link->subJoints().isEmpty());
    QCOMPARE(morphology.joints()[2]->subJoint(), nullptr);
    link->removeSubJoint(sub);
    QCOMPARE(link->data().removedElements().size(), 1);
}

void MorphologyEditingTest::nervePointRemoval()
{
    Morphology morphology;
    Joint* from = morphology.addJoint();
    Link* link = from->connectTo(nullptr, morphology.addJoint(), 10, 1.0, false, false, false, 1);
    Nerve* nerve = link->addNerve(3, 0.2);
    NervePoint* root = nerve->rootPoint();
    // The first argument of addNerve became the root point's dist.
    QCOMPARE(root->dist(), 3.0);
    QCOMPARE(root->parentPoint(), nullptr);
    NervePoint* a = root->addChild(1, 0.1);
    NervePoint* a1 = a->addChild(1, 0.2);
    NervePoint* a2 = a->addChild(1, 0.3);
    NervePoint* b = root->addChild(2, 0.4);
    QCOMPARE(a1->parentPoint(), a);
    QCOMPARE(a1->nerve(), nerve);

    // Removing a point detaches it from its parent, which records it as removed. Its children are
    // recorded in its own data, last child first (a2 before a1).
    a->removePoint();
    QCOMPARE(root->children(), QList<NervePoint*>({b}));
    QCOMPARE(root->data().removedElements(), QList<DBElement*>({a}));
    QCOMPARE(a->data().removedElements(), QList<DBElement*>({a2, a1}));
    QCOMPARE(link->nerves(), QList<Nerve*>({nerve}));

    // Removing the root point removes the whole nerve from the link, and the link records the
    // nerve as removed.
    root->removePoint();
    QVERIFY(root->children().isEmpty());
    QVERIFY(link->nerves().isEmpty());
    QCOMPARE(link->data().removedElements(), QList<DBElement*>({nerve}));
}

void MorphologyEditingTest::partsOfDetachedLinkStay()
{
    Morphology morphology;
    Joint* from = morphology.addJoint();
    Link* link = from->connectTo(nullptr, morphology.addJoint(), 10, 1.0, false, false, false, 1);
    Digit* digit = link->addDigit(1, 1, 1);
    Nerve* nerve = link->addNerve(1, 1);
    QVERIFY(morphology.removeLink(link));
    // Their rows go with the link's own removal.
    link->removeDigit(digit);
    link->removeNerve(nerve);
    nerve->rootPoint()->removePoint();
    // Once the link has left the morphology, removing its digit, its nerve or the nerve's root
    // point leaves everything in place and records nothing.
    QCOMPARE(link->digits().size(), 1);
    QCOMPARE(link->nerves().size(), 1);
    QVERIFY(link->data().removedElements().isEmpty());
}

TESSORA_TEST_MAIN(MorphologyEditingTest)
#include "MorphologyEditingTest.moc"
