/*
 * Checks that the graph view draws a manipulation's action tree as nodes joined by edges, and that
 * its actions follow the selection. Adding or deleting actions through those actions goes through
 * the Manipulation model and redraws the scene. Each test builds a fresh Editor on the shared
 * library database. That library, holding two saved morphologies, is opened once in initTestCase,
 * and the catalogue is cleared in cleanupTestCase. The last test draws the graph with
 * drawActionGraph on a bare scene, with no view at all.
 */
#include "ManipulationGraphView.h"

#include "Catalogue.h"
#include "DB.h"
#include "EDGAction.h"
#include "JoinAction.h"
#include "Manipulation.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "RelocateAction.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <memory>

using namespace Tessora;

namespace {

// Returns the view's action texts in their order, which is the menu it offers. Tests compare whole
// lists, so the order counts as well as the contents.
QStringList menuTexts(const QWidget& view)
{
    QStringList texts;
    for (const QAction* action : view.actions())
        texts.append(action->text());
    return texts;
}

// Triggers the first action whose text matches exactly and reports whether one was found. Callers
// wrap it in QVERIFY, so a command missing from the menu fails the test instead of doing nothing.
bool choose(QWidget& view, const QString& text)
{
    for (QAction* action : view.actions()) {
        if (action->text() == text) {
            action->trigger();
            return true;
        }
    }
    return false;
}

QList<QLineF> edges(QGraphicsScene* scene)
{
    QList<QLineF> lines;
    for (QGraphicsItem* item : scene->items()) {
        // Edges pass under the nodes.
        auto* line = qgraphicsitem_cast<QGraphicsLineItem*>(item);
        // Only line items at exactly -1 are counted, so these results hold only while the view
        // keeps edges at that depth.
        if (line && line->zValue() == -1)
            lines.append(line->line());
    }
    return lines;
}

} // namespace

class ManipulationGraphViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { Catalogue::clearCatalogue(); }
    void newManipulationIsOneRedMorphNode();
    void addedActionBecomesTheSelectedRoot_data();
    void addedActionBecomesTheSelectedRoot();
    void captionsAreWholeAndFitTheirNodes();
    void joinBranchStartsFromTheWildType();
    void menuFollowsTheSelection();
    void deletingGoesThroughTheModel();
    void graphSceneIsDrawnWithoutAView();

private:
    // Field order matters here: the manipulation is built before the view and destroyed after it,
    // so the view never outlives the model it points at.
    struct Editor
    {
        // Every editor starts from category 1 of the catalogue, and its view has no parent widget.
        explicit Editor(DB* db)
            : manipulation(db, Catalogue::category(1)),
              view(std::make_unique<ManipulationGraphView>(&manipulation, db, nullptr))
        {
        }
        EDGAction* node(const ManipulationAction* action) const { return view->node(action); }
        Manipulation manipulation;
        std::unique_ptr<ManipulationGraphView> view;
    };

    // m_dir is declared before m_db, so the database is destroyed before the temporary directory
    // holding the library goes away.
    QTemporaryDir m_dir;
    DB m_db;
    std::unique_ptr<Morphology> m_wildType;
};

void ManipulationGraphViewTest::initTestCase()
{
    QVERIFY(Test::openLibrary(m_db, Test::createLibrary(m_dir)));
    // Only the saved record of this morphology is needed, so the returned object is deleted at
    // once. The wild type is kept so the join test can compare ids.
    delete Test::saveMorphology(&m_db, QStringLiteral("Regenerate"));
    m_wildType.reset(Test::saveMorphology(&m_db, QStringLiteral("Wild Type forelimb")));
}

// A new manipulation has only its root action, so the scene holds exactly one item: that node, at
// the origin.
void ManipulationGraphViewTest::newManipulationIsOneRedMorphNode()
{
    Editor editor(&m_db);
    const QList<QGraphicsItem*> items = editor.view->scene()->items();
    QCOMPARE(items.size(), 1);
    EDGAction* node = editor.node(editor.manipulation.rootAction());
    QCOMPARE(items.first(), node);
    QCOMPARE(node->label(), QStringLiteral("Morph"));
    QCOMPARE(node->outlineColor(), QColor(Qt::red));
    QCOMPARE(node->pos(), QPointF(0, 0));
}

