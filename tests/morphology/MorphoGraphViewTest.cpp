/*
 * Exercises MorphoGraphView, the editor that draws a Morphology's joints, links, digits, nerve
 * points and joint levers as scene items. Most tests build the three-joint Fixture and read item
 * positions to check how record distances and angles map to the picture. They move items with
 * setPos to check that drags write back into the records. They also select items before reading or
 * triggering the context menu built by fillContextMenu, with a QSignalSpy on signMorphologyChanged
 * counting how many edits the view announces. SavedMorphology instead saves a morphology into a
 * temporary library so tests can reopen it through the database, damaged and cyclic ones included,
 * and deletion tests install a ScriptedPrompt to capture the message boxes the view raises.
 */
#include "MorphoGraphView.h"

#include "Catalogue.h"
#include "DB.h"
#include "Digit.h"
#include "Joint.h"
#include "JointParam.h"
#include "Link.h"
#include "LinkSubJoint.h"
#include "LinkType.h"
#include "MGDigit.h"
#include "MGJoint.h"
#include "MGJointLever.h"
#include "MGLink.h"
#include "MGNerve.h"
#include "MGNervePoint.h"
#include "ModelFixture.h"
#include "MorphoGraphEditing.h"
#include "Morphology.h"
#include "MorphologyFixture.h"
#include "Nerve.h"
#include "NervePoint.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QMenu>
#include <QSignalSpy>
#include <QtMath>
#include <algorithm>
#include <memory>

using namespace Tessora;

namespace {

// Angle pointing straight down on screen: positions use y = distance·sin(angle), so sin(3π/2) = -1
// puts a joint 150 away at y = -150, as the first test shows.
constexpr double Down = 3 * M_PI / 2;

bool near(double a, double b)
{
    // Absolute tolerance: compared coordinates here are at most a few hundred, so 1e-9 absorbs the
    // rounding of cos, sin and atan2, while values that come out exact are checked with QCOMPARE
    // instead.
    return qAbs(a - b) < 1e-9;
}

bool near(const QPointF& a, const QPointF& b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y());
}

// What a menu shows: submenu titles, action texts and "|" for separators.
QStringList texts(const QMenu* menu)
{
    QStringList result;
    // Separators are tested first because they carry no text; an action with a submenu is listed
    // by the submenu's title, so a nested menu shows as one entry.
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            result.append("|");
        else if (const QMenu* submenu = action->menu<QMenu*>())
            result.append(submenu->title());
        else
            result.append(action->text());
    }
    return result;
}

// Chooses a context menu entry ("Change link type/Thigh") for the selection.
bool choose(MorphoGraphView& view, const QString& path)
{
    // menuEntry takes a slash-separated path through submenus; a missing entry makes this return
    // false, so the caller's QVERIFY fails instead of triggering through a null pointer.
    QAction* action = Test::menuEntry(view.fillContextMenu(), path);
    if (!action)
        return false;
    action->trigger();
    return true;
}

bool sameIcon(const QIcon& icon, const char* silk)
{
    // Icons are compared by their rendered 16-pixel images, since the icon on an action and one
    // loaded here from the resource file are separate QIcon objects.
    const QIcon expected(QStringLiteral(":/Images/famfamfam_silk_icons/%1.png").arg(silk));
    return icon.pixmap(16).toImage() == expected.pixmap(16).toImage();
}

// A -Hand- B -Thigh- C, the hand with two digits and a nerve of two points;
// a crustacean morphology instead when asked, with a digit on its link.
struct Fixture
{
    // The view is built last, after every record exists, so it is the rebuild from records that
    // places every item; tests that change records directly afterwards must rebuild or refresh.
    explicit Fixture(int category = 1) : morphology(Catalogue::category(category))
    {
        // Joints A, B and C in that order; joints[i] is the record and joint(i) its item.
        for (int i = 0; i < 3; ++i)
            joints.append(morphology.addJoint());
        // Category 1 uses link types 3 and 4, which carry the "Hand" and "Thigh" captions; any
        // other category uses types 13 and 14 for the same shape.
        const int first = category == 1 ? 3 : 13;
        // Hand from A to B with Dist 100 pointing Down; the view draws linked joints Dist + 50
        // apart, so B lands 150 below A.
        hand = joints[0]->connectTo(Catalogue::linkType(first), joints[1], 100, Down, true, false,
                                    false, Catalogue::defaultNumBones(first));
        // Thigh from B to C with Dist 100 at angle 0, putting C 150 to the right of B.
        thigh = joints[1]->connectTo(Catalogue::linkType(first + 1), joints[2], 100, 0, true, false,
                                     false, Catalogue::defaultNumBones(first + 1));
        // Digit 0 at Dist 10, angle π, and digit 1 at Dist 20, angle 0; their items sit Dist + 35
        // from the link centre, at (-45, 0) and (55, 0).
        digits.append(hand->addDigit(10, M_PI, 3));
        digits.append(hand->addDigit(20, 0, 2));
        // A nerve on the hand whose root has Dist 50 pointing Down and one child at Dist 50, Down;
        // root and child keep the records, rootItem reaches the items.
        root = hand->addNerve(50, Down)->rootPoint();
        child = root->addChild(50, Down);
        // Declared last among the members, the view is destroyed first, before the morphology
        // whose records its items point to.
        view = std::make_unique<MorphoGraphView>(&morphology, nullptr);
    }

