/*
 * Unit tests for MorphoGraphEditing, the geometry and editing helpers behind a morphology graph
 * editor. A small `Graph` helper builds a morphology, records each joint and link under a short
 * name, and lets the tests look them up again. Each test builds a graph, calls one editing
 * function, and checks the stored records or the drawn positions against values worked out by
 * hand. These cover layout, dragging joints, digits, nerve points and levers, the add commands,
 * picking a free direction, and deleting while keeping the graph connected. `initTestCase` must
 * open a library first, because every test takes link types and the category from `Catalogue`.
 */
#include "MorphoGraphEditing.h"

#include "Catalogue.h"
#include "DB.h"
#include "Digit.h"
#include "Joint.h"
#include "JointParam.h"
#include "Link.h"
#include "LinkSubJoint.h"
#include "LinkType.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "Nerve.h"
#include "NervePoint.h"
#include "TestSupport.h"

#include <QApplication>
#include <QtMath>
#include <memory>

using namespace Tessora;

namespace {

using Editing = MorphoGraphEditing;

// Angle that points along -y, since `polar` maps pi/2 to (0, 1); the editor uses it as the default
// direction for new parts.
constexpr double Down = 3 * M_PI / 2;

// Absolute tolerance of 1e-9, so results worked out through trigonometry compare equal to
// hand-written values.
bool near(double a, double b)
{
    return qAbs(a - b) < 1e-9;
}

bool near(const QPointF& a, const QPointF& b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y());
}

// Point `length` away from the origin at `angle`, measured counter-clockwise from +x; the expected
// positions in the data tables are built with it.
QPointF polar(double length, double angle)
{
    return length * QPointF(std::cos(angle), std::sin(angle));
}

// Link types are looked up by catalogue id; the tests only depend on how types 1 to 4 and 19
// behave here, for example type 3 giving 8 bones and type 2 giving 2.
LinkType* type(int id)
{
    return Catalogue::linkType(id);
}

// A salamander morphology whose parts are found by name.
struct Graph
{
    // The morphology is owned through `unique_ptr`, so each test's graph and all its records are
    // freed when the `Graph` goes out of scope.
    Graph() : morphology(new Morphology(Catalogue::category(1))) {}

    // Each call adds a new joint. A reused name overwrites the hash entry but leaves the old joint
    // in the morphology.
    Joint* joint(const QString& name)
    {
        Joint* result = morphology->addJoint();
        joints.insert(name, result);
        return result;
    }
    // Both ends must have been registered before this call; an unknown name gives a null joint
    // from `QHash::value`. The trailing arguments fix side true, not reversed, not inverted and 1
    // bone for every link built this way.
    Link* link(const QString& name, const QString& from, const QString& to, double dist, double ang)
    {
        Link* result = morphology->addLink(type(1), joints.value(from), joints.value(to), dist, ang,
                                           true, false, false, 1);
        links.insert(name, result);
        return result;
    }
    // A sub joint S on the link with a branch S -> N.
    void branch(const QString& link, const QString& s, const QString& n, double dist, double ang,
                double branchDist, double branchAng)
    {
        // The sub joint gets its own link from S to N. It is registered under the concatenated
        // name, for example "S" + "N" gives "SN", which the deletion data relies on.
        LinkSubJoint* subJoint = links.value(link)->addSubJoint(dist, ang, type(19), branchDist,
                                                                branchAng, true, false, false, 0);
        joints.insert(s, subJoint->joint());
        joints.insert(n, subJoint->joint()->links().first()->toJoint());
        links.insert(s + n, subJoint->joint()->links().first());
    }
    // Names come back in the morphology's own joint order, so comparing them checks both which
    // joints exist and the order they were added or kept in.
    QStringList jointNames() const
    {
        QStringList names;
        for (const Joint* joint : morphology->joints())
            names.append(joints.key(const_cast<Joint*>(joint)));
        return names;
    }

    std::unique_ptr<Morphology> morphology;
    QHash<QString, Joint*> joints;
    QHash<QString, Link*> links;
};

// X -Lx- J0 -L0- J1, where L0 carries the sub joint S with a branch to N.
void buildBranchy(Graph& g)
{
    // Joints are added in the order X, J0, J1, and the branch then adds S and N. That order is the
    // one the "remaining" lists in the deletion data expect.
    g.joint("X");
    g.joint("J0");
    g.joint("J1");
    g.link("Lx", "X", "J0", 100, 0);
    g.link("L0", "J0", "J1", 100, 0);
    // S sits 20 from L0's centre at pi/2, and N lies 60 further along pi/2 from S.
    g.branch("L0", "S", "N", 20, M_PI / 2, 60, M_PI / 2);
}

} // namespace

