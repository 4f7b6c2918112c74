/*
 * Checks the main window's life cycle with a library file. This covers its actions and menus,
 * opening with the structure-version check, and refusing foreign, damaged, incomplete, locked or
 * non-database files. It also covers start-up from an argument or the last file, new, save as,
 * close, vacuum, the status text, About, help and the stored window settings. Before each test,
 * init() clears QSettings and makes a new ScriptedPrompt. The prompt answers dialogs from its
 * queued stringAnswers and buttonAnswers and records each call; with nothing queued, a dialog
 * counts as cancelled. Windows come from start(), and files are opened through FileCommands, whose
 * dialogs go through that prompt. verifyNoDatabase and verifyOpen check the window's two states.
 */
#include "MainWindow.h"

#include "DB.h"
#include "FileCommands.h"
#include "Schema.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"
#include "ToolsCommands.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSqlQuery>
#include <QTabWidget>
#include <QUrl>
#include <memory>
#include <unistd.h>

using namespace Tessora;
using Test::ScriptedPrompt;
using Kind = ScriptedPrompt::Kind;

namespace {

using Window = std::unique_ptr<MainWindow>;

// Starts a window as main() does and lets its start-up timer run. A false
// writable makes every file read-only for the window.
Window start(const QString& argument = QString(), bool writable = true)
{
    // The read-only override is installed before the pending events run, so the start-up open of
    // argument already sees the file as not writable.
    auto window = std::make_unique<MainWindow>(argument);
    if (!writable)
        window->fileCommands()->setWritableTest([](const QString&) { return false; });
    QCoreApplication::processEvents();
    return window;
}

// Looks the action up by object name and returns null if none matches. The verify helpers
// dereference it directly.
QAction* action(const MainWindow& window, const char* name)
{
    return window.findChild<QAction*>(QLatin1String(name));
}

QString statusLabelText(const MainWindow& window)
{
    return window.findChild<QLabel*>(QStringLiteral("statusLabel"))->text();
}

// Keeps only message boxes and drops file dialogs and other prompt kinds, so tests can compare the
// titles of the messages alone.
QList<ScriptedPrompt::Call> messages(const ScriptedPrompt& prompt)
{
    QList<ScriptedPrompt::Call> result;
    for (const auto& call : prompt.calls)
        if (call.kind == Kind::Message)
            result.append(call);
    return result;
}

QStringList messageTitles(const ScriptedPrompt& prompt)
{
    QStringList titles;
    for (const auto& call : messages(prompt))
        titles.append(call.title);
    return titles;
}

// -100 marks a file that did not open, so a failed open never equals a version the tests expect,
// such as -1 for an empty Meta.
int versionOf(const QString& path)
{
    DB db;
    if (db.open(path) != DB::Opened)
        return -100;
    return Schema::structureVersion(&db);
}

// The QVERIFY inside returns only from this helper. A caller that must stop on a failed write
// checks QTest::currentTestFailed afterwards, as notADatabase does.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A library whose structure version reads as the one named: "2", "1",
// "empty" (Meta without rows, -1), "3", "non-number" (0).
QString libraryOfVersion(const QTemporaryDir& dir, const QString& version)
{
    // Also handles "two rows", which adds a second Meta row. "2", and any name not listed, adds no
    // statement and leaves the version-2 library as created.
    if (version == "1")
        return Test::createVersion1Library(dir, "lib.ldb");
    const QString path = Test::createLibrary(dir, "lib.ldb");
    QStringList statements;
    if (version == "empty")
        statements << "DELETE FROM Meta";
    else if (version == "3")
        statements << "UPDATE Meta SET DBStructVer = 3";
    else if (version == "non-number")
        statements << "UPDATE Meta SET DBStructVer = 'two'";
    else if (version == "two rows")
        statements << "INSERT INTO Meta VALUES (2)";
    // An empty path means the statements failed. versionCheck verifies that the path is not empty
    // before it goes on.
    return Test::execStatements(path, statements) ? path : QString();
}

// The text expected when Meta holds no version row.
const QString CorruptText = QStringLiteral(
    "The database version is corrupt. The program may encounter errors using this database. Do "
    "you want to continue?");

// The message for a version above the one this program writes. %1 is the version read from the
// file before opening.
QString tooNewText(int version)
{
    return QStringLiteral(
               "The database contains a new structure that I may not understand (version %1). I "
               "recommend to use a new version of the program to open this database. You can "
               "download a new version of this program from <a "
               "href=\"https://tessora.harnwick.org/download\">this link</a>. The program can "
               "crash and data may become currupted if I open this database. Do you want to "
               "continue opening the database?")
        .arg(version);
}

// The critical message for an old version that cannot be upgraded because the file is read-only.
// It offers only Ok.
QString readOnlyOldText(int version)
{
    return QStringLiteral(
               "The database contains an old structure (version %1). I need to update the "
               "database structure (to version 2) to continue. However, the database is read "
               "only and cannot be updated. Please,  make the database writable and try again.")
        .arg(version);
}

// The upgrade offer for an old version. %1 is the version found in the file.
QString oldText(int version)
{
    return QStringLiteral(
               "The database contains an old structure (version %1). I need to update the "
               "database structure (to version 2) to continue. No data will be lost. Do you want "
               "to update the database?")
        .arg(version);
}

// Shown after the upgrade was accepted but failed. The file stays unchanged and unopened.
const QString UpgradeFailedTitle = QStringLiteral("Cannot update database");
const QString UpgradeFailedText = QStringLiteral(
    "Unable to update the database structure. The file is not a database of this program or it "
    "is damaged. It was left unchanged and has not been opened.");
// Shown when the copy made by Save As fails. The original file is opened again.
const QString SaveFailedTitle = QStringLiteral("Cannot save database");
const QString SaveFailedText = QStringLiteral(
    "Unable to save the database into the chosen file. The original database has been opened "
    "again.");

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedPrompt> prompt;

    // Fails the running test unless the window is in the state named.
    void verifyNoDatabase(const MainWindow& window);
    // title is the full expected window title, file name and suffix included.
    void verifyOpen(const MainWindow& window, const QString& path, const QString& title);

private Q_SLOTS:
    void init();
    void cleanup();

    void actions_data();
    void actions();
    void noCommandTakesTheEditingKeys();
    void menus();
    void windowIcon();
    void twoStates();
    void readOnlyTitle();
    void versionCheck_data();
    void versionCheck();
    void foreignSQLiteFileIsNotUpgraded_data();
    void foreignSQLiteFileIsNotUpgraded();
    void damagedOldFileIsNotUpgraded();
    void incompleteLibraryIsNotOpened();
    void incompleteImportSourceIsRefused_data();
    void incompleteImportSourceIsRefused();
    void lockedFileIsInUse_data();
    void lockedFileIsInUse();
    void notADatabase_data();
    void notADatabase();
    void missingFile();
    void indexesAddedWhenOpenedWritable_data();
    void indexesAddedWhenOpenedWritable();
    void startUpFromArgumentIgnoresLastFile();
    void startUpFromLastFile();
    void startUpWithMissingFile_data();
    void startUpWithMissingFile();
    void startUpWithOldLastFileOpensNothing();
    void startUpWithRelativeArgument();
    void newDatabase_data();
    void newDatabase();
    void newDatabaseReplacesOpenFile();
    void newDatabaseCancelled();
    void newDatabaseFailure();
    void openDatabaseDialog();
    void saveAs_data();
    void saveAs();
    void saveAsFailure_data();
    void saveAsFailure();
    void saveAsCancelled();
    void closeDatabase();
    void vacuum();
    void vacuumFailure();
    void exportSite();
    void databaseCorrupted();
    void statusText_data();
    void statusText();
    void about();
    void viewHelp();
    void settingsWritten();
    void settingsRead();
    void maximizedKeepsSize();
};

