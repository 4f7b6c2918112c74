/*
 * Tests SearchWidget on its own, with a bare DB opened on a fresh copy of the fixture library and
 * no main window around it. The checks cover the form's boxes and defaults and running a search by
 * call, button and keyboard. They also cover the sorted result and its numEleChanged count, reruns
 * and clearing, and the cross-search menu of each result type. Copy, edit, new and delete are
 * checked to come out as signals per element kind while the edited row stays current. Inputs finds
 * the form widgets by object name, shownRows reads the result in display order, and clickRow makes
 * a row current as a click would.
 */
#include "SearchWidget.h"

#include "DB.h"
#include "DataTableView.h"
#include "ListModel.h"
#include "NaturalSortProxyModel.h"
#include "ScriptedPrompt.h"
#include "SearchFixture.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;

namespace {

// The search tab's own widgets, found by name.
struct Inputs
{
    // Each pointer is null if no child of that object name and type exists, so renamed widgets
    // show up as crashes in the tests that use them.
    explicit Inputs(SearchWidget& tab)
        : type(tab.findChild<QComboBox*>("typeBox")), field(tab.findChild<QComboBox*>("fieldBox")),
          op(tab.findChild<QComboBox*>("operatorBox")), text(tab.findChild<QLineEdit*>("textEdit")),
          search(tab.findChild<QPushButton*>("searchButton")),
          copy(tab.findChild<QPushButton*>("copyButton")),
          edit(tab.findChild<QPushButton*>("editButton")),
          remove(tab.findChild<QPushButton*>("deleteButton"))
    {
    }
    QComboBox* type;
    QComboBox* field;
    QComboBox* op;
    QLineEdit* text;
    QPushButton* search;
    QPushButton* copy;
    QPushButton* edit;
    QPushButton* remove;
};

// The rows in the order shown, cells after the Id joined with " | ".
QStringList shownRows(const SearchWidget& tab)
{
    // Unlike the window test's helper, every column after column 0 is read, hidden or not.
    const QAbstractItemModel* proxy = tab.resultView()->model();
    QStringList rows;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        QStringList cells;
        for (int column = 1; column < proxy->columnCount(); ++column)
            cells.append(proxy->index(row, column).data().toString());
        rows.append(cells.join(QStringLiteral(" | ")));
    }
    return rows;
}

// Makes the shown row current and selected, as a click would.
void clickRow(SearchWidget& tab, int shownRow,
              QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect)
{
    DataTableView* view = tab.resultView();
    // flags defaults to ClearAndSelect, and callers pass Select to extend the selection; Rows is
    // added in every case so the whole row is selected.
    view->selectionModel()->setCurrentIndex(view->model()->index(shownRow, 1),
                                            flags | QItemSelectionModel::Rows);
}

} // namespace

// Every test slot starts from a new library, DB, prompt and widget built by init.
class SearchWidgetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsWithExperimentFieldsAndNoResult();
    void searchShowsSortedResultAndStatus();
    void typeChangeClearsResultAndLastStatement();
    void fieldWithoutStatementIsNotImplemented();
    void returnRunsTheSearchOnce();
    void searchByActionKindFromTheKeyboard();
    void refreshRerunsTheLastSearchAndSelects();
    void clearListKeepsTheLastStatement();
    void requestWithAnotherTypeRefillsFieldsFirst();
    void crossSearches_data();
    void crossSearches();
    void contextMenuNeedsACurrentRow();
    void buttonsFollowTheSelection();
    void rowOperationsEmitTheKindsSignals();
    void deleteEmitsEachIdInOneTransaction();
    void commandLineShowsTheTabsOrder();
    void copyPutsTheRowsOnTheClipboard();

private:
    QTemporaryDir* m_dir = nullptr;
    DB* m_db = nullptr;
    SearchWidget* m_tab = nullptr;
    Test::ScriptedPrompt* m_prompt = nullptr;
    QString m_path;
};