    MGJoint* joint(int i) const { return view->jointItem(joints[i]); }
    MGLink* link(const Link* record) const { return view->linkItem(record); }
    // Linear search of the hand's digit items by record; returns nullptr when the record has no
    // item.
    MGDigit* digit(int i) const
    {
        for (MGDigit* item : link(hand)->digitItems())
            if (item->digit() == digits[i])
                return item;
        return nullptr;
    }
    // Takes the hand's first nerve item, which the constructor guarantees by adding a nerve.
    MGNervePoint* rootItem() const { return link(hand)->nerveItems().first()->rootPoint(); }

    Morphology morphology;
    QList<Joint*> joints;
    Link* hand;
    Link* thigh;
    QList<Digit*> digits;
    NervePoint* root;
    NervePoint* child;
    std::unique_ptr<MorphoGraphView> view;
};

// A morphology of the given kind ("rich": every part; "cycle": the rich one
// closed into a cycle; "empty": no parts; "damaged": the damaged ones, of
// which the one of damagedId is taken) in a library of its own.
struct SavedMorphology
{
    // Any failure leaves id at 0, which each caller rejects with QVERIFY(saved.id > 0) before
    // opening.
    SavedMorphology(const QString& kind, int damagedId)
    {
        // The library lives in dir; dir is declared before db, so the database is destroyed before
        // the temporary directory is removed.
        if (!Test::openLibrary(db, Test::createLibrary(dir)))
            return;
        if (kind == "damaged") {
            // writeDamagedMorphologies stores several morphologies at once; damagedId picks the
            // one a row opens, and a failed write leaves id at 0.
            id = Test::writeDamagedMorphologies(&db) ? damagedId : 0;
            return;
        }
        if (kind == "empty") {
            // Category 1 with no joints or links, saved under a name only, to cover the empty
            // graph.
            Morphology empty(Catalogue::category(1));
            empty.setName("Empty");
            id = empty.save(&db);
            return;
        }
        // Held by unique_ptr so the in-memory copy is freed after saving; tests reopen the
        // morphology from the database, not from this object.
        std::unique_ptr<Morphology> made(Test::richMorphology("m"));
        if (kind == "cycle") {
            // Close the chain A-B-C-D with a link D -> A that carries a sub
            // joint; the distances do not close the loop.
            Joint* a = made->joints()[0];
            Joint* d = made->joints()[3];
            Link* closing =
                made->addLink(Catalogue::linkType(1), d, a, 120, 3.5, true, false, false, 1);
            closing->addSubJoint(30, 1.0, Catalogue::linkType(19), 40, 0.5, true, false, false, 0);
        }
        id = made->save(&db);
    }

    QTemporaryDir dir;
    DB db;
    int id = 0;
};

} // namespace

class MorphoGraphViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Clears the shared catalogue once all tests have run; the tests read it through
    // Catalogue::category and Catalogue::linkType.
    void cleanupTestCase() { Catalogue::clearCatalogue(); }

    void rebuildPlacesItemsFromRecords();
    void openingLeavesMorphologyUnchanged_data();
    void openingLeavesMorphologyUnchanged();
    void graphBoundsAreTheItemsBounds_data();
    void graphBoundsAreTheItemsBounds();
    void jointDragWritesLinkAndTurnsDigits();
    void linkCannotBeDragged();
    void digitDragIntoCircle();
    void leverDragStopsAtJointRim();
    void nervePointDragLeavesChildrenOnScreen();
    void contextMenuFollowsSelection_data();
    void contextMenuFollowsSelection();
    void linkBonesMenu_data();
    void linkBonesMenu();
    void linkTypeEntriesFollowCategory();
    void createFirstLinkFromEmptyMorphology();
    void addLinkToJointAndToLink();
    void linkCommandsChangeRecordsAndCaption();
    void digitAndNerveCommands();
    void connectJointsLinksUnlinkedPairs();
    void connectJointsTakesTheTypeOfTheFirstLinkMade();
    void newPartsAreNeverHidden();
    void refusedDeletionChangesNothing_data();
    void refusedDeletionChangesNothing();
    void deletionRemovesRecordsAndItems_data();
    void deletionRemovesRecordsAndItems();

private:
    QTemporaryDir m_dir;
    DB m_db;
};

void MorphoGraphViewTest::initTestCase()
{
    // Opens a library in a temporary directory before any test runs; directory and database stay
    // open until the test object is destroyed.
    QVERIFY(Test::openLibrary(m_db, Test::createLibrary(m_dir)));
}

void MorphoGraphViewTest::rebuildPlacesItemsFromRecords()
{
    Fixture f;
    // The spy is attached after construction; building items from records must announce nothing,
    // checked by the zero count at the end.
    QSignalSpy changed(f.view.get(), &MorphoGraphView::signMorphologyChanged);
    // A at the origin, B 150 below it, C 150 to the right of B.
    QVERIFY(near(f.joint(0)->pos(), QPointF(0, 0)));
    QVERIFY(near(f.joint(1)->pos(), QPointF(0, -150)));
    QVERIFY(near(f.joint(2)->pos(), QPointF(150, -150)));
    // The link item sits at the midpoint of its joints, halfway between (0, 0) and (0, -150).
    QVERIFY(near(f.link(f.hand)->pos(), QPointF(0, -75)));
    QCOMPARE(f.link(f.hand)->caption(), QString("Hand"));
    // Digits 35 beyond their Dist from the link centre; the nerve root 33.
    QVERIFY(near(f.digit(0)->pos(), QPointF(-45, 0)));
    QVERIFY(near(f.digit(1)->pos(), QPointF(55, 0)));
    // Root at Dist 50 + 33 = 83 straight down; the child is 64 further down at -147, its Dist 50
    // plus 14.
    QVERIFY(near(f.rootItem()->pos(), QPointF(0, -83)));
    QVERIFY(near(f.rootItem()->childPoints().first()->pos(), QPointF(0, -147)));
    // B has two links: two levers; A one link: three.
    QCOMPARE(f.joint(1)->levers().size(), 2);
    QCOMPARE(f.joint(0)->levers().size(), 3);
    QCOMPARE(changed.count(), 0);
}