class MorphoGraphEditingTest : public QObject
{
    Q_OBJECT

private slots:
    // Builds a fresh library in the temporary directory and opens it in `m_db`. The catalogue
    // lookups in every later test need this to succeed.
    void initTestCase();
    // Clears the catalogue so that no cached types outlive the database they came from.
    void cleanupTestCase() { Catalogue::clearCatalogue(); }

    void layoutPlacesJointsFromTheRecords_data();
    void layoutPlacesJointsFromTheRecords();
    void jointDragKeepsDistances_data();
    void jointDragKeepsDistances();
    void linkEndsWriteLinkSubJointsAndDigits();
    void digitPositionAndDrag_data();
    void digitPositionAndDrag();
    void nervePointDragLeavesChildrenInPlace();
    void nervePointDragIsClampedToOffset();
    void leversBisectTheGaps_data();
    void leversBisectTheGaps();
    void leverDragSetsParameter_data();
    void leverDragSetsParameter();
    void addCommandsCreateTheirRecords();
    void freeDirection_data();
    void freeDirection();
    void changeLinkTypeResetsBones();
    void connectJointsLinksUnlinkedPairs();
    void deletionKeepsGraphConnected_data();
    void deletionKeepsGraphConnected();
    void deletionOfNestedNervePoints();

private:
    // Holds the library files for the whole run. The directory is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    DB m_db;
};

void MorphoGraphEditingTest::initTestCase()
{
    QVERIFY(Test::openLibrary(m_db, Test::createLibrary(m_dir)));
}

void MorphoGraphEditingTest::layoutPlacesJointsFromTheRecords_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QPointF>>("positions");
    // Links are drawn 50 longer than their Dist.
    QTest::newRow("chain") << "chain" << QStringList{"A", "B", "C"}
                           << QList<QPointF>{{0, 0}, {150, 0}, {150, 100}};
    // A reached from its to-joint goes the opposite way.
    QTest::newRow("backwards") << "backwards" << QStringList{"A", "B"}
                               << QList<QPointF>{{0, 0}, {-150, 0}};
    // The sub joint sits 25 beyond its Dist from the link's centre (0, -100).
    QTest::newRow("sub joint") << "sub joint" << QStringList{"A", "B", "S", "N"}
                               << QList<QPointF>{{0, 0}, {0, -200}, {75, -100}, {225, -100}};
    // Reached through a sub joint, the host link's ends are placed from it:
    // centre (0, -375), ends 150 / 2 + 25 to either side.
    QTest::newRow("host from sub joint")
        << "host" << QStringList{"A", "B", "C", "S", "N"}
        << QList<QPointF>{{0, 0}, {-100, -375}, {100, -375}, {0, -300}, {0, -150}};
    // An equilateral triangle of side 150 whose last link, reached with both
    // ends placed, carries a sub joint 55 from its centre at 150 degrees.
    const QPointF top(75, 75 * std::sqrt(3.0));
    // The centre of CA is top / 2, halfway between C and A at the origin. A Dist of 30 plus the 25
    // sub-joint offset gives 55, and the branch Dist of 50 plus the link's 50 gives the 100 to N.
    const QPointF s = top / 2 + polar(55, 5 * M_PI / 6);
    QTest::newRow("cycle") << "cycle" << QStringList{"A", "B", "C", "S", "N"}
                           << QList<QPointF>{
                                  {0, 0}, {150, 0}, top, s, s + polar(100, 5 * M_PI / 6)};
}