// Sets the application identity that QSettings() uses, then clears that store, so no last file or
// geometry leaks between tests. The prompt is made before any window of the test.
void MainWindowTest::init()
{
    MainWindow::setApplicationIdentity();
    QSettings().clear();
    prompt = std::make_unique<ScriptedPrompt>();
}

void MainWindowTest::cleanup()
{
    // By now the test's windows have been destroyed, and they write settings when destroyed.
    // Clearing again keeps those values out of the next test.
    prompt.reset();
    QSettings().clear();
}

void MainWindowTest::verifyNoDatabase(const MainWindow& window)
{
    QCOMPARE(window.fileName(), QString());
    QCOMPARE(window.windowTitle(), QString("Tessora"));
    QCOMPARE(statusLabelText(window), QString("No database opened"));
    QVERIFY(!window.db()->isOpen());
    QVERIFY(!window.tabWidget()->isEnabled());
    // Commands that need a library. All must be disabled with nothing open.
    for (const char* name :
         {"saveAsAction", "closeAction", "vacuumAction", "importAction", "exportSiteAction"})
        QVERIFY2(!action(window, name)->isEnabled(), name);
    // Commands that work without a library. All must stay enabled.
    for (const char* name : {"newAction", "openAction", "exitAction", "aboutAction", "helpAction"})
        QVERIFY2(action(window, name)->isEnabled(), name);
}

void MainWindowTest::verifyOpen(const MainWindow& window, const QString& path, const QString& title)
{
    QCOMPARE(window.fileName(), path);
    QCOMPARE(window.windowTitle(), title);
    QVERIFY(window.db()->isOpen());
    QCOMPARE(window.db()->fileName(), path);
    QVERIFY(window.tabWidget()->isEnabled());
    // With a library open, every file command is enabled, whether or not the file is read-only.
    for (const char* name :
         {"saveAsAction", "closeAction", "exportSiteAction", "newAction", "openAction",
          "connectAction", "exitAction", "aboutAction", "helpAction"})
        QVERIFY2(action(window, name)->isEnabled(), name);
    // Commands that write only for a library that may be written.
    for (const char* name : {"vacuumAction", "importAction"})
        QVERIFY2(action(window, name)->isEnabled() == !window.isReadOnly(), name);
}

// Each row gives the object name, text, shortcut, status tip and icon file name under the icon
// resource folder. Standard keys such as Refresh, SaveAs and Close map to whatever the platform
// binds.
void MainWindowTest::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("statusTip");
    QTest::addColumn<QString>("icon");
    // The platform's standard keys: the copy, paste, save and select-all
    // keys stay with the lists.
    QTest::newRow("new") << "newAction"
                         << "&New database..." << QKeySequence("Ctrl+N")
                         << "Create a new database file"
                         << "page_white_database.png";
    QTest::newRow("open") << "openAction"
                          << "&Open database..." << QKeySequence("Ctrl+O")
                          << "Load an existing database file"
                          << "folder_database.png";
    QTest::newRow("connect") << "connectAction"
                             << "Connect to server..." << QKeySequence()
                             << "Open a library on a PostgreSQL server"
                             << "server_connect.png";
    QTest::newRow("refresh") << "refreshAction"
                             << "Refresh" << QKeySequence(QKeySequence::Refresh)
                             << "Show the library as it is now, with what others saved"
                             << "arrow_refresh.png";
    QTest::newRow("save as") << "saveAsAction"
                             << "&Save database as..." << QKeySequence(QKeySequence::SaveAs)
                             << "Save the current database into a different file"
                             << "database_save.png";
    QTest::newRow("close") << "closeAction"
                           << "&Close database" << QKeySequence(QKeySequence::Close)
                           << "Close the current database"
                           << "database_go.png";
    QTest::newRow("vacuum") << "vacuumAction"
                            << "&Vacuum database" << QKeySequence()
                            << "Rebuild the database, defragmenting and reducing the size"
                            << "database_lightning.png";
    QTest::newRow("import")
        << "importAction"
        << "&Import..." << QKeySequence("Ctrl+I")
        << "Import the experiments of another database into the current database"
        << "database_add.png";
    QTest::newRow("export site") << "exportSiteAction"
                                 << "Export as &website..." << QKeySequence()
                                 << "Write the library as a website that opens in any web browser"
                                 << "transmit.png";
    QTest::newRow("exit") << "exitAction"
                          << "Exit" << QKeySequence("Alt+F4") << "Exit the application"
                          << "door_in.png";
    QTest::newRow("about") << "aboutAction"
                           << "&About" << QKeySequence() << "Show the applications's About box"
                           << "brick.png";
    QTest::newRow("help") << "helpAction"
                          << "View online help" << QKeySequence("Ctrl+F1")
                          << "Show Tessora help documents"
                          << "help.png";
}

void MainWindowTest::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, statusTip);
    QFETCH(QString, icon);
    Window window = start();
    QAction* found = action(*window, name.toLatin1().constData());
    QVERIFY(found);
    QCOMPARE(found->text(), text);
    QCOMPARE(found->shortcut(), shortcut);
    QCOMPARE(found->statusTip(), statusTip);
    // The resource must exist, and the action's icon must match it pixel for pixel at 16 by 16.
    // Both are converted to ARGB32 first so the image formats cannot differ.
    const QString resource = ":/Images/famfamfam_silk_icons/" + icon;
    QVERIFY2(QFile::exists(resource), qPrintable(resource));
    QVERIFY(!found->icon().isNull());
    QCOMPARE(found->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
             QIcon(resource).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32));
}

// Copy, Paste, Save and Select All belong to the lists: no command of the
// window may take their keys (Ctrl+C used to close the library).
void MainWindowTest::noCommandTakesTheEditingKeys()
{
    Window window = start();
    QList<QKeySequence> editing;
    // Every platform binding of the four standard keys, plus the literal Ctrl forms in case a
    // platform binds them differently.
    for (QKeySequence::StandardKey key :
         {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Save, QKeySequence::SelectAll})
        editing += QKeySequence::keyBindings(key);
    editing += {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+V"), QKeySequence("Ctrl+S"),
                QKeySequence("Ctrl+A")};
    const QList<QAction*> actions = window->findChildren<QAction*>();
    // Proves that findChildren reaches the window's own actions, so an empty list cannot pass the
    // check below.
    QVERIFY(actions.contains(action(*window, "closeAction")));
    for (QAction* command : actions)
        for (const QKeySequence& shortcut : command->shortcuts())
            QVERIFY2(!editing.contains(shortcut), qPrintable(command->text()));
}

