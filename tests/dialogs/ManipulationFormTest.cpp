/*
 * Qt Test cases for ManipulationForm, a dialog that edits a manipulation as a tree of actions. A
 * graph view selects an action; the form then shows the pane for that action's kind (a morphology,
 * area or join designer), or, with nothing selected, a view of the whole piece. The tests check
 * the window title, the name rules applied on Ok, the splitter share kept between dialogs, and
 * that each kind of edit is one step of the form's undo stack. They also check what reaches the
 * library after undo and redo, and that Ok refuses selectors whose morphology is unstored or
 * missing. Each test starts with a freshly named library filled by ListFixture and with the form's
 * settings group removed. ScriptedPrompt answers string, button and form prompts in place of the
 * user.
 */
#include "ManipulationForm.h"

#include "AreaDesigner.h"
#include "AreaPoint.h"
#include "Catalogue.h"
#include "ClipPathItem.h"
#include "DB.h"
#include "EDGAction.h"
#include "JoinAction.h"
#include "JoinDesigner.h"
#include "ListFixture.h"
#include "Manipulation.h"
#include "ManipulationGraphView.h"
#include "ManipulationItem.h"
#include "ManipulationView.h"
#include "ManipulationsWidget.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "MorphologyAction.h"
#include "MorphologyActionDesigner.h"
#include "MorphologyForm.h"
#include "MorphologyView.h"
#include "RelocateAction.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QSqlQuery>
#include <QTest>
#include <QUndoStack>

using namespace Tessora;
using Test::ScriptedPrompt;
using Kind = ManipulationAction::Kind;

namespace {

// Category ids for Catalogue::category. The Frog category has no "Wild Type" morphology, and
// unstoredSelectorRefusesOk relies on that.
constexpr int Salamander = 1;
constexpr int Frog = 2;

void pressOk(ManipulationForm& form)
{
    // Clicking Ok runs the form's checks on accept, so any refusal shows up as a prompt and a
    // result other than Accepted.
    form.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

// Adds an action of the menu's text after action, through the graph editor.
ManipulationAction* addAfter(ManipulationForm& form, ManipulationAction* action,
                             const QString& text)
{
    form.graphView()->selectAction(action);
    Test::childWithText<QAction>(form.graphView(), text)->trigger();
    // The graph selects an action as soon as it is added, so the selection is the new action.
    return form.graphView()->selectedAction();
}

// The first action of kind in tree order.
ManipulationAction* firstOf(const Manipulation& manipulation, Kind kind)
{
    for (ManipulationAction* action : manipulation.rootAction()->subtree())
        if (action->kind() == kind)
            return action;
    // No action of that kind anywhere in the tree gives nullptr.
    return nullptr;
}

// Keyboard shortcuts reach only the active window.
bool showActive(QWidget* form)
{
    form->show();
    form->activateWindow();
    return QTest::qWaitForWindowActive(form);
}

// A left click on the node of action in the graph editor.
void clickNode(ManipulationForm& form, const ManipulationAction* action)
{
    ManipulationGraphView* graph = form.graphView();
    // QGraphicsView takes mouse input on its viewport, so the node's scene centre is mapped into
    // viewport coordinates before the click.
    QTest::mouseClick(graph->viewport(), Qt::LeftButton, {},
                      graph->mapFromScene(graph->node(action)->sceneBoundingRect().center()));
}

// A press in a designer begins a new drag, as the user's next one would.
void pressIn(QGraphicsView* designer)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the press and release at once. The release carries no buttons still held,
    // which ends the drag before the next setPos.
    QApplication::sendEvent(designer->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(designer->viewport(), &release);
}

// One user edit per value, each carried out by apply on the everyKind manipulation.
enum class Edit
{
    AddAction,
    DeleteAction,
    DeleteJoinBranch,
    AddPoint,
    RemovePoint,
    MovePoint,
    ReverseGraft,
    PlaceGraft,
    PlaceJoin,
    ChangeMorphology,
    Rename
};

} // namespace

// Lets Edit serve as a QTest data column, so that addColumn<Edit> and QFETCH can store and read
// it.
Q_DECLARE_METATYPE(Edit)

class ManipulationFormTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void titleFollowsRowId_data();
    void titleFollowsRowId();
    void panesFollowTheSelection();
    void graphKeepsItsShareOfTheWidth();
    void nameRules_data();
    void nameRules();