void SearchWidgetTest::init()
{
    m_dir = new QTemporaryDir;
    m_path = Test::createSearchLibrary(*m_dir);
    QVERIFY(!m_path.isEmpty());
    m_db = new DB;
    // open returns 0 on success.
    QCOMPARE(m_db->open(m_path), 0);
    m_prompt = new Test::ScriptedPrompt;
    m_tab = new SearchWidget(m_db);
    m_tab->resize(800, 600);
    m_tab->show();
}

void SearchWidgetTest::cleanup()
{
    // The widget is deleted before the DB it was built on, and the DB before the directory that
    // holds its file.
    delete m_tab;
    delete m_prompt;
    delete m_db;
    delete m_dir;
}

void SearchWidgetTest::startsWithExperimentFieldsAndNoResult()
{
    Inputs in(*m_tab);
    QStringList types, ops, fields;
    for (int i = 0; i < in.type->count(); ++i)
        types << in.type->itemText(i);
    for (int i = 0; i < in.op->count(); ++i)
        ops << in.op->itemText(i);
    for (int i = 0; i < in.field->count(); ++i)
        fields << in.field->itemText(i);
    // The order of the type box gives the type indices used throughout these tests, from 0 for
    // experiments to 5 for publications; the operators run from 0 containing to 3 greater than,
    // and the nine experiment fields show at start.
    QCOMPARE(types, (QStringList{"Experiments", "Manipulations", "Morphologies", "Treatments",
                                 "Species", "Publications"}));
    QCOMPARE(ops, (QStringList{"containing", "equal to", "less than", "greater than"}));
    QCOMPARE(fields,
             (QStringList{"Name", "Manipulation name", "Resulting morphology name",
                          "Treatment name", "Species name", "Category name", "Publication title",
                          "Publication year", "Manipulation action kind"}));
    // Until a search runs there is no result model and no last statement, and all three row
    // buttons are disabled.
    QVERIFY(in.search->isDefault());
    QVERIFY(!m_tab->resultModel());
    QVERIFY(m_tab->lastStatement().isEmpty());
    QVERIFY(!in.copy->isEnabled() && !in.edit->isEnabled() && !in.remove->isEnabled());
}

void SearchWidgetTest::searchShowsSortedResultAndStatus()
{
    QSignalSpy status(m_tab, &SearchWidget::numEleChanged);
    // Manipulations (type 1), field 3, containing an empty text: all six rows, sorted by the view,
    // with the Id in hidden column 0.
    m_tab->search(1, 3, 0, QString());
    QCOMPARE(shownRows(*m_tab),
             (QStringList{"Frog | Frog cut | Frog limb", "Salamander | Amputation | Normal limb",
                          "Salamander | Double graft | Normal limb",
                          "Salamander | Graft join | Normal limb; Stage 5'",
                          "Salamander | It's a graft | Stage 5'; Limb, short",
                          "Salamander | Relocation | Limb, short"}));
    QVERIFY(m_tab->resultView()->isColumnHidden(0));
    // numEleChanged fires once per search with the count and the singular and plural wording.
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0), (QVariantList{6, QStringLiteral("manipulation found"),
                                         QStringLiteral("manipulations found")}));

    // Equal to Dodo finds nothing but still reports a count of 0; species uses the same word for
    // one and many.
    m_tab->search(4, 0, 1, QStringLiteral("Dodo"));
    QCOMPARE(m_tab->resultModel()->rowCount(), 0);
    QCOMPARE(status.last(),
             (QVariantList{0, QStringLiteral("species found"), QStringLiteral("species found")}));
}

