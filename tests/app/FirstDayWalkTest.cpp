/*
 * Drives one MainWindow through test functions that build on each other: QtTest runs the private
 * slots in declaration order, and each relies on the library, rows and window state the one before
 * left, so none runs alone or out of order. A ScriptedPrompt holds queued string answers and form
 * callbacks for what the window asks; each callback fills a dialog through its accessors and
 * presses Ok. Each test then checks the prompt's recorded titles, the shown rows, the status text
 * and row counts read straight from the database, clearing the prompt before the next.
 */
#include "AreaDesigner.h"
#include "DB.h"
#include "DataTableView.h"
#include "Digit.h"
#include "ExperimentForm.h"
#include "ExperimentTreatmentsWidget.h"
#include "ExperimentsWidget.h"
#include "Joint.h"
#include "LibraryImporterForm.h"
#include "Link.h"
#include "MGDigit.h"
#include "MGJoint.h"
#include "MGLink.h"
#include "MGNervePoint.h"
#include "MainWindow.h"
#include "Manipulation.h"
#include "ManipulationAction.h"
#include "ManipulationForm.h"
#include "ManipulationGraphView.h"
#include "ManipulationsWidget.h"
#include "MorphoGraphView.h"
#include "MorphologiesWidget.h"
#include "Morphology.h"
#include "MorphologyActionDesigner.h"
#include "MorphologyForm.h"
#include "Nerve.h"
#include "NervePoint.h"
#include "PublicationsWidget.h"
#include "RelocateAction.h"
#include "ResultSetWidget.h"
#include "ResultSetsWidget.h"
#include "ResultantMorphologyWidget.h"
#include "ScriptedPrompt.h"
#include "SearchWidget.h"
#include "SpeciesWidget.h"
#include "TestSupport.h"
#include "TreatmentsWidget.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGraphicsScene>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUndoStack>

using namespace Tessora;
using Test::ScriptedPrompt;
using Kind = ManipulationAction::Kind;

namespace {

// The values are the indexes of the main window's tabs, so showTab passes them straight to
// setCurrentIndex.
enum Tab
{
    ExperimentsTab,
    ManipulationsTab,
    MorphologiesTab,
    TreatmentsTab,
    SpeciesTab,
    PublicationsTab,
    SearchTab
};

// The tables of the six kinds of element, in the order of the tabs.
const QStringList ElementTables{"Experiment", "Manipulation", "Morphology",
                                "Treatment",  "Species",      "Publication"};

// The graph item drawing record (a joint, link, digit or nerve point).
QGraphicsItem* itemOf(const MorphoGraphView& view, const void* record)
{
    // Compares the address each item draws with record, so callers pass a Joint, Link, Digit or
    // NervePoint pointer; a record with no item gives null.
    for (QGraphicsItem* item : view.scene()->items()) {
        const void* shown = nullptr;
        if (auto* joint = dynamic_cast<MGJoint*>(item))
            shown = joint->joint();
        else if (auto* link = dynamic_cast<MGLink*>(item))
            shown = link->link();
        else if (auto* digit = dynamic_cast<MGDigit*>(item))
            shown = digit->digit();
        else if (auto* point = dynamic_cast<MGNervePoint*>(item))
            shown = point->point();
        if (shown == record)
            return item;
    }
    return nullptr;
}

// Selects the items of the records and runs the context menu's entry on them,
// as a right click on the selection does.
bool runCommand(MorphoGraphView& view, const QList<const void*>& records, const QString& path)
{
    // The selection is cleared first, so an empty list runs the command with nothing selected, as
    // "Create link" needs.
    view.scene()->clearSelection();
    for (const void* record : records) {
        QGraphicsItem* item = itemOf(view, record);
        if (!item)
            return false;
        item->setSelected(true);
    }
    // The menu is built from the selection just made, so the entry acts on those items.
    QAction* action = Test::menuEntry(view.fillContextMenu(), path);
    if (!action)
        return false;
    action->trigger();
    return true;
}

int pressOk(QDialog* dialog)
{
    // Clicks Ok of the first button box and returns the result the dialog holds afterwards, which
    // a form callback hands back.
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    return dialog->result();
}

// Clicks the push button labelled text anywhere inside widget.
bool clickButton(QWidget* widget, const QString& text)
{
    QPushButton* button = Test::childWithText<QPushButton>(widget, text);
    if (button)
        button->click();
    return button;
}

void choose(QComboBox* box, const QString& text)
{
    // findText gives -1 for a text not in the box, which leaves the box with no current item.
    box->setCurrentIndex(box->findText(text));
}

// Adds an action of the menu's text after action in the action tree.
ManipulationAction* addAfter(ManipulationForm& form, ManipulationAction* action,
                             const QString& text)
{
    // Selecting action first makes the menu action work on it; the new action ends up selected and
    // is returned.
    form.graphView()->selectAction(action);
    Test::childWithText<QAction>(form.graphView(), text)->trigger();
    return form.graphView()->selectedAction();
}

// The first cell after the Id of every row, each kind in the order of its Id.
QStringList namesIn(DB* db, const QString& table)
{
    QStringList names;
    // Species rows are read at column 2 instead of 1.
    const std::unique_ptr<QSqlQuery> query(db->exec("SELECT * FROM " + table + " ORDER BY Id"));
    while (query->next())
        names << query->value(table == "Species" ? 2 : 1).toString();
    return names;
}

int rowsIn(DB* db, const QString& table)
{
    const std::unique_ptr<QSqlQuery> query(db->exec("SELECT count(*) FROM " + table));
    // -1 when the count cannot be read.
    return query->next() ? query->value(0).toInt() : -1;
}

bool isPng(const QString& path)
{
    QImageReader reader(path);
    // A file counts only when it is non-empty, detected as PNG and actually decodes.
    return QFileInfo(path).size() > 0 && reader.format() == "png" && !reader.read().isNull();
}

} // namespace