void MainWindowTest::menus()
{
    Window window = start();
    QStringList titles;
    for (QAction* menu : window->menuBar()->actions())
        titles << menu->text();
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&View", "&Tools", "&Help"}));

    // Lists a menu's entries by text, with each separator shown as "---".
    auto texts = [&](const char* menu) {
        QStringList result;
        for (QAction* entry : window->findChild<QMenu*>(QLatin1String(menu))->actions())
            result << (entry->isSeparator() ? QString("---") : entry->text());
        return result;
    };
    QCOMPARE(
        texts("fileMenu"),
        QStringList({"&New database...", "&Open database...", "Connect to server...",
                     "Open &recent", "&Save database as...", "&Close database", "---",
                     "&Vacuum database", "&Import...", "Export as &website...", "---", "Exit"}));
    QCOMPARE(texts("viewMenu"), QStringList({"Refresh"}));
    QCOMPARE(texts("helpMenu"), QStringList({"View online help", "---", "&About"}));
    QCOMPARE(texts("toolsMenu"),
             QStringList({"Morphology list viewer", "Save all manipulation images",
                          "Save all morphologies images", "---", "Export as CSV..."}));
}

void MainWindowTest::windowIcon()
{
    QImage icon(":/Images/limb32.png");
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(32, 32));
    QVERIFY(icon.hasAlphaChannel());
    // The bottom-left pixel must be fully transparent.
    QCOMPARE(qAlpha(icon.pixel(0, 31)), 0); // transparent background
    Window window = start();
    QVERIFY(!window->windowIcon().isNull());
}

void MainWindowTest::twoStates()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    Window window = start();
    verifyNoDatabase(*window);

    // The string answer is the file chosen in the open dialog. A new empty library opens writable,
    // with no messages and a zero count in the status.
    prompt->stringAnswers << path;
    window->fileCommands()->openDB();
    verifyOpen(*window, path, "test.ldb - Tessora");
    QVERIFY(!window->isReadOnly());
    QCOMPARE(statusLabelText(*window), QStringLiteral("No experiments in the database"));
    QCOMPARE(messageTitles(*prompt), QStringList());

    window->fileCommands()->closeDB();
    verifyNoDatabase(*window);
}

// A read-only open changes only the title suffix. verifyOpen also checks that vacuum and import
// are disabled.
void MainWindowTest::readOnlyTitle()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    Window window = start(QString(), false);
    prompt->stringAnswers << path;
    window->fileCommands()->openDB();
    verifyOpen(*window, path, "test.ldb (read only) - Tessora");
    QVERIFY(window->isReadOnly());
    QCOMPARE(messageTitles(*prompt), QStringList());

    // The state follows the file: a writable one opened next is not read-only.
    window->fileCommands()->setWritableTest({});
    // An empty writable test drops the override, so the same file now opens writable and the title
    // loses its suffix.
    prompt->stringAnswers << path;
    window->fileCommands()->openDB();
    verifyOpen(*window, path, "test.ldb - Tessora");
}

// quiet means the file is opened by the constructor at start-up rather than through the open
// dialog. answer is the button queued for the one message expected, and NoButton means none is
// queued. versionAfter is read from the file after the window is gone. At start-up only a
// version-2 file opens, and it opens without any message.
void MainWindowTest::versionCheck_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("quiet");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("title"); // of the one message expected; empty: none
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("versionAfter");

    const int none = QMessageBox::NoButton;
    const int yes = QMessageBox::Yes;
    const int cancel = QMessageBox::Cancel;
    const int no = QMessageBox::No;
    // version, read only, quiet, answer, message, opened, version afterwards
    QTest::newRow("2 quiet") << "2" << false << true << none << "" << true << 2;
    QTest::newRow("2") << "2" << false << false << none << "" << true << 2;
    QTest::newRow("2 read only") << "2" << true << false << none << "" << true << 2;
    QTest::newRow("2 read only quiet") << "2" << true << true << none << "" << true << 2;

    // An empty Meta asks whether to continue. Only Yes opens it, even read-only, and the version
    // row stays missing.
    QTest::newRow("-1 quiet") << "empty" << false << true << none << "" << false << -1;
    QTest::newRow("-1 yes") << "empty" << false << false << yes << "DB version error" << true << -1;
    QTest::newRow("-1 cancel") << "empty" << false << false << cancel << "DB version error" << false
                               << -1;
    QTest::newRow("-1 default") << "empty" << false << false << none << "DB version error" << false
                                << -1;
    QTest::newRow("-1 read only yes")
        << "empty" << true << false << yes << "DB version error" << true << -1;

    // A newer version asks the same kind of question. Yes opens it and leaves its version as it
    // was.
    QTest::newRow("3 quiet") << "3" << false << true << none << "" << false << 3;
    QTest::newRow("3 yes") << "3" << false << false << yes << "DB version too new" << true << 3;
    QTest::newRow("3 cancel") << "3" << false << false << cancel << "DB version too new" << false
                              << 3;
    QTest::newRow("3 default") << "3" << false << false << none << "DB version too new" << false
                               << 3;
    QTest::newRow("3 read only yes")
        << "3" << true << false << yes << "DB version too new" << true << 3;

    // Version 1 is upgraded to 2 only after Yes on the upgrade offer. Cancel, No (not an offered
    // button) or no answer leave it at 1. A read-only version-1 file gets a critical Ok message
    // and is not opened.
    QTest::newRow("1 quiet") << "1" << false << true << none << "" << false << 1;
    QTest::newRow("1 yes upgrades")
        << "1" << false << false << yes << "DB version old" << true << 2;
    QTest::newRow("1 cancel") << "1" << false << false << cancel << "DB version old" << false << 1;
    QTest::newRow("1 default") << "1" << false << false << none << "DB version old" << false << 1;
    QTest::newRow("1 no") << "1" << false << false << no << "DB version old" << false << 1;
    QTest::newRow("1 read only quiet") << "1" << true << true << none << "" << false << 1;
    QTest::newRow("1 read only") << "1" << true << false << none << "Read-only DB and version old"
                                 << false << 1;

    // A version that is not a number is no old version to upgrade.
    const int unknown = Schema::UnknownVersion;
    // A non-number version, or two Meta rows, counts as an unknown version. The file is refused
    // with a critical message and never offered an upgrade.
    QTest::newRow("non-number quiet")
        << "non-number" << false << true << none << "" << false << unknown;
    QTest::newRow("non-number") << "non-number" << false << false << none << "Cannot open database"
                                << false << unknown;
    QTest::newRow("non-number read only")
        << "non-number" << true << false << none << "Cannot open database" << false << unknown;
    QTest::newRow("two rows quiet")
        << "two rows" << false << true << none << "" << false << unknown;
    QTest::newRow("two rows") << "two rows" << false << false << none << "Cannot open database"
                              << false << unknown;
}