void SearchWidgetTest::typeChangeClearsResultAndLastStatement()
{
    m_tab->search(0, 0, 0, QStringLiteral("exp"));
    QVERIFY(m_tab->resultModel());
    QVERIFY(!m_tab->lastStatement().isEmpty());
    QSignalSpy status(m_tab, &SearchWidget::numEleChanged);

    // Changing the type drops the result and the last statement, and it refills the field box with
    // the 13 morphology fields set to index 0, all without emitting a status.
    Inputs(*m_tab).type->setCurrentIndex(2);
    QVERIFY(!m_tab->resultModel());
    QVERIFY(m_tab->lastStatement().isEmpty());
    QCOMPARE(Inputs(*m_tab).field->count(), 13);
    QCOMPARE(Inputs(*m_tab).field->currentIndex(), 0);
    QCOMPARE(m_tab->resultView()->model()->rowCount(), 0);
    QCOMPARE(status.size(), 0);
    // Coming back to the tab shows nothing, and the status no count: not
    // that of the tab shown before either.
    m_tab->refreshList(0);
    QVERIFY(!m_tab->resultModel());
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.last(), (QVariantList{0, QString(), QString()}));
}

void SearchWidgetTest::fieldWithoutStatementIsNotImplemented()
{
    m_tab->search(3, 0, 0, QStringLiteral("o"));
    const QString last = m_tab->lastStatement();
    // Field -1 has no statement. search() with no arguments reads the form, shows an information
    // prompt with only Cancel and drops the result, but keeps the previous last statement.
    Inputs(*m_tab).field->setCurrentIndex(-1);
    m_tab->search();
    const auto call = m_prompt->last();
    QCOMPARE(call.title, QStringLiteral("Not implemented"));
    QCOMPARE(call.text, QStringLiteral("Sorry, this type of search is not implemented yet."));
    QCOMPARE(call.icon, Prompt::Icon::Information);
    QCOMPARE(call.buttons, QMessageBox::StandardButtons(QMessageBox::Cancel));
    QVERIFY(!m_tab->resultModel());
    QCOMPARE(m_tab->lastStatement(), last);
}

