/*
 * Drives a whole MainWindow opened on the fixture search library and checks how its search tab
 * works with the list tabs. The tab is reached by cross-searches from a list tab's menu, and it
 * reruns its search when shown again. It keeps its own status text, and it routes deletion,
 * editing, copying and creation through the list tabs. init builds a fresh temporary directory,
 * library, scripted prompt and window for each test, and cleanup deletes them. The helpers read
 * the result table through the view's model, so expected rows are in display order with hidden
 * columns left out.
 */
#include "DB.h"
#include "DataTableView.h"
#include "ElementListWidget.h"
#include "FileCommands.h"
#include "ListModel.h"
#include "MainWindow.h"
#include "ScriptedPrompt.h"
#include "SearchFixture.h"
#include "SearchWidget.h"
#include "TestSupport.h"
#include "ToolsCommands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <memory>

using namespace Tessora;

namespace {

// Index of the search tab in the window's tab widget; searchTabFollowsTheListTabs checks it is the
// last of seven tabs and is titled Search.
constexpr int SearchTab = 6;

// qobject_cast gives null if the widget at SearchTab is not a SearchWidget; only
// searchTabFollowsTheListTabs checks that, the other tests use the pointer directly.
SearchWidget* searchTab(const MainWindow& window)
{
    return qobject_cast<SearchWidget*>(window.tabWidget()->widget(SearchTab));
}

QString statusText(const MainWindow& window)
{
    // Requires a QLabel child whose object name is statusLabel; findChild returns null otherwise.
    return window.findChild<QLabel*>(QStringLiteral("statusLabel"))->text();
}

// The shown rows of a table, its visible cells in column order joined with " | ".
QStringList shownRows(const DataTableView* view)
{
    // Reading through view->model() rather than the source model gives the rows in the order the
    // view sorts them.
    const QAbstractItemModel* proxy = view->model();
    QStringList rows;
    for (int row = 0; row < proxy->rowCount(); ++row) {
        QStringList cells;
        // Column 0 is skipped and so is any hidden column, so a result row reads as, for example,
        // "Exp 10 | Axolotl".
        for (int column = 1; column < proxy->columnCount(); ++column)
            if (!view->isColumnHidden(column))
                cells.append(proxy->index(row, column).data().toString());
        rows.append(cells.join(QStringLiteral(" | ")));
    }
    return rows;
}

// Makes the shown row whose cells read `row` current, adding it to the
// selection when `add`.
bool clickRow(DataTableView* view, const QString& row, bool add = false)
{
    // The row is matched by its whole shown text; the first of equal rows wins, and a missing row
    // returns false so callers can QVERIFY it.
    const int shown = shownRows(view).indexOf(row);
    if (shown < 0)
        return false;
    // Setting the current index at column 1 with the Rows flag selects the whole row as a click
    // does; ClearAndSelect replaces the selection, Select extends it as a Ctrl-click would.
    view->selectionModel()->setCurrentIndex(
        view->model()->index(shown, 1),
        (add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) |
            QItemSelectionModel::Rows);
    return true;
}

// Snapshot of the search form as strings (type, field and operator indices, then the text) so that
// one QCOMPARE checks all four; {"0", "4", "1", "Axolotl"} means experiments, field Species name,
// operator equal to, text Axolotl.
QStringList inputs(const SearchWidget& tab)
{
    return {QString::number(tab.findChild<QComboBox*>("typeBox")->currentIndex()),
            QString::number(tab.findChild<QComboBox*>("fieldBox")->currentIndex()),
            QString::number(tab.findChild<QComboBox*>("operatorBox")->currentIndex()),
            tab.findChild<QLineEdit*>("textEdit")->text()};
}

} // namespace

// QtTest calls the private slots init and cleanup around every test function, so each test sees a
// newly opened window and an untouched library.
class SearchTabWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void searchTabFollowsTheListTabs();
    void crossSearchFromAListTabLandsInTheSearchTab();
    void returningToTheTabRerunsTheSearch();
    void statusCountsWhatTheSearchTabShows();
    void deletionGoesThroughTheListTabsInOneTransaction();
    void newCopyAndEditGoThroughTheListTabs();
    void experimentRequestsOpenTheExperimentDialog();
    void closingOrEmptyingTheLibraryClearsTheResult();

