#include "ReverseDesigner.h"

#include "Manipulation.h"
#include "MorphologyAction.h"
#include "ProductFixture.h"
#include "ReverseAction.h"
#include "TestSupport.h"

#include <QGraphicsScene>
#include <QTest>
#include <algorithm>

using namespace Tessora;
using namespace Tessora::Test;

class ReverseDesignerTest : public QObject
{
    Q_OBJECT

private slots:
    // The designer shows the reversed piece, below anything drawn over it,
    // and holds one picture however often it is set.
    void showsTheReversedPiece()
    {
        FixtureCartoons cartoons;
        // A right triangle with its right angle at the origin: mirrored about
        // x = 50 it has it at (100, 0).
        cartoons.add(QStringLiteral("A"), {QPointF(0, 0), QPointF(100, 0), QPointF(0, 100)},
                     Qt::red);
        Manipulation manipulation(nullptr, nullptr);
        static_cast<MorphologyAction*>(manipulation.rootAction())
            ->setMorphology(namedMorphology(QStringLiteral("A")));
        ReverseAction* reverse = manipulation.addReverseAction(manipulation.actions().first());

        ReverseDesigner designer(nullptr, cartoons.builder());
        designer.setReverseAction(reverse);
        designer.setReverseAction(reverse);
        const QList<QGraphicsItem*> items = designer.scene()->items();
        QCOMPARE(std::count_if(items.begin(), items.end(),
                               [](QGraphicsItem* item) { return !item->parentItem(); }),
                 1);
        QCOMPARE(designer.item()->zValue(), -1.0);
        QCOMPARE(colourAt(*designer.scene(), QPointF(90, 5)).red(), 255);
        QCOMPARE(colourAt(*designer.scene(), QPointF(10, 80)).alpha(), 0);

        designer.clear();
        QVERIFY(designer.scene()->items().isEmpty());
        QVERIFY(!designer.reverseAction());
    }
};

TESSORA_TEST_MAIN(ReverseDesignerTest)
#include "ReverseDesignerTest.moc"
