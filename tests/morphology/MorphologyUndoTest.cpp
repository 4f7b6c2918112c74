#include "Catalogue.h"
#include "DB.h"
#include "Digit.h"
#include "Joint.h"
#include "Link.h"
#include "MGDigit.h"
#include "MGJoint.h"
#include "MGLink.h"
#include "MGNervePoint.h"
#include "ModelFixture.h"
#include "MorphoGraphView.h"
#include "Morphology.h"
#include "MorphologyFixture.h"
#include "Nerve.h"
#include "NervePoint.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QMenu>
#include <QUndoStack>
#include <memory>

using namespace Tessora;

namespace {

// The graph item showing a record: "joint 3", "link 2", "digit 1" (of the
// hand) or "point 2" (of the fore arm's first nerve, in tree order).
QGraphicsItem* itemOf(const MorphoGraphView& view, const Morphology& morphology,
                      const QString& what)
{
    const QStringList parts = what.split(' ');
    const int i = parts.at(1).toInt();
    const Link* hand = morphology.links().at(2);
    const Nerve* nerve = morphology.links().at(1)->nerves().first();
    for (QGraphicsItem* item : view.scene()->items()) {
        if (auto* joint = dynamic_cast<MGJoint*>(item);
            joint && parts[0] == "joint" && joint->joint() == morphology.joints().at(i))
            return item;
        if (auto* link = dynamic_cast<MGLink*>(item);
            link && parts[0] == "link" && link->link() == morphology.links().at(i))
            return item;
        if (auto* digit = dynamic_cast<MGDigit*>(item);
            digit && parts[0] == "digit" && digit->digit() == hand->digits().at(i))
            return item;
        if (auto* point = dynamic_cast<MGNervePoint*>(item);
            point && parts[0] == "point" && point->point() == nerve->rootPoint()->subtree().at(i))
            return item;
    }
    return nullptr;
}

// Selects the items named, separated by commas.
bool select(MorphoGraphView& view, const Morphology& morphology, const QString& items)
{
    view.scene()->clearSelection();
    for (const QString& what : items.split(", ")) {
        QGraphicsItem* item = itemOf(view, morphology, what);
        if (!item)
            return false;
        item->setSelected(true);
    }
    return true;
}

// The parts with a row in removed lists of the morphology, its joints and links.
int storedRemoved(const Morphology& morphology)
{
    QList<DBElement*> removed = morphology.data().removedElements();
    for (const Joint* joint : morphology.joints())
        removed += joint->data().removedElements();
    for (const Link* link : morphology.links())
        removed += link->data().removedElements();
    return int(std::count_if(removed.cbegin(), removed.cend(),
                             [](const DBElement* part) { return part->id() > 0; }));
}

int itemCount(const MorphoGraphView& view)
{
    return int(view.scene()->items().size());
}

} // namespace

class MorphologyUndoTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { Catalogue::clearCatalogue(); }

    void commandUndoneAndRedone_data();
    void commandUndoneAndRedone();
    void movesOfOneDragMerge();
    void mouseDragOfAJointIsOneStep_data();
    void mouseDragOfAJointIsOneStep();
    void undoneDeletionKeepsRows();
    void undoneAdditionLeavesNoRow();

private:
    std::unique_ptr<Morphology> loadRich();
    int saveRich(const QString& name);

    QTemporaryDir m_dir;
    DB m_db;
    int m_richId = 0;
};

void MorphologyUndoTest::initTestCase()
{
    QVERIFY(Test::openLibrary(m_db, Test::createLibrary(m_dir)));
    m_richId = saveRich("Rich");
    QVERIFY(m_richId > 0);
}

int MorphologyUndoTest::saveRich(const QString& name)
{
    const std::unique_ptr<Morphology> rich(Test::richMorphology(name));
    return rich->save(&m_db);
}

std::unique_ptr<Morphology> MorphologyUndoTest::loadRich()
{
    return std::make_unique<Morphology>(m_richId, &m_db);
}