void MorphoGraphViewTest::openingLeavesMorphologyUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("damagedId");
    // Each row names a SavedMorphology kind; damagedId matters only for "damaged" rows.
    QTest::newRow("every part") << "rich" << 0;
    QTest::newRow("cycle with a sub joint on its last link") << "cycle" << 0;
    QTest::newRow("dangling references") << "damaged" << 1;
    QTest::newRow("joint without parameters") << "damaged" << 3;
    QTest::newRow("no parts") << "empty" << 0;
}

void MorphoGraphViewTest::openingLeavesMorphologyUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(int, damagedId);
    SavedMorphology saved(kind, damagedId);
    QVERIFY(saved.id > 0);
    // Two independent loads of the same record: one handed to the view, one left untouched as the
    // reference.
    Morphology opened(saved.id, &saved.db);
    const Morphology fresh(saved.id, &saved.db);
    {
        MorphoGraphView view(&opened, nullptr);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // fitView runs after the window is exposed, so the viewport has its real 400×300 size.
        view.fitView();
    }
    QVERIFY(opened.isEqual(fresh));
}

void MorphoGraphViewTest::graphBoundsAreTheItemsBounds_data()
{
    // Same rows as the opening test, so every kind of saved morphology, damaged ones included, is
    // checked here too.
    openingLeavesMorphologyUnchanged_data();
}

// What the list viewer computes without building the editor covers exactly
// what the editor's items cover.
void MorphoGraphViewTest::graphBoundsAreTheItemsBounds()
{
    QFETCH(QString, kind);
    QFETCH(int, damagedId);
    SavedMorphology saved(kind, damagedId);
    QVERIFY(saved.id > 0);
    Morphology morphology(saved.id, &saved.db);
    // graphBounds works from the records alone, while itemsBoundingRect comes from the items
    // actually built; all four edges must agree within 1e-9.
    const QRectF computed = MorphoGraphEditing::graphBounds(&morphology);
    const MorphoGraphView view(&morphology, nullptr);
    const QRectF built = view.scene()->itemsBoundingRect();
    const auto close = [](double a, double b) { return qAbs(a - b) < 1e-9; };
    QVERIFY2(close(computed.left(), built.left()) && close(computed.top(), built.top()) &&
                 close(computed.right(), built.right()) && close(computed.bottom(), built.bottom()),
             qPrintable(QStringLiteral("computed %1 %2 %3 %4, built %5 %6 %7 %8")
                            .arg(computed.left())
                            .arg(computed.top())
                            .arg(computed.right())
                            .arg(computed.bottom())
                            .arg(built.left())
                            .arg(built.top())
                            .arg(built.right())
                            .arg(built.bottom())));
    // Only the morphology with no parts gives an empty rectangle.
    QCOMPARE(computed.isEmpty(), kind == "empty");
}

void MorphoGraphViewTest::jointDragWritesLinkAndTurnsDigits()
{
    Fixture f;
    QSignalSpy changed(f.view.get(), &MorphoGraphView::signMorphologyChanged);
    // C dragged to within 3-4-5 of B: kept 50 from B, the thigh's Dist 0.
    f.joint(2)->setPos(f.joint(1)->pos() + QPointF(3, 4));
    QVERIFY(near(f.joint(2)->pos(), QPointF(30, -110)));
    QCOMPARE(f.thigh->dist(), 0.0);
    QVERIFY(near(f.thigh->ang(), std::atan2(4.0, 3.0)));
    QVERIFY(changed.count() > 0);

    // A dragged to the right of B: the hand turns from down to left, a
    // quarter turn clockwise, and its digits with it.
    f.joint(0)->setPos(QPointF(200, -150));
    QVERIFY(near(f.hand->dist(), 150));
    QVERIFY(near(f.hand->ang(), M_PI));
    QVERIFY(near(f.digits[0]->ang(), M_PI / 2));
    QVERIFY(near(f.digits[1]->ang(), 3 * M_PI / 2));
    // The link item moves to the new midpoint, and digit 0 ends 45 above it: Dist 10 + 35 along
    // π/2 from (100, -150).
    QVERIFY(near(f.link(f.hand)->pos(), QPointF(100, -150)));
    QVERIFY(near(f.digit(0)->scenePos(), QPointF(100, -105)));
}

void MorphoGraphViewTest::linkCannotBeDragged()
{
    Fixture f;
    // Copy of the whole morphology, compared with the records after the attempted drag.
    const Morphology before(f.morphology, true);
    MGLink* link = f.link(f.hand);
    const QPointF centre = link->pos();
    // The link item refuses the move: its position stays at the joints' midpoint and no record
    // changes.
    link->setPos(centre + QPointF(40, 40));
    QCOMPARE(link->pos(), centre);
    QVERIFY(f.morphology.isEqual(before));
}