void MainWindowTest::versionCheck()
{
    QFETCH(QString, version);
    QFETCH(bool, readOnly);
    QFETCH(bool, quiet);
    QFETCH(int, answer);
    QFETCH(QString, title);
    QFETCH(bool, opened);
    QFETCH(int, versionAfter);

    QTemporaryDir dir;
    const QString path = libraryOfVersion(dir, version);
    QVERIFY(!path.isEmpty());
    // Read before any window touches the file, because the expected message texts include the
    // version as found.
    const int before = versionOf(path);
    if (answer != QMessageBox::NoButton)
        prompt->buttonAnswers << QMessageBox::StandardButton(answer);

    Window window;
    // The quiet branch passes the file to the constructor and installs any read-only override
    // before events run. The other branch starts with no file and opens it through the dialog.
    if (quiet) {
        // Only the start-up opens quietly.
        window = std::make_unique<MainWindow>(path);
        if (readOnly)
            window->fileCommands()->setWritableTest([](const QString&) { return false; });
        QCoreApplication::processEvents();
    } else {
        window = start(QString(), !readOnly);
        prompt->stringAnswers << path;
        window->fileCommands()->openDB();
    }

    const auto shown = messages(*prompt);
    if (title.isEmpty()) {
        QCOMPARE(messageTitles(*prompt), QStringList());
    } else {
        QCOMPARE(messageTitles(*prompt), QStringList{title});
        const auto& message = shown.first();
        // The title decides which text and icon are expected. The last branch is the read-only
        // old-version case.
        if (title == "DB version error") {
            QCOMPARE(message.icon, Prompt::Icon::Warning);
            QCOMPARE(message.text, CorruptText);
        } else if (title == "DB version too new") {
            QCOMPARE(message.icon, Prompt::Icon::Warning);
            QCOMPARE(message.text, tooNewText(before));
        } else if (title == "DB version old") {
            QCOMPARE(message.icon, Prompt::Icon::Warning);
            QCOMPARE(message.text, oldText(before));
        } else if (title == "Cannot open database") {
            QCOMPARE(message.icon, Prompt::Icon::Critical);
            QCOMPARE(message.text,
                     QString("Unable to open the database: unknown structure version."));
        } else {
            QCOMPARE(message.icon, Prompt::Icon::Critical);
            QCOMPARE(message.text, readOnlyOldText(before));
            QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(message.defaultButton, QMessageBox::Ok);
        }
        // Each Warning in the table is a question offering Yes and Cancel, with Cancel as the
        // default.
        if (message.icon == Prompt::Icon::Warning) {
            QCOMPARE(message.buttons, QMessageBox::Yes | QMessageBox::Cancel);
            QCOMPARE(message.defaultButton, QMessageBox::Cancel);
        }
    }

    if (opened)
        verifyOpen(*window, path, readOnly ? "lib.ldb (read only) - Tessora" : "lib.ldb - Tessora");
    else
        verifyNoDatabase(*window);
    // Destroying the window closes its connection before the file's version is read again.
    window.reset();
    QCOMPARE(versionOf(path), versionAfter);
}

void MainWindowTest::foreignSQLiteFileIsNotUpgraded_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("open") << false;
    QTest::newRow("start-up") << true;
}

// A SQLite file made by another program, with only a Notes table, must be left byte for byte
// unchanged. At start-up no message is shown; through the dialog one critical message names the
// missing table.
void MainWindowTest::foreignSQLiteFileIsNotUpgraded()
{
    QFETCH(bool, quiet);
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.ldb");
    {
        DB db;
        QVERIFY(db.create(path));
        // The returned queries are wrapped only so that they are freed at once.
        std::unique_ptr<QSqlQuery>(db.exec("CREATE TABLE Notes (Id INTEGER PRIMARY KEY, Text)"));
        std::unique_ptr<QSqlQuery>(db.exec("INSERT INTO Notes (Text) VALUES ('mine')"));
    }
    const QByteArray before = Test::fileContents(path);

    Window window;
    if (quiet) {
        window = start(path);
        QCOMPARE(messageTitles(*prompt), QStringList());
    } else {
        window = start();
        prompt->stringAnswers << path;
        window->fileCommands()->openDB();
        // No upgrade is offered for a file that is no version-1 library.
        QCOMPARE(messageTitles(*prompt), QStringList({"Cannot open database"}));
        const auto failure = prompt->last();
        QCOMPARE(failure.icon, Prompt::Icon::Critical);
        QCOMPARE(failure.text, QString("Unable to open the database: not a Tessora library (no "
                                       "table Treatment)."));
        QCOMPARE(failure.buttons, QMessageBox::StandardButtons(QMessageBox::Cancel));
    }
    verifyNoDatabase(*window);
    window.reset();
    QCOMPARE(Test::fileContents(path), before);
}

// An old library with a broken index. The upgrade is accepted, fails, and the upgrade failure
// message follows the offer. Neither the window nor the upgrade changes the file's bytes.
void MainWindowTest::damagedOldFileIsNotUpgraded()
{
    QTemporaryDir dir;
    const QString path = Test::createVersion1Library(dir, "lib.ldb");
    QVERIFY(Test::breakIndex(path));
    const QByteArray before = Test::fileContents(path);

    Window window = start();
    prompt->stringAnswers << path;
    // Accepts the upgrade offer, so the failure comes from the upgrade itself and not from a
    // refusal.
    prompt->buttonAnswers << QMessageBox::Yes;
    window->fileCommands()->openDB();
    QCOMPARE(messageTitles(*prompt), QStringList({"DB version old", UpgradeFailedTitle}));
    QCOMPARE(prompt->last().text, UpgradeFailedText);
    verifyNoDatabase(*window);
    window.reset();
    QCOMPARE(Test::fileContents(path), before);
}

// The File menu's website export works on the open library and is named
// after its file.
void MainWindowTest::exportSite()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir, "atlas.ldb");
    Window window = start(path);
    QCOMPARE(window->fileName(), path);
    // The answers are consumed in order: the folder to write, then the site title. std::nullopt
    // answers the title question as cancelled.
    prompt->stringAnswers << dir.filePath("site") << std::nullopt;
    action(*window, "exportSiteAction")->trigger();
    // The title offered is the file's name; cancelling it writes nothing.
    QCOMPARE(prompt->last().initial, QString("atlas"));
    QVERIFY(!QFileInfo::exists(dir.filePath("site")));

    // This time a title is given. The site's index.html must carry it in its title element.
    prompt->stringAnswers << dir.filePath("site") << QString("Atlas");
    action(*window, "exportSiteAction")->trigger();
    QCOMPARE(prompt->last().title, QString("Export as website"));
    QVERIFY(Test::fileContents(dir.filePath("site/index.html")).contains("<title>Atlas</title>"));
}

// A library missing one of its tables is refused with a message naming that table, and its bytes
// stay unchanged.
void MainWindowTest::incompleteLibraryIsNotOpened()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir, "lib.ldb");
    QVERIFY(Test::execStatements(path, {"DROP TABLE ResultSet"}));
    const QByteArray before = Test::fileContents(path);

    Window window = start();
    prompt->stringAnswers << path;
    window->fileCommands()->openDB();
    QCOMPARE(messageTitles(*prompt), QStringList({"Cannot open database"}));
    QCOMPARE(prompt->last().icon, Prompt::Icon::Critical);
    QCOMPARE(prompt->last().text,
             QString("Unable to open the database: the library lacks table ResultSet."));
    verifyNoDatabase(*window);
    window.reset();
    QCOMPARE(Test::fileContents(path), before);
}

void MainWindowTest::incompleteImportSourceIsRefused_data()
{
    QTest::addColumn<QString>("table");
    for (const char* table : {"Digit", "ResultSet", "Link", "Experiment"})
        QTest::newRow(table) << table;
}