// `shape` picks the graph; `names` must match the joint order before any positions are checked.
void MorphoGraphEditingTest::layoutPlacesJointsFromTheRecords()
{
    QFETCH(QString, shape);
    QFETCH(QStringList, names);
    QFETCH(QList<QPointF>, positions);
    Graph g;
    if (shape == "chain") {
        g.joint("A"), g.joint("B"), g.joint("C");
        g.link("AB", "A", "B", 100, 0);
        // Worked chain: AB (Dist 100, angle 0) puts B at (150, 0), and BC (Dist 50, angle pi/2)
        // puts C 100 above B at (150, 100).
        g.link("BC", "B", "C", 50, M_PI / 2);
    } else if (shape == "backwards") {
        g.joint("A"), g.joint("B");
        g.link("BA", "B", "A", 100, 0);
    } else if (shape == "sub joint") {
        g.joint("A"), g.joint("B");
        // AB points Down with Dist 150, so B is at (0, -200) and the link's centre at (0, -100). S
        // is 50 + 25 = 75 to the right of that centre, and N is another 100 + 50 = 150 further on.
        g.link("AB", "A", "B", 150, Down);
        g.branch("AB", "S", "N", 50, 0, 100, 0);
    } else if (shape == "host") {
        g.joint("A"), g.joint("B"), g.joint("C");
        g.link("BC", "B", "C", 150, 0);
        g.branch("BC", "S", "N", 50, M_PI / 2, 100, M_PI / 2);
        // Traced from A: NA puts N 150 below A at (0, -150). The branch puts S 150 below N at (0,
        // -300). S sits 50 + 25 = 75 above BC's centre, so the centre is (0, -375).
        g.link("NA", "N", "A", 100, M_PI / 2);
    } else {
        g.joint("A"), g.joint("B"), g.joint("C");
        g.link("AB", "A", "B", 100, 0);
        g.link("BC", "B", "C", 100, 2 * M_PI / 3);
        g.link("CA", "C", "A", 100, 4 * M_PI / 3);
        g.branch("CA", "S", "N", 30, 5 * M_PI / 6, 50, 5 * M_PI / 6);
    }
    QCOMPARE(g.jointNames(), names);
    // Every joint must get exactly one position. The size check catches joints that are missing or
    // extra.
    const QHash<const Joint*, QPointF> layout = Editing::layout(g.morphology.get());
    QCOMPARE(layout.size(), names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QPointF p = layout.value(g.joints.value(names[i]));
        QVERIFY2(near(p, positions[i]),
                 qPrintable(QString("%1 at (%2, %3)").arg(names[i]).arg(p.x()).arg(p.y())));
    }
}

// A joint may not come closer than 50 to any joint it is linked to. When it is a sub joint, it
// also keeps 25 from its host link's centre.
void MorphoGraphEditingTest::jointDragKeepsDistances_data()
{
    QTest::addColumn<QPointF>("proposed");
    QTest::addColumn<QList<QPointF>>("linked");
    QTest::addColumn<bool>("hosted");
    QTest::addColumn<QPointF>("result");
    QTest::newRow("free") << QPointF(70, 0) << QList<QPointF>{{0, 0}} << false << QPointF(70, 0);
    QTest::newRow("exactly 50") << QPointF(30, 40) << QList<QPointF>{{0, 0}} << false
                                << QPointF(30, 40);
    QTest::newRow("too close") << QPointF(3, 4) << QList<QPointF>{{0, 0}} << false
                               << QPointF(30, 40);
    QTest::newRow("around other") << QPointF(90, 0) << QList<QPointF>{{100, 0}} << false
                                  << QPointF(50, 0);
    // The host link's centre is (200, 0): kept 25 away.
    QTest::newRow("host") << QPointF(210, 0) << QList<QPointF>{} << true << QPointF(225, 0);
    QTest::newRow("host far") << QPointF(260, 0) << QList<QPointF>{} << true << QPointF(260, 0);
}

void MorphoGraphEditingTest::jointDragKeepsDistances()
{
    QFETCH(QPointF, proposed);
    QFETCH(QList<QPointF>, linked);
    QFETCH(bool, hosted);
    QFETCH(QPointF, result);
    // Hosted rows pass the host link's centre at (200, 0) and no linked joints. The other rows
    // pass no host.
    const std::optional<QPointF> host =
        hosted ? std::optional<QPointF>(QPointF(200, 0)) : std::nullopt;
    QVERIFY(near(Editing::clampJointPosition(proposed, linked, host), result));
}