void SearchWidgetTest::returnRunsTheSearchOnce()
{
    Inputs in(*m_tab);
    // Publications (5), field 1, less than (2), 2000, which gives the two older publications.
    in.type->setCurrentIndex(5);
    in.field->setCurrentIndex(1);
    in.op->setCurrentIndex(2);
    in.text->setText(QStringLiteral("2000"));
    QSignalSpy status(m_tab, &SearchWidget::numEleChanged);
    // Return runs the search and also presses the search button, which is still down right
    // afterwards.
    QTest::keyClick(in.text, Qt::Key_Return);
    QCOMPARE(status.size(), 1);
    QVERIFY(in.search->isDown());
    QCOMPARE(shownRows(*m_tab),
             (QStringList{"Limb regeneration, revisited | 1998", "Unused paper | 1985"}));
    // The button's animated click is over once it is up again; what it would
    // have sent is then in the queue.
    QTRY_VERIFY(!in.search->isDown());
    // processEvents delivers anything the finished click queued; the count stays at 1, so the
    // click does not run the search a second time.
    QCoreApplication::processEvents();
    QCOMPARE(status.size(), 1);

    // Keypad Enter searches as Return does.
    QTest::keyClick(in.text, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(status.size(), 2);
}

// Picked and typed as a user does: the boxes by their first letters, the
// kind named in the empty text field, Return.
void SearchWidgetTest::searchByActionKindFromTheKeyboard()
{
    Inputs in(*m_tab);
    // Keyboard search in the combo boxes needs the window exposed first.
    QVERIFY(QTest::qWaitForWindowExposed(m_tab));
    in.type->setFocus();
    // Typed letters make a focused combo box jump to the first item they begin.
    QTest::keyClicks(in.type, QStringLiteral("Man"));
    QCOMPARE(in.type->currentText(), QStringLiteral("Manipulations"));
    QVERIFY(in.text->placeholderText().isEmpty());
    in.field->setFocus();
    QTest::keyClicks(in.field, QStringLiteral("Act"));
    // Under Manipulations the field list has Action kind; choosing it puts the known kinds into
    // the text field's placeholder.
    QCOMPARE(in.field->currentText(), QStringLiteral("Action kind"));
    QCOMPARE(in.text->placeholderText(),
             QStringLiteral("crop, remove, irradiation, relocate, join, reverse"));
    QCOMPARE(in.op->currentText(), QStringLiteral("containing"));

    QSignalSpy status(m_tab, &SearchWidget::numEleChanged);
    in.text->setFocus();
    QTest::keyClicks(in.text, QStringLiteral("rev"));
    // Containing rev matches the kind reverse, and that row shows its kind as a third column.
    QTest::keyClick(in.text, Qt::Key_Return);
    QCOMPARE(shownRows(*m_tab), QStringList{"Salamander | Double graft | reverse"});
    QCOMPARE(status.last(), (QVariantList{1, QStringLiteral("manipulation found"),
                                          QStringLiteral("manipulations found")}));

    // Back to the fields of names: no kinds offered.
    QTest::keyClick(in.field, Qt::Key_Home);
    QCOMPARE(in.field->currentText(), QStringLiteral("Name"));
    QVERIFY(in.text->placeholderText().isEmpty());
}

void SearchWidgetTest::refreshRerunsTheLastSearchAndSelects()
{
    m_tab->search(3, 0, 0, QStringLiteral("acid"));
    QCOMPARE(shownRows(*m_tab), QStringList{"Retinoic acid"});
    // Inserted straight into the DB, so the widget sees it only once it refreshes.
    const int id = m_db->insert(QStringLiteral("Treatment"), {{"Name", "Acetic acid"}});
    QVERIFY(id > 0);
    // refreshList reruns the last statement and makes the row with this id current and selected;
    // Acetic acid sorts first, at row 0.
    m_tab->refreshList(id);
    QCOMPARE(shownRows(*m_tab), (QStringList{"Acetic acid", "Retinoic acid"}));
    const QModelIndex current = m_tab->resultView()->currentIndex();
    QCOMPARE(current.row(), 0);
    QVERIFY(m_tab->resultView()->selectionModel()->isRowSelected(0, QModelIndex()));
}

void SearchWidgetTest::clearListKeepsTheLastStatement()
{
    m_tab->search(4, 0, 0, QString());
    const QString last = m_tab->lastStatement();
    // clearList drops the model but keeps the statement; refreshList(0) then reruns it without
    // choosing a row and brings back all three species.
    m_tab->clearList();
    QVERIFY(!m_tab->resultModel());
    QCOMPARE(m_tab->resultView()->model()->rowCount(), 0);
    QCOMPARE(m_tab->lastStatement(), last);
    m_tab->refreshList(0);
    QCOMPARE(shownRows(*m_tab).size(), 3);
}

void SearchWidgetTest::requestWithAnotherTypeRefillsFieldsFirst()
{
    // Field 12 exists only among the morphology fields.
    m_tab->search(2, 12, 1, QStringLiteral("2005"));
    // search() switches the type box to morphologies before it sets field 12, an index past the
    // nine experiment fields.
    Inputs in(*m_tab);
    QCOMPARE(in.type->currentIndex(), 2);
    QCOMPARE(in.field->currentIndex(), 12);
    QCOMPARE(in.field->currentText(), QStringLiteral("Publication year"));
    QCOMPARE(in.op->currentIndex(), 1);
    QCOMPARE(shownRows(*m_tab),
             (QStringList{"Frog | Frog limb | 2005", "Salamander | Double limb | 2005"}));
}

void SearchWidgetTest::crossSearches_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QList<int>>("targets");

    const QStringList experimentActions = {
        "Search manipulation used in experiment", "Search morphologies resulting in experiment",
        "Search treatments applied in experiment", "Search species used in experiment",
        "Search publication of experiment"};
    // Targets hold one (type, field) pair per action in menu order; the first experiment action
    // leads to type 1, field 1, and the second to type 2, field 5.
    const QList<int> experimentTargets = {1, 1, 2, 5, 3, 1, 4, 1, 5, 2};
    const QStringList manipulationActions = {"Search experiments using manipulation",
                                             "Search morphologies resulting from manipulation",
                                             "Search morphologies used in manipulation",
                                             "Search treatments applied with manipulation",
                                             "Search species used in manipulation",
                                             "Search publications using manipulation"};
    const QList<int> manipulationTargets = {0, 1, 2, 6, 2, 7, 3, 2, 4, 2, 5, 3};
    const QStringList morphologyActions = {"Search experiments resulting in morphology",
                                           "Search manipulations resulting in morphology",
                                           "Search manipulations applied to morphology",
                                           "Search treatments resulting in morphology",
                                           "Search species with morphology",
                                           "Search publications with morphology"};
    const QList<int> morphologyTargets = {0, 2, 1, 2, 1, 3, 3, 3, 4, 3, 5, 4};
    const QStringList treatmentActions = {
        "Search experiments using treatment", "Search manipulations applied with treatment",
        "Search morphologies resulting from treatment", "Search species used in treatment",
        "Search publications using treatment"};
    const QList<int> treatmentTargets = {0, 3, 1, 4, 2, 8, 4, 4, 5, 5};
    const QStringList speciesActions = {
        "Search experiments using species", "Search manipulations using species",
        "Search morphologies of species", "Search treatments to species",
        "Search publications with species"};
    const QList<int> speciesTargets = {0, 4, 1, 5, 2, 9, 3, 4, 5, 6};
    const QStringList publicationActions = {
        "Search experiments in publication", "Search manipulations in publication",
        "Search morphologies in publication", "Search treatments in publication",
        "Search species  in publication"};
    const QList<int> publicationTargets = {0, 6, 1, 7, 2, 11, 3, 6, 4, 6};

    QTest::newRow("experiments") << 0 << 0 << "Exp A"
                                 << "Exp A" << experimentActions << experimentTargets;
    QTest::newRow("manipulations") << 1 << 0 << "Graft join"
                                   << "Graft join" << manipulationActions << manipulationTargets;
    // Rows found by category (field 6 for manipulations, 10 for morphologies, 5 for species) must
    // hand over the element's own name rather than the searched text, so Frog gives Frog cut.
    QTest::newRow("manipulations by category")
        << 1 << 6 << "Frog"
        << "Frog cut" << manipulationActions << manipulationTargets;
    QTest::newRow("morphologies") << 2 << 0 << "Normal limb"
                                  << "Normal limb" << morphologyActions << morphologyTargets;
    QTest::newRow("morphologies by category")
        << 2 << 10 << "Frog"
        << "Frog limb" << morphologyActions << morphologyTargets;
    QTest::newRow("treatments") << 3 << 0 << "Cold"
                                << "Cold" << treatmentActions << treatmentTargets;
    QTest::newRow("species") << 4 << 0 << "Xenopus"
                             << "Xenopus" << speciesActions << speciesTargets;
    QTest::newRow("species by category") << 4 << 5 << "Frog"
                                         << "Xenopus" << speciesActions << speciesTargets;
    QTest::newRow("publications") << 5 << 0 << "Frog study"
                                  << "Frog study" << publicationActions << publicationTargets;
}