// A new user's first day, through the window's own commands and dialogs:
// a library, a forelimb drawn in the graph editor, a manipulation of every
// kind of action, the catalogue, an experiment, searches, a copy, the image
// export and an import into a second library, which both stay sound.
class FirstDayWalkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void createLibrary();
    void drawForelimb();
    void designManipulation();
    void enterExperiment();
    void findExperiment();
    void copyAndEditExperiment();
    void exportImages();
    void importIntoSecondLibrary();
    void librariesAreSound();

private:
    template <class Widget> Widget* showTab(Tab tab);
    QString statusText() const;
    QString libraryPath(const QString& name) const { return m_dir.filePath(name + ".ldb"); }

    QTemporaryDir m_dir;
    ScriptedPrompt* m_prompt = nullptr;
    MainWindow* m_window = nullptr;
    int m_experimentId = 0;
};

template <class Widget> Widget* FirstDayWalkTest::showTab(Tab tab)
{
    // Switches the tab as a click would; a Widget type that does not match the tab gives null.
    m_window->tabWidget()->setCurrentIndex(tab);
    return qobject_cast<Widget*>(m_window->tabWidget()->widget(tab));
}

QString FirstDayWalkTest::statusText() const
{
    return m_window->findChild<QLabel*>(QStringLiteral("statusLabel"))->text();
}

void FirstDayWalkTest::initTestCase()
{
    // The prompt is made before the window and deleted after it.
    m_prompt = new ScriptedPrompt;
    m_window = new MainWindow;
    m_window->show();
    // Events are processed so the status label shows the window's first state.
    QCoreApplication::processEvents();
    QCOMPARE(statusText(), QStringLiteral("No database opened"));
}

void FirstDayWalkTest::cleanupTestCase()
{
    delete m_window;
    delete m_prompt;
}

void FirstDayWalkTest::createLibrary()
{
    // The extension is added to the name typed.
    m_prompt->stringAnswers << m_dir.filePath("first");
    m_window->findChild<QAction*>("newAction")->trigger();
    QCOMPARE(m_prompt->titles(), QStringList{"New database"});
    QVERIFY(QFileInfo::exists(libraryPath("first")));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("first.ldb - Tessora"));
    QCOMPARE(statusText(), QStringLiteral("No experiments in the database"));
    // Cleared so the next function's titles() compare only its own prompts.
    m_prompt->clear();
}

