/*
 * Exercises the six list tabs against a fixture library. The tests cover loading, headers,
 * ordering over reloads, button states, clipboard copy, CSV export, deletion, cross-search menus
 * and publication links. Each test builds a tab directly or through makeTab, calls refreshList to
 * load it, then inspects the DataTableView through its header, proxy model and selection model.
 * ScriptedPrompt is given queued button or string answers before an action and records each prompt
 * in calls, so dialogs can be checked afterwards. Data-driven tests pair a _data slot that adds
 * rows with a test slot that reads them with QFETCH. init reopens a fresh library copy before
 * every test, so deletes never leak between tests and the Ids in m_ids stay valid.
 */
#include "Catalogue.h"
#include "DB.h"
#include "DataTableView.h"
#include "ExperimentsWidget.h"
#include "ListFixture.h"
#include "ListModel.h"
#include "ManipulationsWidget.h"
#include "MorphologiesWidget.h"
#include "NaturalSortProxyModel.h"
#include "PublicationsWidget.h"
#include "RowWriter.h"
#include "ScriptedPrompt.h"
#include "SpeciesWidget.h"
#include "TestSupport.h"
#include "TreatmentsWidget.h"
#include "WebLink.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

using namespace Tessora;
using Test::ScriptedPrompt;

// Registers ListKind::Kind with Qt's meta-type system so QTest::addColumn<ListKind::Kind> and
// QFETCH can carry it in test data rows.
Q_DECLARE_METATYPE(ListKind::Kind)

namespace {

// Each of the six enumerators maps to its concrete tab. A value outside them falls through to
// nullptr, and every caller dereferences the result without a check, so only those six kinds may
// be passed.
std::unique_ptr<ElementListWidget> makeTab(ListKind::Kind kind, DB* db)
{
    switch (kind) {
    case ListKind::Experiments:
        return std::make_unique<ExperimentsWidget>(db);
    case ListKind::Manipulations:
        return std::make_unique<ManipulationsWidget>(db);
    case ListKind::Morphologies:
        return std::make_unique<MorphologiesWidget>(db);
    case ListKind::Treatments:
        return std::make_unique<TreatmentsWidget>(db);
    case ListKind::Species:
        return std::make_unique<SpeciesWidget>(db);
    case ListKind::Publications:
        return std::make_unique<PublicationsWidget>(db);
    }
    return nullptr;
}

// The header texts of the visible columns, left to right.
QStringList visibleHeaders(const DataTableView* view)
{
    QStringList headers;
    const QHeaderView* header = view->horizontalHeader();
    // Walks visual positions, not logical columns, so a dragged section is reported where it is
    // shown. logicalIndex maps each position back to the model column whose header text is read.
    // Hidden sections are skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            headers.append(view->model()->headerData(logical, Qt::Horizontal).toString());
    }
    return headers;
}

// The shown row whose name column holds name.
QModelIndex shownRow(const ElementListWidget& tab, const QString& name)
{
    // The view's model holds the shown order: refreshSelectsTheGivenElement maps the view's
    // indices through mapToSource to reach the list model. The match is exact and case-sensitive,
    // so "Exp 1" never matches "exp 2". The first match wins, and the returned index sits on the
    // name column, not on column 0.
    const QAbstractItemModel* model = tab.view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, tab.kind().nameColumn).data().toString() == name)
            return model->index(row, tab.kind().nameColumn);
    return {};
}

