/*
 * Tests the free functions that edit a manipulation's action tree and the polygons of its actions,
 * along with the layout that places the tree's nodes. Each test starts from a Manipulation built
 * with null arguments, which holds a single root action, edits it through addActionAfter,
 * removeActions, addPointAfter, removePoints or the graft helpers, and then checks the tree's
 * shape, the positions from ActionGraphLayout::of, or plain geometry. In ActionGraphLayout::of the
 * root is at the origin and each level lies 75 below the one above. The graft tests check that
 * vectKeepingCentre picks a vect that keeps the graft's centre where placedGraftPoint put it.
 */
#include "ActionTreeEditing.h"

#include "ActionGraphLayout.h"
#include "AreaEditing.h"
#include "CropAction.h"
#include "JoinAction.h"
#include "Manipulation.h"
#include "ProductGeometry.h"
#include "RelocateAction.h"
#include "RemoveAction.h"
#include "TestSupport.h"

#include <QApplication>

using namespace Tessora;
using Kind = ManipulationAction::Kind;

// Registering the enum lets it be a QTest data column and go through QFETCH.
Q_DECLARE_METATYPE(ManipulationAction::Kind)

namespace {

// The polygon that addActionAfter gives new actions of most kinds; Reverse gets none.
const QVector<QPointF> Square{QPointF(50, 50), QPointF(-50, 50), QPointF(-50, -50),
                              QPointF(50, -50)};

// Gives a NaN point for an action that is not in the layout, which compares unequal to any
// expected position and so fails the check.
QPointF positionOf(const ActionGraphLayout& layout, const ManipulationAction* action)
{
    for (const ActionGraphLayout::Node& node : layout.nodes) {
        if (node.action == action)
            return node.position;
    }
    return QPointF(qQNaN(), qQNaN());
}

} // namespace

class ActionTreeEditingTest : public QObject
{
    Q_OBJECT

private slots:
    void newManipulationIsOneNodeAtTheOrigin();
    void addedActionBecomesTheRootAbove_data();
    void addedActionBecomesTheRootAbove();
    void joinBranchesSpreadByTheirLeaves();
    void removingOnlySelectorsChangesNothing();
    void removingAJoinTakesItsSecondBranch();
    void veryDeepTreeIsLaidOut();
    void addPointGoesHalfwayToTheNextVertex_data();
    void addPointGoesHalfwayToTheNextVertex();
    void removePointsReadsIndicesAsItGoes();
    void graftPlacementAndReverse();
    void cropVeilIsThePieceOutsideThePolygon();
    void graftTurnsAndFlipsAboutItsCentre_data();
    void graftTurnsAndFlipsAboutItsCentre();
};

void ActionTreeEditingTest::newManipulationIsOneNodeAtTheOrigin()
{
    Manipulation manipulation(nullptr, nullptr);
    const ActionGraphLayout layout = ActionGraphLayout::of(manipulation.rootAction());
    QCOMPARE(layout.nodes.size(), 1);
    QCOMPARE(layout.nodes.first().position, QPointF(0, 0));
    QCOMPARE(layout.nodes.first().consumer, nullptr);
    // A fresh manipulation's root node has no consumer and carries the "Morph" caption.
    QCOMPARE(actionCaption(layout.nodes.first().action->kind()), QStringLiteral("Morph"));
}

void ActionTreeEditingTest::addedActionBecomesTheRootAbove_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("hasSquare");
    QTest::newRow("crop") << Kind::Crop << "Crop" << true;
    QTest::newRow("remove") << Kind::Remove << "Remove" << true;
    QTest::newRow("relocate") << Kind::Relocate << "Reloc" << true;
    QTest::newRow("irradiation") << Kind::Irradiation << "Irrad" << true;
    QTest::newRow("reverse") << Kind::Reverse << "Reverse" << false;
}