// Upper arm, fore arm and hand from the shoulder, two fingers, a branch off
// the upper arm at a sub joint and a nerve that forks.
void FirstDayWalkTest::drawForelimb()
{
    auto* tab = showTab<MorphologiesWidget>(MorphologiesTab);
    QCOMPARE(statusText(), QStringLiteral("No morphologies in the database"));
    m_prompt->stringAnswers << "Salamander";
    QString failure;
    // The callback runs while the form is open; a failing step records why and returns Rejected,
    // and the test checks failure afterwards, since QVERIFY inside it could not stop the test.
    m_prompt->formAnswers << [&failure](QDialog* dialog) {
        auto* form = static_cast<MorphologyForm*>(dialog);
        MorphoGraphView& view = *form->graphView();
        Morphology& limb = *view.morphology();
        auto fail = [&failure](const QString& why) {
            failure = why;
            return int(QDialog::Rejected);
        };
        // With nothing selected the entry creates the first link of the empty morphology.
        if (!runCommand(view, {}, "Create link/Upper arm"))
            return fail("no first link");
        // Links are taken by position in creation order: upper arm, fore arm, hand.
        Link* upperArm = limb.links().at(0);
        // Adding a link on a link's end joint extends the chain from that joint.
        if (!runCommand(view, {upperArm->toJoint()}, "Add link/Fore arm"))
            return fail("no fore arm");
        Link* foreArm = limb.links().at(1);
        if (!runCommand(view, {foreArm->toJoint()}, "Add link/Hand"))
            return fail("no hand");
        Link* hand = limb.links().at(2);
        for (int finger = 0; finger < 2; ++finger)
            if (!runCommand(view, {hand}, "Add digit"))
                return fail("no digit");
        // Adding on the upper arm link itself branches partway along it, which must give it
        // exactly one sub joint.
        if (!runCommand(view, {upperArm}, "Add link/Fore arm"))
            return fail("no branch");
        if (upperArm->subJoints().size() != 1)
            return fail("the branch has no sub joint");
        if (!runCommand(view, {foreArm}, "Add nerve"))
            return fail("no nerve");
        NervePoint* root = foreArm->nerves().first()->rootPoint();
        // Two points off the root make a fork: the root's subtree then holds three points.
        for (int branch = 0; branch < 2; ++branch)
            if (!runCommand(view, {root}, "Add nerve point"))
                return fail("no nerve point");

        // The second finger taken back and given again.
        const int edits = view.undoStack()->count();
        form->undoButton()->click();
        if (hand->digits().size() != 2 || root->subtree().size() != 2)
            return fail("undo did not take the last nerve point back");
        form->redoButton()->click();
        if (root->subtree().size() != 3 || view.undoStack()->count() != edits)
            return fail("redo did not give it again");

        form->nameEdit()->setText("Forelimb");
        return pressOk(dialog);
    };
    tab->newMorphology();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(m_prompt->titles(), (QStringList{"Select category", "New morphology"}));
    QCOMPARE(Test::shownRows(tab->view()), QStringList{"Salamander | Forelimb"});
    QCOMPARE(statusText(), QStringLiteral("1 morphology in the database"));

    DB* db = m_window->db();
    // Four links: upper arm, fore arm, hand and the branch; three nerve points: the root and its
    // two.
    QCOMPARE(rowsIn(db, "Link"), 4);
    QCOMPARE(rowsIn(db, "LinkSubJoint"), 1);
    QCOMPARE(rowsIn(db, "Digit"), 2);
    QCOMPARE(rowsIn(db, "Nerve"), 1);
    QCOMPARE(rowsIn(db, "NervePoint"), 3);
    m_prompt->clear();
}

// A reversed graft of the forelimb: the manipulation dialog's own suite
// covers every kind of action, the walk only needs one stored manipulation.
void FirstDayWalkTest::designManipulation()
{
    auto* tab = showTab<ManipulationsWidget>(ManipulationsTab);
    m_prompt->stringAnswers << "Salamander";
    QString failure;
    m_prompt->formAnswers << [&failure](QDialog* dialog) {
        auto& form = *static_cast<ManipulationForm*>(dialog);
        // The form is shown and waited on before use; if it never gets exposed the callback
        // rejects it.
        form.show();
        if (!QTest::qWaitForWindowExposed(&form)) {
            failure = QStringLiteral("not shown");
            return int(QDialog::Rejected);
        }
        // The manipulation's root action is selected and the morphology chosen before a relocate
        // action is added after it.
        ManipulationAction* selector = form.graphView()->manipulation()->rootAction();
        form.graphView()->selectAction(selector);
        choose(form.morphologyDesigner()->comboBox(), "Forelimb");
        ManipulationAction* relocate = addAfter(form, selector, "Add relocate action");
        // The area designer's "Reverse graft" entry must set reversed on the new relocate action.
        Test::childWithText<QAction>(form.areaDesigner(Kind::Relocate), "Reverse graft")->trigger();
        if (!relocate->reversed()) {
            failure = QStringLiteral("graft not reversed");
            return int(QDialog::Rejected);
        }
        form.nameEdit()->setText("Forearm graft");
        return pressOk(&form);
    };
    tab->newManipulation();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(m_prompt->titles(), (QStringList{"Select category", "New manipulation"}));
    QCOMPARE(Test::shownRows(tab->view()), QStringList{"Salamander | Forearm graft"});
    QCOMPARE(statusText(), QStringLiteral("1 manipulation in the database"));
    DB* db = m_window->db();
    // The one relocate action is stored both as a MorphologyAction row and a RelocateAction row.
    QCOMPARE(rowsIn(db, "MorphologyAction"), 1);
    QCOMPARE(rowsIn(db, "RelocateAction"), 1);
    m_prompt->clear();
}

