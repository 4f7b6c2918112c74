#include "AreaDesigner.h"

#include "ActionTreeEditing.h"
#include "AreaEdits.h"
#include "AreaPoint.h"
#include "ClipPathItem.h"
#include "Manipulation.h"
#include "ManipulationItem.h"
#include "MorphologyAction.h"
#include "ProductFixture.h"
#include "RelocateAction.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsItemGroup>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPen>
#include <QSignalSpy>
#include <QtMath>
#include <memory>

using namespace Tessora;
using namespace Tessora::Test;
using Kind = ManipulationAction::Kind;

Q_DECLARE_METATYPE(ManipulationAction::Kind)

namespace {

const QColor Red(255, 0, 0);

// A right triangle with its right angle at the origin: tells a mirror apart.
const QPolygonF Triangle{QPointF(0, 0), QPointF(200, 0), QPointF(0, 200)};

const QPolygonF Square{QPointF(50, 50), QPointF(-50, 50), QPointF(-50, -50), QPointF(50, -50)};

QStringList menuTexts(const QWidget& view)
{
    QStringList texts;
    for (const QAction* action : view.actions())
        texts.append(action->text());
    return texts;
}

QAction* menuEntry(const QWidget& view, const QString& text)
{
    for (QAction* action : view.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

bool choose(QWidget& view, const QString& text)
{
    QAction* action = menuEntry(view, text);
    if (action)
        action->trigger();
    return action;
}

QPolygonF handlePositions(const AreaDesigner& designer)
{
    QPolygonF positions;
    for (const AreaPoint* handle : designer.handles())
        positions.append(handle->pos());
    return positions;
}

bool near(const QRectF& a, const QRectF& b)
{
    return qAbs(a.left() - b.left()) < 1e-6 && qAbs(a.top() - b.top()) < 1e-6 &&
           qAbs(a.right() - b.right()) < 1e-6 && qAbs(a.bottom() - b.bottom()) < 1e-6;
}

// Where the product draws its graft: the dotted outline that follows it.
QRectF productGraftRect(QGraphicsScene& scene)
{
    for (QGraphicsItem* item : scene.items()) {
        auto* outline = qgraphicsitem_cast<QGraphicsPathItem*>(item);
        if (outline && outline->pen().style() == Qt::DotLine)
            return outline->sceneTransform().map(outline->path()).boundingRect();
    }
    return QRectF();
}

QRectF designerGraftRect(const AreaDesigner& designer)
{
    const ClipPathItem* clip = designer.graftClip();
    return clip->sceneTransform().map(clip->shape()).boundingRect();
}

// Where the middle of the graft's cut area is drawn, however it is turned or
// mirrored.
QPointF designerGraftCentre(const AreaDesigner& designer)
{
    const ClipPathItem* clip = designer.graftClip();
    return clip->sceneTransform().map(clip->boundingRect().center());
}

bool near(const QPointF& a, const QPointF& b)
{
    return QLineF(a, b).length() < 1e-6;
}

// A manipulation whose selector shows the fixture cartoon "A" (a 200 by 200
// triangle), and a designer of the kind on a new action after it.
struct DesignerCase
{
    explicit DesignerCase(Kind kind, bool square = true) : manipulation(nullptr, nullptr)
    {
        static_cast<MorphologyAction*>(manipulation.rootAction())
            ->setMorphology(namedMorphology(QStringLiteral("A")));
        cartoons.add("A", Triangle, Red);
        action = addActionAfter(manipulation, kind, manipulation.rootAction(), nullptr);
        if (!square)
            setArea(action, QPolygonF());
        designer = std::make_unique<AreaDesigner>(kind, nullptr, cartoons.builder());
        designer->resize(500, 500);
        designer->setAreaAction(action);
    }

    RelocateAction* relocate() const { return static_cast<RelocateAction*>(action); }

    // A graft of the triangle's corner (0, 0), (40, 0), (0, 40), placed and shown.
    void placeGraft(const QPointF& vect, double rot, bool reversed)
    {
        setArea(action, QPolygonF{QPointF(0, 0), QPointF(40, 0), QPointF(0, 40)});
        relocate()->setVect(vect);
        relocate()->setRot(rot);
        relocate()->setReversed(reversed);
        designer->setAreaAction(action);
    }
    // Mouse events need the view on screen, shortcuts an active window.
    bool show()
    {
        designer->show();
        designer->activateWindow();
        const bool active = QTest::qWaitForWindowActive(designer.get());
        designer->fitView();
        return active;
    }

    void select(std::initializer_list<int> handles)
    {
        designer->scene()->clearSelection();
        for (int i : handles)
            designer->handles().at(i)->setSelected(true);
    }

    QRectF productGraft()
    {
        QGraphicsScene scene;
        scene.addItem(new ManipulationItem(manipulation.rootAction(), cartoons.builder()));
        return productGraftRect(scene);
    }

    void mouse(QEvent::Type type, const QPointF& scenePoint, Qt::MouseButtons buttons)
    {
        const QPointF at = designer->mapFromScene(scenePoint);
        QMouseEvent event(type, at, designer->viewport()->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(designer->viewport(), &event);
    }
    void drag(const QPointF& from, const QPointF& to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    FixtureCartoons cartoons;
    Manipulation manipulation;
    ManipulationAction* action;
    std::unique_ptr<AreaDesigner> designer;
};

} // namespace

class AreaDesignerTest : public QObject
{
    Q_OBJECT

private slots:
    void defaultSquareAndItsVeil_data();
    void defaultSquareAndItsVeil();
    void menuFollowsTheSelection_data();
    void menuFollowsTheSelection();
    void addPointInsertsAfterTheSelectedVertex_data();
    void addPointInsertsAfterTheSelectedVertex();
    void removingSeveralHandles();
    void draggingAHandleWritesTheVertex();
    void editsGoThroughTheGivenEdits();
    void reverseGraftTwiceIsANoOp();
    void reverseGraftKeepsItsCentre_data();
    void reverseGraftKeepsItsCentre();
    void rotateGraftAsksTheAngle();
    void cursorTellsWhereATurnStarts();
    void graftCoincidesWithTheProduct();
    void draggingTheGraftWritesVect();
    void turningTheGraftFollowsTheMouse_data();
    void turningTheGraftFollowsTheMouse();
    void pressOnAHandleDragsItsVertex_data();
    void pressOnAHandleDragsItsVertex();
};

void AreaDesignerTest::defaultSquareAndItsVeil_data()
{
    QTest::addColumn<Kind>("kind");
    // Whether the veil covers a point inside the square and one of the piece
    // outside it.
    QTest::addColumn<bool>("veilInside");
    QTest::addColumn<bool>("veilOutside");
    QTest::newRow("crop pales the outside") << Kind::Crop << false << true;
    QTest::newRow("remove pales the polygon") << Kind::Remove << true << false;
    QTest::newRow("irradiation marks the polygon") << Kind::Irradiation << true << false;
}

void AreaDesignerTest::defaultSquareAndItsVeil()
{
    QFETCH(Kind, kind);
    QFETCH(bool, veilInside);
    QFETCH(bool, veilOutside);

    DesignerCase c(kind);
    QCOMPARE(handlePositions(*c.designer), Square);
    QCOMPARE(c.designer->outline(), Square);
    const QPolygonF veil = c.designer->veil();
    QCOMPARE(veil.containsPoint(QPointF(10, 10), Qt::OddEvenFill), veilInside);
    QCOMPARE(veil.containsPoint(QPointF(150, 20), Qt::OddEvenFill), veilOutside);
    if (kind == Kind::Crop)
        // The triangle's rectangle, grown by one on every side.
        QCOMPARE(veil.boundingRect(), QRectF(-1, -1, 202, 202));
}

void AreaDesignerTest::menuFollowsTheSelection_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("square");
    QTest::addColumn<QString>("removePoints");
    QTest::addColumn<QString>("removePointsKey");
    QTest::addColumn<QStringList>("always");
    QTest::newRow("crop") << Kind::Crop << "Create &square crop"
                          << "Remove points"
                          << "Ctrl+R" << QStringList();
    QTest::newRow("remove") << Kind::Remove << "Create &square cut"
                            << "&Remove points"
                            << "Ctrl+R" << QStringList();
    QTest::newRow("irradiation") << Kind::Irradiation << "Create &square irradiation"
                                 << "Remove points"
                                 << "Ctrl+R" << QStringList();
    QTest::newRow("relocate") << Kind::Relocate << "Create &square cut"
                              << "Remove points"
                              << "Ctrl+V" << QStringList{"Reverse graft", "Rotate graft..."};
}

void AreaDesignerTest::menuFollowsTheSelection()
{
    QFETCH(Kind, kind);
    QFETCH(QString, square);
    QFETCH(QString, removePoints);
    QFETCH(QString, removePointsKey);
    QFETCH(QStringList, always);

    DesignerCase c(kind, false);
    QCOMPARE(menuTexts(*c.designer), always + QStringList{square});
    QVERIFY(choose(*c.designer, square));
    QCOMPARE(c.action->polygon(), QVector<QPointF>(Square));
    QCOMPARE(c.designer->handles().size(), 4);
    QCOMPARE(menuTexts(*c.designer), always + QStringList{"Save image..."});

    c.select({1});
    QCOMPARE(menuTexts(*c.designer), always + QStringList({"&Add point", "&Remove point"}));
    QCOMPARE(menuEntry(*c.designer, "&Remove point")->shortcut(), QKeySequence("Ctrl+R"));
    c.select({1, 2});
    QCOMPARE(menuTexts(*c.designer), always + QStringList{removePoints});
    QCOMPARE(menuEntry(*c.designer, removePoints)->shortcut(), QKeySequence(removePointsKey));
}

void AreaDesignerTest::addPointInsertsAfterTheSelectedVertex_data()
{
    QTest::addColumn<QPolygonF>("polygon");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QPolygonF>("expected");
    // Where the point goes is the action-tree edits' rule (tested there); the
    // designer's row checks that its handles, outline and record follow.
    QTest::newRow("last vertex: halfway back to the first")
        << Square << 3 << QPolygonF(Square + QPolygonF{QPointF(50, 0)});
}

void AreaDesignerTest::addPointInsertsAfterTheSelectedVertex()
{
    QFETCH(QPolygonF, polygon);
    QFETCH(int, selected);
    QFETCH(QPolygonF, expected);

    DesignerCase c(Kind::Crop);
    setArea(c.action, polygon);
    c.designer->reload();
    c.select({selected});
    QSignalSpy changed(c.designer.get(), &AreaDesigner::areaChanged);
    QVERIFY(choose(*c.designer, "&Add point"));
    QCOMPARE(c.action->polygon(), QVector<QPointF>(expected));
    QCOMPARE(handlePositions(*c.designer), expected);
    QCOMPARE(c.designer->outline(), expected);
    QCOMPARE(changed.size(), 1);
    // The handle that was selected stays so.
    QVERIFY(c.designer->handles().at(selected)->isSelected());
}

void AreaDesignerTest::removingSeveralHandles()
{
    DesignerCase c(Kind::Crop);
    c.select({0, 3, 2});
    QVERIFY(choose(*c.designer, "Remove points"));
    QCOMPARE(c.action->polygon(), QVector<QPointF>{QPointF(-50, 50)});
    QCOMPARE(handlePositions(*c.designer), QPolygonF{QPointF(-50, 50)});
    // A one-vertex polygon cuts nothing out: the whole piece is paled.
    QVERIFY(c.designer->veil().containsPoint(QPointF(10, 10), Qt::OddEvenFill));
    QCOMPARE(menuTexts(*c.designer), QStringList{"Save image..."});
}

void AreaDesignerTest::draggingAHandleWritesTheVertex()
{
    DesignerCase c(Kind::Remove);
    QSignalSpy changed(c.designer.get(), &AreaDesigner::areaChanged);
    c.designer->handles().at(2)->setPos(-80, -20);
    QCOMPARE(c.action->areaPoints().at(2)->point(), QPointF(-80, -20));
    QCOMPARE(c.designer->outline().at(2), QPointF(-80, -20));
    QCOMPARE(c.designer->veil().at(2), QPointF(-80, -20));
    QCOMPARE(changed.size(), 1);
}

// A dialog can take the edits over; the designer redraws from the action.
void AreaDesignerTest::editsGoThroughTheGivenEdits()
{
    struct CountingEdits : AreaEdits
    {
        void removePoints(ManipulationAction* action,
                          const QList<ActionAreaPoint*>& points) override
        {
            ++removals;
            AreaEdits::removePoints(action, points);
        }
        void movePoint(ActionAreaPoint*, const QPointF&) override { ++refusedMoves; }
        int removals = 0;
        int refusedMoves = 0;
    } edits;

    DesignerCase c(Kind::Crop);
    c.designer->setEdits(&edits);
    c.select({1});
    QVERIFY(choose(*c.designer, "&Remove point"));
    QCOMPARE(edits.removals, 1);
    QCOMPARE(c.designer->handles().size(), 3);

    c.designer->handles().at(0)->setPos(0, 0);
    QCOMPARE(edits.refusedMoves, 1);
    QCOMPARE(c.action->areaPoints().at(0)->point(), QPointF(50, 50));
    QCOMPARE(c.designer->outline().at(0), QPointF(50, 50));
}

void AreaDesignerTest::reverseGraftTwiceIsANoOp()
{
    DesignerCase c(Kind::Relocate);
    c.relocate()->setVect(QPointF(300, 0));
    c.designer->setAreaAction(c.action);
    const QTransform before = c.designer->graftClip()->sceneTransform();
    QVERIFY(choose(*c.designer, "Reverse graft"));
    QVERIFY(c.relocate()->reversed());
    QVERIFY(c.designer->graftClip()->sceneTransform() != before);
    QVERIFY(choose(*c.designer, "Reverse graft"));
    QVERIFY(!c.relocate()->reversed());
    QCOMPARE(c.designer->graftClip()->sceneTransform(), before);
}

void AreaDesignerTest::reverseGraftKeepsItsCentre_data()
{
    QTest::addColumn<double>("rot");
    QTest::addColumn<bool>("reversed");
    QTest::newRow("plain") << 0.0 << false;
    QTest::newRow("turned") << M_PI / 3 << false;
    QTest::newRow("turned and reversed") << 2.0 << true;
}

// Ctrl+G flips the graft where it lies; the stored product shows it there too.
void AreaDesignerTest::reverseGraftKeepsItsCentre()
{
    QFETCH(double, rot);
    QFETCH(bool, reversed);
    DesignerCase c(Kind::Relocate);
    c.placeGraft(QPointF(300, 0), rot, reversed);
    QVERIFY(c.show());
    const QPointF centre = designerGraftCentre(*c.designer);

    QTest::keyClick(c.designer.get(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(c.relocate()->reversed(), !reversed);
    QCOMPARE(c.relocate()->rot(), rot);
    const QPointF flipped = designerGraftCentre(*c.designer);
    QVERIFY2(near(centre, flipped),
             qPrintable(QStringLiteral("%1 %2").arg(flipped.x()).arg(flipped.y())));
    QVERIFY(near(designerGraftRect(*c.designer), c.productGraft()));
}

// "Rotate graft..." (Ctrl+T) asks the graft's angle, and turns it about its
// centre; a text that is no angle changes nothing.
void AreaDesignerTest::rotateGraftAsksTheAngle()
{
    DesignerCase c(Kind::Relocate);
    c.placeGraft(QPointF(300, 0), 0, false);
    QVERIFY(c.show());
    QVERIFY(menuTexts(*c.designer).contains("Rotate graft..."));
    // The graft is the triangle (0, 0), (40, 0), (0, 40) moved to (300, 0):
    // its rectangle's centre is (320, 20).
    QVERIFY(near(designerGraftRect(*c.designer), QRectF(300, 0, 40, 40)));

    Test::ScriptedPrompt prompt;
    prompt.stringAnswers << QStringLiteral("90") << QStringLiteral("ninety") << std::nullopt;
    QTest::keyClick(c.designer.get(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(prompt.calls.size(), 1);
    QCOMPARE(prompt.calls.at(0).title, QStringLiteral("Rotate graft"));
    QCOMPARE(prompt.calls.at(0).text, QStringLiteral("Angle in degrees, counter-clockwise:"));
    QCOMPARE(prompt.calls.at(0).initial, QStringLiteral("0.0"));
    QVERIFY(qAbs(c.relocate()->rot() - M_PI / 2) < 1e-12);
    // A quarter turn counter-clockwise about (320, 20): the triangle's legs
    // now run from (340, 0) up to (340, 40) and left to (300, 0).
    QVERIFY(near(designerGraftRect(*c.designer), QRectF(300, 0, 40, 40)));
    QVERIFY(near(c.productGraft(), QRectF(300, 0, 40, 40)));
    const QPointF corner = c.designer->graftClip()->sceneTransform().map(QPointF(0, 0));
    QVERIFY2(QLineF(corner, QPointF(340, 0)).length() < 1e-6,
             qPrintable(QStringLiteral("%1 %2").arg(corner.x()).arg(corner.y())));

    const QPointF vect = c.relocate()->vect();
    QTest::keyClick(c.designer.get(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(prompt.calls.at(1).initial, QStringLiteral("90.0"));
    QCOMPARE(prompt.last().title, QStringLiteral("Rotate graft"));
    QCOMPARE(prompt.last().text, QStringLiteral("\"ninety\" is not an angle in degrees."));
    QTest::keyClick(c.designer.get(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(prompt.calls.size(), 4);
    QVERIFY(qAbs(c.relocate()->rot() - M_PI / 2) < 1e-12);
    QCOMPARE(c.relocate()->vect(), vect);
}

// A turn starts only from the empty background with nothing selected: the
// pointer shows a turn there, a hand over the graft, and nothing otherwise.
void AreaDesignerTest::cursorTellsWhereATurnStarts()
{
    DesignerCase c(Kind::Relocate);
    c.placeGraft(QPointF(300, 0), 0, false);
    QVERIFY(c.show());
    QWidget* viewport = c.designer->viewport();

    c.mouse(QEvent::MouseMove, QPointF(150, 300), Qt::NoButton);
    QCOMPARE(viewport->cursor().shape(), Qt::BitmapCursor);
    QVERIFY(!viewport->cursor().pixmap().isNull());
    c.mouse(QEvent::MouseMove, QPointF(310, 10), Qt::NoButton);
    QCOMPARE(viewport->cursor().shape(), Qt::OpenHandCursor);
    c.mouse(QEvent::MouseMove, QPointF(150, 300), Qt::NoButton);
    QCOMPARE(viewport->cursor().shape(), Qt::BitmapCursor);

    c.select({1});
    c.mouse(QEvent::MouseMove, QPointF(150, 301), Qt::NoButton);
    QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
}

// The designer used to mirror the graft about its clip's own rectangle and
// the product about the rectangle of the graft's group; both now make the
// graft by one rule.
void AreaDesignerTest::graftCoincidesWithTheProduct()
{
    DesignerCase c(Kind::Relocate);
    c.placeGraft(QPointF(300, 0), M_PI / 2, true);

    // Turned a quarter, (x, y) -> (-y, x), mirrored about the middle of the
    // graft's rectangle (x -> 40 - x), moved by (300, 0): (x, y) -> (340 + y,
    // x), so the graft's triangle covers (340, 0) to (380, 40).
    const QRectF expected(340, 0, 40, 40);
    QVERIFY(near(designerGraftRect(*c.designer), expected));
    QVERIFY(near(c.productGraft(), expected));
}

void AreaDesignerTest::draggingTheGraftWritesVect()
{
    DesignerCase c(Kind::Relocate);
    c.placeGraft(QPointF(300, 0), M_PI / 2, true);
    QVERIFY(c.show());

    QSignalSpy changed(c.designer.get(), &AreaDesigner::areaChanged);
    // A point of the graft, as the previous test places it.
    c.drag(QPointF(350, 10), QPointF(380, 50));
    QVERIFY(changed.size() > 0);
    const QPointF moved = c.relocate()->vect();
    // The view rounds to its pixels.
    QVERIFY2(qAbs(moved.x() - 330) < 2 && qAbs(moved.y() - 40) < 2,
             qPrintable(QStringLiteral("%1 %2").arg(moved.x()).arg(moved.y())));
    QCOMPARE(c.designer->graftGroup()->pos(), moved);
    QVERIFY(near(designerGraftRect(*c.designer), c.productGraft()));
}

void AreaDesignerTest::turningTheGraftFollowsTheMouse_data()
{
    QTest::addColumn<bool>("reversed");
    QTest::newRow("plain") << false;
    QTest::newRow("reversed") << true;
}

void AreaDesignerTest::turningTheGraftFollowsTheMouse()
{
    QFETCH(bool, reversed);

    DesignerCase c(Kind::Relocate);
    c.placeGraft(QPointF(100, 300), 0, reversed);
    QVERIFY(c.show());
    const QTransform before = c.designer->graftClip()->sceneTransform();
    const QPointF centre = designerGraftCentre(*c.designer);
    if (!reversed)
        QVERIFY(near(centre, QPointF(120, 320)));

    // A quarter turn counter-clockwise about the graft's centre, started on
    // the empty background.
    c.drag(centre + QPointF(100, 0), centre + QPointF(0, 100));
    QVERIFY2(qAbs(c.relocate()->rot() - (reversed ? -M_PI / 2 : M_PI / 2)) < 0.05,
             qPrintable(QString::number(c.relocate()->rot())));

    // Whatever the mirror, the picture of the graft turned with the mouse: its
    // directions are those before, turned a quarter counter-clockwise.
    const QTransform after = c.designer->graftClip()->sceneTransform();
    const QLineF edge(QPointF(0, 0), QPointF(40, 0));
    const QLineF was = before.map(edge);
    const QLineF now = after.map(edge);
    QVERIFY2(qAbs(was.angleTo(now) - 270) < 3, qPrintable(QString::number(was.angleTo(now))));
    QVERIFY(near(designerGraftRect(*c.designer), c.productGraft()));
    // It turned in place.
    QVERIFY(near(designerGraftCentre(*c.designer), centre));

    // The turn ends with the release: the mouse moving on leaves the graft.
    const double turned = c.relocate()->rot();
    c.mouse(QEvent::MouseMove, QPointF(0, 300), Qt::NoButton);
    QCOMPARE(c.relocate()->rot(), turned);
}

void AreaDesignerTest::pressOnAHandleDragsItsVertex_data()
{
    QTest::addColumn<QPointF>("vect");
    QTest::newRow("graft beside its cut") << QPointF(300, 0);
    QTest::newRow("graft still on its cut") << QPointF(0, 0);
}

// The handles lie under the veiled polygon, and maybe under the graft: a press
// on one drags its vertex, and neither turns nor moves the graft.
void AreaDesignerTest::pressOnAHandleDragsItsVertex()
{
    QFETCH(QPointF, vect);
    DesignerCase c(Kind::Relocate);
    c.placeGraft(vect, 0, false);
    QVERIFY(c.show());

    c.drag(QPointF(40, 0), QPointF(70, 30));
    const QPointF vertex = c.designer->handles().at(1)->pos();
    QVERIFY2(qAbs(vertex.x() - 70) < 2 && qAbs(vertex.y() - 30) < 2,
             qPrintable(QStringLiteral("%1 %2").arg(vertex.x()).arg(vertex.y())));
    QCOMPARE(c.action->polygon().at(1), vertex);
    QCOMPARE(c.relocate()->rot(), 0.0);
    QCOMPARE(c.relocate()->vect(), vect);
}

TESSORA_TEST_MAIN(AreaDesignerTest)
#include "AreaDesignerTest.moc"