// `setLinkEnds` rewrites the link's Dist and angle from its two end positions. It also rewrites
// each sub joint from its given position and turns the digits along with the link.
void MorphoGraphEditingTest::linkEndsWriteLinkSubJointsAndDigits()
{
    Graph g;
    g.joint("A"), g.joint("B");
    Link* link = g.link("AB", "A", "B", 100, M_PI / 2);
    g.branch("AB", "S", "N", 10, 0, 50, 0);
    Digit* digit = link->addDigit(10, M_PI, 3);

    // A 3-4-5 triangle: 100 long at atan(3/4); the centre is (40, 30).
    const double a = std::atan2(3.0, 4.0);
    // The end points are 100 apart, so Dist becomes 100 - 50 = 50. S at (40, 75) is 45 straight
    // above the centre (40, 30), which stores Dist 45 - 25 = 20 at angle pi/2.
    Editing::setLinkEnds(link, QPointF(0, 0), QPointF(80, 60), {QPointF(40, 75)});
    QVERIFY(near(link->dist(), 50));
    QVERIFY(near(link->ang(), a));
    QVERIFY(near(link->subJoints().first()->dist(), 20));
    QVERIFY(near(link->subJoints().first()->ang(), M_PI / 2));
    // The digit turns with the link, by a - pi/2.
    QVERIFY(near(digit->ang(), M_PI + a - M_PI / 2));

    // Ends closer than 50 give Dist 0; the angle stays in [0, 2pi).
    Editing::setLinkEnds(link, QPointF(0, 0), QPointF(-30, -40), {QPointF(0, 0)});
    QCOMPARE(link->dist(), 0.0);
    QVERIFY(near(link->ang(), M_PI + std::atan2(4.0, 3.0)));
}

// A digit is drawn 35 further out from its link's centre than its Dist, along its angle. Dragging
// it inverts this: the drag distance minus 35 gives the Dist, floored at 0.
void MorphoGraphEditingTest::digitPositionAndDrag_data()
{
    QTest::addColumn<QPointF>("dragged");
    QTest::addColumn<double>("dist");
    QTest::addColumn<double>("ang");
    QTest::addColumn<QPointF>("shown");
    // Worked case: (50, 0) is 50 out at angle 0, so Dist is 50 - 35 = 15 and the digit is drawn
    // back at (50, 0).
    QTest::newRow("right") << QPointF(50, 0) << 15.0 << 0.0 << QPointF(50, 0);
    QTest::newRow("up left") << QPointF(-30, 40) << 15.0 << M_PI - std::atan2(4.0, 3.0)
                             << QPointF(-30, 40);
    // Inside the link circle: Dist 0, shown straight below whatever the angle.
    QTest::newRow("inside") << QPointF(0, 20) << 0.0 << M_PI / 2 << QPointF(0, -35);
    QTest::newRow("on the rim") << QPointF(35, 0) << 0.0 << 0.0 << QPointF(0, -35);
}

void MorphoGraphEditingTest::digitPositionAndDrag()
{
    QFETCH(QPointF, dragged);
    QFETCH(double, dist);
    QFETCH(double, ang);
    QFETCH(QPointF, shown);
    Graph g;
    g.joint("A"), g.joint("B");
    // The digit starts at Dist 100 pointing Down. Every row overwrites both values through the
    // drag, so the starting values do not affect the results.
    Digit* digit = g.link("AB", "A", "B", 100, 0)->addDigit(100, Down, 3);
    Editing::moveDigit(digit, dragged);
    QVERIFY(near(digit->dist(), dist));
    QVERIFY(near(digit->ang(), ang));
    QVERIFY(near(Editing::digitPosition(digit), shown));
}

// Moving a nerve point rewrites the records of its direct children so that they keep their drawn
// positions. Points further down are stored relative to their own parent, so they stay where they
// are without being rewritten.
void MorphoGraphEditingTest::nervePointDragLeavesChildrenInPlace()
{
    Graph g;
    g.joint("A"), g.joint("B");
    Nerve* nerve = g.link("AB", "A", "B", 100, 0)->addNerve(50, Down);
    NervePoint* root = nerve->rootPoint();
    NervePoint* child = root->addChild(50, Down);
    NervePoint* grandchild = child->addChild(20, 0);
    // The root hangs 33 + 50 below the link centre, its child 14 + 50 below it.
    QVERIFY(near(Editing::nervePointPosition(root), QPointF(0, -83)));
    QVERIFY(near(Editing::nervePointPosition(child), QPointF(0, -64)));
    // The grandchild's Dist of 20 at angle 0 is drawn 32 to the right of the child. Together with
    // the existing comment's 33 and 14, these are the extra offsets for the root, a child, and a
    // deeper point.
    QVERIFY(near(Editing::nervePointPosition(grandchild), QPointF(32, 0)));

    // The return value is where the point is actually placed. Here it is the requested (83, 0),
    // since that lies beyond the root's minimum of 33.
    const QPointF p = Editing::moveNervePoint(root, QPointF(83, 0));
    QVERIFY(near(p, QPointF(83, 0)));
    QVERIFY(near(root->dist(), 50));
    QCOMPARE(root->ang(), 0.0);
    // The child stays at (0, -147) from the link centre: (-83, -147) from the root.
    QVERIFY(near(child->dist(), std::hypot(83.0, 147.0) - 14));
    QVERIFY(near(child->ang(), M_PI + std::atan2(147.0, 83.0)));
    QVERIFY(near(p + Editing::nervePointPosition(child), QPointF(0, -147)));
    // Deeper points keep their place relative to their own parent.
    QVERIFY(near(grandchild->dist(), 20));
    QCOMPARE(grandchild->ang(), 0.0);

    // Dragging the child moves nothing above it.
    Editing::moveNervePoint(child, QPointF(0, 40));
    QVERIFY(near(child->dist(), 26));
    QVERIFY(near(child->ang(), M_PI / 2));
    QVERIFY(near(root->dist(), 50));
}