void FirstDayWalkTest::enterExperiment()
{
    m_prompt->formAnswers << [](QDialog* dialog) {
        // The first line edit in child order gets the title; the dialog's first spin box gets
        // 2024.
        const QList<QLineEdit*> fields = dialog->findChildren<QLineEdit*>();
        fields.at(0)->setText("Limb regeneration in the axolotl");
        dialog->findChild<QSpinBox*>()->setValue(2024);
        return pressOk(dialog);
    };
    showTab<PublicationsWidget>(PublicationsTab)->newPublication();
    QCOMPARE(statusText(), QStringLiteral("1 publication in the database"));

    m_prompt->formAnswers << [](QDialog* dialog) {
        auto* category = dialog->findChild<QComboBox*>();
        category->setCurrentIndex(category->findText("Salamander"));
        dialog->findChild<QLineEdit*>()->setText("Ambystoma mexicanum");
        return pressOk(dialog);
    };
    showTab<SpeciesWidget>(SpeciesTab)->newSpecies();
    // The species count keeps "Species" capitalised in the status text.
    QCOMPARE(statusText(), QStringLiteral("1 Species in the database"));

    m_prompt->stringAnswers << "Retinoic acid";
    showTab<TreatmentsWidget>(TreatmentsTab)->newTreatment();
    QCOMPARE(statusText(), QStringLiteral("1 treatment in the database"));
    QCOMPARE(m_prompt->titles(), (QStringList{"New publication", "New species", "New treatment"}));
    m_prompt->clear();

    m_prompt->formAnswers << [](QDialog* dialog) {
        auto* form = static_cast<ExperimentForm*>(dialog);
        form->nameEdit()->setText("Reversed forearm graft");
        // setText does not emit editingFinished, so the signal is sent by hand for whatever the
        // form does on it.
        emit form->nameEdit()->editingFinished();
        choose(form->publicationBox(), "Limb regeneration in the axolotl");
        choose(form->speciesBox(), "Ambystoma mexicanum");
        choose(form->manipulationBox(), "Forearm graft");
        ExperimentTreatmentsWidget* treatments = form->treatmentsWidget();
        // Add makes the first treatment row: its first cell is a combo box, the next two take
        // numbers.
        Test::clickOwnButton(treatments, "Add");
        QTableWidget* table = treatments->table();
        choose(static_cast<QComboBox*>(table->cellWidget(0, 0)), "Retinoic acid");
        table->item(0, 1)->setData(Qt::EditRole, 1);
        table->item(0, 2)->setData(Qt::EditRole, 5);

        ResultSetsWidget* results = form->resultSetsWidget();
        // The form starts with one result set; New adds the second, taken as the last.
        ResultSetWidget* first = results->resultSetWidgets().first();
        first->numBox()->setValue(12);
        first->periodBox()->setValue(21);
        Test::clickOwnButton(first, "Add morph.");
        choose(first->resultantMorphologyWidgets().first()->morphologyBox(), "Forelimb");
        first->resultantMorphologyWidgets().first()->frequencyBox()->setValue(1);
        Test::clickOwnButton(first, "New");
        ResultSetWidget* second = results->resultSetWidgets().last();
        second->numBox()->setValue(8);
        second->periodBox()->setValue(35);
        Test::clickOwnButton(second, "Add morph.");
        choose(second->resultantMorphologyWidgets().first()->morphologyBox(), "Forelimb");
        second->resultantMorphologyWidgets().first()->frequencyBox()->setValue(1);
        return pressOk(dialog);
    };
    auto* tab = showTab<ExperimentsWidget>(ExperimentsTab);
    tab->newExperiment();
    QCOMPARE(m_prompt->titles(), QStringList{"New experiment"});
    // Name, species, manipulation, publication.
    QCOMPARE(Test::shownRows(tab->view()),
             QStringList{"Reversed forearm graft | Ambystoma mexicanum | Forearm graft | "
                         "Limb regeneration in the axolotl"});
    QCOMPARE(statusText(), QStringLiteral("1 experiment in the database"));
    DB* db = m_window->db();
    // Two result sets with one resulting morphology each, and one treatment row.
    QCOMPARE(rowsIn(db, "ResultSet"), 2);
    QCOMPARE(rowsIn(db, "ResultantMorphology"), 2);
    QCOMPARE(rowsIn(db, "ExperimentTreatment"), 1);
    const std::unique_ptr<QSqlQuery> query(db->exec("SELECT Id FROM Experiment"));
    QVERIFY(query->next());
    // The experiment's id is kept on the test object once the walk has stored it.
    m_experimentId = query->value(0).toInt();
    m_prompt->clear();
}

