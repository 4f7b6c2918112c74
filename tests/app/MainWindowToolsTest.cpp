/*
 * Checks the Tools menu of MainWindow against one small library that initTestCase builds once. The
 * library holds "Leg", "Arm-1" and "Arm 1", plus a "Stump" saved without links. Each test opens a
 * fresh window on that library through openWindow and scripts every dialog with a ScriptedPrompt.
 * The prompt's calls list records the prompts in the order they came, and the tests compare those
 * calls and the files written into a per-test subfolder of m_dir. init removes the ImageSaver
 * settings group before each test, so a folder remembered by one export is not the starting folder
 * of the next.
 */
#include "Catalogue.h"
#include "DB.h"
#include "DataTableView.h"
#include "FileCommands.h"
#include "MainWindow.h"
#include "Manipulation.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "MorphologyListViewerForm.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"
#include "ToolsCommands.h"
#include "ZoomGraphicsView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QMenu>
#include <QPointer>
#include <QSettings>
#include <QTabWidget>
#include <algorithm>
#include <memory>

using namespace Tessora;
using Test::ScriptedPrompt;

namespace {

// Lists only regular files, sorted by name, so comparisons with expected lists do not depend on
// directory order and subfolders are not counted.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// The Tools menu: saving every morphology's pictures and the morphology list
// viewer, with the prompts scripted.
class MainWindowToolsTest : public QObject
{
    Q_OBJECT

private:
    // Holds the library and every export folder for the whole test case, so each test's folder
    // must have a name no other test uses.
    QTemporaryDir m_dir;
    QString m_path;
    // Id of the "Arm-1" morphology, which ends its file name when it collides with "Arm 1".
    int m_armDash = 0;

    // The event loop runs once after construction so the window's start-up open of m_path is done
    // before the test drives it.
    std::unique_ptr<MainWindow> openWindow()
    {
        auto window = std::make_unique<MainWindow>(m_path);
        QCoreApplication::processEvents();
        return window;
    }

    // A fresh, empty folder for one export.
    QString folder(const QString& name)
    {
        // The result of mkdir is ignored: an existing folder is reused, and it is only empty if no
        // earlier test used this name.
        QDir(m_dir.path()).mkdir(name);
        return m_dir.filePath(name);
    }

private slots:
    // "Arm 1" and "Arm-1" give the same file name; "Stump" has no links.
    void initTestCase()
    {
        m_path = Test::createLibrary(m_dir, QStringLiteral("tools.ldb"));
        DB db;
        QVERIFY(Test::openLibrary(db, m_path));
        for (const char* name : {"Leg", "Arm-1", "Arm 1"}) {
            // Only the name and Id of each saved morphology are read; the unique_ptr frees it at
            // the end of each pass.
            std::unique_ptr<Morphology> made(Test::saveMorphology(&db, QLatin1String(name)));
            if (made->name() == QLatin1String("Arm-1"))
                m_armDash = made->id();
        }
        // Built and saved directly rather than through saveMorphology, so it has no links; its
        // cart picture comes out as a 1×1 image.
        Morphology stump(Catalogue::category(1));
        stump.setName(QStringLiteral("Stump"));
        QVERIFY(stump.save(&db) > 0);
        Catalogue::clearCatalogue();
    }
    // Without this, lastDir left by savesEveryMorphology would prefill the directory prompt, and
    // that test's first check that the prompt starts with no folder would fail.
    void init() { QSettings().remove(QStringLiteral("ImageSaver")); }