void SearchWidgetTest::crossSearches()
{
    QFETCH(int, type);
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QStringList, actions);
    QFETCH(QList<int>, targets);

    // The menu for the type lists its actions, then a separator with empty text and Export as CSV;
    // every entry but the separator carries an icon.
    QMenu* menu = m_tab->resultMenu(type);
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->text();
        QVERIFY(action->isSeparator() || !action->icon().isNull());
    }
    QCOMPARE(texts, actions + QStringList({QString(), "Export as CSV..."}));

    Inputs in(*m_tab);
    for (int i = 0; i < actions.size(); ++i) {
        // Each action starts from a new search that finds exactly one row, and that row is made
        // current so the action reads it.
        m_tab->search(type, field, 1, text);
        QCOMPARE(shownRows(*m_tab).size(), 1);
        clickRow(*m_tab, 0);
        menu->actions().at(i)->trigger();
        // After triggering, the form holds the target type and field, equal to, and the row's
        // name, and the new search has already run.
        QCOMPARE(in.type->currentIndex(), targets.at(2 * i));
        QCOMPARE(in.field->currentIndex(), targets.at(2 * i + 1));
        QCOMPARE(in.op->currentIndex(), 1);
        QCOMPARE(in.text->text(), name);
        QVERIFY(m_tab->resultModel());
        QVERIFY(!m_tab->lastStatement().isEmpty());
    }

    // Without a current row nothing happens.
    m_tab->search(type, field, 1, text);
    m_tab->resultView()->selectionModel()->clearCurrentIndex();
    menu->actions().at(0)->trigger();
    QCOMPARE(in.type->currentIndex(), type);
}