void ManipulationGraphViewTest::addedActionBecomesTheSelectedRoot_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("vertices");
    // Every kind's caption, square and place in the tree is the action-tree
    // edits' rule (tested there); the view's row checks the wiring.
    QTest::newRow("crop") << "Add crop action"
                          << "Crop" << 4;
}

void ManipulationGraphViewTest::addedActionBecomesTheSelectedRoot()
{
    QFETCH(QString, command);
    QFETCH(QString, label);
    QFETCH(int, vertices);

    Editor editor(&m_db);
    ManipulationAction* selector = editor.manipulation.rootAction();
    // Add commands act on the selected node, and the menu offers them only while one node is
    // selected.
    editor.node(selector)->setSelected(true);
    // The spies are made after the root is selected, so they record only what the add command
    // emits.
    QSignalSpy changed(editor.view.get(), &ManipulationGraphView::signManipulationGraphChanged);
    QSignalSpy selection(editor.view.get(), &ManipulationGraphView::signActionSelecChanged);
    QVERIFY(choose(*editor.view, command));

    ManipulationAction* added = editor.manipulation.rootAction();
    QVERIFY(added != selector);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(selection.last().first().value<ManipulationAction*>(), added);
    EDGAction* root = editor.node(added);
    QCOMPARE(root->label(), label);
    QVERIFY(root->isSelected());
    QCOMPARE(root->outlineColor(), QColor(Qt::red));
    QCOMPARE(root->pos(), QPointF(0, 0));
    // The old root drops one level to y = 75 and loses the red outline, which marks only the root.
    QCOMPARE(editor.node(selector)->outlineColor(), QColor(Qt::darkBlue));
    QCOMPARE(editor.node(selector)->pos(), QPointF(0, 75));
    QCOMPARE(edges(editor.view->scene()), QList<QLineF>{QLineF(0, 0, 0, 75)});
    // The crop's default area is a square, hence four vertices.
    QCOMPARE(added->areaPoints().size(), vertices);
}

// "Remov" and "Revers" read as words cut off; every caption is drawn whole,
// inside its circle.
void ManipulationGraphViewTest::captionsAreWholeAndFitTheirNodes()
{
    Editor editor(&m_db);
    QStringList labels{editor.node(editor.manipulation.rootAction())->label()};
    for (const char* command :
         {"Add crop action", "Add remove action", "Add join action", "Add relocate action",
          "Add irradiation action", "Add reverse action"}) {
        // Clearing first keeps one node selected. With several selected, the menu offers only
        // deletion.
        editor.view->scene()->clearSelection();
        editor.node(editor.manipulation.rootAction())->setSelected(true);
        QVERIFY(choose(*editor.view, command));
        labels.append(editor.node(editor.manipulation.rootAction())->label());
    }
    QCOMPARE(labels, (QStringList{"Morph", "Crop", "Remove", "Join", "Reloc", "Irrad", "Reverse"}));
    for (const QString& label : std::as_const(labels)) {
        const QFont font = EDGAction::captionFont(label);
        QVERIFY2(QFontMetricsF(font).horizontalAdvance(label) <= EDGAction::captionWidth(),
                 qPrintable(label));
        // Readable still: shrunk by a few pixels at most.
        QVERIFY2(font.pixelSize() >= 9, qPrintable(label));
    }
}