// A drag closer than a point's offset is clamped: its Dist becomes 0, and it is placed at that
// offset along the drag direction.
void MorphoGraphEditingTest::nervePointDragIsClampedToOffset()
{
    Graph g;
    g.joint("A"), g.joint("B");
    Nerve* nerve = g.link("AB", "A", "B", 100, 0)->addNerve(50, Down);
    NervePoint* child = nerve->rootPoint()->addChild(50, Down);
    NervePoint* deeper = child->addChild(30, M_PI);
    // (0, 10) is inside the root's offset of 33, so the root is placed at (0, 33) with Dist 0.
    QVERIFY(near(Editing::moveNervePoint(nerve->rootPoint(), QPointF(0, 10)), QPointF(0, 33)));
    QCOMPARE(nerve->rootPoint()->dist(), 0.0);
    QVERIFY(near(Editing::moveNervePoint(child, QPointF(-5, 0)), QPointF(-14, 0)));
    QCOMPARE(child->dist(), 0.0);
    // A point below the child level uses the smaller offset of 12, so (0, -1) is placed at (0,
    // -12).
    QVERIFY(near(Editing::moveNervePoint(deeper, QPointF(0, -1)), QPointF(0, -12)));
}

// Each lever points along the bisector of a gap between neighbouring links around the joint. The
// test data shows 4 levers with no link, 3 with one link, 2 with two links and 3 with three links.
void MorphoGraphEditingTest::leversBisectTheGaps_data()
{
    QTest::addColumn<QList<double>>("links");
    QTest::addColumn<QList<double>>("levers");
    QTest::newRow("no link") << QList<double>{} << QList<double>{0, M_PI / 2, M_PI, 3 * M_PI / 2};
    // With one link at pi/4, the three levers sit a quarter, a half and three quarters of a turn
    // further round.
    QTest::newRow("one link") << QList<double>{M_PI / 4}
                              << QList<double>{3 * M_PI / 4, 5 * M_PI / 4, 7 * M_PI / 4};
    // Bisectors from each link to the next one counter-clockwise.
    QTest::newRow("two links") << QList<double>{0, M_PI / 2}
                               << QList<double>{M_PI / 4, 5 * M_PI / 4};
    QTest::newRow("three links") << QList<double>{0, M_PI / 2, M_PI}
                                 << QList<double>{M_PI / 4, 3 * M_PI / 4, 3 * M_PI / 2};
}

void MorphoGraphEditingTest::leversBisectTheGaps()
{
    QFETCH(QList<double>, links);
    QFETCH(QList<double>, levers);
    Graph g;
    Joint* centre = g.joint("O");
    for (double angle : links)
        centre->connectTo(type(1), g.morphology->addJoint(), 100, angle, true, false, false, 1);
    // `connectTo` must have created one parameter per lever for the index loop below to line up
    // with `levers`.
    QCOMPARE(centre->params().size(), levers.size());
    for (int i = 0; i < levers.size(); ++i) {
        QVERIFY2(near(Editing::leverAngle(centre, i), levers[i]), qPrintable(QString::number(i)));
        centre->params()[i]->setValue(9);
        // A parameter value of 9 puts the lever 20 out. Together with the lever-drag data (19
        // gives 30, 0 gives 11), this shows a lever drawn at value + 11 from the joint.
        QVERIFY(near(Editing::leverPosition(centre, i), polar(20, levers[i])));
    }
}