void MorphologyUndoTest::commandUndoneAndRedone_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("command");

    QTest::newRow("add link to joint") << "joint 3"
                                       << "Add link/Thigh";
    QTest::newRow("add link to link") << "link 1"
                                      << "Add link/Foot";
    QTest::newRow("change link type") << "link 1"
                                      << "Change link type/Shank";
    QTest::newRow("change link side") << "link 0, link 1"
                                      << "Change link side/Left";
    QTest::newRow("change link bones") << "link 2"
                                       << "Change link bones/5";
    QTest::newRow("invert") << "link 0"
                            << "Invert";
    QTest::newRow("reverse links") << "link 2"
                                   << "Reverse";
    QTest::newRow("add digit") << "link 2"
                               << "Add digit";
    QTest::newRow("add nerve") << "link 0"
                               << "Add nerve";
    QTest::newRow("add nerve point") << "point 3"
                                     << "Add nerve point";
    QTest::newRow("change digit type") << "digit 0, digit 2"
                                       << "Change digit type/No-bone digit";
    QTest::newRow("connect joints") << "joint 0, joint 3"
                                    << "Connect joints";
    QTest::newRow("delete end joint") << "joint 3"
                                      << "Delete selection";
    QTest::newRow("delete end link") << "link 2"
                                     << "Delete selection";
    QTest::newRow("delete digits") << "digit 1, digit 2"
                                   << "Delete selection";
    QTest::newRow("delete nerve branch") << "point 1"
                                         << "Delete selection";
    QTest::newRow("delete nerve") << "point 0"
                                  << "Delete selection";
}

void MorphologyUndoTest::commandUndoneAndRedone()
{
    QFETCH(QString, selection);
    QFETCH(QString, command);
    Test::ScriptedPrompt prompt;
    const std::unique_ptr<Morphology> morphology = loadRich();
    const Morphology opened(*morphology, true);
    MorphoGraphView view(morphology.get(), nullptr);
    const int openedItems = itemCount(view);

    QVERIFY(select(view, *morphology, selection));
    QAction* action = Test::menuEntry(view.fillContextMenu(), command);
    QVERIFY(action);
    action->trigger();
    QVERIFY(prompt.calls.isEmpty());
    QCOMPARE(view.undoStack()->count(), 1);
    const Morphology edited(*morphology, true);
    const int editedItems = itemCount(view);
    QVERIFY(!edited.isEqual(opened));

    view.undoStack()->undo();
    QVERIFY(morphology->isEqual(opened));
    QCOMPARE(itemCount(view), openedItems);
    // No part the dialog opened with waits for deletion any more; parts made
    // since may wait there, having no row.
    QCOMPARE(storedRemoved(*morphology), 0);

    view.undoStack()->redo();
    QVERIFY(morphology->isEqual(edited));
    QCOMPARE(itemCount(view), editedItems);
}

void MorphologyUndoTest::movesOfOneDragMerge()
{
    const std::unique_ptr<Morphology> morphology = loadRich();
    const Link* hand = morphology->links().at(2);
    const double dist = hand->dist();
    MorphoGraphView view(morphology.get(), nullptr);
    view.resize(400, 400);
    auto* end = static_cast<MGJoint*>(itemOf(view, *morphology, "joint 3"));
    const QPointF start = end->pos();

    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(1, 1));
    end->setPos(start + QPointF(40, 0));
    end->setPos(start + QPointF(80, 0));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(view.undoStack()->count(), 1);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(1, 1));
    end = static_cast<MGJoint*>(itemOf(view, *morphology, "joint 3"));
    end->setPos(start + QPointF(0, 90));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(1, 1));
    QCOMPARE(view.undoStack()->count(), 2);

    view.undoStack()->undo();
    view.undoStack()->undo();
    QCOMPARE(hand->dist(), dist);
    QCOMPARE(static_cast<MGJoint*>(itemOf(view, *morphology, "joint 3"))->pos(), start);
}

void MorphologyUndoTest::mouseDragOfAJointIsOneStep_data()
{
    QTest::addColumn<int>("moves");
    QTest::newRow("one move") << 1;
    QTest::newRow("three moves") << 3;
}