// The file to import is checked as opening checks it: a table it lacks is
// not a table without rows, which would list every element as deleted.
void MainWindowTest::incompleteImportSourceIsRefused()
{
    QFETCH(QString, table);
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir, "lib.ldb");
    const QString source = Test::createLibrary(dir, "other.ldb");
    // Foreign keys are turned off so that SQLite does not refuse to drop a table that others
    // reference.
    QVERIFY(Test::execStatements(source, {"PRAGMA foreign_keys = OFF", "DROP TABLE " + table}));
    const QByteArray before = Test::fileContents(path);
    const QByteArray sourceBefore = Test::fileContents(source);

    // The import is refused before it changes anything. The current library stays open, and
    // neither file's bytes change.
    Window window = start(path);
    prompt->stringAnswers << source;
    window->findChild<QAction*>("importAction")->trigger();
    QCOMPARE(messageTitles(*prompt), QStringList({"Cannot open database"}));
    QCOMPARE(prompt->last().icon, Prompt::Icon::Critical);
    QCOMPARE(prompt->last().text,
             QString("Unable to open the database: the library lacks table %1.").arg(table));
    QCOMPARE(window->fileName(), path);
    window.reset();
    QCOMPARE(Test::fileContents(path), before);
    QCOMPARE(Test::fileContents(source), sourceBefore);
}

void MainWindowTest::lockedFileIsInUse_data()
{
    QTest::addColumn<bool>("importing");
    QTest::newRow("open") << false;
    QTest::newRow("import") << true;
}

// Test::OtherProgram holds a lock on the chosen file. Opening it, or importing from it, must
// report the file as in use by its base name. An import keeps the current library open.
void MainWindowTest::lockedFileIsInUse()
{
    QFETCH(bool, importing);
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir, "lib.ldb");
    // When importing, the locked file is the source and not the open library.
    const QString locked = importing ? Test::createLibrary(dir, "other.ldb") : path;
    Test::OtherProgram other(locked);
    QVERIFY(other.lock());

    Window window = start(importing ? path : QString());
    prompt->stringAnswers << locked;
    if (importing)
        window->findChild<QAction*>("importAction")->trigger();
    else
        window->fileCommands()->openDB();
    QCOMPARE(messageTitles(*prompt), QStringList({"Database in use"}));
    QCOMPARE(prompt->last().icon, Prompt::Icon::Critical);
    QCOMPARE(prompt->last().text,
             QString("%1 is in use by another program (locked); try again when it is closed.")
                 .arg(QFileInfo(locked).fileName()));
    if (importing)
        QCOMPARE(window->fileName(), path);
    else
        verifyNoDatabase(*window);
}

void MainWindowTest::notADatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("quiet");
    // Four kinds of bad file, each tried through the dialog and at start-up, with rows named such
    // as "text, open".
    for (const bool quiet : {false, true}) {
        const char* mode = quiet ? "start-up" : "open";
        for (const char* kind : {"text", "empty", "truncated", "directory"})
            QTest::addRow("%s, %s", kind, mode) << kind << quiet;
    }
}

void MainWindowTest::notADatabase()
{
    QFETCH(QString, kind);
    QFETCH(bool, quiet);
    QTemporaryDir dir;
    const QString path = dir.filePath("broken.ldb");
    if (kind == "text") {
        writeFile(path, "These are my notes, not a library.\n");
    } else if (kind == "empty") {
        writeFile(path, QByteArray());
    } else if (kind == "truncated") {
        // The first 3000 bytes of a real library, so the file starts like a database but is cut
        // short.
        writeFile(path, Test::fileContents(Test::createLibrary(dir)).left(3000));
    } else {
        // A folder in place of the file.
        QVERIFY(QDir(dir.path()).mkdir("broken.ldb"));
    }
    // writeFile's own QVERIFY cannot stop this test, so the test checks here whether the file was
    // written.
    if (QTest::currentTestFailed())
        return;

    Window window;
    if (quiet) {
        window = start(path);
        QCOMPARE(prompt->calls.size(), 0);
    } else {
        window = start();
        prompt->stringAnswers << path;
        prompt->buttonAnswers << QMessageBox::Yes; // would accept an upgrade offer
        window->fileCommands()->openDB();
        QCOMPARE(messageTitles(*prompt), QStringList{"Cannot open database"});
        const auto message = prompt->last();
        QCOMPARE(message.icon, Prompt::Icon::Critical);
        QCOMPARE(message.text, QString("Unable to establish a database connection."));
        QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Cancel));
    }
    verifyNoDatabase(*window);
    // A failed open must leave no rollback journal beside the file. The directory case skips this
    // check.
    if (kind != "directory")
        QVERIFY(!QFile::exists(path + "-journal"));
}

void MainWindowTest::missingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gone.ldb");
    Window window = start();
    prompt->stringAnswers << path;
    // Choosing a file that does not exist gives one critical message quoting the full path. The
    // file must not be created.
    window->fileCommands()->openDB();
    QCOMPARE(messageTitles(*prompt), QStringList{"Cannot find database file"});
    const auto message = prompt->last();
    QCOMPARE(message.icon, Prompt::Icon::Critical);
    QCOMPARE(message.text, QString("Unable to find the database file (%1).").arg(path));
    QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Cancel));
    QCOMPARE(message.defaultButton, QMessageBox::Cancel);
    verifyNoDatabase(*window);
    QVERIFY(!QFile::exists(path));
}

void MainWindowTest::indexesAddedWhenOpenedWritable_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("indexes");
    // Every lookup index the schema defines. A writable version-2 file and an upgraded version-1
    // file must gain all of them; a read-only file and a version-3 file gain none.
    const int all = Schema::indexStatements().size();
    QTest::newRow("2, writable") << "2" << true << all;
    QTest::newRow("2, read only") << "2" << false << 0;
    QTest::newRow("1, upgraded") << "1" << true << all;
    QTest::newRow("3, left as it is") << "3" << true << 0;
}

void MainWindowTest::indexesAddedWhenOpenedWritable()
{
    QFETCH(QString, version);
    QFETCH(bool, writable);
    QFETCH(int, indexes);
    QTemporaryDir dir;
    const QString path = libraryOfVersion(dir, version);
    // A library of an older program: no lookup indexes.
    QVERIFY(Test::dropLookupIndexes(path));

    Window window = start(QString(), writable);
    prompt->stringAnswers << path;
    // Yes accepts the upgrade offer for version 1 and the continue question for version 3. For
    // version 2 no question is asked and the answer is not used.
    prompt->buttonAnswers << QMessageBox::Yes;
    window->fileCommands()->openDB();
    QVERIFY(window->db()->isOpen());
    // Counts the indexes whose names begin as the lookup indexes do, in the connection the window
    // opened.
    std::unique_ptr<QSqlQuery> query(window->db()->exec(
        "SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND name LIKE 'IX_%'"));
    QVERIFY(query->next());
    QCOMPARE(query->value(0).toInt(), indexes);
}

void MainWindowTest::startUpFromArgumentIgnoresLastFile()
{
    QTemporaryDir dir;
    const QString last = Test::createLibrary(dir, "last.ldb");
    const QString argument = Test::createLibrary(dir, "argument.ldb");
    // The argument wins over the stored last file. Start-up opens it without any dialog or
    // message.
    QSettings().setValue("DB/lastFile", last);
    Window window = start(argument);
    verifyOpen(*window, argument, "argument.ldb - Tessora");
    QCOMPARE(prompt->calls.size(), 0);
}