// Lever 0 of a joint with one link along +x points up, at pi/2. A drag is projected onto that
// direction, and the parameter becomes the projected length minus 11, floored at 0.
void MorphoGraphEditingTest::leverDragSetsParameter_data()
{
    QTest::addColumn<QPointF>("dragged");
    QTest::addColumn<double>("value");
    QTest::addColumn<QPointF>("placed");
    // One link along +x: lever 0 points up.
    QTest::newRow("along") << QPointF(0, 30) << 19.0 << QPointF(0, 30);
    // Only the 30 along the lever direction counts. The 25 sideways is dropped, so the lever lands
    // at (0, 30).
    QTest::newRow("sideways") << QPointF(25, 30) << 19.0 << QPointF(0, 30);
    QTest::newRow("too close") << QPointF(0, 5) << 0.0 << QPointF(0, 11);
    // A drag behind the joint projects to a negative length. It is clamped the same way as a drag
    // that is too close: value 0, placed at 11.
    QTest::newRow("behind") << QPointF(0, -20) << 0.0 << QPointF(0, 11);
}

void MorphoGraphEditingTest::leverDragSetsParameter()
{
    QFETCH(QPointF, dragged);
    QFETCH(double, value);
    QFETCH(QPointF, placed);
    Graph g;
    Joint* joint = g.joint("O");
    joint->connectTo(type(1), g.morphology->addJoint(), 100, 0, true, false, false, 1);
    QVERIFY(near(Editing::moveLever(joint, 0, dragged), placed));
    QVERIFY(near(joint->params()[0]->value(), value));
}

// The add commands create their records with fixed defaults. New links get Dist 200 pointing Down,
// and the bone count follows the link type.
void MorphoGraphEditingTest::addCommandsCreateTheirRecords()
{
    Morphology morphology(Catalogue::category(1));
    Link* first = Editing::createFirstLink(&morphology, type(3));
    QCOMPARE(morphology.joints().size(), 2);
    QCOMPARE(morphology.links(), QList<Link*>{first});
    QCOMPARE(first->fromJoint(), morphology.joints()[0]);
    QCOMPARE(first->toJoint(), morphology.joints()[1]);
    QCOMPARE(first->dist(), 200.0);
    QCOMPARE(first->ang(), Down);
    QVERIFY(first->side() && !first->reversed() && !first->inverted());
    // The 8 bones come from link type 3; `addLinkToJoint` with type 4 below gives 1.
    QCOMPARE(first->numBones(), 8);

    // The new link runs from the given joint to a newly created joint, which is appended last in
    // the morphology's joint list.
    Link* added = Editing::addLinkToJoint(first->toJoint(), type(4));
    QCOMPARE(added->fromJoint(), first->toJoint());
    QCOMPARE(morphology.joints().last(), added->toJoint());
    QCOMPARE(added->dist(), 200.0);
    QCOMPARE(added->ang(), Down);
    QCOMPARE(added->numBones(), 1);

    // The host link is changed first so the test can show that the new branch copies its side and
    // inverted flags. The reversed flag stays false.
    first->setSide(false);
    first->toggleInverted();
    LinkSubJoint* subJoint = Editing::addLinkToLink(first, type(2));
    // The sub joint sits 150 from the host link's centre at angle 0, and its branch link also gets
    // Dist 150 at angle 0.
    QCOMPARE(subJoint->dist(), 150.0);
    QCOMPARE(subJoint->ang(), 0.0);
    const Link* branch = subJoint->joint()->links().first();
    QCOMPARE(branch->dist(), 150.0);
    QCOMPARE(branch->ang(), 0.0);
    QVERIFY(!branch->side() && branch->inverted() && !branch->reversed());
    QCOMPARE(branch->numBones(), 2);

    // Beside the link's line, which takes its distal direction.
    Digit* digit = Editing::addDigit(added);
    QCOMPARE(digit->dist(), 100.0);
    // `added` points Down, so the digit is placed an eighth of a half turn (pi/8) off that line,
    // 100 out, with 3 bones.
    QCOMPARE(digit->ang(), Down + M_PI / 8);
    QCOMPARE(digit->numBones(), 3);
    NervePoint* root = Editing::addNerve(added)->rootPoint();
    QCOMPARE(root->dist(), 50.0);
    QCOMPARE(root->ang(), Down);
    NervePoint* point = Editing::addNervePoint(root);
    QCOMPARE(root->children(), QList<NervePoint*>{point});
    QCOMPARE(point->dist(), 50.0);
    QCOMPARE(point->ang(), Down);
}