// The hand's tip dragged with the mouse: one step, whose undo gives back the
// opened morphology and whose redo gives back exactly the dropped one, the
// links' records agreeing with the items.
void MorphologyUndoTest::mouseDragOfAJointIsOneStep()
{
    QFETCH(int, moves);
    const std::unique_ptr<Morphology> morphology = loadRich();
    const Morphology opened(*morphology, true);
    MorphoGraphView view(morphology.get(), nullptr);
    view.resize(500, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto* tip = static_cast<MGJoint*>(itemOf(view, *morphology, "joint 3"));
    const QPoint from = view.mapFromScene(tip->scenePos());
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    QPoint to = from;
    for (int i = 1; i <= moves; ++i) {
        to = from + QPoint(24, 30) * i / moves;
        QTest::mouseMove(view.viewport(), to);
    }
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    QCOMPARE(view.undoStack()->count(), 1);

    const Link* hand = morphology->links().at(2);
    const QPointF wrist = itemOf(view, *morphology, "joint 2")->pos();
    const QLineF drawn(wrist, tip->pos());
    QVERIFY(drawn.length() > 0);
    QCOMPARE(hand->dist(), drawn.length() - 50);
    const Morphology dropped(*morphology, true);
    QVERIFY(!dropped.isEqual(opened));

    view.undoStack()->undo();
    QVERIFY(morphology->isEqual(opened));
    view.undoStack()->redo();
    QVERIFY(morphology->isEqual(dropped));
}

void MorphologyUndoTest::undoneDeletionKeepsRows()
{
    const QString stored = Test::dumpTables(&m_db, Test::morphologyTables());
    {
        const std::unique_ptr<Morphology> morphology = loadRich();
        MorphoGraphView view(morphology.get(), nullptr);
        // The hand's end joint takes the hand, its digits and the joint's
        // parameters with it.
        QVERIFY(select(view, *morphology, "joint 3"));
        Test::menuEntry(view.fillContextMenu(), "Delete selection")->trigger();
        QCOMPARE(morphology->joints().size(), 5);
        view.undoStack()->undo();
        QCOMPARE(morphology->save(&m_db), m_richId);
        QVERIFY(!m_db.lastTransactionFailed());
    }
    QCOMPARE(Test::dumpTables(&m_db, Test::morphologyTables()), stored);

    // Redone, the deletion reaches the file.
    const int id = saveRich("Rich, deleted");
    Morphology morphology(id, &m_db);
    MorphoGraphView view(&morphology, nullptr);
    QVERIFY(select(view, morphology, "joint 3"));
    Test::menuEntry(view.fillContextMenu(), "Delete selection")->trigger();
    view.undoStack()->undo();
    view.undoStack()->redo();
    QCOMPARE(morphology.save(&m_db), id);
    const Morphology reloaded(id, &m_db);
    QCOMPARE(reloaded.joints().size(), 5);
    QCOMPARE(reloaded.links().size(), 3);
    QVERIFY(reloaded.isEqual(morphology));
}

void MorphologyUndoTest::undoneAdditionLeavesNoRow()
{
    const QString stored = Test::dumpTables(&m_db, Test::morphologyTables());
    const std::unique_ptr<Morphology> morphology = loadRich();
    MorphoGraphView view(morphology.get(), nullptr);
    QVERIFY(select(view, *morphology, "link 0"));
    Test::menuEntry(view.fillContextMenu(), "Add link/Hand")->trigger();
    QVERIFY(select(view, *morphology, "link 0"));
    Test::menuEntry(view.fillContextMenu(), "Add digit")->trigger();
    view.undoStack()->undo();
    view.undoStack()->undo();
    QCOMPARE(morphology->save(&m_db), m_richId);
    QVERIFY(!m_db.lastTransactionFailed());
    QCOMPARE(Test::dumpTables(&m_db, Test::morphologyTables()), stored);
}

TESSORA_TEST_MAIN(MorphologyUndoTest)
#include "MorphologyUndoTest.moc"