    void toolsMenuActions()
    {
        // A window built without a library, which is why the enabled check below also covers the
        // case of no open library.
        MainWindow window;
        const QList<QAction*> actions =
            window.findChild<QMenu*>(QStringLiteral("toolsMenu"))->actions();
        // The three image tools, then a separator and the CSV export.
        QCOMPARE(actions.size(), 5);
        QVERIFY(actions.at(3)->isSeparator());
        QCOMPARE(actions.at(4)->text(), QStringLiteral("Export as CSV..."));
        const QStringList texts{"Morphology list viewer", "Save all manipulation images",
                                "Save all morphologies images"};
        const QStringList tips{
            "Tool to display a graphical list of  all the morphologies in the database",
            "Save images of the graph and cartoon representations of all the manipulations in "
            "the database.",
            "Save images of the graph and cartoon representations of all the morphologies in the "
            "database."};
        // The first action uses report.png and the two save actions share pictures.png.
        const QStringList icons{"report.png", "pictures.png", "pictures.png"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(actions.at(i)->text(), texts.at(i));
            QCOMPARE(actions.at(i)->statusTip(), tips.at(i));
            QVERIFY(actions.at(i)->shortcut().isEmpty());
            // Never disabled, not even without a library.
            QVERIFY(actions.at(i)->isEnabled());
            // Icons are compared as 16-pixel rendered images, since two QIcon objects are not
            // compared by content.
            const QImage expected =
                QIcon(":/Images/famfamfam_silk_icons/" + icons.at(i)).pixmap(16).toImage();
            QCOMPARE(actions.at(i)->icon().pixmap(16).toImage(), expected);
        }
    }

    // Every morphology in name order, two files each; the later of two
    // colliding names takes its Id, and the message says so.
    void savesEveryMorphology()
    {
        const std::unique_ptr<MainWindow> window = openWindow();
        ScriptedPrompt prompt;
        const QString out = folder("all");
        prompt.stringAnswers << out;
        window->toolsCommands()->saveAllMorImages();
        // Name order puts "Arm 1" before "Arm-1" because a space sorts before '-'. Both become
        // Salamander_Arm_1, so the later one, "Arm-1", gets "_" plus its Id, for example
        // Salamander_Arm_1_2 if its Id is 2.
        const QString armDash = QStringLiteral("Salamander_Arm_1_%1").arg(m_armDash);
        QCOMPARE(filesIn(out),
                 (QStringList{"Salamander_Arm_1.cart.png", "Salamander_Arm_1.graph.png",
                              armDash + ".cart.png", armDash + ".graph.png",
                              "Salamander_Leg.cart.png", "Salamander_Leg.graph.png",
                              "Salamander_Stump.cart.png", "Salamander_Stump.graph.png"}));
        // The linkless Stump still gets both files, its cart image being a single pixel.
        QCOMPARE(QImage(QDir(out).filePath("Salamander_Stump.cart.png")).size(), QSize(1, 1));
        // Three prompts in order: the directory choice, the progress dialog and the final report.
        QCOMPARE(prompt.calls.size(), 3);
        QCOMPARE(prompt.calls.at(0).kind, ScriptedPrompt::Kind::Directory);
        QCOMPARE(prompt.calls.at(0).title, QStringLiteral("Select output directory"));
        QCOMPARE(prompt.calls.at(0).dir, QString());
        QCOMPARE(prompt.calls.at(1).text, QStringLiteral("Saving morphology images..."));
        // The maximum is the four morphologies, and progress takes one value per element from 0 to
        // 3.
        QCOMPARE(prompt.calls.at(1).maximum, 4);
        QCOMPARE(prompt.progressValues, (QList<int>{0, 1, 2, 3}));
        const ScriptedPrompt::Call report = prompt.calls.at(2);
        QCOMPARE(report.icon, Prompt::Icon::Information);
        QCOMPARE(report.title, QStringLiteral("Save all morphologies images"));
        // Eight images is four elements times two files, and the collision paragraph names only
        // the renamed element.
        QCOMPARE(report.text,
                 QStringLiteral("8 images written to %1.\n\n1 element would have had the file "
                                "name of an earlier one and carries its Id at the end of the "
                                "name:\n%2")
                     .arg(QDir::toNativeSeparators(out), armDash));
        // The folder is remembered for the next export.
        QCOMPARE(QSettings().value("ImageSaver/lastDir").toString(), out);
        // After clear, no answer is scripted, so the only recorded call is the directory prompt,
        // which now opens at the remembered folder.
        prompt.clear();
        window->toolsCommands()->saveAllMorImages();
        QCOMPARE(prompt.calls.size(), 1);
        QCOMPARE(prompt.calls.at(0).dir, out);
    }