    void everyEditIsUndoneAndRedone_data();
    void everyEditIsUndoneAndRedone();
    void stepsOfOneDragMerge();
    void undoneDeletionKeepsItsRows();
    void unstoredSelectorRefusesOk();
    void savedMorphologyReachesEverySelector();
    void everyKindDesignedInTheDialogIsStored();
    void deleteKeyAndEscapeOnTheActionGraph();
    void selectorWithoutItsMorphologyRow();

private:
    // Does edit in the dialog on the everyKind manipulation.
    void apply(ManipulationForm& form, Edit edit);

    // Destroyed in reverse order, so the library file's directory outlives the database.
    QTemporaryDir m_dir;
    DB m_db;
    Test::ListFixture m_rows;
};

void ManipulationFormTest::init()
{
    // Removes the form's saved settings group, so splitter sizes kept by an earlier test do not
    // reach this one.
    QSettings().remove("ManipulationForm");
    QVERIFY(Test::openLibrary(
        m_db, Test::createLibrary(m_dir, QUuid::createUuid().toString(QUuid::WithoutBraces))));
    QVERIFY(m_rows.fill(&m_db));
}

void ManipulationFormTest::cleanup()
{
    m_db.close();
    Catalogue::clearCatalogue();
}

void ManipulationFormTest::titleFollowsRowId_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("title");
    // A copy made with the flag true keeps the stored row and gets the Edit title. With the flag
    // false it counts as new, yet both copies keep the name "cut 2".
    QTest::newRow("new") << "new"
                         << "New manipulation";
    QTest::newRow("stored") << "stored"
                            << "Edit manipulation";
    QTest::newRow("copy of a stored one") << "copy"
                                          << "New manipulation";
}

void ManipulationFormTest::titleFollowsRowId()
{
    QFETCH(QString, record);
    QFETCH(QString, title);
    const Manipulation stored(m_rows.cut2, &m_db);
    std::unique_ptr<Manipulation> manipulation;
    if (record == "new")
        manipulation = std::make_unique<Manipulation>(&m_db, Catalogue::category(Salamander));
    else
        manipulation = std::make_unique<Manipulation>(stored, record == "stored");
    ManipulationForm form(manipulation.get(), &m_db, nullptr);
    QCOMPARE(form.windowTitle(), title);
    QCOMPARE(form.nameEdit()->text(), record == "new" ? QString() : QString("cut 2"));
}

void ManipulationFormTest::panesFollowTheSelection()
{
    Manipulation manipulation(&m_db, Catalogue::category(Salamander));
    ManipulationForm form(&manipulation, &m_db, nullptr);
    // Lists the visible panes in the order given. nullopt stands for the no-selection piece pane.
    // isVisibleTo works on a form that was never shown.
    auto shown = [&form] {
        QList<std::optional<Kind>> panes;
        for (std::optional<Kind> kind :
             {std::optional<Kind>(), std::optional(Kind::Morphology), std::optional(Kind::Remove),
              std::optional(Kind::Crop), std::optional(Kind::Join), std::optional(Kind::Relocate),
              std::optional(Kind::Irradiation), std::optional(Kind::Reverse)})
            if (form.pane(kind)->isVisibleTo(&form))
                panes << kind;
        return panes;
    };
    // A new form starts with nothing selected, so only the piece pane shows, and it already holds
    // an item.
    QCOMPARE(shown(), QList<std::optional<Kind>>{std::nullopt});
    QVERIFY(form.manipulationView()->item());

    ManipulationAction* selector = manipulation.rootAction();
    form.graphView()->selectAction(selector);
    QCOMPARE(shown(), QList<std::optional<Kind>>{Kind::Morphology});
    QCOMPARE(form.morphologyDesigner()->morphologyAction(), selector);
    // A new salamander manipulation's root selector starts on "Wild Type".
    QCOMPARE(form.morphologyDesigner()->comboBox()->currentText(), QString("Wild Type"));
    // Showing a designer drops the piece item.
    QVERIFY(!form.manipulationView()->item());

    // An added action is selected at once and its designer replaces the last.
    ManipulationAction* crop = addAfter(form, selector, "Add crop action");
    QCOMPARE(crop->kind(), Kind::Crop);
    QCOMPARE(shown(), QList<std::optional<Kind>>{Kind::Crop});
    QCOMPARE(form.areaDesigner(Kind::Crop)->action(), crop);
    // The morphology designer either lets go of its action or empties its scene.
    QVERIFY(!form.morphologyDesigner()->morphologyAction() ||
            form.morphologyDesigner()->view()->scene()->items().isEmpty());

    ManipulationAction* join = addAfter(form, crop, "Add join action");
    QCOMPARE(shown(), QList<std::optional<Kind>>{Kind::Join});
    QCOMPARE(form.joinDesigner()->joinAction(), join);

    // No selection: the piece, rebuilt from the grown tree.
    form.graphView()->scene()->clearSelection();
    QCOMPARE(shown(), QList<std::optional<Kind>>{std::nullopt});
    QVERIFY(form.manipulationView()->item());
    // The rebuilt piece must match an item built fresh from join, the action added last, so it
    // reflects the grown tree and not the one the form opened with.
    QCOMPARE(form.manipulationView()->item()->boundingRect(),
             ManipulationItem(join).boundingRect());
    // Clearing the selection also detaches the crop designer from its action.
    QVERIFY(!form.areaDesigner(Kind::Crop)->action());
}