// A join takes the selected action as its first input and a new selector on the wild type as its
// second. The two inputs sit side by side at x = -50 and x = 50, one level below the join.
void ManipulationGraphViewTest::joinBranchStartsFromTheWildType()
{
    Editor editor(&m_db);
    ManipulationAction* first = editor.manipulation.rootAction();
    editor.node(first)->setSelected(true);
    QVERIFY(choose(*editor.view, "Add join action"));

    auto* join = static_cast<JoinAction*>(editor.manipulation.rootAction());
    QCOMPARE(join->kind(), ManipulationAction::Kind::Join);
    ManipulationAction* second = join->fromAction2();
    QCOMPARE(join->fromAction1(), first);
    QCOMPARE(second->morphology()->id(), m_wildType->id());
    QCOMPARE(editor.node(join)->pos(), QPointF(0, 0));
    QCOMPARE(editor.node(first)->pos(), QPointF(-50, 75));
    QCOMPARE(editor.node(second)->pos(), QPointF(50, 75));
    QCOMPARE(editor.node(second)->label(), QStringLiteral("Morph"));
    QCOMPARE(edges(editor.view->scene()).size(), 2);
}

// With nothing selected the menu holds only image saving. One selected node gives the six add
// commands plus deletion. Several selected nodes give deletion alone.
void ManipulationGraphViewTest::menuFollowsTheSelection()
{
    Editor editor(&m_db);
    QCOMPARE(menuTexts(*editor.view), QStringList{"Save image..."});

    editor.node(editor.manipulation.rootAction())->setSelected(true);
    QCOMPARE(menuTexts(*editor.view),
             (QStringList{"Add crop action", "Add remove action", "Add join action",
                          "Add relocate action", "Add irradiation action", "Add reverse action",
                          "Delete selection"}));

    QVERIFY(choose(*editor.view, "Add reverse action"));
    // Recording starts after the reverse is added, so the last signal comes from selecting every
    // action. Several selected actions are reported as a null action.
    QSignalSpy selection(editor.view.get(), &ManipulationGraphView::signActionSelecChanged);
    for (ManipulationAction* action : editor.manipulation.actions())
        editor.node(action)->setSelected(true);
    QCOMPARE(menuTexts(*editor.view), QStringList{"Delete selection"});
    QCOMPARE(selection.last().first().value<ManipulationAction*>(), nullptr);

    editor.view->scene()->clearSelection();
    QCOMPARE(menuTexts(*editor.view), QStringList{"Save image..."});
}

void ManipulationGraphViewTest::deletingGoesThroughTheModel()
{
    Editor editor(&m_db);
    ManipulationAction* selector = editor.manipulation.rootAction();
    editor.node(selector)->setSelected(true);
    QVERIFY(choose(*editor.view, "Add crop action"));
    ManipulationAction* crop = editor.manipulation.rootAction();
    QVERIFY(choose(*editor.view, "Add join action"));
    auto* join = static_cast<JoinAction*>(editor.manipulation.rootAction());

    // The crop and the join go; the selectors stay, the second one with its
    // join's branch leaving the manipulation.
    for (ManipulationAction* action : {selector, crop, static_cast<ManipulationAction*>(join)})
        editor.node(action)->setSelected(true);
    QVERIFY(choose(*editor.view, "Delete selection"));
    // The selector becomes the root again and is drawn red once more, as the only node left.
    QCOMPARE(editor.manipulation.rootAction(), selector);
    QCOMPARE(editor.manipulation.actions(), QList<ManipulationAction*>{selector});
    QCOMPARE(editor.view->scene()->items().size(), 1);
    QCOMPARE(editor.node(selector)->outlineColor(), QColor(Qt::red));
}

// drawActionGraph returns each action's node, so the layout can be checked on a plain scene. The
// relocate is the root at the origin, with its input one level below.
void ManipulationGraphViewTest::graphSceneIsDrawnWithoutAView()
{
    Manipulation manipulation(&m_db, Catalogue::category(1));
    ManipulationAction* selector = manipulation.rootAction();
    ManipulationAction* relocate = manipulation.addRelocateAction(selector);
    QGraphicsScene scene;
    const auto nodes = drawActionGraph(&scene, manipulation.rootAction());
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(nodes.value(relocate)->label(), QStringLiteral("Reloc"));
    QCOMPARE(nodes.value(selector)->pos(), QPointF(0, 75));
    QCOMPARE(edges(&scene), QList<QLineF>{QLineF(0, 0, 0, 75)});
}

TESSORA_TEST_MAIN(ManipulationGraphViewTest)
#include "ManipulationGraphViewTest.moc"