    // Abort keeps what was written: the first two elements in name order.
    void abortKeepsWhatWasWritten()
    {
        const std::unique_ptr<MainWindow> window = openWindow();
        ScriptedPrompt prompt;
        const QString out = folder("aborted");
        prompt.stringAnswers << out;
        // Aborting when progress reaches 1 leaves the files of the first two elements in name
        // order: both Arm files, four images in all.
        prompt.abortAtProgress = 1;
        window->toolsCommands()->saveAllMorImages();
        const QString armDash = QStringLiteral("Salamander_Arm_1_%1").arg(m_armDash);
        QCOMPARE(filesIn(out),
                 (QStringList{"Salamander_Arm_1.cart.png", "Salamander_Arm_1.graph.png",
                              armDash + ".cart.png", armDash + ".graph.png"}));
        QVERIFY(prompt.last().text.startsWith(
            QStringLiteral("Aborted after 2 of 4 elements.\n\n4 images written to ")));
    }

    // A file that cannot be written is reported with its reason at the end;
    // the others are written all the same.
    void writeErrorsAreReported()
    {
        const std::unique_ptr<MainWindow> window = openWindow();
        ScriptedPrompt prompt;
        const QString out = folder("blocked");
        // A folder where an image should go.
        QVERIFY(QDir(out).mkdir("Salamander_Leg.cart.png"));
        prompt.stringAnswers << out;
        window->toolsCommands()->saveAllMorImages();
        QCOMPARE(filesIn(out).size(), 7);
        const ScriptedPrompt::Call report = prompt.last();
        QCOMPARE(report.icon, Prompt::Icon::Critical);
        QCOMPARE(report.title, QStringLiteral("Cannot save images"));
        // The failure report offers only a Cancel button.
        QCOMPARE(report.buttons, QMessageBox::StandardButtons(QMessageBox::Cancel));
        const QString blocked =
            QDir::toNativeSeparators(QDir(out).filePath("Salamander_Leg.cart.png"));
        QVERIFY2(report.text.contains(QStringLiteral("7 images written to ")),
                 qPrintable(report.text));
        QVERIFY2(report.text.contains(QStringLiteral("\n\n1 image could not be written:\n") +
                                      blocked + QStringLiteral(": ")),
                 qPrintable(report.text));
    }

    // A manipulation's action graph and the piece it produces.
    void savesEveryManipulation()
    {
        // A separate library, so the manipulation does not change the morphology counts the other
        // tests expect.
        QTemporaryDir dir;
        const QString path = Test::createLibrary(dir);
        {
            DB db;
            QVERIFY(Test::openLibrary(db, path));
            std::unique_ptr<Manipulation> made(
                Test::everyKindManipulation(&db, QStringLiteral("Graft")));
            // The inner block ends the DB's lifetime before the window opens the same library.
            QVERIFY(made->save(&db) > 0);
            Catalogue::clearCatalogue();
        }
        MainWindow window(path);
        QCoreApplication::processEvents();
        ScriptedPrompt prompt;
        const QString out = folder("manipulations");
        prompt.stringAnswers << out;
        window.toolsCommands()->saveAllManImages();
        QCOMPARE(filesIn(out),
                 (QStringList{"Salamander_Graft.cart.png", "Salamander_Graft.graph.png"}));
        // A width above 50 tells the drawn piece apart from the 1×1 picture of an empty element.
        QVERIFY(QImage(QDir(out).filePath("Salamander_Graft.cart.png")).width() > 50);
        QCOMPARE(prompt.calls.at(1).text, QStringLiteral("Saving manipulation images..."));
        QCOMPARE(prompt.last().title, QStringLiteral("Save all manipulation images"));
        // With no colliding names, the report is the count and folder only, without the Id
        // paragraph.
        QCOMPARE(prompt.last().text,
                 QStringLiteral("2 images written to %1.").arg(QDir::toNativeSeparators(out)));
    }