private:
    // Raw pointers created in init and deleted in cleanup; m_path is the library file that
    // createSearchLibrary made from m_dir.
    QTemporaryDir* m_dir = nullptr;
    QString m_path;
    // Tests queue buttonAnswers or stringAnswers before the action that prompts, then read back
    // the titles and texts it recorded.
    Test::ScriptedPrompt* m_prompt = nullptr;
    MainWindow* m_window = nullptr;
};

void SearchTabWindowTest::init()
{
    m_dir = new QTemporaryDir;
    m_path = Test::createSearchLibrary(*m_dir);
    QVERIFY(!m_path.isEmpty());
    m_prompt = new Test::ScriptedPrompt;
    m_window = new MainWindow(m_path);
    m_window->show();
    // QTRY_VERIFY polls, so the test waits until the window reports its database open before going
    // on.
    QTRY_VERIFY(m_window->db()->isOpen());
    QCOMPARE(m_window->fileName(), m_path);
}

void SearchTabWindowTest::cleanup()
{
    // Deleted in reverse order of creation: the window first, then the prompt, then the temporary
    // directory.
    delete m_window;
    delete m_prompt;
    delete m_dir;
}

void SearchTabWindowTest::searchTabFollowsTheListTabs()
{
    // Seven tabs in all, with the search tab at SearchTab.
    QCOMPARE(m_window->tabWidget()->count(), 7);
    QCOMPARE(m_window->tabWidget()->tabText(SearchTab), QStringLiteral("Search"));
    QVERIFY(searchTab(*m_window));
}

void SearchTabWindowTest::crossSearchFromAListTabLandsInTheSearchTab()
{
    // Tab 4 is the species list; the action used below searches other kinds for the current row's
    // name.
    m_window->tabWidget()->setCurrentIndex(4);
    auto* species = qobject_cast<ElementListWidget*>(m_window->tabWidget()->widget(4));
    // The row must be current, because the menu actions act on the current row.
    QVERIFY(clickRow(species->view(), QStringLiteral("Axolotl | Salamander")));
    // The first QMenu child found under the species tab is taken as its row menu.
    QMenu* menu = species->findChild<QMenu*>();
    QVERIFY(menu);
    QAction* experiments = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("Search experiments using species"))
            experiments = action;
    QVERIFY(experiments);
    experiments->trigger();

    // Triggering switches the window to the search tab, fills the form and runs the search at
    // once, so the result and status are there without pressing Search.
    QCOMPARE(m_window->tabWidget()->currentIndex(), SearchTab);
    SearchWidget* tab = searchTab(*m_window);
    QCOMPARE(inputs(*tab), (QStringList{"0", "4", "1", "Axolotl"}));
    QCOMPARE(shownRows(tab->resultView()),
             (QStringList{"Exp 10 | Axolotl", "Exp A | Axolotl", "Exp B | Axolotl"}));
    QCOMPARE(statusText(*m_window), QStringLiteral("3 experiments found in the database"));

    // On from there: the publications of one of them.
    QVERIFY(clickRow(tab->resultView(), QStringLiteral("Exp 10 | Axolotl")));
    // Action 4 of the experiment result menu (type 0) follows on to the publication of the current
    // experiment, refilling the form with publications (5) equal to Exp 10.
    QAction* follow = tab->resultMenu(0)->actions().value(4);
    QCOMPARE(follow->text(), QStringLiteral("Search publication of experiment"));
    follow->trigger();
    QCOMPARE(inputs(*tab), (QStringList{"5", "2", "1", "Exp 10"}));
    QCOMPARE(shownRows(tab->resultView()), QStringList{"Frog study | Exp 10"});
    QCOMPARE(statusText(*m_window), QStringLiteral("1 publication found in the database"));
}

