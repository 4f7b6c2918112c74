#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QtTest>

class QAction;
class QGraphicsScene;
class QMenu;
class QWidget;

namespace Tessora {
class DataTableView;
}

namespace Tessora::Test {

// Points the settings store and HOME at a private temporary folder and picks
// the offscreen platform, before the application object exists.
void isolateEnvironment();

// The engines a suite runs on, as a column of its global data: a suite with
// initTestCase_data() { Test::addEngineRows(); } runs every test function
// once on SQLite files and once on a throw-away PostgreSQL server (whose
// address file the environment variable TESSORA_TEST_SERVER names), and calls
// Test::useGlobalEngine() in init(). Without a server the server rows skip.
void addEngineRows();
void useGlobalEngine();
// Whether libraries are made on the server now.
bool onServer();
// Skips the current test on the server: for what only a file has (its bytes,
// its locks, its permission bits).
#define TESSORA_FILE_ONLY()                                                                        \
    do {                                                                                           \
        if (Tessora::Test::onServer())                                                             \
            QSKIP("a file's own behaviour");                                                       \
    } while (false)

// While one lives, the library helpers make files even in a server case: the
// file a server case uploads, say.
class FileLibraries
{
public:
    FileLibraries();
    ~FileLibraries();
    FileLibraries(const FileLibraries&) = delete;
    FileLibraries& operator=(const FileLibraries&) = delete;

private:
    bool m_server;
};

// A new library (full schema and seed rows): a file named name in dir, or,
// on the server, a new database; returns its path or address.
QString createLibrary(const QTemporaryDir& dir, const QString& name = QStringLiteral("test.ldb"));
// A new, empty database on the test server (no tables); its address, empty
// without a server.
QString createServerDatabase();
// The address of the test server's maintenance database, empty without one.
QString serverAddress();

// A library of the old structure (version 1): no Meta table, no Link.NumBones,
// no ResultSet.Ambiguous, no application id. Returns its path, empty on
// failure.
QString createVersion1Library(const QTemporaryDir& dir,
                              const QString& name = QStringLiteral("old.ldb"));

// Runs each statement on the library at path; false at the first that fails.
bool execStatements(const QString& path, const QStringList& statements);
// Drops every lookup index (IX_*) of the library at path, as a library of an
// older program or one copied table by table by another tool lacks them.
bool dropLookupIndexes(const QString& path);
// Damages the library at path the way a bad disk or copy does: it gains an
// index on Treatment.Name whose entries no longer match the rows, which
// SQLite's integrity check reports while every statement still runs.
bool breakIndex(const QString& path);
// The bytes of a file, empty when it cannot be read.
QByteArray fileContents(const QString& path);
// The texts of the scene's text items, from the top of a view whose y axis
// points up to its bottom.
QStringList sceneTexts(const QGraphicsScene* scene);

// Clicks the button labelled text that widget holds itself (not one of the
// widgets inside it); false when there is none.
bool clickOwnButton(QWidget* widget, const QString& text);

// The first of parent's descendants of type T (an action, a button) whose
// text is text; null when there is none.
template <class T> T* childWithText(const QObject* parent, const QString& text)
{
    for (T* child : parent->findChildren<T*>())
        if (child->text() == text)
            return child;
    return nullptr;
}

// The entry of a menu by its path of texts, submenus by their titles:
// "Add link/Hand". Null when there is none.
QAction* menuEntry(const QMenu* menu, const QString& path);

// The rows of a table as shown: the visible cells from left to right, joined
// by separator.
QStringList shownRows(const DataTableView* view, const QString& separator = QStringLiteral(" | "));

// Runs tessora-cli with the arguments; returns its exit code and fills the
// captured outputs.
int runCli(const QStringList& arguments, QString* out = nullptr, QString* err = nullptr);
// Another program's connection to a library: while it holds the lock (in the
// middle of a write), no other connection can read or write the file.
class OtherProgram
{
public:
    explicit OtherProgram(const QString& path);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool lock();
    bool unlock();

private:
    QString m_name;
};

// Runs tessora-cli on files whose permission bits must count: as root, whom
// they do not stop, the tool runs as an ordinary user (the folder dir is
// opened to it). Returns -3 when that cannot be done here.
int runCliAsOrdinaryUser(const QTemporaryDir& dir, const QStringList& arguments,
                         QString* out = nullptr, QString* err = nullptr);
// Zeroes the first page of a table's rows, as a bad disk does: every read of
// the table then fails, while the schema still names it.
bool zeroTablePage(const QString& path, const QString& table);
// The same for any program.
int runProgram(const QString& program, const QStringList& arguments, QString* out = nullptr,
               QString* err = nullptr);

} // namespace Tessora::Test

// QTEST_MAIN with an isolated environment: no test touches the user's settings.
#define TESSORA_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        Tessora::Test::isolateEnvironment();                                                       \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestClass test;                                                                            \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