// The graph of actions gets a fair share of the width beside the designers,
// and keeps the share the user drags the splitter to.
void ManipulationFormTest::graphKeepsItsShareOfTheWidth()
{
    Manipulation manipulation(&m_db, Catalogue::category(Salamander));
    int dragged = 0;
    {
        ManipulationForm form(&manipulation, &m_db, nullptr);
        QVERIFY(showActive(&form));
        QSplitter* splitter = form.splitter();
        const QList<int> sizes = splitter->sizes();
        // The graph pane must hold at least three tenths of the two panes. For example, 300 of
        // 300+700 gives 3000 >= 3000 and passes.
        QVERIFY2(sizes.at(0) * 10 >= (sizes.at(0) + sizes.at(1)) * 3,
                 qPrintable(QStringLiteral("%1 of %2").arg(sizes.at(0)).arg(sizes.at(1))));

        // Handle 1 sits between panes 0 and 1. Dragging it 60 px left should shrink pane 0 by 60,
        // within 2 px: 400 becomes 338 to 342.
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint middle = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        QTest::mouseMove(handle, middle + QPoint(-60, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(-60, 0));
        dragged = splitter->sizes().at(0);
        QVERIFY2(qAbs(dragged - (sizes.at(0) - 60)) <= 2, qPrintable(QString::number(dragged)));
    }
    // The first form was destroyed when its block ended, so the dragged size must have been kept
    // outside it to reach this new form.
    ManipulationForm again(&manipulation, &m_db, nullptr);
    QVERIFY(showActive(&again));
    QCOMPARE(again.splitter()->sizes().at(0), dragged);
}

void ManipulationFormTest::nameRules_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString duplicate = "The database already contains a manipulation with the same name "
                              "in this category. Please, specify a different name for this "
                              "manipulation.";
    // Keeping its own name is no clash for a stored record. Another record's name in the same
    // category is refused, while a name used only in another category is allowed. Spaces alone
    // count as a name, but an empty text is refused.
    QTest::newRow("stored, name kept") << true << "cut 2" << true << ""
                                       << "";
    QTest::newRow("stored, another's name")
        << true << "Cut 10" << false << "Manipulation with same name found" << duplicate;
    QTest::newRow("new, a name of the category")
        << false << "cut 2" << false << "Manipulation with same name found" << duplicate;
    QTest::newRow("new, a name of another category") << false << "Frog cut" << true << ""
                                                     << "";
    QTest::newRow("new, only spaces") << false << "   " << true << ""
                                      << "";
    QTest::newRow("new, empty")
        << false << "" << false << "Name is empty"
        << "The name of a manipulation cannot be left blank. Please, specify a name for the "
           "manipulation.";
}

