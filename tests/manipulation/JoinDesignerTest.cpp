#include "JoinDesigner.h"

#include "AreaEdits.h"
#include "JoinAction.h"
#include "Manipulation.h"
#include "MorphologyAction.h"
#include "ProductFixture.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <QtMath>

using namespace Tessora;
using namespace Tessora::Test;

namespace {

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);

// Records every placement it is handed, then applies it.
class RecordingEdits : public AreaEdits
{
public:
    void placeJoin(JoinAction* join, const QPointF& position, double rotationDegrees) override
    {
        placements.append({position, rotationDegrees});
        AreaEdits::placeJoin(join, position, rotationDegrees);
    }
    QList<QPair<QPointF, double>> placements;
};

} // namespace

class JoinDesignerTest : public QObject
{
    Q_OBJECT

private:
    // A selector of "A" (a red square) joined with "B" (a blue bar).
    struct JoinCase
    {
        JoinCase() : manipulation(nullptr, nullptr)
        {
            cartoons.add(QStringLiteral("A"), rectPolygon(0, 0, 100, 100), Red);
            cartoons.add(QStringLiteral("B"), rectPolygon(0, 0, 40, 10), Blue);
            static_cast<MorphologyAction*>(manipulation.rootAction())
                ->setMorphology(namedMorphology(QStringLiteral("A")));
            join = manipulation.addJoinAction(manipulation.actions().first(),
                                              namedMorphology(QStringLiteral("B")));
            designer.resize(400, 400);
            designer.setEdits(&edits);
        }
        FixtureCartoons cartoons;
        Manipulation manipulation;
        JoinAction* join;
        RecordingEdits edits;
        JoinDesigner designer{nullptr, cartoons.builder()};
    };

private slots:
    // A fresh join shows the second piece over the first at the origin,
    // unturned; showing it is no edit.
    void freshJoinOverlaysTheSecondPiece()
    {
        JoinCase c;
        QSignalSpy changed(&c.designer, &JoinDesigner::joinChanged);
        c.designer.setJoinAction(c.join);
        QCoreApplication::processEvents();
        QVERIFY(c.designer.secondPiece()->flags() & QGraphicsItem::ItemIsMovable);
        QVERIFY(!(c.designer.firstPiece()->flags() & QGraphicsItem::ItemIsMovable));
        QCOMPARE(c.designer.secondPiece()->pos(), QPointF(0, 0));
        QCOMPARE(c.designer.secondPiece()->rotation(), 0.0);
        QCOMPARE(colourAt(*c.designer.scene(), QPointF(20, 5)), Blue);
        QCOMPARE(colourAt(*c.designer.scene(), QPointF(60, 60)), Red);
        QVERIFY(c.edits.placements.isEmpty());
        QCOMPARE(changed.size(), 0);
    }

    // Moving the second piece writes vect() and rot(); reopening shows it
    // where it was left.
    void movesReachTheJoin()
    {
        JoinCase c;
        c.designer.setJoinAction(c.join);
        QSignalSpy changed(&c.designer, &JoinDesigner::joinChanged);
        c.designer.secondPiece()->setPos(70, -20);
        c.designer.secondPiece()->setRotation(90);
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(c.join->vect(), QPointF(70, -20));
        QCOMPARE(c.join->rot(), M_PI / 2);
        QCOMPARE(c.edits.placements.size(), 1);

        c.designer.clear();
        QVERIFY(!c.designer.secondPiece());
        c.designer.setJoinAction(c.join);
        QCOMPARE(c.designer.secondPiece()->pos(), QPointF(70, -20));
        QCOMPARE(c.designer.secondPiece()->rotation(), 90.0);
    }

    // Dragging beside the second piece turns it about its position by the
    // angle swept: a quarter turn from +x to +y of the scene.
    void dragBesideTurnsTheSecondPiece()
    {
        JoinCase c;
        c.join->setVect(QPointF(200, 200));
        c.designer.setJoinAction(c.join);
        c.designer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c.designer));
        QWidget* viewport = c.designer.viewport();
        const QPoint start = c.designer.mapFromScene(QPointF(260, 200));
        const QPoint end = c.designer.mapFromScene(QPointF(200, 260));
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        QTest::mouseMove(viewport, end);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
        QVERIFY(qAbs(c.designer.secondPiece()->rotation() - 90) < 2);
        // Released, later moves turn nothing.
        QTest::mouseMove(viewport, start);
        QVERIFY(qAbs(c.designer.secondPiece()->rotation() - 90) < 2);
        QTRY_VERIFY(qAbs(c.join->rot() - M_PI / 2) < 0.04);
        QCOMPARE(c.join->vect(), QPointF(200, 200));
    }
};

TESSORA_TEST_MAIN(JoinDesignerTest)
#include "JoinDesignerTest.moc"