void SearchTabWindowTest::returningToTheTabRerunsTheSearch()
{
    m_window->tabWidget()->setCurrentIndex(SearchTab);
    SearchWidget* tab = searchTab(*m_window);
    // Species (type 4) whose field 0 contains "o" gives two rows before the change below.
    tab->search(4, 0, 0, QStringLiteral("o"));
    QCOMPARE(shownRows(tab->resultView()), (QStringList{"Frog | Xenopus", "Salamander | Axolotl"}));
    // The test leaves the tab and inserts a species straight into the database, with no refresh
    // called on the search tab.
    m_window->tabWidget()->setCurrentIndex(3);
    QVERIFY(m_window->db()->insert(QStringLiteral("Species"), {{"Category", 2}, {"Name", "Toad"}}) >
            0);
    // Coming back reruns the last statement, so Toad now shows and the status counts three.
    m_window->tabWidget()->setCurrentIndex(SearchTab);
    QCOMPARE(shownRows(tab->resultView()),
             (QStringList{"Frog | Toad", "Frog | Xenopus", "Salamander | Axolotl"}));
    QCOMPARE(statusText(*m_window), QStringLiteral("3 species found in the database"));
}

// Clicked through as a user does: the status speaks of the tab shown.
void SearchTabWindowTest::statusCountsWhatTheSearchTabShows()
{
    QTabBar* tabs = m_window->tabWidget()->tabBar();
    const auto clickTab = [tabs](int index) {
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
    };
    clickTab(0);
    // Tab 0 reports the experiment list's count; entering the search tab before any search empties
    // the status instead of keeping that count.
    QCOMPARE(statusText(*m_window), QStringLiteral("4 experiments in the database"));
    clickTab(SearchTab);
    QCOMPARE(m_window->tabWidget()->currentIndex(), SearchTab);
    QCOMPARE(statusText(*m_window), QString());

    auto* text = searchTab(*m_window)->findChild<QLineEdit*>("textEdit");
    text->setFocus();
    // Typing 10 and Return runs the search with the form as it stands, which finds one experiment.
    QTest::keyClicks(text, QStringLiteral("10"));
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(statusText(*m_window), QStringLiteral("1 experiment found in the database"));

    clickTab(2);
    // After another tab sets its own count, returning to the search tab restores the search's
    // count.
    QVERIFY(statusText(*m_window).endsWith(QLatin1String("morphologies in the database")));
    clickTab(SearchTab);
    QCOMPARE(statusText(*m_window), QStringLiteral("1 experiment found in the database"));
}

void SearchTabWindowTest::deletionGoesThroughTheListTabsInOneTransaction()
{
    m_window->tabWidget()->setCurrentIndex(SearchTab);
    SearchWidget* tab = searchTab(*m_window);
    // All manipulations (type 1) with empty text; three rows get selected below, the last two with
    // add so the selection grows.
    tab->search(1, 0, 0, QString());
    DataTableView* view = tab->resultView();
    QVERIFY(clickRow(view, QStringLiteral("Salamander | Double graft")));
    QVERIFY(clickRow(view, QStringLiteral("Salamander | Amputation"), true));
    QVERIFY(clickRow(view, QStringLiteral("Salamander | It's a graft"), true));

    QStringList trace;
    // The trace collects the SQL statements run while deleting, so the test can count how many
    // transactions are opened and committed.
    m_window->db()->setTrace(&trace);
    m_prompt->buttonAnswers << QMessageBox::Yes;
    tab->deleteSelected();
    m_window->db()->setTrace(nullptr);

    // Of the three, Amputation is refused because an experiment uses it, while the other two are
    // removed; the six manipulations drop to four, all within one BEGIN and one COMMIT.
    QCOMPARE(m_prompt->titles(), (QStringList{"Warning", "Manipulation in use"}));
    QCOMPARE(m_prompt->last().text,
             QStringLiteral("The manipulation \"Amputation\" cannot be deleted because it is part "
                            "of an experiment."));
    QCOMPARE(trace.count(QStringLiteral("BEGIN IMMEDIATE TRANSACTION;")), 1);
    QCOMPARE(trace.count(QStringLiteral("COMMIT;")), 1);
    QCOMPARE(shownRows(view), (QStringList{"Frog | Frog cut", "Salamander | Amputation",
                                           "Salamander | Graft join", "Salamander | Relocation"}));
    QCOMPARE(m_window->db()->count(QStringLiteral("Manipulation")), 4);
}