void ActionTreeEditingTest::addedActionBecomesTheRootAbove()
{
    QFETCH(Kind, kind);
    QFETCH(QString, caption);
    QFETCH(bool, hasSquare);

    Manipulation manipulation(nullptr, nullptr);
    ManipulationAction* selector = manipulation.rootAction();
    // The added action becomes the root above the one given, which moves one level down.
    ManipulationAction* added = addActionAfter(manipulation, kind, selector, nullptr);
    QVERIFY(added);
    QCOMPARE(manipulation.rootAction(), added);
    QCOMPARE(added->kind(), kind);
    QCOMPARE(actionCaption(kind), caption);
    QCOMPARE(added->polygon(), hasSquare ? Square : QVector<QPointF>());

    const ActionGraphLayout layout = ActionGraphLayout::of(manipulation.rootAction());
    QCOMPARE(layout.nodes.size(), 2);
    QCOMPARE(positionOf(layout, added), QPointF(0, 0));
    QCOMPARE(positionOf(layout, selector), QPointF(0, 75));
    // The consumer of the second node, the former root, is the action added above it.
    QCOMPARE(layout.nodes.at(1).consumer, added);
}

void ActionTreeEditingTest::joinBranchesSpreadByTheirLeaves()
{
    Manipulation manipulation(nullptr, nullptr);
    ManipulationAction* a = manipulation.rootAction();
    // A join brings its second input along as a new leaf, reached through fromAction2.
    auto* inner = static_cast<JoinAction*>(addActionAfter(manipulation, Kind::Join, a, nullptr));
    ManipulationAction* b = inner->fromAction2();
    ManipulationAction* crop = addActionAfter(manipulation, Kind::Crop, inner, nullptr);
    auto* outer = static_cast<JoinAction*>(addActionAfter(manipulation, Kind::Join, crop, nullptr));
    ManipulationAction* c = outer->fromAction2();

    // outer(crop(inner(a, b)), c): the first branch has two leaves, the second one.
    const ActionGraphLayout layout = ActionGraphLayout::of(manipulation.rootAction());
    QCOMPARE(layout.leafCounts.value(outer), 3);
    QCOMPARE(layout.leafCounts.value(crop), 2);
    QCOMPARE(positionOf(layout, outer), QPointF(0, 0));
    QCOMPARE(positionOf(layout, crop), QPointF(-100, 75));
    QCOMPARE(positionOf(layout, c), QPointF(50, 75));
    QCOMPARE(positionOf(layout, inner), QPointF(-100, 150));
    QCOMPARE(positionOf(layout, a), QPointF(-150, 225));
    QCOMPARE(positionOf(layout, b), QPointF(-50, 225));
    QCOMPARE(layout.nodes.size(), 6);
}

void ActionTreeEditingTest::removingOnlySelectorsChangesNothing()
{
    Manipulation manipulation(nullptr, nullptr);
    ManipulationAction* a = manipulation.rootAction();
    auto* join = static_cast<JoinAction*>(addActionAfter(manipulation, Kind::Join, a, nullptr));
    // With only leaves chosen, removeActions returns false and leaves all three actions and the
    // root as they were.
    QVERIFY(!removeActions(manipulation, {a, join->fromAction2()}));
    QCOMPARE(manipulation.actions().size(), 3);
    QCOMPARE(manipulation.rootAction(), join);
}

void ActionTreeEditingTest::removingAJoinTakesItsSecondBranch()
{
    Manipulation manipulation(nullptr, nullptr);
    ManipulationAction* a = manipulation.rootAction();
    auto* join = static_cast<JoinAction*>(addActionAfter(manipulation, Kind::Join, a, nullptr));
    ManipulationAction* b = join->fromAction2();
    ManipulationAction* reverse = addActionAfter(manipulation, Kind::Reverse, b, nullptr);

    // The reverse leaves with the join's branch before its own turn comes.
    QVERIFY(removeActions(manipulation, {join, reverse}));
    QCOMPARE(manipulation.rootAction(), a);
    QCOMPARE(manipulation.actions(), QList<ManipulationAction*>{a});
}

void ActionTreeEditingTest::veryDeepTreeIsLaidOut()
{
    Manipulation manipulation(nullptr, nullptr);
    ManipulationAction* last = manipulation.rootAction();
    // A chain of 100001 actions with no join, so the root has a single leaf and the last node lies
    // 75 * 100000 below it.
    for (int i = 0; i < 100000; ++i)
        last = addActionAfter(manipulation, Kind::Reverse, last, nullptr);
    const ActionGraphLayout layout = ActionGraphLayout::of(manipulation.rootAction());
    QCOMPARE(layout.nodes.last().position, QPointF(0, 75 * 100000));
    QCOMPARE(layout.leafCounts.value(manipulation.rootAction()), 1);
}