void MorphoGraphViewTest::digitDragIntoCircle()
{
    Fixture f;
    // (0, 20) lies 20 from the link centre, inside the 35 circle, so Dist clamps to 0 while the
    // angle still follows the drag, giving π/2.
    f.digit(0)->setPos(QPointF(0, 20));
    QCOMPARE(f.digits[0]->dist(), 0.0);
    QVERIFY(near(f.digits[0]->ang(), M_PI / 2));
    // refresh redraws the link's items from its records, placing the digit back on the 35 circle.
    f.link(f.hand)->refresh();
    QVERIFY(near(f.digit(0)->pos(), QPointF(0, -35)));
}

void MorphoGraphViewTest::leverDragStopsAtJointRim()
{
    Fixture f;
    // A's only link points down: lever 0 points right (down + 90 degrees).
    MGJointLever* lever = f.joint(0)->levers().first();
    // The lever sits 51 from A's centre along the right-hand axis.
    QVERIFY(near(lever->pos(), QPointF(51, 0)));
    // Only the component along the lever's axis counts: the 12 across is dropped, and 30 along it
    // gives a parameter value of 30 - 11 = 19.
    lever->setPos(QPointF(30, 12));
    QVERIFY(near(f.joints[0]->params()[0]->value(), 19));
    QVERIFY(near(lever->pos(), QPointF(30, 0)));
    // 4 lies inside the joint's rim at 11, so the value clamps to 0 and the lever stops at 11.
    lever->setPos(QPointF(4, 0));
    QCOMPARE(f.joints[0]->params()[0]->value(), 0.0);
    QVERIFY(near(lever->pos(), QPointF(11, 0)));
}

void MorphoGraphViewTest::nervePointDragLeavesChildrenOnScreen()
{
    Fixture f;
    MGNervePoint* root = f.rootItem();
    MGNervePoint* child = root->childPoints().first();
    const QPointF childOnScreen = child->scenePos();
    // Moving the root to 83 at angle 0 gives Dist 83 - 33 = 50 and Ang 0; the child stays where it
    // was drawn, so its own Dist is rewritten as its new distance from the root, hypot(83, 147),
    // less 14.
    root->setPos(QPointF(83, 0));
    QVERIFY(near(f.root->dist(), 50));
    QCOMPARE(f.root->ang(), 0.0);
    QVERIFY(near(child->scenePos(), childOnScreen));
    QVERIFY(near(f.child->dist(), std::hypot(83.0, 147.0) - 14));
}

void MorphoGraphViewTest::contextMenuFollowsSelection_data()
{
    // Category 3 rows build the fixture with link types 13 and 14, whose menus lack the bone and
    // digit entries.
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QStringList>("menu");
    const QString del = "Delete selection";
    // With nothing selected, a morphology that has parts offers only view commands; an empty one
    // offers "Create link" instead, see createFirstLinkFromEmptyMorphology.
    QTest::newRow("nothing") << 1 << QStringList{} << QStringList{"Fit to window", "Save image..."};
    QTest::newRow("one joint") << 1 << QStringList{"joint"} << QStringList{"Add link", "|", del};
    QTest::newRow("one link") << 1 << QStringList{"hand"}
                              << QStringList{"Add link",
                                             "Change link type",
                                             "Change link side",
                                             "Change link bones",
                                             "Add digit",
                                             "Add nerve",
                                             "Reverse",
                                             "Invert",
                                             "|",
                                             del};
    QTest::newRow("one crustacean link")
        << 3 << QStringList{"hand"} << QStringList{"Add link",
                                                   "Change link type",
                                                   "Change link side",
                                                   "Add nerve",
                                                   "Reverse",
                                                   "Invert",
                                                   "|",
                                                   del};
    QTest::newRow("one digit") << 1 << QStringList{"digit"}
                               << QStringList{"Change digit type", "Reverse", "|", del};
    QTest::newRow("one crustacean digit") << 3 << QStringList{"digit"} << QStringList{"|", del};
    QTest::newRow("one nerve point")
        << 1 << QStringList{"point"} << QStringList{"Add nerve point", "|", del};
    QTest::newRow("one lever") << 1 << QStringList{"lever"} << QStringList{"|", del};
    // Two joints offer "Connect joints"; mixing a joint and a link leaves only deletion.
    QTest::newRow("joints") << 1 << QStringList{"joint", "joint2"}
                            << QStringList{"Connect joints", "|", del};
    QTest::newRow("links") << 1 << QStringList{"hand", "thigh"}
                           << QStringList{"Change link side", "Reverse", "Invert", "|", del};
    QTest::newRow("digits") << 1 << QStringList{"digit", "digit2"}
                            << QStringList{"Change digit type", "Reverse", "|", del};
    QTest::newRow("crustacean digits")
        << 3 << QStringList{"digit", "digit2"} << QStringList{"|", del};
    QTest::newRow("mixed") << 1 << QStringList{"joint", "hand"} << QStringList{"|", del};
}

void MorphoGraphViewTest::contextMenuFollowsSelection()
{
    QFETCH(int, category);
    QFETCH(QStringList, selection);
    QFETCH(QStringList, menu);
    Fixture f(category);
    // Names used in the data rows, mapped to the fixture's items; "lever" is B's first lever.
    const QHash<QString, QGraphicsItem*> items{
        {"joint", f.joint(0)},    {"joint2", f.joint(2)},
        {"hand", f.link(f.hand)}, {"thigh", f.link(f.thigh)},
        {"digit", f.digit(0)},    {"digit2", f.digit(1)},
        {"point", f.rootItem()},  {"lever", f.joint(1)->levers().first()}};
    // items.value gives null for an unknown name, so every name in the data rows must be a key
    // here.
    for (const QString& name : selection)
        items.value(name)->setSelected(true);
    QCOMPARE(texts(f.view->fillContextMenu()), menu);
}