void selectShown(ElementListWidget& tab, const QStringList& names)
{
    // Clearing first makes the selection exactly the given names. Each row is selected whole, and
    // setCurrentIndex with NoUpdate moves the current row without touching the selection, so the
    // last name ends up current. A failing QVERIFY2 returns only from this helper; the failure is
    // still recorded for the calling test.
    QItemSelectionModel* selection = tab.view()->selectionModel();
    selection->clearSelection();
    for (const QString& name : names) {
        const QModelIndex index = shownRow(tab, name);
        QVERIFY2(index.isValid(), qPrintable(name));
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

// A fresh query model is built for each call and freed on return through the unique_ptr. A result
// of 0 means no row of that table has this Id.
int rowCount(DB& db, const QString& table, int id)
{
    const std::unique_ptr<ListModel> model(
        db.queryModel(QStringLiteral("SELECT Id FROM %1 WHERE Id = ?").arg(table), id));
    return model->rowCount();
}

} // namespace

// The test object whose private slots QTest runs as test functions. The three fields are shared by
// every test and rebuilt through reopenFixture.
class ElementListWidgetTest : public QObject
{
    Q_OBJECT

private:
    // Holds the temporary directory where each library copy is created. It lives as long as the
    // test object, so the files outlive each single test.
    QTemporaryDir m_dir;
    // The one connection used by the tests; reopenFixture closes it and opens it on a new copy.
    DB m_db;
    // Ids of the fixture rows, read from m_db after each reopen and used both by the _data slots
    // and by the tests.
    Test::ListFixture m_ids;

    // A fresh copy of the fixture library for tests that delete.
    void reopenFixture()
    {
        // Closing first releases the copy earlier tests may have changed before a new lists.ldb is
        // created in m_dir. The open must report DB::Opened, otherwise reopenFixture stops there
        // and the calling slot fails.
        m_db.close();
        const QString path = Test::createLibrary(m_dir, QStringLiteral("lists.ldb"));
        QCOMPARE(m_db.open(path), int(DB::Opened));
        // If fill fails, the Ids would be meaningless, so reopenFixture stops here.
        QVERIFY(m_ids.fill(&m_db));
        // The catalogue is reloaded from the freshly opened connection after every reopen.
        Catalogue::loadCatalogue(&m_db);
    }

private slots:
    // The Ids are the same in every fresh copy, so the data tables can use them.
    void initTestCase() { reopenFixture(); }
    // init runs before every test function and every data row, so each starts from an unchanged
    // library. initTestCase also fills m_ids, so the first _data slot, which runs before any init,
    // already sees valid Ids.
    void init() { reopenFixture(); }

    // Each row gives the tab kind, the visible headers left to right, and the expected rows with
    // visible cells joined by '|'. It also gives the logical column of the sort indicator and the
    // singular and plural words that numEleChanged carries.
    void listing_data()
    {
        QTest::addColumn<ListKind::Kind>("kind");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("indicator");
        QTest::addColumn<QString>("singular");
        QTest::addColumn<QString>("plural");

        // Names are ordered naturally: the digits compare as numbers and letter case is ignored,
        // so Exp 1, exp 2 and Exp 10 come in that order and not as plain text would sort them.
        QTest::newRow("experiments")
            << ListKind::Experiments
            << QStringList{"Name", "Species", "Manipulation", "Publication"}
            << QStringList{"Exp 1|Axolotl|cut 2|Paper 10", "exp 2|Xenopus|Frog cut|Paper 10",
                           "Exp 10|Axolotl|cut 2|Paper 10"}
            << 1 << "experiment"
            << "experiments";
        // The indicator is on logical column 2, Name, yet the rows come grouped by category first:
        // Frog before Salamander, then cut 2 before Cut 10 within Salamander.
        QTest::newRow("manipulations")
            << ListKind::Manipulations << QStringList{"Category", "Name"}
            << QStringList{"Frog|Frog cut", "Salamander|cut 2", "Salamander|Cut 10"} << 2
            << "manipulation"
            << "manipulations";
        // Grouped by category, then natural name order within Salamander: Limb 1, limb 2, Limb 10,
        // then Resulting and Wild Type.
        QTest::newRow("morphologies")
            << ListKind::Morphologies << QStringList{"Category", "Name"}
            << QStringList{"Frog|Frog limb",     "Salamander|Limb 1",    "Salamander|limb 2",
                           "Salamander|Limb 10", "Salamander|Resulting", "Salamander|Wild Type"}
            << 2 << "morphology"
            << "morphologies";
        QTest::newRow("treatments")
            << ListKind::Treatments << QStringList{"Name"}
            << QStringList{"Cold", "Heat", "Retinoic acid"} << 1 << "treatment"
            << "treatments";
        // Species uses the same word for the singular and the plural count.
        QTest::newRow("species") << ListKind::Species << QStringList{"Category", "Name"}
                                 << QStringList{"Frog|Xenopus", "Salamander|Axolotl",
                                                "Salamander|Newt"}
                                 << 2 << "Species"
                                 << "Species";
        // Paper 1 has no URL, so its row shows an empty cell between the two bars.
        QTest::newRow("publications")
            << ListKind::Publications << QStringList{"Title", "URL", "Year"}
            << QStringList{"Paper 1||2010", "paper 2|file:///etc/passwd|1999",
                           "Paper 10|https://example.org/paper10|2001"}
            << 1 << "publication"
            << "publications";
    }

    // Checks one whole load, then a reload and a clear, for each kind in listing_data.
    void listing()
    {
        QFETCH(ListKind::Kind, kind);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, rows);
        QFETCH(int, indicator);
        QFETCH(QString, singular);
        QFETCH(QString, plural);

        const auto tab = makeTab(kind, &m_db);
        // A new tab has no list model, and its view shows no rows until refreshList runs.
        QVERIFY(!tab->listModel());
        QCOMPARE(tab->view()->model()->rowCount(), 0);
        // The spy is attached before the load, so it counts only the signal sent by this load.
        QSignalSpy counts(tab.get(), &ElementListWidget::numEleChanged);
        // The argument 0 names no element to select; refreshSelectsTheGivenElement passes a real
        // Id.
        tab->refreshList(0);

        QCOMPARE(visibleHeaders(tab->view()), headers);
        QCOMPARE(Test::shownRows(tab->view(), QStringLiteral("|")), rows);
        QCOMPARE(tab->view()->horizontalHeader()->sortIndicatorSection(), indicator);
        QCOMPARE(tab->view()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        // The vertical header numbers rows from 1, not 0.
        QCOMPARE(tab->view()->model()->headerData(0, Qt::Vertical).toInt(), 1);
        QCOMPARE(counts.size(), 1);
        // The signal carries count, singular and plural; for experiments that is 3, "experiment",
        // "experiments".
        QCOMPARE(counts.first(), QVariantList({rows.size(), singular, plural}));

        // A second load re-runs the statement on the same model and keeps the
        // columns, their order and the row order rules.
        ListModel* model = tab->listModel();
        tab->refreshList(0);
        QCOMPARE(tab->listModel(), model);
        QCOMPARE(visibleHeaders(tab->view()), headers);
        QCOMPARE(Test::shownRows(tab->view(), QStringLiteral("|")), rows);

        // clearList drops the model altogether, and the view falls back to showing no rows.
        tab->clearList();
        QVERIFY(!tab->listModel());
        QCOMPARE(tab->view()->model()->rowCount(), 0);
    }

    // The order chosen by a header click stays over reloads: a grouped list
    // clicked on its name column is ordered by name alone, as when it was
    // clicked.
    void headerOrderSurvivesReload()
    {
        ManipulationsWidget tab(&m_db);
        tab.refreshList(0);
        // Sorting on Name descending drops the grouping. Case is ignored, so "Frog cut" > "Cut 10"
        // > "cut 2" by name alone.
        tab.view()->sortByColumn(2, Qt::DescendingOrder);
        QCOMPARE(Test::shownRows(tab.view(), QStringLiteral("|")),
                 QStringList({"Frog|Frog cut", "Salamander|Cut 10", "Salamander|cut 2"}));
        // Inserts a manipulation into category 2 named "Frog cut 3", with frogLimb as its selected
        // morphology.
        Test::RowWriter(&m_db).manipulation(2, QStringLiteral("Frog cut 3"),
                                            Test::RowWriter(&m_db).select(m_ids.frogLimb));
        tab.refreshList(0);
        // Still descending by name alone, so "Frog cut 3" sorts above "Frog cut". The header
        // click's order is reapplied after the reload, not the default grouping.
        QCOMPARE(Test::shownRows(tab.view(), QStringLiteral("|")),
                 QStringList({"Frog|Frog cut 3", "Frog|Frog cut", "Salamander|Cut 10",
                              "Salamander|cut 2"}));
        // The indicator keeps the clicked column and direction across the reload.
        QCOMPARE(tab.view()->horizontalHeader()->sortIndicatorSection(), 2);
        QCOMPARE(tab.view()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // Until a header is clicked, a grouped list stays grouped over reloads.
    void groupingSurvivesReload()
    {
        ManipulationsWidget tab(&m_db);
        tab.refreshList(0);
        Test::RowWriter(&m_db).manipulation(2, QStringLiteral("Frog cut 3"),
                                            Test::RowWriter(&m_db).select(m_ids.frogLimb));
        tab.refreshList(0);
        // Without a click the grouping stays: the new row joins the Frog group and follows "Frog
        // cut" in ascending name order.
        QCOMPARE(Test::shownRows(tab.view(), QStringLiteral("|")),
                 QStringList({"Frog|Frog cut", "Frog|Frog cut 3", "Salamander|cut 2",
                              "Salamander|Cut 10"}));
    }

    // Columns: the tab kind, the logical column clicked, the sort order stored as an int, the
    // delete slot called by name, the Id removed, and the rows expected after the reload.
    void reloadKeepsTiesInTheFirstOrder_data()
    {
        QTest::addColumn<ListKind::Kind>("kind");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QStringList>("rows");

        // Exp 10 has the lower Id; by name Exp 1 comes first.
        QTest::newRow("experiments by species")
            << ListKind::Experiments << 5 << int(Qt::AscendingOrder) << "deleteExperiment"
            << m_ids.exp2
            << QStringList{"Exp 1|Axolotl|cut 2|Paper 10", "Exp 10|Axolotl|cut 2|Paper 10"};
        // Clicked on the category, the names within a category keep their
        // ascending order.
        QTest::newRow("morphologies by category, descending")
            << ListKind::Morphologies << 3 << int(Qt::DescendingOrder) << "deleteMorphology"
            << m_ids.limb1
            << QStringList{"Salamander|limb 2", "Salamander|Limb 10", "Salamander|Resulting",
                           "Salamander|Wild Type", "Frog|Frog limb"};
    }

    // After a delete, rows equal in the clicked column come back in the order
    // a fresh list clicked on that column shows, not in Id order.
    void reloadKeepsTiesInTheFirstOrder()
    {
        QFETCH(ListKind::Kind, kind);
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QString, slot);
        QFETCH(int, deleted);
        QFETCH(QStringList, rows);

        // Installed before the delete so any dialog the slot raises would be recorded instead of
        // shown.
        ScriptedPrompt prompt;
        const auto tab = makeTab(kind, &m_db);
        tab->refreshList(0);
        tab->view()->sortByColumn(column, Qt::SortOrder(order));
        // invokeMethod finds the slot by name at run time and returns false if the tab has no such
        // invokable, which fails the test. The Id reaches the slot as an int argument.
        QVERIFY(
            QMetaObject::invokeMethod(tab.get(), slot.toLatin1().constData(), Q_ARG(int, deleted)));
        // An empty call list confirms the element was free to delete.
        QVERIFY(prompt.calls.isEmpty());
        // The delete slots do not reload, so the test reloads explicitly. For experiments,
        // removing exp 2 leaves Exp 1 and Exp 10 tied on Axolotl; Exp 10 has the lower Id, yet Exp
        // 1 must stay first, as in a fresh list.
        tab->refreshList(0);
        QCOMPARE(Test::shownRows(tab->view(), QStringLiteral("|")), rows);
    }

    // Titles and addresses share the width; the year takes only its own.
    void numberColumnsLeaveTheRoomToTexts()
    {
        PublicationsWidget tab(&m_db);
        // Shown and exposed because section widths are only laid out for a real, sized window.
        tab.resize(900, 400);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        // Two passes check that the widths come out the same after a reload, not only after the
        // first load.
        for (int reload = 0; reload < 2; ++reload) {
            tab.refreshList(0);
            const QHeaderView* header = tab.view()->horizontalHeader();
            // Title (section 1) and URL (section 2) must be within one pixel of each other.
            QVERIFY(qAbs(header->sectionSize(1) - header->sectionSize(2)) <= 1);
            // The year must be less than a third as wide as the title; on failure the year's width
            // is printed.
            QVERIFY2(header->sectionSize(3) * 3 < header->sectionSize(1),
                     qPrintable(QString::number(header->sectionSize(3))));
            // The year still gets at least its size hint, so its values are not cut off.
            QVERIFY(header->sectionSize(3) >= header->sectionSizeHint(3));
        }
    }

    void refreshSelectsTheGivenElement()
    {
        MorphologiesWidget tab(&m_db);
        // Passing an Id makes that element the current and only selected row.
        tab.refreshList(m_ids.limb2);
        // The current index is in the view's coordinates; mapToSource turns it into a list model
        // row so idAtRow can read the Id there.
        const QModelIndex current =
            tab.view()->proxyModel()->mapToSource(tab.view()->currentIndex());
        QCOMPARE(DB::idAtRow(tab.listModel(), current.row()), m_ids.limb2);
        // Shown order is Frog limb, Limb 1, limb 2, so limb 2 sits at shown row 2.
        QCOMPARE(tab.view()->currentIndex().row(), 2);
        QCOMPARE(tab.view()->selectionModel()->selectedRows().size(), 1);
    }

    void noStatusCountWithoutAList()
    {
        // A separate library keeps the dropped table away from m_db and the other tests.
        QTemporaryDir dir;
        DB broken;
        QCOMPARE(broken.open(Test::createLibrary(dir)), int(DB::Opened));
        // The statement's result is deleted at once; only the missing Treatment table matters,
        // since it makes the tab's query fail.
        delete broken.exec(QStringLiteral("DROP TABLE Treatment"));
        TreatmentsWidget tab(&broken);
        QSignalSpy corrupted(&tab, &ElementListWidget::databaseCorrupted);
        QSignalSpy counts(&tab, &ElementListWidget::numEleChanged);
        // A failed load emits databaseCorrupted once, sends no count, and keeps no model.
        tab.refreshList(0);
        QCOMPARE(corrupted.size(), 1);
        QCOMPARE(counts.size(), 0);
        QVERIFY(!tab.listModel());
    }

    void buttonsFollowTheSelection()
    {
        TreatmentsWidget tab(&m_db);
        // Buttons are found by their text, ampersand mnemonic included.
        QPushButton* copy = Test::childWithText<QPushButton>(&tab, QStringLiteral("&Copy"));
        QPushButton* edit = Test::childWithText<QPushButton>(&tab, QStringLiteral("&Edit"));
        QPushButton* remove = Test::childWithText<QPushButton>(&tab, QStringLiteral("&Delete"));
        QVERIFY(Test::childWithText<QPushButton>(&tab, QStringLiteral("&New")) && copy && edit &&
                remove);
        // Before any load, Copy is already enabled while Edit and Delete are not.
        QVERIFY(copy->isEnabled());
        QVERIFY(!edit->isEnabled());
        QVERIFY(!remove->isEnabled());

        tab.refreshList(0);
        selectShown(tab, {QStringLiteral("Heat")});
        // One selected row enables all three buttons.
        QVERIFY(copy->isEnabled() && edit->isEnabled() && remove->isEnabled());
        selectShown(tab, {QStringLiteral("Heat"), QStringLiteral("Cold")});
        // Two rows leave only Delete, since Copy and Edit need exactly one row.
        QVERIFY(!copy->isEnabled() && !edit->isEnabled() && remove->isEnabled());
        tab.view()->selectionModel()->clearSelection();
        // An empty selection disables all three, Copy included, unlike the state before the first
        // load.
        QVERIFY(!copy->isEnabled() && !edit->isEnabled() && !remove->isEnabled());
    }

    // Reloading or emptying the list drops the selection without a
    // selection signal; the buttons follow all the same.
    void buttonsFollowReloads()
    {
        ScriptedPrompt prompt;
        TreatmentsWidget tab(&m_db);
        QPushButton* copy = Test::childWithText<QPushButton>(&tab, QStringLiteral("&Copy"));
        QPushButton* edit = Test::childWithText<QPushButton>(&tab, QStringLiteral("&Edit"));
        QPushButton* remove = Test::childWithText<QPushButton>(&tab, QStringLiteral("&Delete"));
        // Reads the three states in the fixed order Copy, Edit, Delete, to compare against none
        // and one.
        auto enabled = [&] {
            return QList<bool>{copy->isEnabled(), edit->isEnabled(), remove->isEnabled()};
        };
        const QList<bool> none = {false, false, false};
        const QList<bool> one = {true, true, true};

        tab.refreshList(0);
        selectShown(tab, {QStringLiteral("Heat")});
        QCOMPARE(enabled(), one);
        // A plain reload clears the selection, and the buttons must still switch off.
        tab.refreshList(0);
        QCOMPARE(tab.view()->selectionModel()->selectedRows().size(), 0);
        QCOMPARE(enabled(), none);

        // Loading with an Id selects that element, so the buttons turn on without a selection made
        // by hand.
        tab.refreshList(m_ids.cold);
        QCOMPARE(enabled(), one);
        tab.clearList();
        QCOMPARE(enabled(), none);

        tab.refreshList(0);
        selectShown(tab, {QStringLiteral("Heat")});
        // Queues Yes for the confirmation that the Delete button asks before deleting.
        prompt.buttonAnswers << QMessageBox::Yes;
        remove->click();
        // Heat is gone from the database, and the list that follows the delete has no selection,
        // so every button is off.
        QCOMPARE(rowCount(m_db, QStringLiteral("Treatment"), m_ids.heat), 0);
        QCOMPARE(enabled(), none);
    }

    // Columns: the kind, the names to select in that order, and the exact clipboard text expected.
    void copyPutsTheRowsOnTheClipboard_data()
    {
        QTest::addColumn<ListKind::Kind>("kind");
        // Selected in this order; none: all rows, by Select All.
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("text");

        // Paper 10 is selected before Paper 1, but the text follows the shown order. Paper 1's
        // empty URL leaves two tabs side by side.
        QTest::newRow("two publications, in the order shown")
            << ListKind::Publications << QStringList{"Paper 10", "Paper 1"}
            << "Title\tURL\tYear\n"
               "Paper 1\t\t2010\n"
               "Paper 10\thttps://example.org/paper10\t2001\n";
        QTest::newRow("morphologies, columns as shown")
            << ListKind::Morphologies << QStringList{"Wild Type", "Frog limb"}
            << "Category\tName\n"
               "Frog\tFrog limb\n"
               "Salamander\tWild Type\n";
        // An empty selection list means the test uses Select All, so every row is copied.
        QTest::newRow("all experiments") << ListKind::Experiments << QStringList()
                                         << "Name\tSpecies\tManipulation\tPublication\n"
                                            "Exp 1\tAxolotl\tcut 2\tPaper 10\n"
                                            "exp 2\tXenopus\tFrog cut\tPaper 10\n"
                                            "Exp 10\tAxolotl\tcut 2\tPaper 10\n";
    }

    // Copy puts the selected rows on the clipboard as tab-separated text: the
    // visible columns as shown, with a line of titles.
    void copyPutsTheRowsOnTheClipboard()
    {
        QFETCH(ListKind::Kind, kind);
        QFETCH(QStringList, selected);
        QFETCH(QString, text);

        const auto tab = makeTab(kind, &m_db);
        // Shown, exposed and focused so the key sequences reach the view.
        tab->show();
        QVERIFY(QTest::qWaitForWindowExposed(tab.get()));
        tab->refreshList(0);
        DataTableView* view = tab->view();
        view->setFocus();
        // Seeds the clipboard, then copies with nothing selected. The text must still be "kept",
        // so Copy with no selection writes nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        QTest::keySequence(view, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

        if (selected.isEmpty())
            QTest::keySequence(view, QKeySequence::SelectAll);
        else
            selectShown(*tab, selected);
        // Select All must select every shown row; otherwise exactly the names given are selected.
        QCOMPARE(view->selectionModel()->selectedRows().size(),
                 selected.isEmpty() ? view->model()->rowCount() : selected.size());
        QTest::keySequence(view, QKeySequence::Copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
    }

    // Export writes every row as shown (columns in on-screen order, rows in
    // the view's order) as comma-separated values; a failed write is told.
    void exportAsCsv()
    {
        const auto tab = makeTab(ListKind::Publications, &m_db);
        tab->refreshList(0);
        // Year dragged to the left of Title.
        const QAbstractItemModel* model = tab->view()->model();
        // Finds the logical column whose header has the given text, or -1 if none does.
        auto logicalOf = [&](const QString& title) {
            for (int column = 0; column < model->columnCount(); ++column)
                if (model->headerData(column, Qt::Horizontal).toString() == title)
                    return column;
            return -1;
        };
        QHeaderView* header = tab->view()->horizontalHeader();
        // Moves Year into Title's visual position, so the shown order becomes Year, Title, URL.
        header->moveSection(header->visualIndex(logicalOf(QStringLiteral("Year"))),
                            header->visualIndex(logicalOf(QStringLiteral("Title"))));
        QTemporaryDir dir;
        ScriptedPrompt prompt;
        // Two answers for two save dialogs. "papers" has no extension, and the file checked below
        // is papers.csv. The second path points into a missing directory, so the second write
        // fails.
        prompt.stringAnswers = {dir.filePath(QStringLiteral("papers")),
                                dir.filePath(QStringLiteral("missing/papers.csv"))};

        QMenu* menu = tab->findChild<QMenu*>();
        // The export is expected as the last menu action, after the searches and the separator.
        QAction* exportAction = menu->actions().last();
        QCOMPARE(exportAction->text(), QStringLiteral("Export as CSV..."));
        exportAction->trigger();
        QCOMPARE(prompt.last().title, QStringLiteral("Export as CSV"));
        // Lines end in CRLF. The first line holds the headers and the rest the rows in the view's
        // natural title order, Year first as dragged; Paper 1's empty URL leaves a trailing comma.
        QCOMPARE(Test::fileContents(dir.filePath(QStringLiteral("papers.csv"))),
                 QByteArray("Year,Title,URL\r\n"
                            "2010,Paper 1,\r\n"
                            "1999,paper 2,file:///etc/passwd\r\n"
                            "2001,Paper 10,https://example.org/paper10\r\n"));

        exportAction->trigger();
        // The failed write ends in a prompt titled Cannot export whose text starts with Cannot
        // write.
        QCOMPARE(prompt.last().title, QStringLiteral("Cannot export"));
        QVERIFY(prompt.last().text.startsWith(QStringLiteral("Cannot write ")));
    }

    // Columns: kind, delete slot, table checked for the Id, Id, and the expected prompt title and
    // text, both empty when the element is free.
    void deleteOne_data()
    {
        QTest::addColumn<ListKind::Kind>("kind");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // Tables that lose rows along with the element, and how many.
        QTest::addColumn<QVariantMap>("fewer");

        const ListKind::Kind manipulations = ListKind::Manipulations;
        const ListKind::Kind morphologies = ListKind::Morphologies;
        QTest::newRow("manipulation in use")
            << manipulations << "deleteManipulation"
            << "Manipulation" << m_ids.cut2 << "Manipulation in use"
            << "The manipulation \"cut 2\" cannot be deleted because it is part of an experiment."
            << QVariantMap();
        QTest::newRow("morphology selected by a manipulation")
            << morphologies << "deleteMorphology"
            << "Morphology" << m_ids.wildType << "Morphology in use"
            << "The morphology \"Wild Type\" cannot be deleted because it is part of an "
               "experiment manipulation."
            << QVariantMap();
        QTest::newRow("morphology resulting from an experiment")
            << morphologies << "deleteMorphology"
            << "Morphology" << m_ids.resulting << "Morphology in use"
            << "The morphology \"Resulting\" cannot be deleted because it is part of an "
               "experiment."
            << QVariantMap();
        QTest::newRow("treatment in use")
            << ListKind::Treatments << "deleteTreatment"
            << "Treatment" << m_ids.retinoic << "Treatment in use"
            << "The treatment \"Retinoic acid\" cannot be deleted because it is part of an "
               "experiment."
            << QVariantMap();
        QTest::newRow("species in use")
            << ListKind::Species << "deleteSpecies"
            << "Species" << m_ids.axolotl << "Species in use"
            << "The species \"Axolotl\" cannot be deleted because it is used in experiments "
               "included in the database."
            << QVariantMap();
        QTest::newRow("publication in use")
            << ListKind::Publications << "deletePublication"
            << "Publication" << m_ids.paper10 << "Publication in use"
            << "The publication \"Paper 10\" cannot be deleted because it contains experiments "
               "included in the database."
            << QVariantMap();
        // Deleting Cut 10 also removes 2 ManipulationAction rows, 1 RemoveAction and 1
        // MorphologyAction. Morphology is listed with 0 to prove its count stays the same.
        QTest::newRow("free manipulation") << manipulations << "deleteManipulation"
                                           << "Manipulation" << m_ids.cut10 << ""
                                           << ""
                                           << QVariantMap{{"ManipulationAction", 2},
                                                          {"RemoveAction", 1},
                                                          {"MorphologyAction", 1},
                                                          {"Morphology", 0}};
        QTest::newRow("free morphology") << morphologies << "deleteMorphology"
                                         << "Morphology" << m_ids.limb1 << ""
                                         << "" << QVariantMap();
        QTest::newRow("free treatment") << ListKind::Treatments << "deleteTreatment"
                                        << "Treatment" << m_ids.heat << ""
                                        << "" << QVariantMap();
        QTest::newRow("free species") << ListKind::Species << "deleteSpecies"
                                      << "Species" << m_ids.newt << ""
                                      << "" << QVariantMap();
        QTest::newRow("free publication") << ListKind::Publications << "deletePublication"
                                          << "Publication" << m_ids.paper2 << ""
                                          << "" << QVariantMap();
        QTest::newRow("experiments are never in use") << ListKind::Experiments << "deleteExperiment"
                                                      << "Experiment" << m_ids.exp10 << ""
                                                      << "" << QVariantMap();
    }

    // The delete slots, as the search tab reaches them: no question, no
    // reload; a used element stays and the reason is shown.
    void deleteOne()
    {
        QFETCH(ListKind::Kind, kind);
        QFETCH(QString, slot);
        QFETCH(QString, table);
        QFETCH(int, id);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QVariantMap, fewer);

        ScriptedPrompt prompt;
        const auto tab = makeTab(kind, &m_db);
        QVariantMap before;
        // Counts each listed table before the delete. Each must already hold at least as many rows
        // as are expected to vanish, or the later subtraction would check nothing.
        for (auto it = fewer.cbegin(); it != fewer.cend(); ++it) {
            before.insert(it.key(), m_db.count(it.key()));
            QVERIFY2(m_db.count(it.key()) >= it.value().toInt(), qPrintable(it.key()));
        }
        QVERIFY(QMetaObject::invokeMethod(tab.get(), slot.toLatin1().constData(), Q_ARG(int, id)));
        // An empty title marks a free element: no prompt, the row is gone, and each listed table
        // shrinks by exactly its amount.
        if (title.isEmpty()) {
            QVERIFY(prompt.calls.isEmpty());
            QCOMPARE(rowCount(m_db, table, id), 0);
            for (auto it = fewer.cbegin(); it != fewer.cend(); ++it)
                QCOMPARE(m_db.count(it.key()), before.value(it.key()).toInt() - it.value().toInt());
            return;
        }
        // An element in use raises exactly one critical prompt offering only Cancel, and its row
        // stays.
        QCOMPARE(prompt.calls.size(), 1);
        const ScriptedPrompt::Call call = prompt.last();
        QCOMPARE(call.icon, Prompt::Icon::Critical);
        QCOMPARE(call.title, title);
        QCOMPARE(call.text, text);
        QCOMPARE(call.buttons, QMessageBox::StandardButtons(QMessageBox::Cancel));
        QCOMPARE(rowCount(m_db, table, id), 1);
    }

    // Three morphologies, one of them the starting morphology of a
    // manipulation: two go, the third is reported, all in one transaction.
    void deleteSelected()
    {
        ScriptedPrompt prompt;
        MorphologiesWidget tab(&m_db);
        tab.refreshList(0);
        // Wild Type is the starting morphology of a manipulation; Limb 10 and limb 2 are free.
        selectShown(tab, {QStringLiteral("Limb 10"), QStringLiteral("Wild Type"),
                          QStringLiteral("limb 2")});
        QStringList trace;
        // While set, the trace collects the SQL run on m_db. It is reset right after the click
        // because the list is a local that dies at the end of the test.
        m_db.setTrace(&trace);
        prompt.buttonAnswers << QMessageBox::Yes;
        QSignalSpy counts(&tab, &ElementListWidget::numEleChanged);
        Test::childWithText<QPushButton>(&tab, QStringLiteral("&Delete"))->click();
        m_db.setTrace(nullptr);

        // Two prompts: the confirmation, then the report on Wild Type.
        QCOMPARE(prompt.calls.size(), 2);
        const ScriptedPrompt::Call question = prompt.calls.first();
        QCOMPARE(question.icon, Prompt::Icon::Warning);
        QCOMPARE(question.title, QStringLiteral("Warning"));
        QCOMPARE(question.text, QStringLiteral("This action will completely delete the selected "
                                               "morphologies from the database! Are you sure?"));
        QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::Cancel);
        // Cancel is the default button, so simply accepting the dialog deletes nothing.
        QCOMPARE(question.defaultButton, QMessageBox::Cancel);
        QCOMPARE(prompt.last().text,
                 QStringLiteral("The morphology \"Wild Type\" cannot be deleted because it is "
                                "part of an experiment manipulation."));

        // Exactly one transaction wraps the deletes: BEGIN comes before Limb 10's delete, and limb
        // 2's delete comes before COMMIT.
        QCOMPARE(trace.count(QStringLiteral("BEGIN IMMEDIATE TRANSACTION;")), 1);
        QCOMPARE(trace.count(QStringLiteral("COMMIT;")), 1);
        QVERIFY(
            trace.indexOf(QStringLiteral("BEGIN IMMEDIATE TRANSACTION;")) <
            trace.indexOf(QStringLiteral("DELETE FROM Morphology WHERE Id=%1").arg(m_ids.limb10)));
        QVERIFY(
            trace.indexOf(QStringLiteral("DELETE FROM Morphology WHERE Id=%1").arg(m_ids.limb2)) <
            trace.indexOf(QStringLiteral("COMMIT;")));
        QCOMPARE(rowCount(m_db, QStringLiteral("Morphology"), m_ids.limb10), 0);
        QCOMPARE(rowCount(m_db, QStringLiteral("Morphology"), m_ids.limb2), 0);
        QCOMPARE(rowCount(m_db, QStringLiteral("Morphology"), m_ids.wildType), 1);
        // The list reloads after the delete and shows four rows, Wild Type still among them.
        QCOMPARE(Test::shownRows(tab.view(), QStringLiteral("|")),
                 QStringList({"Frog|Frog limb", "Salamander|Limb 1", "Salamander|Resulting",
                              "Salamander|Wild Type"}));
        // The reload sends exactly one count, 4.
        QCOMPARE(counts.size(), 1);
        QCOMPARE(counts.first().first().toInt(), 4);
    }

    void deleteSelectedAsksFirst()
    {
        ScriptedPrompt prompt;
        SpeciesWidget tab(&m_db);
        tab.refreshList(0);
        selectShown(tab, {QStringLiteral("Newt")});
        // Answering Cancel leaves Newt in place after the single confirmation.
        prompt.buttonAnswers << QMessageBox::Cancel;
        Test::childWithText<QPushButton>(&tab, QStringLiteral("&Delete"))->click();
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.last().text, QStringLiteral("This action will completely delete the "
                                                    "selected species from the database! Are "
                                                    "you sure?"));
        QCOMPARE(rowCount(m_db, QStringLiteral("Species"), m_ids.newt), 1);
    }

    // typeIndex and fieldIndex are the first two values the search signal is expected to carry for
    // that row's action.
    void crossSearches_data()
    {
        QTest::addColumn<ListKind::Kind>("kind");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<int>("fieldIndex");

        QTest::newRow("experiments") << ListKind::Experiments << "Exp 10"
                                     << "Search species used in experiment" << 4 << 1;
        QTest::newRow("manipulations") << ListKind::Manipulations << "Frog cut"
                                       << "Search morphologies used in manipulation" << 2 << 7;
        QTest::newRow("morphologies") << ListKind::Morphologies << "Limb 1"
                                      << "Search manipulations applied to morphology" << 1 << 3;
        QTest::newRow("treatments") << ListKind::Treatments << "Heat"
                                    << "Search morphologies resulting from treatment" << 2 << 8;
        QTest::newRow("species") << ListKind::Species << "Newt"
                                 << "Search publications with species" << 5 << 6;
        QTest::newRow("publications") << ListKind::Publications << "paper 2"
                                      << "Search morphologies in publication" << 2 << 11;
    }

    void crossSearches()
    {
        QFETCH(ListKind::Kind, kind);
        QFETCH(QString, row);
        QFETCH(QString, action);
        QFETCH(int, typeIndex);
        QFETCH(int, fieldIndex);

        const auto tab = makeTab(kind, &m_db);
        tab->refreshList(0);
        auto* menu = tab->findChild<QMenu*>();
        QVERIFY(menu);
        QAction* chosen = nullptr;
        // Picks the action with the given text; if several matched, the last would win.
        for (QAction* candidate : menu->actions())
            if (candidate->text() == action)
                chosen = candidate;
        QVERIFY(chosen);
        QVERIFY(!chosen->icon().isNull());
        QSignalSpy searches(tab.get(), &ElementListWidget::search);

        // No current row: no menu, no search.
        emit tab->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(!menu->isVisible());
        // Triggering the action anyway must emit no search while nothing is current.
        chosen->trigger();
        QCOMPARE(searches.size(), 0);

        // Makes the named row current, so the menu can open.
        tab->view()->setCurrentIndex(tab->view()->proxyModel()->mapToSource(shownRow(*tab, row)));
        emit tab->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(menu->isVisible());
        // Hides the open popup before triggering, so it does not stay up during the rest of the
        // test.
        menu->hide();
        chosen->trigger();
        QCOMPARE(searches.size(), 1);
        // The signal carries typeIndex, fieldIndex, the value 1 and the row's name, e.g. 4, 1, 1,
        // "Exp 10".
        QCOMPARE(searches.first(), QVariantList({typeIndex, fieldIndex, 1, row}));
    }

    void contextMenusListTheirSearches()
    {
        // The cross searches, a separator and the export.
        const QList<int> sizes = {7, 8, 8, 7, 7, 7};
        for (const ListKind& kind : ListKind::all()) {
            const auto tab = makeTab(kind.index, &m_db);
            QCOMPARE(tab->findChild<QMenu*>()->actions().size(), sizes.at(kind.index));
        }
        ExperimentsWidget experiments(&m_db);
        QStringList texts;
        for (QAction* action : experiments.findChild<QMenu*>()->actions())
            texts.append(action->text());
        // The separator shows up as an action with empty text, between the searches and the
        // export.
        QCOMPARE(texts,
                 QStringList({"Search manipulation used in experiment",
                              "Search morphologies resulting in experiment",
                              "Search treatments applied in experiment",
                              "Search species used in experiment",
                              "Search publication of experiment", QString(), "Export as CSV..."}));
    }

    // Only web addresses are opened, and only they show the pointing hand.
    void publicationLinks_data()
    {
        // Columns: the publication row, the logical column hovered and clicked, and the URL
        // expected to open, empty when none opens.
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("opened");

        QTest::newRow("web address") << "Paper 10" << 2 << "https://example.org/paper10";
        // A file URL is not a web address, so it neither opens nor shows the hand.
        QTest::newRow("local file") << "paper 2" << 2 << "";
        QTest::newRow("empty") << "Paper 1" << 2 << "";
        // Column 1 holds the title; even a row with a web address opens nothing from there.
        QTest::newRow("title column") << "Paper 10" << 1 << "";
    }

    void publicationLinks()
    {
        QFETCH(QString, title);
        QFETCH(int, column);
        QFETCH(QString, opened);

        QList<QUrl> urls;
        // Replaces the opener with a recorder that reports success, so nothing is actually
        // launched.
        WebLink::setOpener([&urls](const QUrl& url) {
            urls.append(url);
            return true;
        });
        PublicationsWidget tab(&m_db);
        tab.refreshList(0);
        // Mouse tracking lets the view emit entered while no button is pressed.
        QVERIFY(tab.view()->hasMouseTracking());
        const QModelIndex cell = shownRow(tab, title).siblingAtColumn(column);
        QWidget* viewport = tab.view()->viewport();

        // entered is emitted directly. The viewport shows the pointing hand only over a web
        // address.
        emit tab.view()->entered(cell);
        QCOMPARE(viewport->cursor().shape(),
                 opened.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        // Moving onto the year column restores the arrow.
        emit tab.view()->entered(shownRow(tab, title).siblingAtColumn(3));
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);

        emit tab.view()->clicked(cell);
        // The opener is reset before the compare, since a failing QCOMPARE returns at once and
        // would leave a lambda bound to the dead local list.
        WebLink::setOpener({});
        QCOMPARE(urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    }
};

TESSORA_TEST_MAIN(ElementListWidgetTest)
#include "ElementListWidgetTest.moc"