void SearchWidgetTest::contextMenuNeedsACurrentRow()
{
    m_tab->search(4, 5, 1, QStringLiteral("Salamander"));
    m_tab->contextMenuCalled(QPoint());
    QVERIFY(!m_tab->resultMenu(4)->isVisible());

    clickRow(*m_tab, 0);
    m_tab->contextMenuCalled(QPoint());
    // QTRY polls until the popup shows; it is closed before its action is triggered directly.
    QTRY_VERIFY(m_tab->resultMenu(4)->isVisible());
    m_tab->resultMenu(4)->close();

    // The species found by their category hand over their own name.
    QAction* follow = m_tab->resultMenu(4)->actions().value(0);
    QCOMPARE(follow->text(), QStringLiteral("Search experiments using species"));
    follow->trigger();
    QCOMPARE(Inputs(*m_tab).text->text(), QStringLiteral("Axolotl"));
    QCOMPARE(shownRows(*m_tab),
             (QStringList{"Exp 10 | Axolotl", "Exp A | Axolotl", "Exp B | Axolotl"}));
}

void SearchWidgetTest::buttonsFollowTheSelection()
{
    Inputs in(*m_tab);
    m_tab->search(0, 0, 0, QString());
    clickRow(*m_tab, 0);
    // One selected row enables copy, edit and delete; a second row leaves only delete enabled, and
    // a new search clears the selection and disables all three.
    QVERIFY(in.copy->isEnabled() && in.edit->isEnabled() && in.remove->isEnabled());
    clickRow(*m_tab, 2, QItemSelectionModel::Select);
    QVERIFY(!in.copy->isEnabled() && !in.edit->isEnabled() && in.remove->isEnabled());
    m_tab->search();
    QVERIFY(!in.copy->isEnabled() && !in.edit->isEnabled() && !in.remove->isEnabled());
}

void SearchWidgetTest::rowOperationsEmitTheKindsSignals()
{
    QSignalSpy created(m_tab, &SearchWidget::newManipulation);
    QSignalSpy copied(m_tab, &SearchWidget::copyManipulation);
    QSignalSpy edited(m_tab, &SearchWidget::editManipulation);
    // otherKind checks that a manipulation result never sends the experiment signal.
    QSignalSpy otherKind(m_tab, &SearchWidget::editExperiment);

    // Nothing to act on without a current row.
    m_tab->search(1, 0, 0, QStringLiteral("graft"));
    m_tab->copySelected();
    m_tab->editSelected();
    QCOMPARE(copied.size() + edited.size(), 0);

    // newElement needs no row and sends the signal of the current type.
    m_tab->newElement();
    QCOMPARE(created.size(), 1);

    // Shown: Double graft (3), Graft join (2), It's a graft (5).
    clickRow(*m_tab, 1);
    // The dialog of the list tab renames the element meanwhile.
    connect(m_tab, &SearchWidget::editManipulation, this, [this](int id) {
        QVERIFY(m_db->update(QStringLiteral("Manipulation"), id, {{"Name", "Zigzag graft"}}));
    });
    // After the edit the search reruns and the edited element stays current; Zigzag graft now
    // sorts last, so it is row 2.
    m_tab->editSelected();
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.at(0).at(0).toInt(), 2);
    QCOMPARE(otherKind.size(), 0);
    QCOMPARE(shownRows(*m_tab).last(), QStringLiteral("Salamander | Zigzag graft"));
    QCOMPARE(m_tab->resultView()->currentIndex().row(), 2);

    clickRow(*m_tab, 0);
    // Copy keeps the same source row current, which this source row, taken before copying, lets
    // the test compare.
    const int sourceRow =
        m_tab->resultView()->proxyModel()->mapToSource(m_tab->resultView()->currentIndex()).row();
    m_tab->copySelected();
    QCOMPARE(copied.size(), 1);
    QCOMPARE(copied.at(0).at(0).toInt(), 3);
    QCOMPARE(
        m_tab->resultView()->proxyModel()->mapToSource(m_tab->resultView()->currentIndex()).row(),
        sourceRow);
}