// `freeDirection` starts at the preferred angle and tries steps alternately forward and backward
// until it finds a direction with no taken angle closer than half a step. Taken angles are
// compared modulo a full turn.
void MorphoGraphEditingTest::freeDirection_data()
{
    QTest::addColumn<double>("step");
    QTest::addColumn<QList<double>>("taken");
    QTest::addColumn<double>("expected");
    const double q = M_PI / 4;
    QTest::newRow("nothing taken") << q << QList<double>{} << Down;
    QTest::newRow("taken more than half a step away") << q << QList<double>{Down + 0.4} << Down;
    // Down itself is taken, so the first step forward, Down + q, is tried and is free.
    QTest::newRow("preferred taken: one step on") << q << QList<double>{Down} << Down + q;
    QTest::newRow("that one too: one step back")
        << q << QList<double>{Down, Down + q - 0.1} << Down - q;
    // -pi/2 is the same direction as Down, so it blocks the preferred angle just as Down would.
    QTest::newRow("taken as a negative angle") << q << QList<double>{-M_PI / 2} << Down + q;
    QTest::newRow("round the circle: two steps on")
        << q << QList<double>{Down, Down + q, Down - q} << Down + 2 * q - 2 * M_PI;
    // Every direction taken: the middle of the widest gap.
    QTest::newRow("none free") << q << QList<double>{0,     q,     2 * q, 3 * q,
                                                     4 * q, 5 * q, 6 * q, 7 * q - 0.3}
                               << 7.5 * q - 0.15;
}

void MorphoGraphEditingTest::freeDirection()
{
    QFETCH(double, step);
    QFETCH(QList<double>, taken);
    QFETCH(double, expected);
    QVERIFY2(qAbs(Editing::freeDirection(Down, step, taken) - expected) < 1e-9,
             qPrintable(QString::number(Editing::freeDirection(Down, step, taken))));
}

// Setting the link's current type again keeps the bone count. A different type resets it to that
// type's count, 8 for type 3.
void MorphoGraphEditingTest::changeLinkTypeResetsBones()
{
    Graph g;
    g.joint("A"), g.joint("B");
    Link* link = g.link("AB", "A", "B", 100, 0);
    Editing::setLinkNumBones(link, 5);
    Editing::changeLinkType(link, type(1));
    QCOMPARE(link->numBones(), 5);
    Editing::changeLinkType(link, type(3));
    QCOMPARE(link->linkType()->id(), 3);
    QCOMPARE(link->numBones(), 8);
}

// `connectJoints` links every unlinked pair among the selected joints, in selection order. Each
// Dist is the full distance between the given positions, and the angle comes from those positions.
void MorphoGraphEditingTest::connectJointsLinksUnlinkedPairs()
{
    Graph g;
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        g.joint(name);
    g.link("AB", "A", "B", 100, 0);
    // C and D are linked with type 2, so links starting at C take type 2, with the 2 bones that
    // type gives.
    g.morphology->addLink(type(2), g.joints["C"], g.joints["D"], 100, 0, true, false, false, 1);
    g.link("EF", "E", "F", 100, 0);
    const QList<Joint*> joints{g.joints["A"], g.joints["C"], g.joints["E"]};
    const QList<QPointF> positions{{0, 0}, {0, 300}, {400, 0}};
    const QList<Link*> links = Editing::connectJoints(joints, positions);
    QCOMPARE(links.size(), 3);
    // Pairs in order; the type is that of the first joint's first link.
    const QList<std::pair<QString, QString>> pairs{{"A", "C"}, {"A", "E"}, {"C", "E"}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(links[i]->fromJoint(), g.joints[pairs[i].first]);
        QCOMPARE(links[i]->toJoint(), g.joints[pairs[i].second]);
    }
    QCOMPARE(links[0]->linkType()->id(), 1);
    QCOMPARE(links[2]->linkType()->id(), 2);
    QCOMPARE(links[0]->dist(), 300.0);
    QCOMPARE(links[0]->ang(), M_PI / 2);
    QCOMPARE(links[2]->dist(), 500.0);
    // C (0, 300) to E (400, 0) is the 3-4-5 triangle scaled by 100, so Dist is 500. The downward
    // direction is stored as 2pi - atan2(3, 4) to stay in [0, 2pi).
    QVERIFY(near(links[2]->ang(), 2 * M_PI - std::atan2(3.0, 4.0)));
    QCOMPARE(links[2]->numBones(), 2);

    // Linked pairs, in either direction, get no second link.
    QVERIFY(Editing::connectJoints({g.joints["B"], g.joints["A"]}, {{0, 0}, {1, 1}}).isEmpty());
    // A second call on the same joints finds all three pairs already linked and creates nothing.
    QVERIFY(Editing::connectJoints(joints, positions).isEmpty());
}