void MorphoGraphViewTest::linkBonesMenu_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("bones");
    QTest::addColumn<QStringList>("entries");
    // The submenu lists every count from 0 up to a maximum set by the type, independent of the
    // current count; the coxa row has no entries at all.
    QTest::newRow("hand") << 3 << 8
                          << QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    QTest::newRow("thigh") << 4 << 0 << QStringList{"0", "1"};
    QTest::newRow("frog foot") << 12 << 5 << QStringList{"0", "1", "2", "3", "4", "5"};
    QTest::newRow("coxa") << 13 << 0 << QStringList{};
}

void MorphoGraphViewTest::linkBonesMenu()
{
    QFETCH(int, type);
    QFETCH(int, bones);
    QFETCH(QStringList, entries);
    // The morphology takes the link type's own category, so the type is valid in it.
    Morphology morphology(Catalogue::linkType(type)->category());
    morphology.addLink(Catalogue::linkType(type), morphology.addJoint(), morphology.addJoint(), 100,
                       0, true, false, false, bones);
    MorphoGraphView view(&morphology, nullptr);
    view.linkItem(morphology.links().first())->setSelected(true);
    const QMenu* menu = view.fillContextMenu();
    const QAction* submenu = Test::menuEntry(menu, "Change link bones");
    // A type with no bone entries gets no submenu at all rather than an empty one.
    QCOMPARE(submenu != nullptr, !entries.isEmpty());
    if (!submenu)
        return;
    QCOMPARE(texts(submenu->menu<QMenu*>()), entries);
    for (const QAction* action : submenu->menu<QMenu*>()->actions()) {
        // Each entry's data holds the count it sets; the link's current count is marked with the
        // red bullet, every other entry with the black one.
        QCOMPARE(action->data().toInt(), action->text().toInt());
        QVERIFY(sameIcon(action->icon(), action->data() == bones ? "bullet_red" : "bullet_black"));
    }
}

void MorphoGraphViewTest::linkTypeEntriesFollowCategory()
{
    Morphology salamander(Catalogue::category(1));
    MorphoGraphView view(&salamander, nullptr);
    // Separators count as actions, which is why index 4 is "Thigh" and index 8 is "Trunk".
    const QStringList names{"Upper arm", "Fore arm", "Hand", "|",    "Thigh",
                            "Shank",     "Foot",     "|",    "Trunk"};
    const QMenu* create = Test::menuEntry(view.fillContextMenu(), "Create link")->menu<QMenu*>();
    QCOMPARE(texts(create), names);
    QList<int> ids;
    // Separators carry no data and are skipped, leaving seven type ids in menu order.
    for (const QAction* action : create->actions())
        if (!action->isSeparator())
            ids.append(action->data().toInt());
    QCOMPARE(ids, (QList<int>{1, 2, 3, 4, 5, 6, 19}));
    // Icons differ per group: red on Thigh, orange on Trunk.
    QVERIFY(sameIcon(create->actions().at(4)->icon(), "bullet_red"));
    QVERIFY(sameIcon(create->actions().at(8)->icon(), "bullet_orange"));

    Morphology insect(Catalogue::category(4));
    MorphoGraphView insectView(&insect, nullptr);
    const QMenu* insectCreate =
        Test::menuEntry(insectView.fillContextMenu(), "Create link")->menu<QMenu*>();
    QCOMPARE(texts(insectCreate), (QStringList{"Coxa", "Trochanter", "Femur", "Tibia", "Tarsomere",
                                               "Pretarsus", "|", "Head", "Thorax", "Abdomen"}));
    QVERIFY(sameIcon(insectCreate->actions().last()->icon(), "bullet_purple"));

    // A morphology of no known category gets an empty "Create link".
    Morphology unknown;
    MorphoGraphView unknownView(&unknown, nullptr);
    QVERIFY(
        Test::menuEntry(unknownView.fillContextMenu(), "Create link")->menu<QMenu*>()->isEmpty());
}

void MorphoGraphViewTest::createFirstLinkFromEmptyMorphology()
{
    Morphology morphology(Catalogue::category(1));
    MorphoGraphView view(&morphology, nullptr);
    QSignalSpy changed(&view, &MorphoGraphView::signMorphologyChanged);
    QCOMPARE(texts(view.fillContextMenu()), QStringList{"Create link"});
    QVERIFY(choose(view, "Create link/Hand"));
    // One signal for the whole creation, though it makes two joints and a link.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(morphology.links().size(), 1);
    const Link* link = morphology.links().first();
    QCOMPARE(link->linkType()->id(), 3);
    // Dist 200 puts the joints 250 apart, since linked joints are drawn Dist + 50 apart.
    QCOMPARE(link->dist(), 200.0);
    QCOMPARE(link->ang(), Down);
    QCOMPARE(link->numBones(), 8);
    // Two joints 250 apart, one above the other.
    QVERIFY(near(view.jointItem(link->fromJoint())->pos(), QPointF(0, 0)));
    QVERIFY(near(view.jointItem(link->toJoint())->pos(), QPointF(0, -250)));
    QCOMPARE(view.linkItem(link)->caption(), QString("Hand"));
}