void FirstDayWalkTest::findExperiment()
{
    // A search typed in the search tab: experiments whose name contains "graft".
    auto* search = showTab<SearchWidget>(SearchTab);
    search->search(0, 0, 0, QStringLiteral("graft"));
    QCOMPARE(Test::shownRows(search->resultView()), QStringList{"Reversed forearm graft"});
    QCOMPARE(statusText(), QStringLiteral("1 experiment found in the database"));

    // A cross search from the species tab's context menu.
    auto* species = showTab<SpeciesWidget>(SpeciesTab);
    species->view()->selectRow(0);
    QAction* experiments = nullptr;
    // The species tab's context menu is its first QMenu child; the entry is found by its text.
    for (QAction* action : species->findChild<QMenu*>()->actions())
        if (action->text() == QLatin1String("Search experiments using species"))
            experiments = action;
    QVERIFY(experiments);
    experiments->trigger();
    // The cross search must switch the window to the search tab.
    QCOMPARE(m_window->tabWidget()->currentIndex(), int(SearchTab));
    QCOMPARE(Test::shownRows(search->resultView()),
             QStringList{"Reversed forearm graft | Ambystoma mexicanum"});
    QCOMPARE(statusText(), QStringLiteral("1 experiment found in the database"));
    // Neither search asks the user anything.
    QCOMPARE(m_prompt->calls.size(), 0);
}

// The Copy button on the selected row, then a double click on the copy.
void FirstDayWalkTest::copyAndEditExperiment()
{
    auto* tab = showTab<ExperimentsWidget>(ExperimentsTab);
    tab->view()->selectRow(0);
    // The form opened by Copy proposes a name, captured here before Ok.
    QString proposed;
    m_prompt->formAnswers << [&proposed](QDialog* dialog) {
        proposed = static_cast<ExperimentForm*>(dialog)->nameEdit()->text();
        return pressOk(dialog);
    };
    // The button text holds the mnemonic ampersand, which childWithText compares literally.
    QVERIFY(clickButton(tab, "&Copy"));
    QCOMPARE(proposed, QStringLiteral("Reversed forearm graft - copy"));
    QCOMPARE(statusText(), QStringLiteral("2 experiments in the database"));
    QCOMPARE(Test::shownRows(tab->view()).size(), 2);

    // The copy is the selected row.
    m_prompt->formAnswers << [](QDialog* dialog) {
        auto* form = static_cast<ExperimentForm*>(dialog);
        form->nameEdit()->setText("Reversed forearm graft, day 35");
        emit form->nameEdit()->editingFinished();
        return pressOk(dialog);
    };
    // A double click on the current index opens the editor, so this edits the copy because the
    // copy is selected.
    emit tab->view()->doubleClicked(tab->view()->currentIndex());
    QCOMPARE(m_prompt->titles(), (QStringList{"New experiment", "Edit experiment"}));
    DB* db = m_window->db();
    QCOMPARE(namesIn(db, "Experiment"),
             (QStringList{"Reversed forearm graft", "Reversed forearm graft, day 35"}));
    // The copy has result sets of its own.
    QCOMPARE(rowsIn(db, "ResultSet"), 4);
    // Two result sets and two morphologies for each experiment.
    QCOMPARE(rowsIn(db, "ResultantMorphology"), 4);
    QCOMPARE(statusText(), QStringLiteral("2 experiments in the database"));
    m_prompt->clear();
}

