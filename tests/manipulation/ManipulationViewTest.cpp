/*
 * Checks that ManipulationView keeps exactly one top-level item for the product. That item is
 * rebuilt when the tree changes and updateManipulation is called, or when setManipulation swaps
 * the manipulation. clear drops both the manipulation and the item.
 */
#include "ManipulationView.h"

#include "ActionTreeEditing.h"
#include "Catalogue.h"
#include "DB.h"
#include "Manipulation.h"
#include "ManipulationItem.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGraphicsScene>
#include <memory>

using namespace Tessora;

namespace {

// Counts only items without a parent, so the product's own children are left out. The count stays
// at one only if each rebuild removes the old item.
qsizetype topLevel(const ManipulationView& view)
{
    qsizetype count = 0;
    for (const QGraphicsItem* item : view.scene()->items())
        count += item->parentItem() ? 0 : 1;
    return count;
}

} // namespace

// The view shows one product of the manipulation it was given, built anew
// from the action tree whenever it is set or updated.
class ManipulationViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { Catalogue::clearCatalogue(); }
    void productFollowsTheTree();
    void clearForgetsTheManipulation();

private:
    QTemporaryDir m_dir;
    DB m_db;
    std::unique_ptr<Morphology> m_arm;
};

void ManipulationViewTest::initTestCase()
{
    QVERIFY(Test::openLibrary(m_db, Test::createLibrary(m_dir)));
    m_arm.reset(Test::saveMorphology(&m_db, QStringLiteral("Wild Type arm")));
}

void ManipulationViewTest::productFollowsTheTree()
{
    Manipulation manipulation(&m_db, Catalogue::category(1));
    ManipulationView view(&manipulation);
    QCOMPARE(topLevel(view), 1);
    const QRectF whole = view.item()->boundingRect();
    // The uncropped piece is larger than 100 in some direction, so fitting inside the 100-unit
    // square later shows that the crop was applied.
    QVERIFY(whole.width() > 100 || whole.height() > 100);
    QCOMPARE(view.sceneRect(), view.scene()->itemsBoundingRect());

    // A crop to the default square: the piece is rebuilt inside it.
    addActionAfter(manipulation, ManipulationAction::Kind::Crop, manipulation.rootAction(), &m_db);
    view.updateManipulation();
    QCOMPARE(topLevel(view), 1);
    QVERIFY(QRectF(-50, -50, 100, 100).contains(view.item()->boundingRect()));
    QVERIFY(!view.item()->boundingRect().isEmpty());

    Manipulation other(&m_db, Catalogue::category(1));
    view.setManipulation(&other);
    QCOMPARE(topLevel(view), 1);
    QCOMPARE(view.manipulation(), &other);
    // A fresh manipulation of the same category shows the same uncropped piece, so its bounds
    // match the first ones.
    QCOMPARE(view.item()->boundingRect(), whole);
}

void ManipulationViewTest::clearForgetsTheManipulation()
{
    Manipulation manipulation(&m_db, Catalogue::category(1));
    ManipulationView view(&manipulation);
    view.clear();
    QCOMPARE(view.manipulation(), nullptr);
    QCOMPARE(view.item(), nullptr);
    QVERIFY(view.scene()->items().isEmpty());
    // Updating after clear has no manipulation to rebuild from, so the scene stays empty.
    view.updateManipulation();
    QVERIFY(view.scene()->items().isEmpty());
}

TESSORA_TEST_MAIN(ManipulationViewTest)
#include "ManipulationViewTest.moc"