void SearchTabWindowTest::newCopyAndEditGoThroughTheListTabs()
{
    m_window->tabWidget()->setCurrentIndex(SearchTab);
    SearchWidget* tab = searchTab(*m_window);
    // Treatments (type 3) with empty text, every treatment shown.
    tab->search(3, 0, 0, QString());
    DataTableView* view = tab->resultView();
    const QString renamed = QStringLiteral("Renamed in the search tab");
    // Returns the shown row that has a cell equal to name, or an empty string if none.
    const auto rowNamed = [view](const QString& name) {
        const QStringList rows = shownRows(view);
        for (const QString& row : rows)
            if (row.split(QStringLiteral(" | ")).contains(name))
                return row;
        return QString();
    };
    const QString first = shownRows(view).first();
    QVERIFY(clickRow(view, first));
    // The queued string answers the edit dialog's name prompt, so the first treatment is renamed
    // and its old row no longer shows.
    m_prompt->stringAnswers << renamed;
    tab->editSelected();
    QVERIFY(!rowNamed(renamed).isEmpty());
    QVERIFY(!shownRows(view).contains(first));

    QVERIFY(clickRow(view, rowNamed(renamed)));
    // With no answers queued from here on, the copy, a new morphology (type 2) and the edit of a
    // manipulation (type 1) each stop at their first dialog; the copy dialog is offered the
    // renamed name with " - copy" appended.
    tab->copySelected();
    tab->search(2, 0, 0, QString());
    tab->newElement();
    tab->search(1, 0, 0, QString());
    QVERIFY(clickRow(view, shownRows(view).first()));
    tab->editSelected();
    // The copy, the new morphology and the manipulation were cancelled in
    // their first dialogs.
    QCOMPARE(m_prompt->titles(), (QStringList{"Edit treatment", "Copy treatment", "Select category",
                                              "Edit manipulation"}));
    QCOMPARE(m_prompt->calls.at(1).initial, renamed + QStringLiteral(" - copy"));
}

void SearchTabWindowTest::experimentRequestsOpenTheExperimentDialog()
{
    m_window->tabWidget()->setCurrentIndex(SearchTab);
    SearchWidget* tab = searchTab(*m_window);
    // For experiments (type 0), edit, copy and new all go to experiment dialogs, and copy shows
    // the New experiment title just like new does.
    tab->search(0, 0, 0, QString());
    DataTableView* view = tab->resultView();
    QVERIFY(clickRow(view, shownRows(view).first()));
    // Each dialog is cancelled.
    tab->editSelected();
    tab->copySelected();
    tab->newElement();
    QCOMPARE(m_prompt->titles(),
             (QStringList{"Edit experiment", "New experiment", "New experiment"}));
}

void SearchTabWindowTest::closingOrEmptyingTheLibraryClearsTheResult()
{
    m_window->tabWidget()->setCurrentIndex(SearchTab);
    SearchWidget* tab = searchTab(*m_window);
    tab->search(0, 0, 0, QString());
    // resultModel() is non-null while a result is shown.
    QVERIFY(tab->resultModel());

    // Cancel on the delete-all confirmation leaves the experiments and the result as they were.
    m_prompt->buttonAnswers << QMessageBox::Cancel;
    m_window->findChild<QAction*>(QStringLiteral("deleteAllAction"))->trigger();
    QVERIFY(tab->resultModel());

    m_prompt->buttonAnswers << QMessageBox::Yes;
    // Once confirmed, every experiment is removed and the result is cleared.
    m_window->findChild<QAction*>(QStringLiteral("deleteAllAction"))->trigger();
    QVERIFY(!tab->resultModel());
    QCOMPARE(m_window->db()->count(QStringLiteral("Experiment")), 0);
    // The last search is kept and finds nothing now.
    m_window->tabWidget()->setCurrentIndex(0);
    m_window->tabWidget()->setCurrentIndex(SearchTab);
    QVERIFY(tab->resultModel());
    QCOMPARE(tab->resultModel()->rowCount(), 0);

    // Closing the library through the file commands clears the result again.
    m_window->fileCommands()->closeDB();
    QVERIFY(!tab->resultModel());
}

TESSORA_TEST_MAIN(SearchTabWindowTest)
#include "SearchTabWindowTest.moc"