void FirstDayWalkTest::exportImages()
{
    const QString out = m_dir.filePath("images");
    QVERIFY(QDir().mkpath(out));
    // One answer per export action, both the same folder.
    m_prompt->stringAnswers << out << out;
    m_window->findChild<QAction*>("saveAllMorImagesAction")->trigger();
    m_window->findChild<QAction*>("saveAllManImagesAction")->trigger();
    const QStringList files = QDir(out).entryList(QDir::Files, QDir::Name);
    // Names sorted by QDir::Name: category and element name, spaces made underscores, and a cart
    // and a graph image for each element.
    QCOMPARE(files,
             (QStringList{"Salamander_Forearm_graft.cart.png", "Salamander_Forearm_graft.graph.png",
                          "Salamander_Forelimb.cart.png", "Salamander_Forelimb.graph.png"}));
    for (const QString& file : files)
        QVERIFY2(isPng(QDir(out).filePath(file)), qPrintable(file));
    QStringList reports;
    // Only Message calls are kept, one report per export.
    for (const ScriptedPrompt::Call& call : std::as_const(m_prompt->calls))
        if (call.kind == ScriptedPrompt::Kind::Message)
            reports << call.title + ": " + call.text;
    // The report shows the folder with the platform's own separators.
    const QString written =
        QStringLiteral("2 images written to %1.").arg(QDir::toNativeSeparators(out));
    QCOMPARE(reports, (QStringList{"Save all morphologies images: " + written,
                                   "Save all manipulation images: " + written}));
    m_prompt->clear();
}

void FirstDayWalkTest::importIntoSecondLibrary()
{
    // Creating the second library makes it the window's current one.
    m_prompt->stringAnswers << m_dir.filePath("second");
    m_window->findChild<QAction*>("newAction")->trigger();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("second.ldb - Tessora"));

    // The first answer names the library to import from.
    m_prompt->stringAnswers << libraryPath("first");
    QString title;
    m_prompt->formAnswers << [&title](QDialog* dialog) {
        // Events are processed so the dialog's title has both file names before it is read.
        QCoreApplication::processEvents();
        title = dialog->windowTitle();
        return pressOk(dialog);
    };
    m_window->findChild<QAction*>("importAction")->trigger();
    QCOMPARE(title, QStringLiteral("Import data: first.ldb -> second.ldb"));

    // The source is opened read-only and compared table by table: names for the element tables,
    // row counts for their child tables.
    DB first;
    QCOMPARE(first.openReadOnly(libraryPath("first")), DB::Opened);
    for (const QString& table : ElementTables)
        QCOMPARE(namesIn(m_window->db(), table), namesIn(&first, table));
    for (const char* table : {"Link", "LinkSubJoint", "Digit", "NervePoint", "ResultSet",
                              "ResultantMorphology", "ExperimentTreatment"})
        QCOMPARE(rowsIn(m_window->db(), table), rowsIn(&first, table));
    QCOMPARE(statusText(), QStringLiteral("2 experiments in the database"));
    QCOMPARE(Test::shownRows(showTab<ExperimentsWidget>(ExperimentsTab)->view()).size(), 2);
}

void FirstDayWalkTest::librariesAreSound()
{
    // The library is closed first so the files are no longer in use by the window.
    m_window->findChild<QAction*>("closeAction")->trigger();
    for (const char* name : {"first", "second"}) {
        const QString path = libraryPath(QLatin1String(name));
        QString out;
        QString err;
        // The check must exit with 0 and print nothing.
        QCOMPARE(Test::runCli({"check", path}, &out, &err), 0);
        QCOMPARE(out, QString());
        // SQLite's own checks, through a connection of the test's own (the
        // sqlite3 program need not be installed).
        DB db;
        QCOMPARE(db.openReadOnly(path), int(DB::Opened));
        std::unique_ptr<QSqlQuery> integrity(db.exec(QStringLiteral("PRAGMA integrity_check")));
        QVERIFY(integrity->next());
        QCOMPARE(integrity->value(0).toString(), QStringLiteral("ok"));
        // foreign_key_check returns one row per broken reference, so an active query with no rows
        // means none.
        std::unique_ptr<QSqlQuery> keys(db.exec(QStringLiteral("PRAGMA foreign_key_check")));
        QVERIFY(keys->isActive());
        QVERIFY(!keys->next());
    }
}

TESSORA_TEST_MAIN(FirstDayWalkTest)
#include "FirstDayWalkTest.moc"
