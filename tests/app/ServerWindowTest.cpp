/*
 * Checks how MainWindow opens libraries that are files or server databases. The tests cover
 * connecting through a form and password prompts, refusals and their messages, read-only access,
 * picking up other connections' commits, recovery from a lost connection, and the recent list.
 * initTestCase_data makes every test run once for each row Test::addEngineRows adds, and tests
 * that need a server skip themselves when Test::onServer is false. init clears all settings and
 * gives each test a new ScriptedPrompt that supplies scripted answers and records each prompt;
 * cleanup destroys it. libraryWithTreatments gives each test its own library holding B and C,
 * committed through a separate connection as another user would.
 */
#include "DB.h"
#include "DataTableView.h"
#include "ElementListWidget.h"
#include "FileCommands.h"
#include "LibraryAddress.h"
#include "LibraryWatcher.h"
#include "MainWindow.h"
#include "NaturalSortProxyModel.h"
#include "ScriptedPrompt.h"
#include "SearchWidget.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <memory>

using namespace Tessora;
using Test::ScriptedPrompt;
using Kind = ScriptedPrompt::Kind;

namespace {

using Window = std::unique_ptr<MainWindow>;

// The roles of the test server besides its superuser: one that must give
// this password over TCP, one that may only read what it is granted.
const QString PasswordRole = QStringLiteral("tessora_password");
// Kept here only so the tests can give it and then check that no setting ever contains it.
const QString Password = QStringLiteral("tessora-test-password");
const QString ReaderRole = QStringLiteral("tessora_reader");
// Index of the Treatments tab in the window's tab widget.
const int TreatmentsTab = 3;

// A window started as main() does, its start-up open done.
Window startWindow(const QString& argument = QString())
{
    // With an empty argument, any start-up open comes from the settings, which
    // startUpNeedsNoPassword relies on by setting DB/lastFile first.
    auto window = std::make_unique<MainWindow>(argument);
    QCoreApplication::processEvents();
    return window;
}

QMenu* fileMenu(const MainWindow& window)
{
    return window.findChild<QMenu*>(QStringLiteral("fileMenu"));
}

ElementListWidget* treatments(const MainWindow& window)
{
    // Switching to the tab before returning it ensures the tab is shown; qobject_cast gives null
    // if that tab is not an ElementListWidget.
    window.tabWidget()->setCurrentIndex(TreatmentsTab);
    return qobject_cast<ElementListWidget*>(window.tabWidget()->widget(TreatmentsTab));
}

// The entry of File > Open recent with this text; null when there is none.
QAction* recentEntry(const MainWindow& window, const QString& text)
{
    // Recent entries are labelled "&N " plus the address, with N = 1 for the newest.
    return Test::childWithText<QAction>(window.findChild<QMenu*>("recentMenu"), text);
}

QAction* action(const MainWindow& window, const char* name)
{
    return window.findChild<QAction*>(QLatin1String(name));
}

// Runs each statement as the owner of the library.
bool runAsOwner(const QString& library, const QStringList& statements)
{
    DB owner;
    // Any result other than DB::Opened counts as failure.
    if (owner.open(library) != DB::Opened)
        return false;
    for (const QString& sql : statements)
        if (!std::unique_ptr<QSqlQuery>(owner.exec(sql))->isActive())
            return false;
    return true;
}

// The library's address for another role of the server.
QString addressAs(const QString& library, const QString& role)
{
    // Only host, port and database are carried over with the new role; options of the original
    // address, such as sslmode, are not passed on.
    const LibraryAddress address(library);
    return LibraryAddress::compose(address.host(), address.port(), address.database(), role);
}

// Another user's save: a treatment committed through a connection of its own.
bool saveTreatmentElsewhere(const QString& library, const QString& name)
{
    DB other;
    // The && chain stops at the first failing step, so true means the open, insert and commit all
    // succeeded.
    return other.open(library) == DB::Opened && other.beginTransaction() &&
           other.insert(QStringLiteral("Treatment"), {{QStringLiteral("Name"), name}}) > 0 &&
           other.commitTransaction();
}

QString currentName(const DataTableView* view)
{
    // Column 1 holds the element's name, here and in selectRowNamed.
    return view->currentIndex().siblingAtColumn(1).data().toString();
}

void selectRowNamed(DataTableView* view, const QString& name)
{
    // The search runs over the shown (sorted) model, but selectRow is given the source row, so the
    // shown index is mapped back first.
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        const QModelIndex shown = view->model()->index(row, 1);
        if (shown.data().toString() == name) {
            view->selectRow(view->proxyModel()->mapToSource(shown).row());
            return;
        }
    }
    // QFAIL records the failure and returns from this helper only; the caller goes on.
    QFAIL(qPrintable(QStringLiteral("no row %1").arg(name)));
}