void SearchWidgetTest::deleteEmitsEachIdInOneTransaction()
{
    QList<int> ids;
    QList<int> depths;
    // Records each id deleted and how many transactions are open in the DB at that moment.
    connect(m_tab, &SearchWidget::deleteTreatment, this, [&](int id) {
        ids << id;
        depths << m_db->transactionDepth();
    });
    m_tab->search(3, 0, 0, QString());
    // Shown: Cold (3), Heat, mild (2), Retinoic acid (1).
    clickRow(*m_tab, 2);
    clickRow(*m_tab, 0, QItemSelectionModel::Select);

    // Cancel on the warning deletes nothing.
    m_prompt->buttonAnswers << QMessageBox::Cancel;
    m_tab->deleteSelected();
    const auto call = m_prompt->last();
    QCOMPARE(call.title, QStringLiteral("Warning"));
    QCOMPARE(call.text, QStringLiteral("This action will completely delete the selected elements "
                                       "from the database! Are you sure?"));
    QCOMPARE(call.icon, Prompt::Icon::Warning);
    QCOMPARE(call.defaultButton, QMessageBox::Cancel);
    QVERIFY(ids.isEmpty());

    QSignalSpy status(m_tab, &SearchWidget::numEleChanged);
    m_prompt->buttonAnswers << QMessageBox::Yes;
    m_tab->deleteSelected();
    // Ids come in the order 1, 3, each sent inside one transaction at depth 1 that is closed
    // afterwards, and the status is emitted once.
    QCOMPARE(ids, (QList<int>{1, 3}));
    QCOMPARE(depths, (QList<int>{1, 1}));
    QCOMPARE(m_db->transactionDepth(), 0);
    QCOMPARE(status.size(), 1);
}

void SearchWidgetTest::commandLineShowsTheTabsOrder()
{
    m_tab->search(1, 3, 0, QString());
    QString out;
    // The command line search with the matching type, field and operator prints a header line and
    // then tab-separated rows in the same order as the widget.
    QCOMPARE(Test::runCli({"search", m_path, "--type", "Manipulations", "--field",
                           "Using morphology name", "--op", "containing"},
                          &out),
             0);
    QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.takeFirst(), QStringLiteral("Id\tCategory\tManipulation\tMorphology"));
    QStringList rows;
    for (const QString& line : lines)
        rows << line.section('\t', 1).replace('\t', QStringLiteral(" | "));
    QCOMPARE(rows, shownRows(*m_tab));
}

// Select All and Copy on the results: every row, as shown, with the titles.
void SearchWidgetTest::copyPutsTheRowsOnTheClipboard()
{
    m_tab->search(5, 0, 0, QString());
    DataTableView* view = m_tab->resultView();
    view->setFocus();
    // SelectAll selects all three publications, and a selection of several rows still enables
    // delete.
    QTest::keySequence(view, QKeySequence::SelectAll);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 3);
    QVERIFY(Inputs(*m_tab).remove->isEnabled());
    QTest::keySequence(view, QKeySequence::Copy);
    // Copy writes a header of the visible column titles, then each row tab-separated in display
    // order, leaving out the hidden Id column.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("Publication\tYear\n"
                            "Frog study\t2005\n"
                            "Limb regeneration, revisited\t1998\n"
                            "Unused paper\t1985\n"));
}

TESSORA_TEST_MAIN(SearchWidgetTest)
#include "SearchWidgetTest.moc"