void MainWindowTest::startUpFromLastFile()
{
    QTemporaryDir dir;
    const QString last = Test::createLibrary(dir, "last.ldb");
    // With no argument, start-up opens the stored last file without asking.
    QSettings().setValue("DB/lastFile", last);
    Window window = start();
    verifyOpen(*window, last, "last.ldb - Tessora");
    QCOMPARE(prompt->calls.size(), 0);
}

void MainWindowTest::startUpWithMissingFile_data()
{
    QTest::addColumn<bool>("fromArgument");
    QTest::newRow("argument") << true;
    QTest::newRow("lastFile") << false;
}

void MainWindowTest::startUpWithMissingFile()
{
    QFETCH(bool, fromArgument);
    QTemporaryDir dir;
    const QString missing = dir.filePath("gone.ldb");
    if (!fromArgument)
        QSettings().setValue("DB/lastFile", missing);
    // A missing file at start-up opens nothing and shows no message, whether it came from the
    // argument or from the settings.
    Window window = start(fromArgument ? missing : QString());
    verifyNoDatabase(*window);
    QCOMPARE(prompt->calls.size(), 0);
    // The window forgets the missing file when destroyed, so DB/lastFile is empty afterwards.
    window.reset();
    // The missing file is forgotten.
    QCOMPARE(QSettings().value("DB/lastFile").toString(), QString());
}

void MainWindowTest::startUpWithOldLastFileOpensNothing()
{
    QTemporaryDir dir;
    const QString old = Test::createVersion1Library(dir);
    QSettings().setValue("DB/lastFile", old);
    // Start-up neither opens nor upgrades an old file and asks nothing, so the version stays 1.
    Window window = start();
    verifyNoDatabase(*window);
    QCOMPARE(prompt->calls.size(), 0);
    QCOMPARE(versionOf(old), 1);

    // Opening the same file by hand brings the upgrade offer. With no button queued the default
    // Cancel applies, and nothing opens.
    prompt->stringAnswers << old;
    window->fileCommands()->openDB();
    QCOMPARE(messageTitles(*prompt), QStringList{"DB version old"});
    verifyNoDatabase(*window); // default answer: Cancel
}

void MainWindowTest::startUpWithRelativeArgument()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir, "here.ldb");
    const QString previous = QDir::currentPath();
    // The relative argument is resolved while the current folder is dir. The window and the stored
    // last file keep the absolute path.
    QDir::setCurrent(dir.path());
    Window window = start("here.ldb");
    QDir::setCurrent(previous);
    verifyOpen(*window, QFileInfo(path).absoluteFilePath(), "here.ldb - Tessora");
    window.reset();
    QCOMPARE(QSettings().value("DB/lastFile").toString(), QFileInfo(path).absoluteFilePath());
}

// The created name keeps a chosen name that ends in .ldb in any letter case. Any other name gets
// .ldb appended: "lib.db" becomes "lib.db.ldb" and "lib.ldb.old" becomes "lib.ldb.old.ldb".
void MainWindowTest::newDatabase_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("created");
    QTest::newRow("no extension") << "lib"
                                  << "lib.ldb";
    QTest::newRow(".ldb") << "lib.ldb"
                          << "lib.ldb";
    QTest::newRow(".LDB kept") << "lib.LDB"
                               << "lib.LDB";
    QTest::newRow(".Ldb kept") << "lib.Ldb"
                               << "lib.Ldb";
    QTest::newRow("other extension") << "lib.db"
                                     << "lib.db.ldb";
    QTest::newRow(".ldb inside the name") << "lib.ldb.old"
                                          << "lib.ldb.old.ldb";
}

void MainWindowTest::newDatabase()
{
    QFETCH(QString, chosen);
    QFETCH(QString, created);
    QTemporaryDir dir;
    Window window = start();
    prompt->stringAnswers << dir.filePath(chosen);
    window->fileCommands()->newDB();

    // The only prompt is the save dialog. Creating the file shows no message.
    QCOMPARE(prompt->calls.size(), 1);
    const auto dialog = prompt->last();
    QCOMPARE(dialog.kind, Kind::SaveFile);
    QCOMPARE(dialog.title, QString("New database"));
    QCOMPARE(dialog.dir, QString());
    QCOMPARE(dialog.filter, QString("Limb Databases (*.ldb)"));

    const QString path = dir.filePath(created);
    // Exactly one file is created, under the expected name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{created});
    verifyOpen(*window, path, created + " - Tessora");
    // A new library is at structure version 2, holds the 43 link types, and has foreign keys
    // enabled in the window's connection.
    QCOMPARE(Schema::structureVersion(window->db()), 2);
    QCOMPARE(window->db()->count("LinkType"), 43);
    std::unique_ptr<QSqlQuery> fk(window->db()->exec("PRAGMA foreign_keys"));
    QVERIFY(fk->next());
    QCOMPARE(fk->value(0).toInt(), 1);
}

void MainWindowTest::newDatabaseReplacesOpenFile()
{
    QTemporaryDir dir;
    const QString first = Test::createLibrary(dir, "first.ldb");
    const QString second = Test::createLibrary(dir, "second.ldb");
    // A row in second, so the test can see that second is replaced by an empty library.
    QVERIFY(Test::execStatements(second, {"INSERT INTO Treatment (Name) VALUES ('Heat')"}));
    Window window = start(first);
    verifyOpen(*window, first, "first.ldb - Tessora");

    // An existing file of the chosen name is emptied.
    prompt->stringAnswers << second;
    // The window shows no message of its own before replacing the existing file.
    window->fileCommands()->newDB();
    verifyOpen(*window, second, "second.ldb - Tessora");
    QCOMPARE(window->db()->count("Treatment"), 0);
    QCOMPARE(messageTitles(*prompt), QStringList());
}

void MainWindowTest::newDatabaseCancelled()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    Window window = start(path);
    window->fileCommands()->newDB(); // no answer queued: cancelled
    QCOMPARE(prompt->titles(), QStringList{"New database"});
    verifyOpen(*window, path, "test.ldb - Tessora");
}

// The chosen folder does not exist. The message is critical, and the library that was open is
// closed and not opened again.
void MainWindowTest::newDatabaseFailure()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    Window window = start(path);
    prompt->stringAnswers << dir.filePath("no/such/folder/lib.ldb");
    window->fileCommands()->newDB();
    QCOMPARE(messageTitles(*prompt), QStringList{"Cannot create new database file"});
    const auto message = prompt->last();
    QCOMPARE(message.icon, Prompt::Icon::Critical);
    QCOMPARE(message.text, QString("Unable to create a new database file."));
    QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Cancel));
    verifyNoDatabase(*window);
}

void MainWindowTest::openDatabaseDialog()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    Window window = start(path);
    // The open dialog starts in no set folder and filters on the library extension.
    window->fileCommands()->openDB(); // cancelled: nothing changes
    const auto dialog = prompt->last();
    QCOMPARE(dialog.kind, Kind::OpenFile);
    QCOMPARE(dialog.title, QString("Open database"));
    QCOMPARE(dialog.dir, QString());
    QCOMPARE(dialog.filter, QString("Limb databases (*.ldb)"));
    verifyOpen(*window, path, "test.ldb - Tessora");
}