void ActionTreeEditingTest::addPointGoesHalfwayToTheNextVertex_data()
{
    QTest::addColumn<QVector<QPointF>>("polygon");
    QTest::addColumn<int>("index");
    QTest::addColumn<QVector<QPointF>>("expected");
    // The new point is the midpoint to the next vertex: (50, 50) and (-50, 50) give (0, 50).
    QTest::newRow("first vertex") << Square << 0
                                  << QVector<QPointF>{QPointF(50, 50), QPointF(0, 50),
                                                      QPointF(-50, 50), QPointF(-50, -50),
                                                      QPointF(50, -50)};
    // After the last vertex the next one is the first: (50, -50) and (50, 50) give (50, 0),
    // appended at the end.
    QTest::newRow("last vertex closes the ring")
        << Square << 3
        << QVector<QPointF>{QPointF(50, 50), QPointF(-50, 50), QPointF(-50, -50), QPointF(50, -50),
                            QPointF(50, 0)};
    // With one vertex there is no other to go halfway to; the new point lands 25 further along
    // each axis, at (35, 21).
    QTest::newRow("single vertex") << QVector<QPointF>{QPointF(10, -4)} << 0
                                   << QVector<QPointF>{QPointF(10, -4), QPointF(35, 21)};
}

void ActionTreeEditingTest::addPointGoesHalfwayToTheNextVertex()
{
    QFETCH(QVector<QPointF>, polygon);
    QFETCH(int, index);
    QFETCH(QVector<QPointF>, expected);

    Manipulation manipulation(nullptr, nullptr);
    ManipulationAction* crop = manipulation.addCropAction(manipulation.rootAction());
    for (const QPointF& point : polygon)
        crop->addAreaPoint(point);
    ActionAreaPoint* added = addPointAfter(crop, index);
    QCOMPARE(crop->polygon(), expected);
    QCOMPARE(added->pointInd(), index + 1);
    // Every point's index must match its place in the list after the insertion.
    for (int i = 0; i < crop->areaPoints().size(); ++i)
        QCOMPARE(crop->areaPoints().at(i)->pointInd(), i);
}

void ActionTreeEditingTest::removePointsReadsIndicesAsItGoes()
{
    Manipulation manipulation(nullptr, nullptr);
    ManipulationAction* remove = manipulation.addRemoveAction(manipulation.rootAction());
    addSquare(remove);
    const QList<ActionAreaPoint*> points = remove->areaPoints();
    // Selection order is not vertex order; the first removal renumbers the rest.
    removePoints(remove, {points.at(0), points.at(3), points.at(1), points.at(1)});
    QCOMPARE(remove->polygon(), QVector<QPointF>{QPointF(-50, -50)});
    QCOMPARE(remove->areaPoints().first()->pointInd(), 0);
}

void ActionTreeEditingTest::graftPlacementAndReverse()
{
    Manipulation manipulation(nullptr, nullptr);
    auto* relocate = static_cast<RelocateAction*>(
        addActionAfter(manipulation, Kind::Relocate, manipulation.rootAction(), nullptr));
    // The turn is given in degrees and stored in radians, so 90 becomes pi / 2.
    placeGraft(relocate, QPointF(12, -3), 90);
    QCOMPARE(relocate->vect(), QPointF(12, -3));
    QVERIFY(qAbs(relocate->rot() - M_PI / 2) < 1e-12);
    // Reversing flips the reversed flag and sets vect to the point given; reversing again clears
    // the flag.
    reverseGraft(relocate, QPointF(20, 5));
    QVERIFY(relocate->reversed());
    QCOMPARE(relocate->vect(), QPointF(20, 5));
    reverseGraft(relocate, QPointF(12, -3));
    QVERIFY(!relocate->reversed());
    QCOMPARE(relocate->vect(), QPointF(12, -3));
}

