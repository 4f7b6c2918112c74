/*
 * Checks the main window's six list tabs and the Edit menu's delete-all commands against a small
 * library that the list fixture fills. Before each test slot, init() creates lists.ldb in a
 * temporary folder and fills it, and openWindow() runs queued events so the window has finished
 * starting before any check. The tab tests show that only the current tab loads its list, that the
 * status text follows the current tab, and that the copy keys leave the library open. The delete
 * tests add a row to every table, refuse the warning once and then accept it. After each answer
 * they compare per-table row counts, read through a separate connection to the file.
 */
#include "DB.h"
#include "DataTableView.h"
#include "ElementListWidget.h"
#include "FileCommands.h"
#include "ListFixture.h"
#include "MainWindow.h"
#include "RowWriter.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"
#include "ToolsCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QSqlQuery>
#include <QTabWidget>
#include <memory>

using namespace Tessora;
using Test::ScriptedPrompt;

namespace {

// Tables grouped by which delete command empties them. deleteAll_data joins these groups into an
// emptied list and a kept list for each command. The "experiments" row empties only this group.
const QStringList ExperimentTables = {"ExperimentTreatment", "ResultantMorphology", "ResultSet",
                                      "Experiment"};
// Manipulations and every action table, including the vertex tables of the area actions. The
// "experiments and manipulations" and "everything" rows empty this group.
const QStringList ManipulationTables = {"Manipulation",
                                        "RemoveActionAreaPoint",
                                        "CropActionAreaPoint",
                                        "RelocateActionAreaPoint",
                                        "IrradiationActionAreaPoint",
                                        "ManipulationAction",
                                        "MorphologyAction",
                                        "RemoveAction",
                                        "CropAction",
                                        "JoinAction",
                                        "IrradiationAction",
                                        "ReverseAction",
                                        "RelocateAction"};
// Morphology tables, from nerve points up to the morphology itself. Only the "everything" row
// empties them.
const QStringList MorphologyTables = {"NervePoint", "Nerve",      "Digit", "LinkSubJoint",
                                      "Link",       "JointParam", "Joint", "Morphology"};
// Catalogue tables. Only the "everything" row empties them; the other two commands keep their
// rows.
const QStringList CatalogueTables = {"Treatment", "Species", "Publication"};

// Dereferences the label named statusLabel directly, so the test crashes rather than fails if the
// window has no such label.
QString statusText(const MainWindow& window)
{
    return window.findChild<QLabel*>(QStringLiteral("statusLabel"))->text();
}

// Null when the tab at index is out of range or is not an ElementListWidget. Callers dereference
// the result without checking.
ElementListWidget* listTab(const MainWindow& window, int index)
{
    return qobject_cast<ElementListWidget*>(window.tabWidget()->widget(index));
}

// The number of rows of each table, in the file at path.
QList<int> counts(const QString& path, const QStringList& tables)
{
    // Each call opens its own connection to the file, so the counts are what was committed to
    // disk. A file that does not open yields an empty list, which then differs from any expected
    // list.
    DB db;
    if (db.open(path) != DB::Opened)
        return {};
    QList<int> result;
    for (const QString& table : tables)
        result.append(db.count(table));
    return result;
}

// The expected counts once a group is emptied: one zero per table, in the same order as counts()
// reports them.
QList<int> zeros(const QStringList& tables)
{
    return QList<int>(tables.size(), 0);
}

// The first Id of table in db.
int firstId(DB& db, const QString& table)
{
    // The query is owned here and freed on return. MIN over an empty table gives NULL, which toInt
    // turns into 0, so an empty table and a failed query both give 0.
    const std::unique_ptr<QSqlQuery> query(db.exec(QStringLiteral("SELECT MIN(Id) FROM ") + table));
    return query->next() ? query->value(0).toInt() : 0;
}

// Rows in the tables the list fixture leaves empty: a limb with digits,
// nerves, joint parameters and a joint along a link, and a manipulation with
// an action of every kind, the area kinds with their vertices.
bool addEveryKindOfRow(DB& db, const Test::ListFixture& ids)
{
    // All inserts share one transaction. The result is true only if the commit succeeds and every
    // RowWriter call reported success through ok().
    Test::RowWriter rows(&db);
    db.beginTransaction();
    rows.limb(ids.limb10, 3, 2, 1);
    // The first joint made by limb() above. It serves as the parent of both the joint parameter
    // and the sub-joint, so those rows point at an existing joint.
    const int joint = firstId(db, QStringLiteral("Joint"));
    db.insert(QStringLiteral("JointParam"), {{"Joint", joint}, {"ParamInd", 0}, {"Value", 0.5}});
    db.insert(QStringLiteral("LinkSubJoint"), {{"Link", firstId(db, QStringLiteral("Link"))},
                                               {"Joint", joint},
                                               {"Dist", 2.0},
                                               {"Ang", 0.0}});
    // Crop and irradiation each act on a selection of the same limb. Reverse acts on their join,
    // relocate on the reverse, and remove on the relocate, so every action table in
    // ManipulationTables gets a row.
    const int crop = rows.apply(QStringLiteral("CropAction"), rows.select(ids.limb10), 3);
    const int irradiation =
        rows.apply(QStringLiteral("IrradiationAction"), rows.select(ids.limb10), 3);
    const int reverse = rows.apply(QStringLiteral("ReverseAction"), rows.join(crop, irradiation));
    const int relocate = rows.apply(QStringLiteral("RelocateAction"), reverse, 3);
    // The manipulation wraps the last action of the chain, the remove action, which leads back to
    // all the others.
    rows.manipulation(1, QStringLiteral("Every kind"),
                      rows.apply(QStringLiteral("RemoveAction"), relocate, 3));
    return db.commitTransaction() && rows.ok();
}

// Matches on the visible text in the menu named editMenu. Null if no entry matches, and deleteAll
// calls trigger() on the result without checking.
QAction* editAction(const MainWindow& window, const QString& text)
{
    for (QAction* action : window.findChild<QMenu*>(QStringLiteral("editMenu"))->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

class MainWindowTabsTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all slots of the class. init() writes lists.ldb into it before each slot, and
    // m_path holds that file's path.
    QTemporaryDir m_dir;
    QString m_path;
    // Ids of the rows the fixture wrote. addEveryKindOfRow builds on its limb10.
    Test::ListFixture m_ids;

    std::unique_ptr<MainWindow> openWindow(const QString& path)
    {
        // The window opens path itself on construction. Running the pending events lets that
        // queued start-up work finish before the test inspects tabs or status.
        auto window = std::make_unique<MainWindow>(path);
        QCoreApplication::processEvents();
        return window;
    }

private slots:
    void init()
    {
        m_path = Test::createLibrary(m_dir, QStringLiteral("lists.ldb"));
        DB db;
        QCOMPARE(db.open(m_path), int(DB::Opened));
        // A failed QCOMPARE or QVERIFY here aborts the slot that was about to run.
        QVERIFY(m_ids.fill(&db));
    }

    // Opens a library, walks the six tabs and reads the status bar.
    void walksTheTabs()
    {
        // Records every dialog the window would show. The walk expects none, which is checked
        // after the loop.
        ScriptedPrompt prompt;
        const auto window = openWindow(m_path);
        QCOMPARE(window->fileName(), m_path);
        QTabWidget* tabs = window->tabWidget();
        QStringList titles;
        for (int index = 0; index < 6; ++index)
            titles.append(tabs->tabText(index));
        QCOMPARE(titles, QStringList({"Experiments", "Manipulations", "Morphologies", "Treatments",
                                      "Species", "Publications"}));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(listTab(*window, 0)->listModel());
        // Only tab 0 has been loaded so far, so the status text is that tab's.
        QCOMPARE(statusText(*window), QStringLiteral("3 experiments in the database"));
        // Only the current tab is loaded.
        for (int index = 1; index < 6; ++index)
            QVERIFY(!listTab(*window, index)->listModel());

        // One text per tab index. The first word gives the expected row count: "6 morphologies..."
        // gives section(" ", 0, 0) = "6", so the view must hold 6 rows. The Species text keeps its
        // capital, as the window writes it.
        const QStringList expected = {
            "3 experiments in the database",  "3 manipulations in the database",
            "6 morphologies in the database", "3 treatments in the database",
            "3 Species in the database",      "3 publications in the database"};
        // Visits tabs 1 to 5 and then returns to 0. This checks that an already loaded tab
        // rewrites the status text when it becomes current again.
        for (int index : {1, 2, 3, 4, 5, 0}) {
            tabs->setCurrentIndex(index);
            QVERIFY(listTab(*window, index)->listModel());
            QCOMPARE(listTab(*window, index)->view()->model()->rowCount(),
                     expected.at(index).section(u' ', 0, 0).toInt());
            QCOMPARE(statusText(*window), expected.at(index));
        }
        QVERIFY(prompt.calls.isEmpty());

        // Closing drops every tab's model. Choosing a tab afterwards loads nothing and leaves the
        // no-database text.
        window->fileCommands()->closeDB();
        QCOMPARE(statusText(*window), QStringLiteral("No database opened"));
        for (int index = 0; index < 6; ++index)
            QVERIFY(!listTab(*window, index)->listModel());
        tabs->setCurrentIndex(3);
        QVERIFY(!listTab(*window, 3)->listModel());
        QCOMPARE(statusText(*window), QStringLiteral("No database opened"));
    }

    // A library with one species and no treatments. It checks the singular count and the "No ..."
    // form for zero rows.
    void statusForOneAndNone()
    {
        QTemporaryDir dir;
        const QString path = Test::createLibrary(dir);
        {
            // The inner scope closes this connection before the window opens the same file.
            DB db;
            QCOMPARE(db.open(path), int(DB::Opened));
            QVERIFY(Test::RowWriter(&db).species(1, QStringLiteral("Axolotl")) > 0);
        }
        const auto window = openWindow(path);
        window->tabWidget()->setCurrentIndex(4);
        QCOMPARE(statusText(*window), QStringLiteral("1 Species in the database"));
        window->tabWidget()->setCurrentIndex(3);
        QCOMPARE(statusText(*window), QStringLiteral("No treatments in the database"));
    }

    // A tab that is not shown does not speak for the status bar.
    void statusFollowsTheCurrentTab()
    {
        const auto window = openWindow(m_path);
        window->tabWidget()->setCurrentIndex(3);
        // Refreshing tab 0 while tab 3 is current must leave the treatments text in place.
        listTab(*window, 0)->refreshList(0);
        QCOMPARE(statusText(*window), QStringLiteral("3 treatments in the database"));
    }

    // Copy in a list copies its rows; the library stays open.
    void copyInAListKeepsTheLibraryOpen()
    {
        const auto window = openWindow(m_path);
        window->show();
        // The window must be shown and active, or key sequences would not reach its shortcuts or
        // the focused view. qWaitForWindowActive fails the test if activation never happens.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->tabWidget()->setCurrentIndex(3);
        DataTableView* view = listTab(*window, 3)->view();
        view->setFocus();
        QTest::keySequence(view, QKeySequence::SelectAll);
        QTest::keySequence(view, QKeySequence::Copy);
        QCOMPARE(window->fileName(), m_path);
        // The copy gives the header line, then one name per row, each ending in a newline.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Name\nCold\nHeat\nRetinoic acid\n"));
        // The keys of Copy, Paste, Save and Select All, typed anywhere in the
        // list, never close the library.
        for (const char* keys : {"Ctrl+C", "Ctrl+V", "Ctrl+S", "Ctrl+A"})
            QTest::keySequence(view, QKeySequence(QLatin1String(keys)));
        // The library is still the same file after every one of the keys above.
        QCOMPARE(window->fileName(), m_path);
        QCOMPARE(statusText(*window), QStringLiteral("3 treatments in the database"));
    }

    // While a library is open, each delete command is enabled, has an icon and has no shortcut.
    // The test also checks their order and the status tip of the broadest command.
    void deleteAllActions()
    {
        const auto window = openWindow(m_path);
        QMenu* edit = window->findChild<QMenu*>(QStringLiteral("editMenu"));
        QStringList texts;
        for (QAction* action : edit->actions()) {
            texts.append(action->text());
            QVERIFY(action->isEnabled());
            QVERIFY(!action->icon().isNull());
            QVERIFY(action->shortcut().isEmpty());
        }
        QCOMPARE(texts, QStringList({"Delete all experiments",
                                     "Delete all experiments and manipulations", "Delete all"}));
        QCOMPARE(editAction(*window, QStringLiteral("Delete all"))->statusTip(),
                 QStringLiteral("Delete all experiments, manipulations, and morphologies in the "
                                "database!"));

        // With no library open, every delete command is disabled.
        window->fileCommands()->closeDB();
        for (QAction* action : edit->actions())
            QVERIFY(!action->isEnabled());
    }

    // Each row names the command, the warning text, a refused answer, the accepted answer, and the
    // tables emptied and kept. The prompt offers the accepted button and Cancel. The refused
    // answer is the other of Yes and Ok, a button not offered, which must not count as acceptance.
    void deleteAll_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("refusedAnswer");
        QTest::addColumn<int>("acceptedAnswer");
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<QStringList>("kept");

        QTest::newRow("experiments")
            << "Delete all experiments"
            << "This action will delete ALL the experiments stored in the database! Are you sure?"
            << int(QMessageBox::Yes) << int(QMessageBox::Ok) << ExperimentTables
            << ManipulationTables + MorphologyTables + CatalogueTables;
        QTest::newRow("experiments and manipulations")
            << "Delete all experiments and manipulations"
            << "This action will delete ALL the experiments and ALL the manipulations stored in "
               "the database! Are you sure?"
            << int(QMessageBox::Ok) << int(QMessageBox::Yes)
            << ExperimentTables + ManipulationTables << MorphologyTables + CatalogueTables;
        QTest::newRow("everything")
            << "Delete all"
            << "This action will delete ALL data stored in the database! Are you sure?"
            << int(QMessageBox::Ok) << int(QMessageBox::Yes)
            << ExperimentTables + ManipulationTables + MorphologyTables + CatalogueTables
            << QStringList();
    }

    // Fills every table, triggers the command once with a refused answer and checks that nothing
    // changed. It then triggers it again with the accepted answer and checks which tables are
    // empty, which are kept, and what each tab shows.
    void deleteAll()
    {
        QFETCH(QString, action);
        QFETCH(QString, question);
        QFETCH(int, refusedAnswer);
        QFETCH(int, acceptedAnswer);
        QFETCH(QStringList, emptied);
        QFETCH(QStringList, kept);

        {
            DB db;
            QCOMPARE(db.open(m_path), int(DB::Opened));
            // Written and closed before the window opens the file, so the window sees every row.
            QVERIFY(addEveryKindOfRow(db, m_ids));
        }
        ScriptedPrompt prompt;
        const auto window = openWindow(m_path);
        // Read after the window has opened, so the baseline includes anything the window changed
        // while opening.
        const QList<int> before = counts(m_path, emptied + kept);
        const QList<int> keptBefore = counts(m_path, kept);
        // Every table holds rows, or its emptying would show nothing.
        for (const QString& table : emptied + kept)
            QVERIFY2(counts(m_path, {table}).value(0) > 0, qPrintable(table));
        // Tables that no delete command touches. Their counts must be 5, 43 and 1 before and
        // after.
        const QStringList fixed = {"Category", "LinkType", "Meta"};
        QCOMPARE(counts(m_path, fixed), QList<int>({5, 43, 1}));

        // The first queued answer is the refused one. The one warning shown must be a Warning
        // titled "Danger!" with Cancel as its default, and it must leave all counts unchanged.
        prompt.buttonAnswers << QMessageBox::StandardButton(refusedAnswer);
        editAction(*window, action)->trigger();
        QCOMPARE(prompt.calls.size(), 1);
        const ScriptedPrompt::Call call = prompt.last();
        QCOMPARE(call.icon, Prompt::Icon::Warning);
        QCOMPARE(call.title, QStringLiteral("Danger!"));
        QCOMPARE(call.text, question);
        QCOMPARE(call.defaultButton, QMessageBox::Cancel);
        QCOMPARE(call.buttons, QMessageBox::StandardButton(acceptedAnswer) | QMessageBox::Cancel);
        QCOMPARE(counts(m_path, emptied + kept), before);

        // The second trigger gets the accepted answer. Only the emptied group must drop to zero
        // rows, and the window must show a second prompt.
        prompt.buttonAnswers << QMessageBox::StandardButton(acceptedAnswer);
        editAction(*window, action)->trigger();
        QCOMPARE(counts(m_path, emptied), zeros(emptied));
        QCOMPARE(counts(m_path, kept), keptBefore);
        QCOMPARE(counts(m_path, fixed), QList<int>({5, 43, 1}));
        QCOMPARE(prompt.calls.size(), 2);

        // The tabs show what the file holds now.
        QCOMPARE(statusText(*window), QStringLiteral("No experiments in the database"));
        // Switching to each tab loads it, and its view's row count must match the file's row count
        // for that tab's table.
        for (int index = 0; index < 6; ++index) {
            window->tabWidget()->setCurrentIndex(index);
            const ElementListWidget* tab = listTab(*window, index);
            DB db;
            QCOMPARE(db.open(m_path), int(DB::Opened));
            QCOMPARE(tab->view()->model()->rowCount(), db.count(QLatin1String(tab->kind().table)));
        }
    }
};

TESSORA_TEST_MAIN(MainWindowTabsTest)
#include "MainWindowTabsTest.moc"