// target is relative to the folder holding test.ldb. "@relative" stands for the bare name
// "test.ldb", answered while that folder is current. opened is the file name the window keeps
// afterwards. When sameFile is true, the copy check at the end is skipped because the target names
// the open library.
void MainWindowTest::saveAs_data()
{
    // How the target is spelled, relative to the open file dir/test.ldb.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("opened"); // the file name the window has afterwards
    QTest::addColumn<bool>("sameFile");
    QTest::newRow("other file") << "copy.ldb"
                                << "copy.ldb" << false;
    QTest::newRow("other file, extension added") << "copy"
                                                 << "copy.ldb" << false;
    QTest::newRow("over another library") << "other.ldb"
                                          << "other.ldb" << false;
    QTest::newRow("same name") << "test.ldb"
                               << "test.ldb" << true;
    // The window keeps the bare relative name as its file name.
    QTest::newRow("same file, relative path") << "@relative"
                                              << "test.ldb" << true;
    QTest::newRow("same file, dot-dot path") << "sub/../test.ldb"
                                             << "sub/../test.ldb" << true;
    // The symbolic link names the open library, so it counts as the same file, while the window
    // keeps the link's name.
    QTest::newRow("same file, symbolic link") << "link.ldb"
                                              << "link.ldb" << true;
    QTest::newRow("same file, hard link") << "hard.ldb"
                                          << "hard.ldb" << false;
}

void MainWindowTest::saveAs()
{
    QFETCH(QString, target);
    QFETCH(QString, opened);
    QFETCH(bool, sameFile);
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    // Builds the targets: a subfolder for the dot-dot path, a symbolic link and a POSIX hard link
    // to test.ldb, and a second library to overwrite.
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QVERIFY(QFile::link(path, dir.filePath("link.ldb")));
    QVERIFY(::link(QFile::encodeName(path).constData(),
                   QFile::encodeName(dir.filePath("hard.ldb")).constData()) == 0);
    Test::createLibrary(dir, "other.ldb");
    // A Marker treatment identifies the library's rows in whichever file ends up open.
    QVERIFY(Test::execStatements(path, {"INSERT INTO Treatment (Name) VALUES ('Marker')"}));

    Window window = start(path);
    verifyOpen(*window, path, "test.ldb - Tessora");
    const QByteArray before = Test::fileContents(path);

    const QString previous = QDir::currentPath();
    QString answer = dir.filePath(target);
    if (target == "@relative") {
        QDir::setCurrent(dir.path());
        answer = "test.ldb";
    }
    prompt->stringAnswers << answer;
    window->fileCommands()->saveAsDB();
    // The current folder is restored only after the save, so a relative answer was resolved during
    // saveAsDB.
    QDir::setCurrent(previous);

    QCOMPARE(messageTitles(*prompt), QStringList());
    // The first call is the save dialog, and no message box follows it.
    const auto dialog = prompt->calls.first();
    QCOMPARE(dialog.kind, Kind::SaveFile);
    QCOMPARE(dialog.title, QString("Save database"));
    QCOMPARE(dialog.filter, QString("Limb Databases (*.ldb)"));

    const QString expected = target == "@relative" ? "test.ldb" : dir.filePath(opened);
    QCOMPARE(window->fileName(), expected);
    QVERIFY(window->db()->isOpen());
    QCOMPARE(window->windowTitle(), QFileInfo(expected).fileName() + " - Tessora");
    // The opened file holds the library's rows.
    std::unique_ptr<QSqlQuery> query(window->db()->exec("SELECT Name FROM Treatment"));
    QVERIFY(query->next());
    QCOMPARE(query->value(0).toString(), QString("Marker"));
    window.reset();

    // The original is untouched, and a copy is the same library.
    QCOMPARE(Test::fileContents(path), before);
    // The original's bytes are unchanged in every case. For a separate target, its bytes equal the
    // original's.
    if (!sameFile)
        QCOMPARE(Test::fileContents(expected), before);
    // No temporary file is left behind.
    QStringList expectedFiles{"hard.ldb", "link.ldb", "other.ldb", "test.ldb"};
    if (opened == "copy.ldb")
        expectedFiles.prepend("copy.ldb");
    // Hidden and system entries are listed too, so any temporary file left behind by the save
    // would show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name),
             expectedFiles);
}

void MainWindowTest::saveAsFailure_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("missing folder") << "no/such/folder/copy.ldb";
    QTest::newRow("folder of that name") << "folder.ldb";
}

void MainWindowTest::saveAsFailure()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    // A folder named folder.ldb, so saving onto that name must fail.
    QVERIFY(QDir(dir.path()).mkdir("folder.ldb"));
    Window window = start(path);
    const QByteArray before = Test::fileContents(path);

    prompt->stringAnswers << dir.filePath(target);
    window->fileCommands()->saveAsDB();
    QCOMPARE(messageTitles(*prompt), QStringList{SaveFailedTitle});
    const auto message = prompt->last();
    QCOMPARE(message.icon, Prompt::Icon::Critical);
    QCOMPARE(message.text, SaveFailedText);
    QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Cancel));
    // The original is open again.
    verifyOpen(*window, path, "test.ldb - Tessora");
    window.reset();
    QCOMPARE(Test::fileContents(path), before);
    // Only test.ldb remains. The failed save leaves no partial copy or temporary file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"test.ldb"});
}

void MainWindowTest::saveAsCancelled()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    Window window = start();
    // With no library open, Save As asks nothing, so no dialog is recorded.
    window->fileCommands()->saveAsDB(); // no file open: nothing is asked
    QCOMPARE(prompt->calls.size(), 0);

    prompt->stringAnswers << path;
    window->fileCommands()->openDB();
    window->fileCommands()->saveAsDB(); // cancelled
    // The open dialog and then the cancelled save dialog are the only prompts. The library stays
    // open unchanged.
    QCOMPARE(prompt->titles(), QStringList({"Open database", "Save database"}));
    verifyOpen(*window, path, "test.ldb - Tessora");
}

void MainWindowTest::closeDatabase()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    Window window = start(path);
    verifyOpen(*window, path, "test.ldb - Tessora");
    window->fileCommands()->closeDB();
    verifyNoDatabase(*window);
    // Closing with nothing open changes nothing and shows nothing.
    window->fileCommands()->closeDB();
    verifyNoDatabase(*window);
    QCOMPARE(prompt->calls.size(), 0);
}

void MainWindowTest::vacuum()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    Window window = start();
    window->fileCommands()->vacuumDB(); // nothing open: nothing happens
    QCOMPARE(prompt->calls.size(), 0);

    // With a library open, vacuum reports success in an information message and leaves the library
    // open and writable.
    window = start(path);
    window->fileCommands()->vacuumDB();
    QCOMPARE(messageTitles(*prompt), QStringList{"Vacuum database"});
    const auto message = prompt->last();
    QCOMPARE(message.icon, Prompt::Icon::Information);
    QCOMPARE(message.text, QString("Database vacuumed successfully."));
    QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    verifyOpen(*window, path, "test.ldb - Tessora");
}

