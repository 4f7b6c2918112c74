/*
 * Helpers that the test suites share: they point the environment at a private folder, choose per
 * test row whether new libraries are SQLite files or databases on a PostgreSQL test server, build
 * and damage libraries with plain SQL and raw byte writes, find buttons, menu entries and shown
 * cells, and run the command-line tool as a child process. The engine choice lives in one
 * file-level flag: useGlobalEngine sets it from the global data column that addEngineRows adds,
 * createLibrary reads it, and a FileLibraries object clears it for its lifetime and then puts it
 * back. Each database helper opens a DB of its own that goes out of scope before the next step
 * runs.
 */
#include "TestSupport.h"

#include "DB.h"
#include "DataTableView.h"
#include "Schema.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>
#include <memory>
#include <unistd.h>

namespace Tessora::Test {

void isolateEnvironment()
{
    // Static, so the folder outlives every test and HOME stays valid until the process ends, when
    // the QTemporaryDir removes it.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    // The XDG variables are set too, so settings and data locations taken from them also land
    // inside the private folder.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    // A platform already chosen in the environment is kept; only an unset or empty one becomes
    // offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

namespace {

// Set per test row by useGlobalEngine, read by onServer and createLibrary, and cleared for the
// life of a FileLibraries.
bool useServer = false;

} // namespace

void addEngineRows()
{
    // The row names appear in the test output, so each test function reports once as sqlite and
    // once as postgresql.
    QTest::addColumn<bool>("server");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgresql") << true;
}

void useGlobalEngine()
{
    // QFETCH_GLOBAL reads the global data row now running, so this must be called from init() or a
    // test function.
    QFETCH_GLOBAL(bool, server);
    useServer = server;
    if (server && serverAddress().isEmpty())
        QSKIP("no test server: run through ctest, which starts one");
}

bool onServer()
{
    return useServer;
}

// std::exchange saves the current choice and clears it in one step; the destructor writes the
// saved value back, and copying is deleted so it is restored exactly once.
FileLibraries::FileLibraries() : m_server(std::exchange(useServer, false)) {}

FileLibraries::~FileLibraries()
{
    useServer = m_server;
}

QString serverAddress()
{
    // The variable names a file that holds the address, not the address itself; an unset variable
    // gives an empty file name, which fails to open and yields an empty address.
    QFile file(qEnvironmentVariable("TESSORA_TEST_SERVER"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString createServerDatabase()
{
    const QString maintenance = serverAddress();
    if (maintenance.isEmpty())
        return {};
    DB server;
    if (server.open(maintenance) != DB::Opened)
        return {};
    // A fresh name per call keeps tests and runs apart: "t_" and the first 20 of the 32 lowercase
    // hex digits of a random UUID, an identifier PostgreSQL takes unquoted.
    const QString name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(20);
    // TEMPLATE template0 copies the server's pristine template, so the new database starts without
    // tables.
    std::unique_ptr<QSqlQuery> created(
        server.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(name)));
    if (!created->isActive())
        return {};
    QString address = maintenance;
    // The new address is the maintenance one with its trailing "/postgres" swapped for the new
    // name; an address not ending that way comes back unchanged.
    address.replace(QRegularExpression(QStringLiteral("/postgres$")), QLatin1Char('/') + name);
    return address;
}

QString createLibrary(const QTemporaryDir& dir, const QString& name)
{
    // On the server dir and name are not used: a new database gets the schema and its address is
    // returned.
    if (useServer) {
        const QString address = createServerDatabase();
        DB db;
        if (address.isEmpty() || !db.create(address) || !Schema::createSchema(&db))
            return {};
        return address;
    }
    const QString path = dir.filePath(name);
    DB db;
    if (!db.create(path) || !Schema::createSchema(&db))
        return {};
    db.close();
    return path;
}

QString createVersion1Library(const QTemporaryDir& dir, const QString& name)
{
    const QString path = createLibrary(dir, name);
    if (path.isEmpty())
        return {};
    DB db;
    if (db.open(path) != DB::Opened)
        return {};
    // Each statement removes one addition made after version 1, turning a current library back
    // into the old structure.
    QStringList statements{
        QStringLiteral("DROP TABLE Meta"),
        QStringLiteral("ALTER TABLE Link DROP COLUMN NumBones"),
        QStringLiteral("ALTER TABLE ResultSet DROP COLUMN Ambiguous"),
    };
    // The program that wrote version 1 set no application id.
    if (!useServer)
        statements.append(QStringLiteral("PRAGMA application_id=0"));
    for (const QString& sql : statements) {
        std::unique_ptr<QSqlQuery> query(db.exec(sql));
        if (!query->isActive())
            return {};
    }
    return path;
}

bool execStatements(const QString& path, const QStringList& statements)
{
    DB db;
    if (db.open(path) != DB::Opened)
        return false;
    for (const QString& sql : statements) {
        std::unique_ptr<QSqlQuery> query(db.exec(sql));
        if (!query->isActive())
            return false;
    }
    return true;
}

bool dropLookupIndexes(const QString& path)
{
    QStringList drops;
    // Takes the bracketed IX_ name out of each index statement, as "[IX_Name]" gives IX_Name; IF
    // EXISTS lets the drops run on a library that already lacks some of them.
    static const QRegularExpression name(QStringLiteral("\\[(IX_\\w+)\\]"));
    for (const QString& statement : Schema::indexStatements())
        drops.append(QStringLiteral("DROP INDEX IF EXISTS ") + name.match(statement).captured(1));
    return execStatements(path, drops);
}

bool breakIndex(const QString& path)
{
    // The index leaves the schema while the rows change, so SQLite does not
    // keep it up to date, and comes back unchanged; each step on a connection
    // of its own, which reads the schema afresh.
    if (!execStatements(path, {QStringLiteral("INSERT INTO Treatment (Name) VALUES ('Heat')"),
                               QStringLiteral("CREATE INDEX IX_Damage ON Treatment(Name)")}))
        return false;
    QString rootPage;
    {
        // A connection of its own reads where the index's pages start, so the schema row can later
        // be put back pointing at the same pages.
        DB db;
        if (db.open(path) != DB::Opened)
            return false;
        std::unique_ptr<QSqlQuery> query(
            db.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'IX_Damage'")));
        if (!query->next())
            return false;
        rootPage = query->value(0).toString();
    }
    // Three connections in turn: the first takes the index out of the schema, the second renames
    // 'Heat' while no index is known, so the index pages keep the old entry, and the third writes
    // the schema row back with the saved root page. writable_schema lasts only for its own
    // connection, so it is set in the first and third.
    return execStatements(path,
                          {QStringLiteral("PRAGMA writable_schema = ON"),
                           QStringLiteral("DELETE FROM sqlite_master WHERE name = 'IX_Damage'")}) &&
           execStatements(
               path,
               {QStringLiteral("UPDATE Treatment SET Name = 'Changed' WHERE Name = 'Heat'")}) &&
           execStatements(path, {QStringLiteral("PRAGMA writable_schema = ON"),
                                 QStringLiteral("INSERT INTO sqlite_master VALUES ('index', "
                                                "'IX_Damage', 'Treatment', %1, 'CREATE INDEX "
                                                "IX_Damage ON Treatment(Name)')")
                                     .arg(rootPage)});
}

bool clickOwnButton(QWidget* widget, const QString& text)
{
    // findChildren searches the whole tree, so the parent test keeps only buttons placed directly
    // in widget; the first match in findChildren order is clicked.
    for (QPushButton* button : widget->findChildren<QPushButton*>()) {
        if (button->text() == text && button->parentWidget() == widget) {
            button->click();
            return true;
        }
    }
    return false;
}

QAction* menuEntry(const QMenu* menu, const QString& path)
{
    // "Add link/Hand": "Add link" must equal a submenu's title, then "Hand" is looked up inside
    // that submenu by recursion; an action with no submenu is matched by its own text.
    const QStringList parts = path.split('/');
    for (QAction* action : menu->actions()) {
        const QMenu* submenu = action->menu<QMenu*>();
        if ((submenu ? submenu->title() : action->text()) != parts.first())
            continue;
        return parts.size() == 1 ? action : menuEntry(submenu, parts.mid(1).join('/'));
    }
    return nullptr;
}

QStringList shownRows(const DataTableView* view, const QString& separator)
{
    QStringList rows;
    const QHeaderView* header = view->horizontalHeader();
    // Rows in model order, columns in the header's visual order so moved columns come out as
    // shown; hidden sections are left out and cells give their display text.
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        QStringList cells;
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                cells.append(view->model()->index(row, logical).data().toString());
        }
        rows.append(cells.join(separator));
    }
    return rows;
}

QStringList sceneTexts(const QGraphicsScene* scene)
{
    QList<QGraphicsTextItem*> items;
    for (QGraphicsItem* item : scene->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
            items.append(text);
    // Sorted by descending scene y, which puts the topmost text first when the view flips the y
    // axis; items at equal height come in no set order.
    std::sort(items.begin(), items.end(), [](QGraphicsItem* a, QGraphicsItem* b) {
        return a->scenePos().y() > b->scenePos().y();
    });
    QStringList texts;
    for (const QGraphicsTextItem* item : std::as_const(items))
        texts << item->toPlainText();
    return texts;
}

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int runCli(const QStringList& arguments, QString* out, QString* err)
{
    // TESSORA_CLI is the tool's path as the build defines it.
    return runProgram(QStringLiteral(TESSORA_CLI), arguments, out, err);
}

int runProgram(const QString& program, const QStringList& arguments, QString* out, QString* err)
{
    QProcess process;
    process.start(program, arguments);
    // Closing standard input at once gives a tool that reads it end of file instead of a wait.
    process.closeWriteChannel();
    // Generous: under the sanitizers the large fixtures take minutes.
    if (!process.waitForFinished(300000)) {
        // A timeout, or a program that never started, gives -1.
        process.kill();
        return -1;
    }
    if (out)
        *out = QString::fromUtf8(process.readAllStandardOutput());
    if (err)
        *err = QString::fromUtf8(process.readAllStandardError());
    // -2 for a crash or a kill, so it cannot be mistaken for any real exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
}

OtherProgram::OtherProgram(const QString& path) : m_name(QStringLiteral("other program"))
{
    // The constructor, lock, unlock and the destructor all reach this connection through m_name;
    // two objects alive at once would share that one name.
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    connection.setDatabaseName(path);
    connection.open();
}

OtherProgram::~OtherProgram()
{
    {
        // The inner block drops the QSqlDatabase handle before removeDatabase, which warns while
        // handles to the connection still exist; ROLLBACK ends a lock that unlock never released.
        QSqlDatabase connection = QSqlDatabase::database(m_name, false);
        if (connection.isOpen())
            QSqlQuery(connection).exec(QStringLiteral("ROLLBACK"));
        connection.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool OtherProgram::lock()
{
    // BEGIN EXCLUSIVE takes SQLite's exclusive lock at once, so other connections get busy errors
    // until unlock commits.
    return QSqlQuery(QSqlDatabase::database(m_name, false)).exec(QStringLiteral("BEGIN EXCLUSIVE"));
}

bool OtherProgram::unlock()
{
    return QSqlQuery(QSqlDatabase::database(m_name, false)).exec(QStringLiteral("COMMIT"));
}

int runCliAsOrdinaryUser(const QTemporaryDir& dir, const QStringList& arguments, QString* out,
                         QString* err)
{
    // Only root ignores permission bits, so any other user runs the tool directly.
    if (geteuid() != 0)
        return runCli(arguments, out, err);
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return -3;
    // The owner keeps full access and others may read and enter the folder, so the other user
    // reaches the files inside; the group gets nothing.
    if (!QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::ExeOther))
        return -3;
    const QStringList asNobody{"--reuid=65534", "--regid=65534", "--clear-groups",
                               QStringLiteral(TESSORA_CLI)};
    // A trial run with --help proves setpriv can switch ids and start the tool here; any failure
    // gives -3 so the caller can skip rather than fail.
    if (runProgram(setpriv, asNobody + QStringList{"--help"}) != 0)
        return -3;
    return runProgram(setpriv, asNobody + arguments, out, err);
}

bool zeroTablePage(const QString& path, const QString& table)
{
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        DB db;
        if (db.open(path) != DB::Opened)
            return false;
        const std::unique_ptr<QSqlQuery> root(db.execBound(
            QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?"),
            table));
        const std::unique_ptr<QSqlQuery> size(db.exec(QStringLiteral("PRAGMA page_size")));
        if (!root->next() || !size->next())
            return false;
        page = root->value(0).toLongLong();
        pageSize = size->value(0).toLongLong();
    }
    QFile file(path);
    // Pages count from 1, so page n starts at (n - 1) × pageSize bytes: with 4096-byte pages, root
    // page 3 starts at byte 8192. Page 1 holds the file header and schema, so a root below 2 is
    // refused.
    if (page < 2 || !file.open(QIODevice::ReadWrite) || !file.seek((page - 1) * pageSize))
        return false;
    // Only a full page of zeros counts as success.
    return file.write(QByteArray(pageSize, '\0')) == pageSize;
}

} // namespace Tessora::Test
