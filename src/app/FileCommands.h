#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QWidget;

namespace Tessora {

class DB;
class RecentLibraries;

// The File menu's library commands (new, open, connect to a server, the
// recent libraries, save as, close, vacuum, import) and what opening a library
// involves: the password a server asks for, the structure check, the offer to
// upgrade an old file, the catalogue. It keeps which library is open; the
// window shows it when libraryChanged is emitted.
class FileCommands : public QObject
{
    Q_OBJECT

public:
    // Tells whether a file may be written. Tests replace it: permission bits
    // make no file read-only for root.
    using WritableTest = std::function<bool(const QString& path)>;

    // window: the parent of every question and message.
    FileCommands(DB* db, QWidget* window);

    // Full path of the open library file, or the address of a server library
    // as shown (without a password); empty when none is open.
    QString fileName() const { return m_fileName; }
    // Whether nothing may be written to the open library: a file that cannot
    // be written, a server role that may only read, a read-only replica.
    bool isReadOnly() const { return m_readOnly; }
    void setWritableTest(WritableTest test);

    QAction* newAction() const { return m_newAction; }
    QAction* openAction() const { return m_openAction; }
    QAction* connectAction() const { return m_connectAction; }
    RecentLibraries* recentLibraries() const { return m_recent; }
    QAction* saveAsAction() const { return m_saveAsAction; }
    QAction* closeAction() const { return m_closeAction; }
    QAction* vacuumAction() const { return m_vacuumAction; }
    QAction* importAction() const { return m_importAction; }
    QAction* exportSiteAction() const { return m_exportSiteAction; }

    // Opens a file or server library at start-up without a word: a missing,
    // damaged or old file is simply not opened, nor is a server library that
    // asks for a password (passwordNeeded says so).
    void openQuietly(const QString& location);
    // Opens a file or server library as File > Open does.
    void open(const QString& location);

public Q_SLOTS:
    void newDB();
    void openDB();
    // Opens a library on a server through the connection form.
    void connectToServer();
    void saveAsDB();
    void closeDB();
    void vacuumDB();
    // Merges the elements of another library file into the open one.
    void importDB();
    // Writes the open library as a website.
    void exportSite();
    // The open file turned out to be damaged: say so and close it.
    void databaseCorrupted();

Q_SIGNALS:
    // Before the open file is closed or another one opened: whatever reads
    // from the connection must let go of it.
    void libraryClosing();
    // A file was opened or closed, or the library was changed under the lists.
    void libraryChanged();
    // A library was opened (after libraryChanged).
    void libraryOpened();
    // A library was not opened at start-up because its server asks for a
    // password; text says so.
    void passwordNeeded(const QString& text);

private:
    void createActions();
    // Opens a file path or server address; quiet: report nothing, offer
    // nothing.
    void load(const QString& location, bool quiet);
    // Connects to a server library, asking for the password (unless quiet)
    // as long as the server refuses it; nullopt when the user gave up.
    std::optional<int> connectServer(const QString& address, bool quiet);
    // Why a server library could not be opened, said unless quiet.
    void reportServerFailure(int opened, const QString& address, bool quiet);
    // Why the file open in db cannot be used at all (a missing table or
    // column, an unknown structure version, not a library); empty when it can.
    static QString unreadableStructure(DB* db);
    // A file that could not be opened: in use by another program, or not a
    // database at all.
    void reportOpenFailure(const DB* db, const QString& path);
    // Accepts or refuses the structure version of the file open in db, asking
    // the user (unless quiet) about anything but the current version.
    bool checkDataBaseVersion(DB* db, bool quiet);
    void closeCurrent();
    // Copies source over target, replacing target only once the copy is
    // complete; nothing to do when both are the same file.
    static bool copyFile(const QString& source, const QString& target);
    bool isWritable(const QString& path) const;

    DB* m_db;
    QWidget* m_window;
    QString m_fileName;
    bool m_readOnly = false;
    WritableTest m_writableTest;
    // The server address the connection's password was given for: another
    // server never receives it.
    QString m_passwordAddress;
    RecentLibraries* m_recent = nullptr;

    QAction* m_newAction = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_connectAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_closeAction = nullptr;
    QAction* m_vacuumAction = nullptr;
    QAction* m_importAction = nullptr;
    QAction* m_exportSiteAction = nullptr;
};

} // namespace Tessora