void MainWindowTest::vacuumFailure()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    Window window = start(path);
    // SQLite refuses to vacuum inside a transaction.
    QVERIFY(window->db()->beginTransaction());
    // The rollback runs before the checks, so the transaction opened above does not stay open in
    // the window's connection.
    window->fileCommands()->vacuumDB();
    QVERIFY(window->db()->rollbackTransaction());
    QCOMPARE(messageTitles(*prompt), QStringList{"Vacuum error"});
    const auto message = prompt->last();
    QCOMPARE(message.icon, Prompt::Icon::Critical);
    QCOMPARE(message.text, QString("Error during vacuum operation."));
    QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Cancel));
    verifyOpen(*window, path, "test.ldb - Tessora");
}

// Reporting corruption shows a critical message and closes the library.
void MainWindowTest::databaseCorrupted()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    Window window = start(path);
    window->fileCommands()->databaseCorrupted();
    QCOMPARE(messageTitles(*prompt), QStringList{"Database file corrupted"});
    const auto message = prompt->last();
    QCOMPARE(message.icon, Prompt::Icon::Critical);
    QCOMPARE(message.text, QString("The database file is corrupted."));
    QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Cancel));
    verifyNoDatabase(*window);

    // A second report still shows its message, even with nothing open.
    window->fileCommands()->databaseCorrupted();
    QCOMPARE(messageTitles(*prompt).size(), 2);
    verifyNoDatabase(*window);
}

// The status reads "No" plus the plural for 0, the singular for 1, and the count plus the plural
// otherwise. An empty name gives an empty status.
void MainWindowTest::statusText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("plural");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "experiment"
                          << "experiments"
                          << "No experiments in the database";
    QTest::newRow("one") << 1 << "experiment"
                         << "experiments"
                         << "1 experiment in the database";
    QTest::newRow("many") << 3 << "experiment"
                          << "experiments"
                          << "3 experiments in the database";
    QTest::newRow("irregular plural") << 2 << "species"
                                      << "species"
                                      << "2 species in the database";
    QTest::newRow("no name") << 5 << ""
                             << "experiments"
                             << "";
}

void MainWindowTest::statusText()
{
    QFETCH(int, count);
    QFETCH(QString, name);
    QFETCH(QString, plural);
    QFETCH(QString, text);
    Window window = start();
    // Calls the status method directly, with no library behind it.
    window->updateStatusText(count, name, plural);
    QCOMPARE(statusLabelText(*window), text);
}

void MainWindowTest::about()
{
    Window window = start();
    window->about();
    QCOMPARE(prompt->calls.size(), 1);
    const auto box = prompt->last();
    QCOMPARE(box.kind, Kind::About);
    QCOMPARE(box.title, QString("About Tessora"));
    // Only checks fragments of the About text: heading sizes, the version line, a rule, the
    // description, and the licence notes for the toolkit, the icons and the program itself.
    QVERIFY(box.text.contains("font-size:18pt"));
    QVERIFY(box.text.contains(">Tessora<"));
    QVERIFY(box.text.contains("font-size:12pt"));
    QVERIFY(box.text.contains("Version 2.2.4"));
    QVERIFY(box.text.contains("<hr/>"));
    QVERIFY(box.text.contains(
        "Tessora is an application for the design, storage, and search of limb regenerative "
        "experiments. For more information and new versions, please visit <a "
        "href=\"https://tessora.harnwick.org\">"));
    // Qt 6 is licensed under the LGPL version 3.
    QVERIFY(box.text.contains("https://www.gnu.org/licenses/lgpl-3.0.html"));
    QVERIFY(box.text.contains("LGPL 3"));
    QVERIFY(!box.text.contains("2.1"));
    // The Silk icons under the licence their vendored files state.
    QVERIFY(box.text.contains("creativecommons.org/licenses/by/3.0"));
    QVERIFY(box.text.contains("Attribution 3.0"));
    // Tessora's own licence.
    QVERIFY(box.text.contains("https://www.gnu.org/licenses/gpl-3.0.html"));
    QVERIFY(box.text.contains("version 3 or (at your option) any later version"));
    QVERIFY(box.text.contains("Silk"));
}

// Stands in for the desktop's URL opener and records each URL passed to it. setUrlHandler names
// the slot by the string "open", so the slot must keep that name.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl& url) { urls.append(url); }
};

void MainWindowTest::viewHelp()
{
    UrlCatcher catcher;
    // Only https URLs are caught, and the handler is removed again before the checks.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    Window window = start();
    window->viewHelp();
    QDesktopServices::unsetUrlHandler("https");
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl("https://tessora.harnwick.org/help")});
    // The help address must differ from the download address in the too-new message.
    QVERIFY(!tooNewText(3).contains("https://tessora.harnwick.org/help"));
}

void MainWindowTest::settingsWritten()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    Window window = start(path);
    window->resize(640, 480);
    window->move(30, 40);
    // The position is read after the move, because the window system may place the window
    // somewhere other than asked.
    const QPoint pos = window->pos();
    window.reset();

    QSettings settings;
    // The identity set in init() decides which settings store the values land in.
    QCOMPARE(QCoreApplication::organizationName(), QString("Harnwick"));
    QCOMPARE(QCoreApplication::organizationDomain(), QString("tessora.harnwick.org"));
    QCOMPARE(QCoreApplication::applicationName(), QString("Tessora"));
    // The window writes its size, position, maximized flag and last file when it is destroyed.
    QCOMPARE(settings.value("MainWindow/size").toSize(), QSize(640, 480));
    QCOMPARE(settings.value("MainWindow/pos").toPoint(), pos);
    QCOMPARE(settings.value("MainWindow/maximized").toBool(), false);
    QCOMPARE(settings.value("DB/lastFile").toString(), path);

    // Closed before exit: the last file is empty.
    window = start(path);
    // Closing the library before the window is destroyed leaves the stored last file empty.
    window->fileCommands()->closeDB();
    window.reset();
    QCOMPARE(QSettings().value("DB/lastFile").toString(), QString());
}

void MainWindowTest::settingsRead()
{
    Window window = start();
    // With no stored size, the window starts at 800 by 600.
    QCOMPARE(window->size(), QSize(800, 600)); // default
    window.reset();

    QSettings().clear();
    QSettings settings;
    settings.setValue("MainWindow/size", QSize(700, 500));
    settings.setValue("MainWindow/pos", QPoint(12, 34));
    // Written to the store before the next window reads it.
    settings.sync();
    window = start();
    QCOMPARE(window->size(), QSize(700, 500));
    QCOMPARE(window->pos(), QPoint(12, 34));
    QVERIFY(!window->isMaximized());
}

void MainWindowTest::maximizedKeepsSize()
{
    {
        QSettings settings;
        settings.setValue("MainWindow/size", QSize(700, 500));
        settings.setValue("MainWindow/maximized", true);
    }
    Window window = start();
    // A stored maximized flag starts the window maximized.
    QVERIFY(window->windowState() & Qt::WindowMaximized);
    window.reset();
    QSettings settings;
    QCOMPARE(settings.value("MainWindow/maximized").toBool(), true);
    QCOMPARE(settings.value("MainWindow/size").toSize(), QSize(700, 500));
    // After a maximized session, the stored normal size stays 700 by 500 and no position is
    // written.
    QVERIFY(!settings.contains("MainWindow/pos"));
}

TESSORA_TEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