    void cancelledFolderWritesNothing()
    {
        const std::unique_ptr<MainWindow> window = openWindow();
        ScriptedPrompt prompt;
        // A null answer cancels the directory prompt, so no progress dialog or report follows.
        prompt.stringAnswers << std::nullopt;
        window->toolsCommands()->saveAllMorImages();
        QCOMPARE(prompt.titles(), QStringList{"Select output directory"});
    }

    // The viewer draws the Morphologies tab's rows in their current order,
    // numbered from 1.
    void viewerFollowsTheTabsOrder()
    {
        const std::unique_ptr<MainWindow> window = openWindow();
        // Tab 2 is the Morphologies tab, and the viewer must follow its current sort.
        window->tabWidget()->setCurrentIndex(2);
        auto* table = window->tabWidget()->widget(2)->findChild<DataTableView*>();
        QVERIFY(table);
        table->sortByColumn(2, Qt::DescendingOrder);
        window->toolsCommands()->morListViewer();
        auto* viewer = window->findChild<MorphologyListViewerForm*>();
        QVERIFY(viewer);
        QVERIFY(viewer->isVisible());
        QCoreApplication::processEvents();
        // One text item per morphology, four in all.
        const QStringList drawn = Test::sceneTexts(viewer->view()->scene());
        QCOMPARE(drawn.size(), 4);
        QCOMPARE(drawn.mid(0, 2), (QStringList{"1. Salamander - Stump", "2. Salamander - Leg"}));
        QVERIFY(drawn.at(2).startsWith("3. Salamander - Arm"));
        QVERIFY(drawn.at(3).startsWith("4. Salamander - Arm"));
        // Closing it frees it.
        QPointer<MorphologyListViewerForm> closed(viewer);
        viewer->close();
        // The viewer's deletion is deferred, so pending DeferredDelete events are delivered before
        // the guarded pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!closed);
    }

    // From another tab, the Morphologies tab is loaded first.
    void viewerLoadsTheTab()
    {
        const std::unique_ptr<MainWindow> window = openWindow();
        // The window starts on tab 0, not on the Morphologies tab.
        QCOMPARE(window->tabWidget()->currentIndex(), 0);
        window->toolsCommands()->morListViewer();
        auto* viewer = window->findChild<MorphologyListViewerForm*>();
        QVERIFY(viewer);
        // The layout already has its four entries when morListViewer returns, but the rows are
        // built later, so QTRY_VERIFY waits for them.
        QCOMPARE(viewer->listLayout().count(), 4);
        QTRY_VERIFY(!viewer->builtRows().isEmpty());
    }

    // The viewer reads from the library it was opened on: closing the
    // library closes it.
    void closingTheLibraryClosesTheViewer()
    {
        const std::unique_ptr<MainWindow> window = openWindow();
        window->toolsCommands()->morListViewer();
        QPointer<MorphologyListViewerForm> viewer = window->findChild<MorphologyListViewerForm*>();
        QVERIFY(viewer);
        QTRY_VERIFY(!viewer->builtRows().isEmpty());
        // No events are processed between closing the library and the check, so the viewer must be
        // gone synchronously.
        window->fileCommands()->closeDB();
        QVERIFY(!viewer);
    }

    void viewerAbortDiscardsIt()
    {
        const std::unique_ptr<MainWindow> window = openWindow();
        ScriptedPrompt prompt;
        // Aborting at the first progress value, whose text is "Drawing limbs...", leaves no viewer
        // window behind.
        prompt.abortAtProgress = 0;
        window->toolsCommands()->morListViewer();
        QCOMPARE(prompt.last().text, QStringLiteral("Drawing limbs..."));
        QVERIFY(!window->findChild<MorphologyListViewerForm*>());
    }
};

TESSORA_TEST_MAIN(MainWindowToolsTest)
#include "MainWindowToolsTest.moc"