void MorphoGraphViewTest::addLinkToJointAndToLink()
{
    Fixture f;
    QSignalSpy changed(f.view.get(), &MorphoGraphView::signMorphologyChanged);
    // Selecting C alone gives the joint menu, whose "Add link" submenu lists link types by name.
    f.joint(2)->setSelected(true);
    QVERIFY(choose(*f.view, "Add link/Shank"));
    QCOMPARE(changed.count(), 1);
    const Link* added = f.morphology.links().last();
    QCOMPARE(added->fromJoint(), f.joints[2]);
    QCOMPARE(added->linkType()->id(), 5);
    // The new joint is drawn 200 below: the link's Dist follows the picture.
    QVERIFY(near(f.view->jointItem(added->toJoint())->pos(), QPointF(150, -350)));
    QVERIFY(near(added->dist(), 150));
    QCOMPARE(added->ang(), Down);

    // Cleared first so only the thigh is selected and the link form of "Add link" runs.
    f.view->scene()->clearSelection();
    f.link(f.thigh)->setSelected(true);
    QVERIFY(choose(*f.view, "Add link/Foot"));
    // Adding a link to a link creates a sub joint on it; its joint item names the thigh's item as
    // host and is the only entry in that item's sub joint list.
    const LinkSubJoint* subJoint = f.thigh->subJoints().first();
    MGJoint* start = f.view->jointItem(subJoint->joint());
    QCOMPARE(start->hostLink(), f.link(f.thigh));
    QCOMPARE(f.link(f.thigh)->subJointItems(), QList<MGJoint*>{start});
    // The thigh's own line takes 0 and pi around its centre (75, -150): the
    // branch starts a quarter of pi further on, 150 out, and goes on 150.
    const QPointF out = 150 * QPointF(std::cos(M_PI / 4), std::sin(M_PI / 4));
    QVERIFY(near(start->pos(), QPointF(75, -150) + out));
    const Link* branch = subJoint->joint()->links().first();
    QVERIFY(near(f.view->jointItem(branch->toJoint())->pos(), QPointF(75, -150) + 2 * out));
    // The branch is drawn 150 long, so its Dist is 150 - 50 = 100, at the same π/4 as its start.
    QVERIFY(near(branch->dist(), 100));
    QVERIFY(near(branch->ang(), M_PI / 4));
    QCOMPARE(branch->linkType()->id(), 6);
}

void MorphoGraphViewTest::linkCommandsChangeRecordsAndCaption()
{
    Fixture f;
    QSignalSpy changed(f.view.get(), &MorphoGraphView::signMorphologyChanged);
    MGLink* hand = f.link(f.hand);
    hand->setSelected(true);
    // A count other than the type's own adds a suffix to the caption, here "5b".
    QVERIFY(choose(*f.view, "Change link bones/5"));
    QCOMPARE(f.hand->numBones(), 5);
    QCOMPARE(hand->caption(), QString("Hand 5b"));
    // A new type brings its own default count: no suffix.
    QVERIFY(choose(*f.view, "Change link type/Thigh"));
    QCOMPARE(f.hand->linkType()->id(), 4);
    QCOMPARE(f.hand->numBones(), 1);
    QCOMPARE(hand->caption(), QString("Thigh"));

    // The hand stays selected, so the next three commands act on both links.
    f.link(f.thigh)->setSelected(true);
    QVERIFY(choose(*f.view, "Change link side/Left"));
    // "Left" leaves side() false on both links.
    QVERIFY(!f.hand->side() && !f.thigh->side());
    QVERIFY(choose(*f.view, "Invert"));
    QVERIFY(f.hand->inverted() && f.thigh->inverted());
    // Reversing mirrors the digits across the link (Ang 3pi/2).
    QVERIFY(choose(*f.view, "Reverse"));
    QVERIFY(f.hand->reversed() && f.thigh->reversed());
    QVERIFY(f.digits[0]->reversed());
    // Mirroring across the link angle gives 2·3π/2 - π = 2π, and the item is drawn Dist 10 + 35 =
    // 45 along it, at (45, 0).
    QVERIFY(near(f.digits[0]->ang(), 2 * Down - M_PI));
    QVERIFY(near(f.digit(0)->pos(), 45 * QPointF(std::cos(2 * M_PI), std::sin(2 * M_PI))));
    // Five commands on the selection: bones, type, side, invert and reverse, one signal each.
    QCOMPARE(changed.count(), 5);
}

void MorphoGraphViewTest::digitAndNerveCommands()
{
    Fixture f;
    f.digit(0)->setSelected(true);
    f.digit(1)->setSelected(true);
    // Both selected digits change together; the bone count follows the chosen digit type.
    QVERIFY(choose(*f.view, "Change digit type/Five-bone digit"));
    QCOMPARE(f.digits[0]->numBones(), 5);
    QCOMPARE(f.digits[1]->numBones(), 5);
    QVERIFY(choose(*f.view, "Reverse"));
    QVERIFY(f.digits[0]->reversed() && f.digits[1]->reversed());
    // Reversing digits leaves their link's own flag alone.
    QVERIFY(!f.hand->reversed());

    f.view->scene()->clearSelection();
    f.link(f.thigh)->setSelected(true);
    QVERIFY(choose(*f.view, "Add digit"));
    QVERIFY(choose(*f.view, "Add nerve"));
    QCOMPARE(f.link(f.thigh)->digitItems().size(), 1);
    // Dist 100 puts the new digit 100 + 35 = 135 from the thigh's centre, at π/8 off the thigh's
    // own direction.
    QCOMPARE(f.thigh->digits().first()->dist(), 100.0);
    // Beside the thigh's distal direction (0), which its line takes.
    QVERIFY(near(f.link(f.thigh)->digitItems().first()->pos(),
                 135 * QPointF(std::cos(M_PI / 8), std::sin(M_PI / 8))));
    QCOMPARE(f.link(f.thigh)->nerveItems().size(), 1);

    f.view->scene()->clearSelection();
    MGNervePoint* child = f.rootItem()->childPoints().first();
    child->setSelected(true);
    QVERIFY(choose(*f.view, "Add nerve point"));
    // Record and item gain the child together.
    QCOMPARE(f.child->children().size(), 1);
    QCOMPARE(child->childPoints().size(), 1);
    // 12 + 50 straight below its parent.
    QVERIFY(near(child->childPoints().first()->scenePos(), child->scenePos() + QPointF(0, -62)));
}