void ManipulationFormTest::nameRules()
{
    QFETCH(bool, stored);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QFETCH(QString, title);
    QFETCH(QString, text);
    ScriptedPrompt prompt;
    const std::unique_ptr<Manipulation> manipulation =
        stored ? std::make_unique<Manipulation>(m_rows.cut2, &m_db)
               : std::make_unique<Manipulation>(&m_db, Catalogue::category(Salamander));
    ManipulationForm form(manipulation.get(), &m_db, nullptr);
    form.nameEdit()->setText(name);
    pressOk(form);
    QCOMPARE(form.result() == QDialog::Accepted, accepted);
    // The typed name is set on the manipulation even when Ok is refused.
    QCOMPARE(manipulation->name(), name);
    QCOMPARE(prompt.titles(), title.isEmpty() ? QStringList() : QStringList{title});
    if (!title.isEmpty()) {
        QCOMPARE(prompt.calls.first().text, text);
        // Each refusal is a warning with only an Ok button.
        QCOMPARE(prompt.calls.first().icon, Prompt::Icon::Warning);
        QCOMPARE(prompt.calls.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}
void ManipulationFormTest::apply(ManipulationForm& form, Edit edit)
{
    Manipulation& manipulation = *form.graphView()->manipulation();
    // Selecting the first action of a kind binds that kind's designer to it before the designer is
    // returned.
    auto area = [&](Kind kind) {
        form.graphView()->selectAction(firstOf(manipulation, kind));
        return form.areaDesigner(kind);
    };
    switch (edit) {
    case Edit::AddAction:
        addAfter(form, firstOf(manipulation, Kind::Reverse), "Add crop action");
        break;
    case Edit::DeleteAction:
        form.graphView()->selectAction(firstOf(manipulation, Kind::Crop));
        Test::childWithText<QAction>(form.graphView(), "Delete selection")->trigger();
        break;
    case Edit::DeleteJoinBranch:
        // The root join's second branch holds a join of two selectors.
        form.graphView()->selectAction(manipulation.rootAction()->input(0));
        Test::childWithText<QAction>(form.graphView(), "Delete selection")->trigger();
        break;
    case Edit::AddPoint: {
        AreaDesigner* designer = area(Kind::Remove);
        // Add point and Remove point act on the selected handle, so one handle is selected first.
        designer->handles().first()->setSelected(true);
        Test::childWithText<QAction>(designer, "&Add point")->trigger();
        break;
    }
    case Edit::RemovePoint: {
        AreaDesigner* designer = area(Kind::Crop);
        designer->handles().first()->setSelected(true);
        Test::childWithText<QAction>(designer, "&Remove point")->trigger();
        break;
    }
    case Edit::MovePoint:
        // Moving a handle's position directly is enough to record an undo step.
        area(Kind::Irradiation)->handles().at(1)->setPos(40, -30);
        break;
    case Edit::ReverseGraft:
        Test::childWithText<QAction>(area(Kind::Relocate), "Reverse graft")->trigger();
        break;
    case Edit::PlaceGraft: {
        AreaDesigner* designer = area(Kind::Relocate);
        // The graft group's scene position is mapped into viewport coordinates, and the drag moves
        // it by 20 and 10 px.
        const QPoint from = designer->mapFromScene(designer->graftGroup()->pos());
        QTest::mousePress(designer->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(designer->viewport(), from + QPoint(20, 10));
        QTest::mouseRelease(designer->viewport(), Qt::LeftButton, {}, from + QPoint(20, 10));
        break;
    }
    case Edit::PlaceJoin: {
        form.graphView()->selectAction(firstOf(manipulation, Kind::Join));
        JoinDesigner* designer = form.joinDesigner();
        designer->secondPiece()->setPos(designer->secondPiece()->pos() + QPointF(-25, 15));
        // The designer records the join's placement only after the scene reports the move, so
        // QTRY_VERIFY runs the event loop until a step appears.
        QTRY_VERIFY(form.undoStack()->count() > 0);
        break;
    }
    case Edit::ChangeMorphology: {
        form.graphView()->selectAction(firstOf(manipulation, Kind::Morphology));
        QComboBox* box = form.morphologyDesigner()->comboBox();
        box->setCurrentIndex(box->findText("Limb 1"));
        break;
    }
    case Edit::Rename:
        form.nameEdit()->setText("Renamed");
        // setText does not emit editingFinished, so the signal is emitted by hand. This stands for
        // the user leaving the field, which is when the rename reaches the history.
        emit form.nameEdit()->editingFinished();
        break;
    }
}

void ManipulationFormTest::everyEditIsUndoneAndRedone_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::newRow("add an action") << Edit::AddAction;
    QTest::newRow("delete an action") << Edit::DeleteAction;
    QTest::newRow("delete a join's branch") << Edit::DeleteJoinBranch;
    QTest::newRow("add a point") << Edit::AddPoint;
    QTest::newRow("remove a point") << Edit::RemovePoint;
    QTest::newRow("move a point") << Edit::MovePoint;
    QTest::newRow("reverse the graft") << Edit::ReverseGraft;
    QTest::newRow("place the graft") << Edit::PlaceGraft;
    QTest::newRow("place a join's piece") << Edit::PlaceJoin;
    QTest::newRow("choose another morphology") << Edit::ChangeMorphology;
    QTest::newRow("rename") << Edit::Rename;
}

void ManipulationFormTest::everyEditIsUndoneAndRedone()
{
    QFETCH(Edit, edit);
    const std::unique_ptr<Manipulation> made(Test::everyKindManipulation(&m_db, "Graft"));
    // The manipulation is saved first and reopened from its id, so edits work on stored rows.
    // opened is a stored copy taken before any edit, for comparison.
    QVERIFY(made->save(&m_db) > 0);
    Manipulation manipulation(made->id(), &m_db);
    const Manipulation opened(manipulation, true);
    ManipulationForm form(&manipulation, &m_db, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    apply(form, edit);
    // Every kind of edit must be exactly one undo step.
    QCOMPARE(form.undoStack()->count(), 1);
    QVERIFY(!manipulation.isEqual(opened));
    const Manipulation edited(manipulation, true);

    form.undoStack()->undo();
    QVERIFY(manipulation.isEqual(opened));
    QCOMPARE(form.nameEdit()->text(), opened.name());
    // The piece shown is built from the tree as it is now.
    form.graphView()->scene()->clearSelection();
    QVERIFY(form.manipulationView()->item());
    QCOMPARE(form.manipulationView()->item()->boundingRect(),
             ManipulationItem(manipulation.rootAction()).boundingRect());

    form.undoStack()->redo();
    QVERIFY(manipulation.isEqual(edited));
    QCOMPARE(form.nameEdit()->text(), edited.name());
    // Undone once more before saving, so the save should write the state the dialog opened with.
    form.undoStack()->undo();

    // What is saved after undoing is what the dialog opened with.
    QVERIFY(manipulation.save(&m_db) > 0);
    // Reading the record back from the library checks the stored rows, not the object in memory.
    QVERIFY(Manipulation(made->id(), &m_db).isEqual(opened));
}

void ManipulationFormTest::stepsOfOneDragMerge()
{
    const std::unique_ptr<Manipulation> made(Test::everyKindManipulation(&m_db, "Graft"));
    ManipulationForm form(made.get(), &m_db, nullptr);
    form.graphView()->selectAction(firstOf(*made, Kind::Remove));
    AreaDesigner* designer = form.areaDesigner(Kind::Remove);
    AreaPoint* handle = designer->handles().first();
    // The press starts one drag: the three moves of 1, 2 and 3 px merge into one step. The next
    // press starts a new one, so the 4 px move is step two.
    pressIn(designer);
    for (int step = 1; step <= 3; ++step)
        handle->setPos(handle->pos() + QPointF(step, 0));
    QCOMPARE(form.undoStack()->count(), 1);
    pressIn(designer);
    handle->setPos(handle->pos() + QPointF(0, 4));
    QCOMPARE(form.undoStack()->count(), 2);
    form.undoStack()->undo();
    form.undoStack()->undo();
    // Two undos take the first point back through both steps, +6 in x and then +4 in y, to (0, 0).
    QCOMPARE(firstOf(*made, Kind::Remove)->polygon().first(), QPointF(0, 0));
}

// Deleting an action, undoing and accepting writes back exactly the rows the
// library had: the action is not deleted and not stored a second time.
void ManipulationFormTest::undoneDeletionKeepsItsRows()
{
    const std::unique_ptr<Manipulation> made(Test::everyKindManipulation(&m_db, "Graft"));
    QVERIFY(made->save(&m_db) > 0);
    const QStringList tables = Test::manipulationTables();
    // Snapshot of every manipulation table, so the save after the undos can be compared row for
    // row.
    const QString before = Test::dumpTables(&m_db, tables);
    {
        Manipulation manipulation(made->id(), &m_db);
        ManipulationForm form(&manipulation, &m_db, nullptr);
        apply(form, Edit::DeleteJoinBranch);
        apply(form, Edit::DeleteAction);
        form.undoStack()->undo();
        form.undoStack()->undo();
        QVERIFY(manipulation.save(&m_db) > 0);
    }
    QCOMPARE(Test::dumpTables(&m_db, tables), before);

    // Redone, the deletion reaches the file.
    Manipulation manipulation(made->id(), &m_db);
    ManipulationForm form(&manipulation, &m_db, nullptr);
    apply(form, Edit::DeleteAction);
    form.undoStack()->undo();
    form.undoStack()->redo();
    // A redone deletion must remove exactly one CropAction row when saved.
    const int crops = m_db.count("CropAction");
    QVERIFY(manipulation.save(&m_db) > 0);
    QCOMPARE(m_db.count("CropAction"), crops - 1);
    QVERIFY(Manipulation(made->id(), &m_db).isEqual(manipulation));
}

// The frog category has no "Wild Type" morphology: a new manipulation starts
// from an unstored one, which Ok refuses until a stored one is chosen.
void ManipulationFormTest::unstoredSelectorRefusesOk()
{
    ScriptedPrompt prompt;
    Manipulation manipulation(&m_db, Catalogue::category(Frog));
    ManipulationForm form(&manipulation, &m_db, nullptr);
    ManipulationAction* selector = manipulation.rootAction();
    ManipulationAction* join = addAfter(form, selector, "Add join action");
    // The join adds a second selector as input 1. In the Frog category it is unstored too.
    auto* branch = static_cast<MorphologyAction*>(join->input(1));
    form.nameEdit()->setText("Frog graft");
    pressOk(form);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    QCOMPARE(prompt.titles(), QStringList{"Morphology not stored"});
    // The first selector in tree order is shown, with nothing to show.
    QCOMPARE(form.graphView()->selectedAction(), selector);
    QVERIFY(form.pane(Kind::Morphology)->isVisibleTo(&form));
    QCOMPARE(form.morphologyDesigner()->comboBox()->currentIndex(), -1);

    // Both selectors must get a stored morphology before Ok accepts. No further prompt is expected
    // after that.
    for (ManipulationAction* action : {static_cast<ManipulationAction*>(branch), selector}) {
        form.graphView()->selectAction(action);
        QComboBox* box = form.morphologyDesigner()->comboBox();
        box->setCurrentIndex(box->findText("Frog limb"));
    }
    pressOk(form);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(prompt.titles().size(), 1);
    QVERIFY(manipulation.save(&m_db) > 0);
    QVERIFY(!m_db.lastTransactionFailed());
}

// A morphology saved from one selector's designer reaches the selectors that
// hold older copies of it, so that saving the manipulation keeps the edit.
void ManipulationFormTest::savedMorphologyReachesEverySelector()
{
    ScriptedPrompt prompt;
    // Answers the morphology dialog that Edit opens: it renames, presses Ok and returns the
    // dialog's result as the exec result.
    prompt.formAnswers << [](QDialog* dialog) {
        auto* form = static_cast<MorphologyForm*>(dialog);
        form->nameEdit()->setText("Wild Type, long");
        form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        return form->result();
    };
    Manipulation manipulation(&m_db, Catalogue::category(Salamander));
    manipulation.setName("Double arm");
    ManipulationForm form(&manipulation, &m_db, nullptr);
    QSignalSpy changed(&form, &ManipulationForm::morphologyChanged);
    ManipulationAction* join = addAfter(form, manipulation.rootAction(), "Add join action");
    ManipulationAction* first = join->input(0);
    ManipulationAction* branch = join->input(1);
    // The join's new branch selector starts with the same morphology row as the root selector.
    QCOMPARE(branch->morphology()->id(), m_rows.wildType);

    form.graphView()->selectAction(first);
    Test::childWithText<QPushButton>(form.morphologyDesigner(), "Edit")->click();
    // The signal fires once and carries the saved morphology's id. Both selectors, holding
    // separate copies, must show the new name.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toInt(), m_rows.wildType);
    QCOMPARE(first->morphology()->name(), QString("Wild Type, long"));
    QCOMPARE(branch->morphology()->name(), QString("Wild Type, long"));

    pressOk(form);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(manipulation.save(&m_db) > 0);
    QCOMPARE(Morphology(m_rows.wildType, &m_db).name(), QString("Wild Type, long"));
    // Saved outside the dialog's history: undoing the join keeps the rename.
    form.undoStack()->undo();
    QCOMPARE(manipulation.rootAction()->morphology()->name(), QString("Wild Type, long"));
}

// A manipulation with every kind of action, designed through the dialog's own
// commands from the Manipulations tab, is stored and read back whole.
void ManipulationFormTest::everyKindDesignedInTheDialogIsStored()
{
    // Saved before the dialog opens, so "Stylopod" is one of the selector's choices.
    const std::unique_ptr<Morphology> limb(Test::saveMorphology(&m_db, "Stylopod"));
    ScriptedPrompt prompt;
    // Answers the "Select category" prompt that newManipulation opens before the form.
    prompt.stringAnswers << "Salamander";
    std::unique_ptr<Manipulation> designed;
    QString failure;
    prompt.formAnswers << [&designed, &failure](QDialog* dialog) {
        // QVERIFY returns void and cannot be used in this lambda that returns int. fail records a
        // reason for the QVERIFY2 after the call and rejects the dialog.
        auto fail = [&failure](const char* why) {
            failure = QString::fromLatin1(why);
            return int(QDialog::Rejected);
        };
        auto& form = *static_cast<ManipulationForm*>(dialog);
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            return fail("not shown");
        Manipulation& manipulation = *form.graphView()->manipulation();
        ManipulationAction* selector = manipulation.rootAction();
        form.graphView()->selectAction(selector);
        QComboBox* box = form.morphologyDesigner()->comboBox();
        box->setCurrentIndex(box->findText("Stylopod"));

        // The graft is dragged by the mouse, so it is cut from the limb itself.
        ManipulationAction* relocate = addAfter(form, selector, "Add relocate action");
        AreaDesigner* graft = form.areaDesigner(Kind::Relocate);
        Test::childWithText<QAction>(graft, "Reverse graft")->trigger();
        // Taken before the drag, so a moved graft can be told apart from one left in place.
        const QPointF vect = relocate->vect();
        // The pane shown just now gets its size from the next layout pass.
        QCoreApplication::processEvents();
        const QPoint from = graft->mapFromScene(graft->graftClip()->sceneBoundingRect().center());
        QTest::mousePress(graft->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(graft->viewport(), from + QPoint(30, 15));
        QTest::mouseRelease(graft->viewport(), Qt::LeftButton, {}, from + QPoint(30, 15));
        if (!relocate->reversed())
            return fail("graft not reversed");
        if (relocate->vect() == vect)
            return fail("graft not moved");

        ManipulationAction* remove = addAfter(form, relocate, "Add remove action");
        form.areaDesigner(Kind::Remove)->handles().at(2)->setPos(35, 60);
        ManipulationAction* crop = addAfter(form, remove, "Add crop action");
        form.areaDesigner(Kind::Crop)->handles().first()->setSelected(true);
        Test::childWithText<QAction>(form.areaDesigner(Kind::Crop), "&Add point")->trigger();
        auto* join = static_cast<JoinAction*>(addAfter(form, crop, "Add join action"));
        ManipulationItem* piece = form.joinDesigner()->secondPiece();
        piece->setPos(piece->pos() + QPointF(80, -20));
        // The designer takes the place from the scene's next change report.
        if (!QTest::qWaitFor([join] { return join->vect() != QPointF(); }))
            return fail("join not placed");
        // Added after the join's second input, so the irradiation and then the reverse sit on that
        // branch.
        ManipulationAction* irradiation = addAfter(form, join->input(1), "Add irradiation action");
        form.areaDesigner(Kind::Irradiation)->handles().first()->setPos(-10, -10);
        addAfter(form, irradiation, "Add reverse action");

        form.nameEdit()->setText("Every kind");
        pressOk(form);
        // The copy is taken inside the answer, while the form and its manipulation still exist.
        designed = std::make_unique<Manipulation>(manipulation, true);
        return form.result();
    };
    ManipulationsWidget tab(&m_db);
    tab.refreshList(0);
    tab.newManipulation();

    QCOMPARE(prompt.titles(), QStringList({"Select category", "New manipulation"}));
    QVERIFY2(designed, qPrintable(failure));
    const std::unique_ptr<QSqlQuery> query(
        m_db.exec("SELECT Id FROM Manipulation WHERE Name = 'Every kind'"));
    QVERIFY(query->next());
    const Manipulation stored(query->value(0).toInt(), &m_db);
    QVERIFY(stored.isEqual(*designed));
    QSet<Kind> kinds;
    for (const ManipulationAction* action : stored.rootAction()->subtree())
        kinds.insert(action->kind());
    // One entry per kind, so every one of KindCount kinds was stored.
    QCOMPARE(kinds.size(), ManipulationAction::KindCount);
    QCOMPARE(stored.rootAction()->subtree().last()->morphology()->id(), m_rows.wildType);
    // Following first inputs four levels down from the root must reach the selector that was given
    // Stylopod.
    QCOMPARE(stored.rootAction()->input(0)->input(0)->input(0)->input(0)->morphology()->id(),
             limb->id());
}

// A node clicked and deleted with the Delete key is one step of the history;
// Escape then asks before the edits are thrown away.
void ManipulationFormTest::deleteKeyAndEscapeOnTheActionGraph()
{
    ScriptedPrompt prompt;
    // The first Escape is answered Cancel, which keeps the form open. The second is answered
    // Discard, which closes it as rejected.
    prompt.buttonAnswers << QMessageBox::Cancel << QMessageBox::Discard;
    Manipulation manipulation(&m_db, Catalogue::category(Salamander));
    ManipulationForm form(&manipulation, &m_db, nullptr);
    QVERIFY(showActive(&form));
    ManipulationAction* crop = addAfter(form, manipulation.rootAction(), "Add crop action");
    QCOMPARE(form.undoStack()->count(), 1);
    // Clearing the selection first shows that the click itself selects the crop node.
    form.graphView()->scene()->clearSelection();
    clickNode(form, crop);
    QCOMPARE(form.graphView()->selectedAction(), crop);
    QTest::keyClick(form.graphView(), Qt::Key_Delete);
    // The Delete key removes the crop, leaving only the root selector, as a second undo step.
    QCOMPARE(manipulation.actions().size(), 1);
    QCOMPARE(form.undoStack()->count(), 2);

    QTest::keyClick(form.graphView(), Qt::Key_Escape);
    QVERIFY(form.isVisible());
    QCOMPARE(prompt.titles(), QStringList{"New manipulation"});
    QCOMPARE(prompt.last().text, QString("Discard the changes?"));
    QTest::keyClick(form.graphView(), Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QCOMPARE(form.result(), int(QDialog::Rejected));
}

// A damaged library's selector whose morphology row is gone: selecting it
// shows no morphology and offers no Edit or Copy; Ok refuses with the message
// of an unstored selector.
void ManipulationFormTest::selectorWithoutItsMorphologyRow()
{
    ScriptedPrompt prompt;
    QSqlQuery damage(m_db.connection());
    // With foreign keys off, SQLite lets the root selector's row point at a morphology row that is
    // absent.
    QVERIFY(damage.exec("PRAGMA foreign_keys = OFF"));
    QVERIFY(damage.exec(QStringLiteral("UPDATE MorphologyAction SET Morphology = 987654 WHERE Id "
                                       "= (SELECT MorphologyAction FROM ManipulationAction WHERE "
                                       "Id = (SELECT RootAction FROM Manipulation WHERE Id = %1))")
                            .arg(m_rows.cut2)));
    Manipulation manipulation(m_rows.cut2, &m_db);
    ManipulationForm form(&manipulation, &m_db, nullptr);
    QVERIFY(showActive(&form));
    ManipulationAction* selector = firstOf(manipulation, Kind::Morphology);
    QVERIFY(selector);
    clickNode(form, selector);
    QCOMPARE(form.morphologyDesigner()->morphologyAction(), selector);
    QCOMPARE(form.morphologyDesigner()->comboBox()->currentIndex(), -1);
    // With no morphology to load, the combo has no entry selected and the designer's scene stays
    // empty.
    QVERIFY(form.morphologyDesigner()->view()->scene()->items().isEmpty());
    QVERIFY(!Test::childWithText<QPushButton>(form.morphologyDesigner(), "Edit")->isEnabled());
    QVERIFY(!Test::childWithText<QPushButton>(form.morphologyDesigner(), "Copy")->isEnabled());

    // The selection is cleared first, so the later check shows that the refused Ok itself selects
    // the faulty selector.
    form.graphView()->scene()->clearSelection();
    pressOk(form);
    QVERIFY(form.isVisible());
    QCOMPARE(prompt.titles(), QStringList{"Morphology not stored"});
    QCOMPARE(form.graphView()->selectedAction(), selector);
}

TESSORA_TEST_MAIN(ManipulationFormTest)
#include "ManipulationFormTest.moc"