// A graft whose cut area's centre is (100, 0), mirrored about the rectangle
// (0, -10) to (100, 10), whose middle is x = 50: (x, y) -> (100 - x, y), after
// the turn; a quarter turn takes (x, y) to (-y, x).
void ActionTreeEditingTest::graftTurnsAndFlipsAboutItsCentre_data()
{
    QTest::addColumn<QPointF>("vect");
    QTest::addColumn<double>("rot");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<double>("toRot");
    QTest::addColumn<bool>("toReversed");
    QTest::addColumn<QPointF>("placedCentre");
    QTest::addColumn<QPointF>("expected");
    // The centre lies at (100, 0); turned to (0, 100), vect must make up the rest.
    QTest::newRow("quarter turn") << QPointF(0, 0) << 0.0 << false << M_PI / 2 << false
                                  << QPointF(100, 0) << QPointF(100, -100);
    // Mirrored, the centre would land on (0, 0).
    QTest::newRow("mirror") << QPointF(0, 0) << 0.0 << false << 0.0 << true << QPointF(100, 0)
                            << QPointF(100, 0);
    // Turned to (0, 100), mirrored to (100, 100), at (110, 120); unmirrored the
    // centre would be at (0, 100) from vect.
    QTest::newRow("mirror taken back, turned") << QPointF(10, 20) << M_PI / 2 << true << M_PI / 2
                                               << false << QPointF(110, 120) << QPointF(110, 20);
    // At (5, 5) + (-100, 0); a half turn puts it at (-100, 0) from vect.
    QTest::newRow("from a half turn to none")
        << QPointF(5, 5) << M_PI << false << 0.0 << false << QPointF(-95, 5) << QPointF(-195, 5);
}

void ActionTreeEditingTest::graftTurnsAndFlipsAboutItsCentre()
{
    QFETCH(QPointF, vect);
    QFETCH(double, rot);
    QFETCH(bool, reversed);
    QFETCH(double, toRot);
    QFETCH(bool, toReversed);
    QFETCH(QPointF, placedCentre);
    QFETCH(QPointF, expected);
    // The mirror rectangle spans x from 0 to 100, whose middle x = 50 is the line the mirrored
    // rows reflect about.
    const QRectF mirrorRect(0, -10, 100, 20);
    const QPointF centre(100, 0);
    const GraftPlacement from{vect, rot, reversed};
    // A tolerance is needed because the turns go through sines and cosines of multiples of pi.
    const auto close = [](const QPointF& a, const QPointF& b) {
        return QLineF(a, b).length() < 1e-9;
    };
    // First check that the starting placement puts the centre where the data row says, then that
    // vectKeepingCentre keeps it there under the new turn and mirroring.
    QVERIFY(close(placedGraftPoint(from, mirrorRect, centre), placedCentre));
    const QPointF kept =
        vectKeepingCentre(from, {QPointF(), toRot, toReversed}, mirrorRect, centre);
    QVERIFY2(close(kept, expected),
             qPrintable(QStringLiteral("%1 %2").arg(kept.x()).arg(kept.y())));
    QVERIFY(close(placedGraftPoint({kept, toRot, toReversed}, mirrorRect, centre), placedCentre));
}

void ActionTreeEditingTest::cropVeilIsThePieceOutsideThePolygon()
{
    const QPolygonF area{QPointF(0, 0), QPointF(10, 0), QPointF(10, 10), QPointF(0, 10)};
    // The grown rectangle's outline with the area as a hole: a point inside the area lies outside
    // the veil under odd-even fill, and one beside it lies inside.
    const QPolygonF veil = veilPolygon(VeilShape::OutsidePolygon, QRectF(-20, -20, 40, 40), area);
    // The piece's rectangle grown by one on every side, with a hole.
    QCOMPARE(veil.boundingRect(), QRectF(-21, -21, 42, 42));
    QVERIFY(!veil.containsPoint(QPointF(5, 5), Qt::OddEvenFill));
    QVERIFY(veil.containsPoint(QPointF(-15, 5), Qt::OddEvenFill));
    // The Polygon shape returns the area unchanged.
    QCOMPARE(veilPolygon(VeilShape::Polygon, QRectF(-20, -20, 40, 40), area), area);
}

TESSORA_TEST_MAIN(ActionTreeEditingTest)
#include "ActionTreeEditingTest.moc"