// A double-click as the platform delivers it: press, release, then a press
// followed by the double-click event, and the release.
void doubleClick(QWidget* widget, const QPoint& pos)
{
    // A full click first, then a second press, then the double-click event, then the release.
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
    QMouseEvent twice(QEvent::MouseButtonDblClick, pos, widget->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &twice);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

void showActive(MainWindow* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    // Key clicks such as F5 and isVisible checks need the window shown and active; the QVERIFY
    // only returns from this helper.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// Every value kept in the settings store, as text.
QString everySetting()
{
    QSettings settings;
    QStringList values;
    // Each value is read both as a list, joined by spaces, and as text, so a secret stored either
    // way shows up in the search.
    for (const QString& key : settings.allKeys())
        values << key + QLatin1Char('=') +
                      settings.value(key).toStringList().join(QLatin1Char(' ')) +
                      settings.value(key).toString();
    return values.join(QLatin1Char('\n'));
}

} // namespace

class ServerWindowTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Recreated in init and destroyed in cleanup, so no answers or recorded calls carry over
    // between tests.
    std::unique_ptr<ScriptedPrompt> m_prompt;

    // The library with the treatments B and C (a file or a server database).
    QString libraryWithTreatments()
    {
        // A UUID name gives each call its own library, so recentListReopens gets two different
        // ones. An empty result means setting up the treatments failed.
        const QString library =
            Test::createLibrary(m_dir, QUuid::createUuid().toString(QUuid::Id128) + ".ldb");
        if (!saveTreatmentElsewhere(library, "B") || !saveTreatmentElsewhere(library, "C"))
            return {};
        return library;
    }

private Q_SLOTS:
    // Every test function runs once for each data row added here.
    void initTestCase_data() { Test::addEngineRows(); }

    void init()
    {
        Test::useGlobalEngine();
        // Clearing everything removes the recent list and last file, so no earlier test decides
        // what a new window opens.
        QSettings().clear();
        m_prompt = std::make_unique<ScriptedPrompt>();
    }

    void cleanup() { m_prompt.reset(); }

    // The form composes the address; the password is asked again after a
    // refusal and is kept nowhere but in the connection.
    void connectAsksForThePassword()
    {
        if (!Test::onServer())
            QSKIP("a server's");
        const QString library = libraryWithTreatments();
        // The password role needs rights on the owner's tables and sequences before it can write
        // treatments.
        QVERIFY(runAsOwner(library,
                           {"GRANT ALL ON ALL TABLES IN SCHEMA public TO " + PasswordRole,
                            "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO " + PasswordRole}));
        const LibraryAddress target(library);
        {
            Window window = startWindow();
            // The scripted form answer fills in the address fields and accepts the form.
            m_prompt->formAnswers << [&](QDialog* form) {
                QSpinBox* port = form->findChild<QSpinBox*>("portBox");
                // QCOMPARE returns on failure, which an int-returning lambda cannot do, so it is
                // wrapped in a lambda that returns void.
                [&] { QCOMPARE(port->value(), 5432); }();
                form->findChild<QLineEdit*>("hostEdit")->setText(target.host());
                port->setValue(target.port());
                form->findChild<QLineEdit*>("databaseEdit")->setText(target.database());
                form->findChild<QLineEdit*>("userEdit")->setText(PasswordRole);
                // The throw-away server speaks no TLS: asked for none, it connects.
                QComboBox* encryption = form->findChild<QComboBox*>("encryptionBox");
                encryption->setCurrentIndex(encryption->findData("disable"));
                return int(QDialog::Accepted);
            };
            // The first password is wrong, so the refusal and a second password prompt are
            // exercised.
            m_prompt->stringAnswers << QString("not-the-password") << Password;
            Test::menuEntry(fileMenu(*window), "Connect to server...")->trigger();

            // The expected address is user@host:port/database with the chosen sslmode, and the
            // password is never part of it.
            const QString address =
                QStringLiteral("postgresql://tessora_password@127.0.0.1:%1/%2?sslmode=disable")
                    .arg(target.port())
                    .arg(target.database());
            const QString asked = "Password of tessora_password at 127.0.0.1:";
            // Form, first password prompt, then the password prompt again after the refusal, all
            // under one title.
            QCOMPARE(m_prompt->titles(),
                     QStringList({"Connect to server", "Connect to server", "Connect to server"}));
            QCOMPARE(m_prompt->calls.at(0).kind, Kind::Form);
            QCOMPARE(m_prompt->calls.at(1).kind, Kind::Password);
            QCOMPARE(m_prompt->calls.at(1).text, asked);
            // After a refusal, the second prompt repeats the question below the refusal line.
            QCOMPARE(m_prompt->calls.at(2).text, "The server refused the password.\n" + asked);
            QCOMPARE(window->fileName(), address);
            QCOMPARE(window->windowTitle(), address + " - Tessora");
            QVERIFY(!window->isReadOnly());
            QCOMPARE(Test::shownRows(treatments(*window)->view()), QStringList({"B", "C"}));
            // The newly connected server is the newest recent entry.
            QVERIFY(recentEntry(*window, "&1 " + address));

            // The form offers the server last used.
            m_prompt->clear();
            // A second Connect must prefill every field from the last connection. Rejecting the
            // form leaves the open library as it was.
            m_prompt->formAnswers << [&](QDialog* form) {
                [&] {
                    QCOMPARE(form->findChild<QLineEdit*>("databaseEdit")->text(),
                             target.database());
                    QCOMPARE(form->findChild<QLineEdit*>("userEdit")->text(), PasswordRole);
                    QCOMPARE(form->findChild<QSpinBox*>("portBox")->value(), target.port());
                    QCOMPARE(form->findChild<QComboBox*>("encryptionBox")->currentData(),
                             QVariant("disable"));
                }();
                return int(QDialog::Rejected);
            };
            Test::menuEntry(fileMenu(*window), "Connect to server...")->trigger();
            QCOMPARE(m_prompt->titles(), QStringList({"Connect to server"}));
            QCOMPARE(window->fileName(), address);
        }
        // Read after the window is destroyed, when everything it stores has been written: the
        // database name is kept, the password is not.
        const QString settings = everySetting();
        QVERIFY(settings.contains(target.database()));
        QVERIFY2(!settings.contains(Password), qPrintable(settings));
    }

    // Cancel at the password stops: nothing open, nothing said.
    void cancelledPasswordOpensNothing()
    {
        if (!Test::onServer())
            QSKIP("a server's");
        const QString library = libraryWithTreatments();
        Window window = startWindow();
        m_prompt->stringAnswers << std::nullopt;
        // The address carries no password, so the server's demand for one brings up the prompt
        // that the null answer cancels.
        window->fileCommands()->open(addressAs(library, PasswordRole));
        QCOMPARE(m_prompt->titles(), QStringList({"Connect to server"}));
        QCOMPARE(window->fileName(), QString());
        QVERIFY(!window->db()->isOpen());
        QCOMPARE(window->windowTitle(), "Tessora");
    }

    // A password written into an address opens the library but is shown and
    // kept nowhere.
    void passwordInAnAddressIsNeverShown()
    {
        if (!Test::onServer())
            QSKIP("a server's");
        const QString library = libraryWithTreatments();
        QVERIFY(runAsOwner(library,
                           {"GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + PasswordRole}));
        QString withPassword = addressAs(library, PasswordRole);
        // Inserts ":password" after the user name, so the library opens without asking.
        withPassword.replace("tessora_password@", "tessora_password:" + Password + "@");
        // The address without the password is what title, file name and recent entry must show.
        const QString shown = addressAs(library, PasswordRole);
        {
            Window window = startWindow(withPassword);
            // No prompt at all, since the address already holds the password.
            QCOMPARE(m_prompt->titles(), QStringList());
            QCOMPARE(window->fileName(), shown);
            QCOMPARE(window->windowTitle(), shown + " (read only) - Tessora");
            QVERIFY(recentEntry(*window, "&1 " + shown));
        }
        QVERIFY2(!everySetting().contains(Password), qPrintable(everySetting()));
    }

    // At start-up nobody is asked: the status bar says why nothing opened.
    void startUpNeedsNoPassword()
    {
        if (!Test::onServer())
            QSKIP("a server's");
        const QString address = addressAs(libraryWithTreatments(), PasswordRole);
        // The last file needs a password the start-up open may not ask for.
        QSettings().setValue("DB/lastFile", address);
        Window window = startWindow();
        QCOMPARE(m_prompt->titles(), QStringList());
        QCOMPARE(window->fileName(), QString());
        QCOMPARE(window->statusBar()->currentMessage(),
                 address + " was not opened: the server asks for a password. Open it from File "
                           "> Open recent.");
    }

    void serverRefusals_data()
    {
        // An empty database, a port of 0 and an empty sslMode each mean the empty server
        // database's own value is kept.
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("sslMode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // A database of another program is refused by name, as a foreign
        // file is.
        QTest::newRow("not a library")
            << "" << 0 << ""
            << "Cannot open database"
            << "Unable to open the database: not a Tessora library (no table Treatment).";
        QTest::newRow("no such database")
            << "no_such_library" << 0 << ""
            << "Cannot connect to server"
            << "The server at 127.0.0.1 has no database no_such_library.";
        // Port 1 on the local host has no server listening.
        QTest::newRow("no server") << "" << 1 << ""
                                   << "Cannot connect to server"
                                   << "No server answers at 127.0.0.1 (port 1).";
        // The throw-away server offers no TLS.
        QTest::newRow("no encryption")
            << "" << 0 << "require"
            << "Cannot connect to server"
            << "The server at 127.0.0.1 does not offer the encrypted connection (TLS) that the "
               "address asks for.";
    }

    void serverRefusals()
    {
        if (!Test::onServer())
            QSKIP("a server's");
        QFETCH(QString, database);
        QFETCH(int, port);
        QFETCH(QString, sslMode);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const LibraryAddress empty(Test::createServerDatabase());
        LibraryAddress::Options options = empty.options();
        // sslmode is added to the existing options; the throw-away server cannot meet "require".
        if (!sslMode.isEmpty())
            options.append({"sslmode", sslMode});
        const QString address = LibraryAddress::compose(
            empty.host(), port ? port : empty.port(),
            database.isEmpty() ? empty.database() : database, empty.user(), options);
        Window window = startWindow();
        window->fileCommands()->open(address);
        QCOMPARE(m_prompt->titles(), QStringList({title}));
        QCOMPARE(m_prompt->last().text, text);
        QCOMPARE(window->fileName(), QString());
        QCOMPARE(window->windowTitle(), "Tessora");
    }

    void readOnlyAccess_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("writable") << true;
        QTest::newRow("read only") << false;
    }

    // A library this connection may only read offers no command that writes,
    // and a double-click opens no editor.
    void readOnlyAccess()
    {
        QFETCH(bool, writable);
        const QString library = libraryWithTreatments();
        QString opened = library;
        Window window = startWindow();
        // On a server, read-only comes from a role granted only SELECT. On a file, the writability
        // check is replaced so the file reports as not writable.
        if (Test::onServer() && !writable) {
            QVERIFY(runAsOwner(library,
                               {"GRANT SELECT ON ALL TABLES IN SCHEMA public TO " + ReaderRole}));
            opened = addressAs(library, ReaderRole);
        } else if (!writable) {
            // Root writes any file: the window is told this one is not writable.
            window->fileCommands()->setWritableTest([](const QString&) { return false; });
        }
        window->fileCommands()->open(opened);
        QCOMPARE(window->fileName(), opened);
        QCOMPARE(window->isReadOnly(), !writable);
        QCOMPARE(window->windowTitle().endsWith(" (read only) - Tessora"), !writable);
        showActive(window.get());

        const QLabel* access = window->findChild<QLabel*>("accessLabel");
        QCOMPARE(access->text(), "read-only access");
        QCOMPARE(access->isVisible(), !writable);
        // Commands that write follow writability, while opening, connecting, closing, refreshing
        // and exporting stay enabled either way.
        for (const char* name : {"importAction", "vacuumAction", "deleteAllExperimentsAction",
                                 "deleteAllExpAndManipulationsAction", "deleteAllAction"})
            QVERIFY2(action(*window, name)->isEnabled() == writable, name);
        for (const char* name : {"openAction", "connectAction", "closeAction", "refreshAction",
                                 "exportCsvAction", "exportSiteAction"})
            QVERIFY2(action(*window, name)->isEnabled(), name);

        ElementListWidget* list = treatments(*window);
        DataTableView* view = list->view();
        selectRowNamed(view, "B");
        for (const char* text : {"&New", "&Copy", "&Edit", "&Delete"})
            QVERIFY2(Test::childWithText<QPushButton>(list, text)->isEnabled() == writable, text);
        auto* search = window->findChild<SearchWidget*>();
        QCOMPARE(search->findChild<QPushButton*>("newButton")->isEnabled(), writable);

        // A writable library opens the treatment's name for editing.
        m_prompt->stringAnswers << std::nullopt;
        // The first shown row, at its name column.
        const QModelIndex row = view->model()->index(0, 1);
        doubleClick(view->viewport(), view->visualRect(row).center());
        QCOMPARE(m_prompt->titles(), writable ? QStringList({"Edit treatment"}) : QStringList());
    }

    // F5 shows what another connection saved, the current row kept.
    void refreshShowsOthersSaves()
    {
        const QString library = libraryWithTreatments();
        Window window = startWindow(library);
        showActive(window.get());
        DataTableView* view = treatments(*window)->view();
        selectRowNamed(view, "C");
        QVERIFY(saveTreatmentElsewhere(library, "A"));
        // Another connection's commit is not shown until something refreshes the list.
        QCOMPARE(Test::shownRows(view), QStringList({"B", "C"}));
        // F5 reaches the window because showActive made it active.
        QTest::keyClick(window.get(), Qt::Key_F5);
        QCOMPARE(Test::shownRows(view), QStringList({"A", "B", "C"}));
        // The refresh keeps C current even though the new row A is inserted above it.
        QCOMPARE(currentName(view), "C");
    }

    // A server announces others' commits: the list follows by itself.
    void othersSavesShowUpOnTheServer()
    {
        if (!Test::onServer())
            QSKIP("a server's");
        const QString library = libraryWithTreatments();
        Window window = startWindow(library);
        DataTableView* view = treatments(*window)->view();
        selectRowNamed(view, "C");
        QVERIFY(saveTreatmentElsewhere(library, "A"));
        // No refresh is triggered here, so the list must update on the server's announcement
        // within 3000 ms.
        QTRY_COMPARE_WITH_TIMEOUT(Test::shownRows(view), QStringList({"A", "B", "C"}), 3000);
        QCOMPARE(currentName(view), "C");
    }

    // A connection made again after it was lost (as a failed save does)
    // listens again: others' saves still show up by themselves.
    void reconnectedWindowHearsOthersAgain()
    {
        if (!Test::onServer())
            QSKIP("a server's");
        const QString library = libraryWithTreatments();
        Window window = startWindow(library);
        DataTableView* view = treatments(*window)->view();
        // The new connection must listen for announcements again, or the wait below times out.
        QVERIFY(window->db()->reconnect());
        QVERIFY(saveTreatmentElsewhere(library, "A"));
        QTRY_COMPARE_WITH_TIMEOUT(Test::shownRows(view), QStringList({"A", "B", "C"}), 3000);
    }

    // A burst of announcements is one refresh; the connection's own commits
    // are none.
    void announcementsAreCoalesced()
    {
        if (!Test::onServer())
            QSKIP("a server's");
        DB db;
        QCOMPARE(db.open(libraryWithTreatments()), int(DB::Opened));
        // A watcher with no parent, so it is freed when this test ends.
        LibraryWatcher watcher(&db, nullptr);
        watcher.watch();
        QSignalSpy changed(&watcher, &LibraryWatcher::changed);
        QSqlDriver* driver = db.connection().driver();
        // An announcement from this connection's own commit must not emit changed, even after
        // three coalescing periods.
        emit driver->notification(DB::ChangesChannel, QSqlDriver::SelfSource, {});
        QTest::qWait(3 * LibraryWatcher::CoalesceMs);
        QCOMPARE(changed.count(), 0);
        // Ten announcements from another source, sent at once, must give exactly one changed
        // signal, with no later signals.
        for (int i = 0; i < 10; ++i)
            emit driver->notification(DB::ChangesChannel, QSqlDriver::OtherSource, {});
        QTRY_COMPARE(changed.count(), 1);
        QTest::qWait(3 * LibraryWatcher::CoalesceMs);
        QCOMPARE(changed.count(), 1);
    }

    // Back in the window, a file another program wrote to is read again.
    void activationShowsOthersSavesToAFile()
    {
        // Only for file libraries: activating the window is their way of seeing others' saves.
        TESSORA_FILE_ONLY();
        const QString library = libraryWithTreatments();
        Window window = startWindow(library);
        ElementListWidget* list = treatments(*window);
        selectRowNamed(list->view(), "C");
        QSignalSpy refreshed(list, &ElementListWidget::numEleChanged);
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(window.get(), &activate);
        // An activation with nothing changed outside does not refresh the list.
        QCOMPARE(refreshed.count(), 0);

        QVERIFY(saveTreatmentElsewhere(library, "A"));
        QCOMPARE(Test::shownRows(list->view()), QStringList({"B", "C"}));
        QCoreApplication::sendEvent(window.get(), &activate);
        QCOMPARE(Test::shownRows(list->view()), QStringList({"A", "B", "C"}));
        QCOMPARE(currentName(list->view()), "C");
    }

    // A server that drops the connection: the failed read is said, the
    // library closed, and connecting again from the recent list works.
    void lostConnectionIsRecovered()
    {
        if (!Test::onServer())
            QSKIP("a server's");
        const QString library = libraryWithTreatments();
        Window window = startWindow(library);
        showActive(window.get());
        DataTableView* view = treatments(*window)->view();
        // Finds the server process of the window's own connection so the owner can end it.
        std::unique_ptr<QSqlQuery> pid(window->db()->exec("SELECT pg_backend_pid()"));
        QVERIFY(pid->next());
        QVERIFY(
            runAsOwner(library, {"SELECT pg_terminate_backend(" + pid->value(0).toString() + ")"}));
        // The query on the ended connection is freed before the window goes on.
        pid.reset();

        // The refresh's read fails on the dropped connection. The window reports it, says nothing
        // was changed, and closes the library.
        QTest::keyClick(window.get(), Qt::Key_F5);
        QCOMPARE(m_prompt->titles(), QStringList({"Cannot read database"}));
        QCOMPARE(m_prompt->last().text,
                 "The database could not be read: the connection to the server was lost. Nothing "
                 "was changed.");
        QCOMPARE(window->fileName(), QString());

        // The lost library stays in the recent list, and its entry reconnects.
        QAction* again = recentEntry(*window, "&1 " + library);
        QVERIFY(again);
        again->trigger();
        QCOMPARE(window->fileName(), library);
        QCOMPARE(Test::shownRows(view), QStringList({"B", "C"}));
    }

    // The recent list opens files and servers alike, newest first.
    void recentListReopens()
    {
        const QString first = libraryWithTreatments();
        const QString second = libraryWithTreatments();
        Window window = startWindow();
        window->fileCommands()->open(first);
        window->fileCommands()->open(second);
        QMenu* recent = window->findChild<QMenu*>("recentMenu");
        QStringList entries;
        for (const QAction* entry : recent->actions())
            entries << entry->text();
        // Newest first: second was opened last, so it is entry 1.
        QCOMPARE(entries, QStringList({"&1 " + second, "&2 " + first}));
        QAction* older = recentEntry(*window, "&2 " + first);
        QVERIFY(older);
        older->trigger();
        QCOMPARE(window->fileName(), first);
        // Reopening first moves it to the front of the stored list: {first, second}.
        QCOMPARE(QSettings().value("DB/recent").toStringList(), QStringList({first, second}));
    }
};

TESSORA_TEST_MAIN(ServerWindowTest)
#include "ServerWindowTest.moc"