// A deletion is allowed only if what remains stays connected and no sub joint's branch loses its
// host link. `completeDeletion` first adds the links of deleted joints and any joints left without
// links.
void MorphoGraphEditingTest::deletionKeepsGraphConnected_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QStringList>("remaining");
    // X -Lx- J0 -L0- J1; L0 carries S, branched to N.
    QTest::newRow("end link") << QStringList{"Lx"} << true << QStringList{"J0", "J1", "S", "N"};
    QTest::newRow("end joint") << QStringList{"X"} << true << QStringList{"J0", "J1", "S", "N"};
    // L0 goes with J1 and S's branch would hang in the air.
    QTest::newRow("far joint of carrying link")
        << QStringList{"J1"} << false << QStringList{"X", "J0", "J1", "S", "N"};
    QTest::newRow("carrying link")
        << QStringList{"L0"} << false << QStringList{"X", "J0", "J1", "S", "N"};
    // The branch's end goes, and with its only link the sub joint too.
    QTest::newRow("branch end") << QStringList{"N"} << true << QStringList{"X", "J0", "J1"};
    QTest::newRow("branch link") << QStringList{"SN"} << true << QStringList{"X", "J0", "J1"};
    // Both ends go with their only links; the branch is what is left, whole.
    QTest::newRow("joint between the ends") << QStringList{"J0"} << true << QStringList{"S", "N"};
    QTest::newRow("everything") << QStringList{"X", "J0", "J1", "S", "N", "Lx", "L0", "SN"} << true
                                << QStringList{};
    QTest::newRow("all links") << QStringList{"Lx", "L0", "SN"} << true << QStringList{};
}

void MorphoGraphEditingTest::deletionKeepsGraphConnected()
{
    QFETCH(QStringList, selected);
    QFETCH(bool, allowed);
    QFETCH(QStringList, remaining);
    Graph g;
    buildBranchy(g);
    // Selected names are sorted into joints and links by which hash holds them. Every name in the
    // data is registered in one of the two.
    Editing::Deletion deletion;
    for (const QString& name : selected) {
        if (g.joints.contains(name))
            deletion.joints.append(g.joints[name]);
        else
            deletion.links.append(g.links[name]);
    }
    // The completed set is used for both the connectivity check and the removal, so both see the
    // same joints and links.
    deletion = Editing::completeDeletion(deletion);
    QCOMPARE(Editing::keepsConnected(g.morphology.get(), deletion), allowed);
    if (allowed)
        Editing::remove(g.morphology.get(), deletion);
    QCOMPARE(g.jointNames(), remaining);
    // No joint is ever left without a link.
    for (const Joint* joint : g.morphology->joints())
        QVERIFY(!joint->links().isEmpty());
}

// Nerve points and digits are deleted without touching joints. Selecting a nerve's root point
// removes the whole nerve, and a child listed together with its own child is handled without a
// failure.
void MorphoGraphEditingTest::deletionOfNestedNervePoints()
{
    Graph g;
    g.joint("A"), g.joint("B");
    Link* link = g.link("AB", "A", "B", 100, 0);
    Nerve* kept = link->addNerve(10, 0);
    NervePoint* child = kept->rootPoint()->addChild(10, 0);
    NervePoint* grandchild = child->addChild(10, 0);
    Nerve* gone = link->addNerve(20, 0);
    Digit* digit = link->addDigit(10, 0, 2);

    Editing::Deletion deletion;
    deletion.points = {grandchild, child, gone->rootPoint()};
    deletion.digits = {digit};
    // Only points and digits were selected, so completing the deletion must not add any joints.
    deletion = Editing::completeDeletion(deletion);
    QVERIFY(deletion.joints.isEmpty());
    QVERIFY(Editing::keepsConnected(g.morphology.get(), deletion));
    Editing::remove(g.morphology.get(), deletion);
    QCOMPARE(link->nerves(), QList<Nerve*>{kept});
    QVERIFY(kept->rootPoint()->children().isEmpty());
    QVERIFY(link->digits().isEmpty());
}

TESSORA_TEST_MAIN(MorphoGraphEditingTest)
#include "MorphoGraphEditingTest.moc"
