/*
 * Tests the morphology editing dialog: its name field and read-only category field, the graph and
 * cartoon views in a splitter, undo and redo by button and by key, the checks run on Ok, and the
 * question asked before changes are discarded. initTestCase stores three morphologies once: "Arm",
 * "Leg" and "Frog leg" in category 2. Later tests reload Arm by m_armId and edit that in-memory
 * object without saving, so the stored rows stay as written. init removes the "MorphologyForm"
 * settings group, so a size or splitter proportion left by one test never reaches the next. Each
 * ScriptedPrompt records the message boxes a test raises and supplies their answers.
 */
#include "MorphologyForm.h"

#include "Catalogue.h"
#include "Category.h"
#include "DB.h"
#include "Link.h"
#include "MGJoint.h"
#include "MGLink.h"
#include "ModelFixture.h"
#include "MorphoGraphView.h"
#include "Morphology.h"
#include "MorphologyFixture.h"
#include "MorphologyItem.h"
#include "MorphologyView.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QToolButton>
#include <QUndoStack>
#include <memory>

using namespace Tessora;
using Test::ScriptedPrompt;

namespace {

void pressOk(MorphologyForm& form)
{
    // Clicks Ok through the button box, the same path as a user's click.
    form.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// Keyboard shortcuts reach only the active window.
bool showActive(QWidget* form)
{
    form->show();
    form->activateWindow();
    // False if the window never becomes active, in which case the caller's QVERIFY fails instead
    // of sending keys nowhere.
    return QTest::qWaitForWindowActive(form);
}

// A left click on the item, at its centre as the view shows it.
void clickItem(QGraphicsView* view, const QGraphicsItem* item)
{
    // The item's scene centre is mapped to view coordinates, and the click goes to the viewport,
    // which receives the view's mouse events.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->mapFromScene(item->sceneBoundingRect().center()));
}

// Returns the first menu action whose text matches exactly, or nullptr if none does.
QAction* entry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class MorphologyFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { Catalogue::clearCatalogue(); }
    void init() { QSettings().remove("MorphologyForm"); }

    void rowsShowTheMorphology();
    void nameIsChecked_data();
    void nameIsChecked();
    void cartoonAndNameFollowUndo();
    void splitterProportionKept();
    void undoAndRedoByKeyboard();
    void keysReachTheDialogFromTheGraph_data();
    void keysReachTheDialogFromTheGraph();
    void deleteKeyDeletesTheClickedLink();
    void closingAsksBeforeDiscarding_data();
    void closingAsksBeforeDiscarding();
    void impossibleValueIsNeitherDrawnNorSaved();

private:
    QTemporaryDir m_dir;
    DB m_db;
    // Id of the stored Arm row, set in initTestCase and reloaded by most tests.
    int m_armId = 0;
};

void MorphologyFormTest::initTestCase()
{
    QVERIFY(Test::openLibrary(m_db, Test::createLibrary(m_dir)));
    // Only the returned id is kept; the unique_ptr frees the in-memory object once the setup ends.
    const std::unique_ptr<Morphology> arm(Test::richMorphology("Arm"));
    m_armId = arm->save(&m_db);
    const std::unique_ptr<Morphology> leg(Test::saveMorphology(&m_db, "Leg"));
    // Gives category 2 a stored row, so the new-morphology name checks in that category run
    // against a category that is not empty.
    Morphology frogLeg(Catalogue::category(2));
    frogLeg.setName("Frog leg");
    // save returns a positive id on success.
    QVERIFY(frogLeg.save(&m_db) > 0);
}

void MorphologyFormTest::rowsShowTheMorphology()
{
    Morphology fresh(Catalogue::category(2));
    // An unstored morphology opens as "New morphology"; the Qt::Window flag makes the dialog a
    // top-level window even though it has no parent.
    MorphologyForm created(&fresh, &m_db, nullptr);
    QCOMPARE(created.windowTitle(), QString("New morphology"));
    QVERIFY(created.windowFlags() & Qt::Window);

    Morphology stored(m_armId, &m_db);
    MorphologyForm form(&stored, &m_db, nullptr);
    QCOMPARE(form.windowTitle(), QString("Edit morphology"));
    QCOMPARE(form.nameEdit()->text(), QString("Arm"));
    const auto edits = form.findChildren<QLineEdit*>();
    // Of the two line edits, whichever is not the name edit is the category field, so child order
    // does not matter.
    QLineEdit* category = edits.first() == form.nameEdit() ? edits.last() : edits.first();
    QCOMPARE(category->text(), QString("Salamander"));
    QVERIFY(category->isReadOnly());
    QVERIFY(!category->isEnabled());
    QCOMPARE(form.splitter()->widget(0), form.graphView());
    QCOMPARE(form.splitter()->widget(1), form.cartoonView());
    // 800 by 700 is the default size, since init cleared any saved one.
    QCOMPARE(form.size(), QSize(800, 700));
    // Undo and redo, with the usual keys.
    QCOMPARE(form.undoButton()->defaultAction()->shortcut(), QKeySequence("Ctrl+Z"));
    QVERIFY(form.redoButton()->defaultAction()->shortcuts().contains(QKeySequence("Ctrl+Shift+Z")));
    // The undo stack is empty on opening, so undo starts disabled.
    QVERIFY(!form.undoButton()->isEnabled());
}

void MorphologyFormTest::nameIsChecked_data()
{
    // Columns: whether Arm is loaded or a new morphology is made, the new one's category, the name
    // typed, the warning title expected (empty when accepted), and whether Ok runs any SQL.
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<bool>("queries");

    // An empty name is refused before any lookup, so no statement is traced.
    QTest::newRow("empty") << true << 1 << ""
                           << "Name is empty" << false;
    // A stored morphology keeping its own name would only find itself, so no lookup is made.
    QTest::newRow("unchanged, no query") << true << 1 << "Arm"
                                         << "" << false;
    QTest::newRow("name of another in the category") << true << 1 << "Leg"
                                                     << "Morphology with same name found" << true;
    QTest::newRow("new, name taken in the category") << false << 1 << "Arm"
                                                     << "Morphology with same name found" << true;
    // Leg is stored outside category 2, so the name is free there even though a query runs.
    QTest::newRow("new, name of another category") << false << 2 << "Leg"
                                                   << "" << true;
    QTest::newRow("renamed to a new name") << true << 1 << "Arm, regenerated"
                                           << "" << true;
}

void MorphologyFormTest::nameIsChecked()
{
    QFETCH(bool, stored);
    QFETCH(int, category);
    QFETCH(QString, name);
    QFETCH(QString, warning);
    QFETCH(bool, queries);
    ScriptedPrompt prompt;
    // Both branches yield a unique_ptr<Morphology>, loaded by id or new in the chosen category.
    const auto morphology = stored ? std::make_unique<Morphology>(m_armId, &m_db)
                                   : std::make_unique<Morphology>(Catalogue::category(category));
    MorphologyForm form(morphology.get(), &m_db, nullptr);
    // Typed and confirmed with Ok while the edit still has the focus.
    form.nameEdit()->setText(name);
    QStringList statements;
    // statements is a local list, so the trace is detached right after Ok, before the list can go
    // out of scope.
    m_db.setTrace(&statements);
    pressOk(form);
    m_db.setTrace(nullptr);

    // The typed name reaches the morphology even when Ok refuses it.
    QCOMPARE(morphology->name(), name);
    // The dialog is accepted exactly when the row expects no warning.
    QCOMPARE(form.result() == QDialog::Accepted, warning.isEmpty());
    QCOMPARE(!statements.isEmpty(), queries);
    if (warning.isEmpty()) {
        QVERIFY(prompt.calls.isEmpty());
        return;
    }
    QCOMPARE(prompt.titles(), QStringList{warning});
    QCOMPARE(prompt.last().icon, Prompt::Icon::Warning);
    QCOMPARE(prompt.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The expected body text is chosen by which of the two warnings the row names.
    QCOMPARE(prompt.last().text,
             warning == "Name is empty"
                 ? QString("The name of a morphology cannot be left blank. Please, specify a "
                           "name for the morphology.")
                 : QString("The database already contains a morphology with the same name in "
                           "this category. Please, specify a different name for this "
                           "morphology."));
}

void MorphologyFormTest::cartoonAndNameFollowUndo()
{
    ScriptedPrompt prompt;
    Morphology morphology(m_armId, &m_db);
    MorphologyForm form(&morphology, &m_db, nullptr);
    MorphoGraphView* graph = form.graphView();
    // The whole cartoon's extent, kept to compare against after the deletion and after it is
    // undone.
    const QRectF whole = form.cartoonView()->item()->boundingRect();

    // The hand (the third link) goes, with its digits: the cartoon shrinks.
    graph->scene()->clearSelection();
    // The context menu's deletion acts on the scene selection, so it is cleared first and only the
    // third link is selected.
    graph->linkItem(morphology.links().at(2))->setSelected(true);
    entry(graph->fillContextMenu(), "Delete selection")->trigger();
    const QRectF shorter = form.cartoonView()->item()->boundingRect();
    QVERIFY(shorter != whole);
    form.nameEdit()->setText("Arm without hand");
    // setText alone does not emit editingFinished; emitting it is what commits the rename as a
    // second undo step.
    emit form.nameEdit()->editingFinished();
    QCOMPARE(morphology.name(), QString("Arm without hand"));
    QVERIFY(form.undoButton()->isEnabled());

    // Undo runs in reverse order: first the rename, then the deletion.
    form.undoButton()->click();
    QCOMPARE(morphology.name(), QString("Arm"));
    QCOMPARE(form.nameEdit()->text(), QString("Arm"));
    form.undoButton()->click();
    QCOMPARE(morphology.links().size(), 4);
    QCOMPARE(form.cartoonView()->item()->boundingRect(), whole);
    // Both steps undone, the stack is back at its start and undo is disabled again.
    QVERIFY(!form.undoButton()->isEnabled());

    // Redo reapplies only the deletion; the rename stays undone.
    form.redoButton()->click();
    QCOMPARE(form.cartoonView()->item()->boundingRect(), shorter);
    QCOMPARE(morphology.links().size(), 3);
}

// The panes keep the proportion the user gave them from one dialog to the
// next, maximized or not.
void MorphologyFormTest::splitterProportionKept()
{
    Morphology morphology(m_armId, &m_db);
    {
        // The first dialog is destroyed at the end of this scope, so the second can only learn the
        // proportion from what the first left behind.
        MorphologyForm form(&morphology, &m_db, nullptr);
        form.resize(900, 650);
        form.splitter()->setSizes({300, 500});
        // Maximizing after setting the sizes changes the pixel widths, so only the share can be
        // compared.
        form.showMaximized();
    }
    MorphologyForm form(&morphology, &m_db, nullptr);
    const QList<int> sizes = form.splitter()->sizes();
    QCOMPARE(sizes.size(), 2);
    // 300 of 800 for the graph, within a few pixels of rounding.
    const double graphShare = double(sizes.at(0)) / (sizes.at(0) + sizes.at(1));
    // 300 of 300 + 500 is 0.375; on failure the message prints the share measured.
    QVERIFY2(qAbs(graphShare - 0.375) < 0.02, qPrintable(QString::number(graphShare)));
}

void MorphologyFormTest::undoAndRedoByKeyboard()
{
    ScriptedPrompt prompt;
    Morphology morphology(m_armId, &m_db);
    MorphologyForm form(&morphology, &m_db, nullptr);
    // The undo and redo shortcuts act only in the active window.
    QVERIFY(showActive(&form));
    MorphoGraphView* graph = form.graphView();
    graph->setFocus();
    // The click selects the third link, which Delete then removes, taking the count from 4 to 3.
    clickItem(graph, graph->linkItem(morphology.links().at(2)));
    QTest::keyClick(graph, Qt::Key_Delete);
    QCOMPARE(morphology.links().size(), 3);

    // Ctrl+Shift+Z and Ctrl+Y both redo.
    for (const QKeySequence& redo : {QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}) {
        QTest::keySequence(graph, QKeySequence("Ctrl+Z"));
        QCOMPARE(morphology.links().size(), 4);
        QTest::keySequence(graph, redo);
        // Each pass undoes back to 4 links and redoes with one sequence; a failure message names
        // the sequence that did not redo.
        QVERIFY2(morphology.links().size() == 3, qPrintable(redo.toString()));
    }
}

void MorphologyFormTest::keysReachTheDialogFromTheGraph_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    // Columns: the key sent to the graph and the dialog result it must produce.
    QTest::newRow("Return presses Ok") << int(Qt::Key_Return) << int(QDialog::Accepted);
    QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void MorphologyFormTest::keysReachTheDialogFromTheGraph()
{
    QFETCH(int, key);
    QFETCH(int, result);
    ScriptedPrompt prompt;
    Morphology morphology(m_armId, &m_db);
    MorphologyForm form(&morphology, &m_db, nullptr);
    QVERIFY(showActive(&form));
    MorphoGraphView* graph = form.graphView();
    // Clicking a joint gives the graph focus, so the key starts there and must reach the dialog.
    clickItem(graph, graph->jointItem(morphology.joints().at(3)));
    QVERIFY(graph->hasFocus());
    // QDialog::Rejected is 0, so without this reset the Escape row could pass with a leftover
    // result; -1 matches neither outcome.
    form.setResult(-1);
    QTest::keyClick(graph, Qt::Key(key));
    QCOMPARE(form.result(), result);
    QVERIFY(!form.isVisible());
    // Nothing was edited, so closing asks nothing.
    QVERIFY(prompt.calls.isEmpty());
}

// Delete deletes what the mouse selected, as one step of the history.
void MorphologyFormTest::deleteKeyDeletesTheClickedLink()
{
    ScriptedPrompt prompt;
    Morphology morphology(m_armId, &m_db);
    MorphologyForm form(&morphology, &m_db, nullptr);
    QVERIFY(showActive(&form));
    MorphoGraphView* graph = form.graphView();
    const Link* hand = morphology.links().at(2);
    // Joint count taken before the deletion, to show exactly one joint goes with the link.
    const qsizetype joints = morphology.joints().size();
    clickItem(graph, graph->linkItem(hand));
    // One click selects just the link.
    QCOMPARE(graph->scene()->selectedItems().size(), 1);
    QTest::keyClick(graph, Qt::Key_Delete);
    // The hand goes with the joint at its tip, which has no other link.
    QVERIFY(!morphology.links().contains(hand));
    QCOMPARE(morphology.joints().size(), joints - 1);
    // The link and its joint go as a single undo command named after the context-menu entry.
    QCOMPARE(graph->undoStack()->count(), 1);
    QCOMPARE(graph->undoStack()->undoText(), QString("Delete selection"));
    // One undo brings back both the link and the joint.
    graph->undoStack()->undo();
    QCOMPARE(morphology.links().size(), 4);
    QCOMPARE(morphology.joints().size(), joints);
}

void MorphologyFormTest::closingAsksBeforeDiscarding_data()
{
    // Columns: how the dialog is closed, what was edited first, the scripted answer, whether the
    // question must be asked, and whether the dialog ends closed.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");

    // Cancel in the question means keep editing; Discard lets the dialog close.
    const int keep = QMessageBox::Cancel;
    const int discard = QMessageBox::Discard;
    QTest::newRow("Escape, nothing changed") << "Escape"
                                             << "" << keep << false << true;
    QTest::newRow("Escape, link deleted, keep editing") << "Escape"
                                                        << "delete" << keep << true << false;
    QTest::newRow("Escape, link deleted, discard") << "Escape"
                                                   << "delete" << discard << true << true;
    QTest::newRow("Escape, name typed, keep editing") << "Escape"
                                                      << "type" << keep << true << false;
    QTest::newRow("Cancel, link deleted, keep editing") << "Cancel"
                                                        << "delete" << keep << true << false;
    QTest::newRow("Cancel, link deleted, discard") << "Cancel"
                                                   << "delete" << discard << true << true;
    QTest::newRow("close button, link deleted, keep editing") << "close"
                                                              << "delete" << keep << true << false;
    // An undone deletion leaves nothing changed, so Escape closes without a question.
    QTest::newRow("Escape, deletion undone") << "Escape"
                                             << "delete, undo" << keep << false << true;
}

void MorphologyFormTest::closingAsksBeforeDiscarding()
{
    QFETCH(QString, how);
    QFETCH(QString, edit);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    ScriptedPrompt prompt;
    // The scripted answer is given to the first message box that asks for a button.
    prompt.buttonAnswers << QMessageBox::StandardButton(answer);
    Morphology morphology(m_armId, &m_db);
    MorphologyForm form(&morphology, &m_db, nullptr);
    QVERIFY(showActive(&form));
    MorphoGraphView* graph = form.graphView();
    // Escape is sent to whichever widget holds the focus: the graph, or the name edit once typing
    // starts there.
    QWidget* focus = graph;
    // startsWith covers both "delete" and "delete, undo".
    if (edit.startsWith("delete")) {
        clickItem(graph, graph->linkItem(morphology.links().at(2)));
        QTest::keyClick(graph, Qt::Key_Delete);
    }
    if (edit.endsWith("undo"))
        QTest::keySequence(graph, QKeySequence("Ctrl+Z"));
    if (edit == "type") {
        focus = form.nameEdit();
        focus->setFocus();
        // Typing " 2" appends to the name, so the dialog holds a change.
        QTest::keyClicks(focus, " 2");
    }

    // "close" falls to form.close(), which goes through the same close event as the window's close
    // button.
    if (how == "Escape")
        QTest::keyClick(focus, Qt::Key_Escape);
    else if (how == "Cancel")
        form.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    else
        form.close();

    QCOMPARE(!form.isVisible(), closed);
    if (!asked) {
        QVERIFY(prompt.calls.isEmpty());
        return;
    }
    QCOMPARE(prompt.titles(), QStringList{"Edit morphology"});
    QCOMPARE(prompt.last().text, QString("Discard the changes?"));
    QCOMPARE(prompt.last().buttons, QMessageBox::Discard | QMessageBox::Cancel);
    // With Cancel as the default button, pressing Enter in the question keeps editing.
    QCOMPARE(prompt.last().defaultButton, QMessageBox::Cancel);
    // Kept editing, the edit is still there.
    if (!closed && edit == "delete")
        QCOMPARE(morphology.links().size(), 3);
}

// A length no picture can hold (from a damaged file) opens without a
// picture, and Ok refuses it with the row and its value.
void MorphologyFormTest::impossibleValueIsNeitherDrawnNorSaved()
{
    ScriptedPrompt prompt;
    Morphology arm(m_armId, &m_db);
    Link* link = arm.links().first();
    // An infinite Dist is set before the form is built, so the form meets it on opening.
    link->setDist(qInf());
    MorphologyForm form(&arm, &m_db, nullptr);
    // No graph items at all: nothing of this morphology is drawn.
    QVERIFY(form.graphView()->scene()->items().isEmpty());
    QVERIFY(form.cartoonView()->scene()->itemsBoundingRect().isEmpty());
    pressOk(form);
    // Ok does not accept the dialog while the value is impossible.
    QVERIFY(form.result() != QDialog::Accepted);
    QCOMPARE(prompt.titles(), QStringList{"Impossible values"});
    QCOMPARE(prompt.last().icon, Prompt::Icon::Warning);
    // The message names the offending link by its id, filled in by arg.
    QCOMPARE(prompt.last().text,
             QStringLiteral("This element holds values that no picture can hold, as a damaged "
                            "file may give them, so it is not drawn and cannot be saved:\nLink "
                            "%1: impossible Dist (inf)")
                 .arg(link->id()));
}

// Expands to the test runner's main function for this class.
TESSORA_TEST_MAIN(MorphologyFormTest)
#include "MorphologyFormTest.moc"