void MorphoGraphViewTest::connectJointsLinksUnlinkedPairs()
{
    Fixture f;
    QSignalSpy changed(f.view.get(), &MorphoGraphView::signMorphologyChanged);
    // A and C are not linked: one new link, drawn with its item.
    f.joint(0)->setSelected(true);
    f.joint(2)->setSelected(true);
    // Only pairs with no link between them are connected; A and C share none.
    QVERIFY(choose(*f.view, "Connect joints"));
    QCOMPARE(f.morphology.links().size(), 3);
    const Link* link = f.morphology.links().last();
    QVERIFY(f.link(link) != nullptr);
    // The type of the first joint's first link: A's hand or C's thigh.
    QCOMPARE(link->linkType()->id(), link->fromJoint() == f.joints[0] ? 3 : 4);
    QCOMPARE(changed.count(), 1);
    // Now linked: nothing new, but the change is still announced.
    QVERIFY(choose(*f.view, "Connect joints"));
    QCOMPARE(f.morphology.links().size(), 3);
    QCOMPARE(changed.count(), 2);
}

// X's links in the order made: Hand (at 2.0), Thigh (at 1.0); Y's: the fore
// arm from Q (seen from Y at 1.0 + pi), the upper arm (at 0.3). In angle
// order each joint's first is the other one.
void MorphoGraphViewTest::connectJointsTakesTheTypeOfTheFirstLinkMade()
{
    Morphology morphology(Catalogue::category(1));
    Joint* x = morphology.addJoint();
    Joint* p = morphology.addJoint();
    Joint* q = morphology.addJoint();
    Joint* y = morphology.addJoint();
    Joint* r = morphology.addJoint();
    // Every link here has Dist 100 and its type's default bone count; only type and angle vary.
    const auto link = [&](Joint* from, Joint* to, int type, double ang) {
        from->connectTo(Catalogue::linkType(type), to, 100, ang, true, false, false,
                        Catalogue::defaultNumBones(type));
    };
    link(x, p, 3, 2.0);
    link(x, q, 4, 1.0);
    link(q, y, 2, 1.0);
    link(y, r, 1, 0.3);
    MorphoGraphView view(&morphology, nullptr);
    view.resize(600, 600);
    // Shown and exposed so mouse clicks reach the items through the viewport.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const auto click = [&view](const Joint* joint, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, modifiers,
                          view.mapFromScene(view.jointItem(joint)->scenePos()));
    };
    // A plain click selects X; the Ctrl-click adds Y without clearing X.
    click(x, {});
    click(y, Qt::ControlModifier);
    QCOMPARE(view.scene()->selectedItems().size(), 2);
    QVERIFY(choose(view, "Connect joints"));
    QCOMPARE(morphology.links().size(), 5);
    const Link* made = morphology.links().last();
    // X's first made link is the Hand, type 3; Y's is the fore arm, type 2; either joint may be
    // fromJoint.
    QCOMPARE(made->linkType()->id(), made->fromJoint() == x ? 3 : 2);
}

// Links added to one joint, and digits added to one link, each stand where
// no earlier part does.
void MorphoGraphViewTest::newPartsAreNeverHidden()
{
    Fixture f;
    QList<QPointF> places;
    // Each round reselects C alone, adds a Shank and records where its new end joint is drawn.
    for (int i = 0; i < 3; ++i) {
        f.view->scene()->clearSelection();
        f.joint(2)->setSelected(true);
        QVERIFY(choose(*f.view, "Add link/Shank"));
        places.append(f.view->jointItem(f.morphology.links().last()->toJoint())->pos());
    }
    // Straight down first, then an eighth of a turn either way.
    const double directions[] = {Down, Down + M_PI / 4, Down - M_PI / 4};
    // Each end joint is 200 from C at (150, -150).
    for (int i = 0; i < 3; ++i)
        QVERIFY(near(places.at(i), QPointF(150, -150) + 200 * QPointF(std::cos(directions[i]),
                                                                      std::sin(directions[i]))));

    // The hand (Ang down) has digits at pi and 0: four new ones fan out
    // around its distal end.
    f.view->scene()->clearSelection();
    f.link(f.hand)->setSelected(true);
    // Four digits added one after another to the same link; each must land on an angle no earlier
    // digit holds.
    for (int i = 0; i < 4; ++i)
        QVERIFY(choose(*f.view, "Add digit"));
    // The link keeps its digits in angle order.
    QList<double> expected{
        0, M_PI, Down + M_PI / 8, Down - M_PI / 8, Down + M_PI / 4, Down - M_PI / 4};
    // Both lists are sorted before comparing, so only the set of angles is checked.
    std::sort(expected.begin(), expected.end());
    QList<double> angles;
    for (const Digit* digit : f.hand->digits())
        angles.append(digit->ang());
    std::sort(angles.begin(), angles.end());
    QCOMPARE(angles.size(), expected.size());
    for (int i = 0; i < angles.size(); ++i)
        QVERIFY2(near(angles.at(i), expected.at(i)), qPrintable(QString::number(angles.at(i))));
}

void MorphoGraphViewTest::refusedDeletionChangesNothing_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QString>("text");
    // In A -hand- B -thigh- C - D, B and C keep other links: the thigh's
    // deletion would cut the graph in two.
    QTest::newRow("one item") << QStringList{"thigh"}
                              << "The deletion of the selected element makes the morphology "
                                 "disconnected, which is not allowed.";
    QTest::newRow("several items") << QStringList{"thigh", "digit"}
                                   << "The deletion of the selected elements makes the "
                                      "morphology disconnected, which is not allowed.";
}

void MorphoGraphViewTest::refusedDeletionChangesNothing()
{
    QFETCH(QStringList, selection);
    QFETCH(QString, text);
    Fixture f;
    // The view is dropped before the link is added straight to the records and rebuilt afterwards,
    // so its items are built from A-B-C-D.
    f.view.reset();
    // C gains a second link, to a new joint D.
    f.morphology.addLink(Catalogue::linkType(1), f.joints[2], f.morphology.addJoint(), 100, 0, true,
                         false, false, 1);
    f.view = std::make_unique<MorphoGraphView>(&f.morphology, nullptr);
    // Snapshot and item count are taken before selecting, so any partial deletion shows in one of
    // them.
    const Morphology before(f.morphology, true);
    const qsizetype itemCount = f.view->scene()->items().size();
    // Captures prompts instead of showing dialogs; each call is recorded for the checks below.
    Test::ScriptedPrompt prompt;
    QSignalSpy changed(f.view.get(), &MorphoGraphView::signMorphologyChanged);
    const QHash<QString, QGraphicsItem*> items{{"thigh", f.link(f.thigh)}, {"digit", f.digit(0)}};
    for (const QString& name : selection)
        items.value(name)->setSelected(true);

    QVERIFY(choose(*f.view, "Delete selection"));
    // Exactly one prompt, titled as a disconnection, critical and offering only Cancel.
    QCOMPARE(prompt.titles(), QStringList{"Morphology disconnected"});
    QCOMPARE(prompt.last().text, text);
    QCOMPARE(prompt.last().icon, Prompt::Icon::Critical);
    QCOMPARE(prompt.last().buttons, QMessageBox::StandardButtons(QMessageBox::Cancel));
    // Records, items and the signal count are all as before the command.
    QVERIFY(f.morphology.isEqual(before));
    QCOMPARE(f.view->scene()->items().size(), itemCount);
    QCOMPARE(changed.count(), 0);
}

void MorphoGraphViewTest::deletionRemovesRecordsAndItems_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<int>("joints");
    QTest::addColumn<int>("links");
    // Which parts go with a selection is the editing rules' table; here the
    // items follow: one row with a joint and its link, one with parts on a
    // link. C has no other link: it goes with the thigh.
    QTest::newRow("end joint") << QStringList{"C"} << 2 << 1;
    // Parts on a link go without touching any joint or link.
    QTest::newRow("digit and nerve point") << QStringList{"digit", "point"} << 3 << 2;
}

void MorphoGraphViewTest::deletionRemovesRecordsAndItems()
{
    QFETCH(QStringList, selection);
    QFETCH(int, joints);
    QFETCH(int, links);
    Fixture f;
    // Installed so any prompt would be recorded; none may appear.
    Test::ScriptedPrompt prompt;
    QSignalSpy changed(f.view.get(), &MorphoGraphView::signMorphologyChanged);
    const QHash<QString, QGraphicsItem*> items{
        {"C", f.joint(2)}, {"digit", f.digit(0)}, {"point", f.rootItem()}};
    for (const QString& name : selection)
        items.value(name)->setSelected(true);
    QVERIFY(choose(*f.view, "Delete selection"));
    QVERIFY(prompt.calls.isEmpty());
    // One signal for the whole deletion.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(f.morphology.joints().size(), joints);
    QCOMPARE(f.morphology.links().size(), links);
    // Exactly the remaining records have items.
    int jointItems = 0, linkItems = 0;
    // Walks every scene item; dynamic_cast picks out joint and link items, so digit, nerve and
    // lever items are skipped here.
    for (QGraphicsItem* item : f.view->scene()->items()) {
        if (auto* joint = dynamic_cast<MGJoint*>(item)) {
            QVERIFY(f.morphology.joints().contains(joint->joint()));
            ++jointItems;
        } else if (auto* link = dynamic_cast<MGLink*>(item)) {
            QVERIFY(f.morphology.links().contains(link->link()));
            ++linkItems;
        }
    }
    QCOMPARE(jointItems, joints);
    QCOMPARE(linkItems, links);
    // Deleting digit 0 leaves one digit; deleting the nerve's root point removes the whole nerve,
    // record and item.
    if (selection.contains("digit")) {
        QCOMPARE(f.hand->digits().size(), 1);
        QCOMPARE(f.link(f.hand)->digitItems().size(), 1);
        QVERIFY(f.hand->nerves().isEmpty());
        QVERIFY(f.link(f.hand)->nerveItems().isEmpty());
    }
}

TESSORA_TEST_MAIN(MorphoGraphViewTest)
#include "MorphoGraphViewTest.moc"
