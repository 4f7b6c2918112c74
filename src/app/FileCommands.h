#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QAction;
class QWidget;

namespace Tessora {

class DB;

// The File menu's library commands (new, open, save as, close, vacuum,
// import) and what opening a file involves: the structure check, the offer to
// upgrade an old file, the catalogue. It keeps which file is open; the window
// shows it when libraryChanged is emitted.
class FileCommands : public QObject
{
    Q_OBJECT

public:
    // Tells whether a file may be written. Tests replace it: permission bits
    // make no file read-only for root.
    using WritableTest = std::function<bool(const QString& path)>;

    // window: the parent of every question and message.
    FileCommands(DB* db, QWidget* window);

    // Full path of the open library file; empty when none is open.
    QString fileName() const { return m_fileName; }
    bool isReadOnly() const { return m_readOnly; }
    void setWritableTest(WritableTest test);

    QAction* newAction() const { return m_newAction; }
    QAction* openAction() const { return m_openAction; }
    QAction* saveAsAction() const { return m_saveAsAction; }
    QAction* closeAction() const { return m_closeAction; }
    QAction* vacuumAction() const { return m_vacuumAction; }
    QAction* importAction() const { return m_importAction; }

    // Opens path at start-up without a word: a missing, damaged or old file
    // is simply not opened.
    void openQuietly(const QString& path);

public Q_SLOTS:
    void newDB();
    void openDB();
    void saveAsDB();
    void closeDB();
    void vacuumDB();
    // Merges the elements of another library file into the open one.
    void importDB();
    // The open file turned out to be damaged: say so and close it.
    void databaseCorrupted();

Q_SIGNALS:
    // Before the open file is closed or another one opened: whatever reads
    // from the connection must let go of it.
    void libraryClosing();
    // A file was opened or closed, or the library was changed under the lists.
    void libraryChanged();

private:
    void createActions();
    // Opens path; quiet: report nothing, offer nothing.
    void load(const QString& path, bool quiet);
    // Why the file open in db cannot be used at all (a missing table or
    // column, an unknown structure version, not a library); empty when it can.
    static QString unreadableStructure(DB* db);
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

    QAction* m_newAction = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_closeAction = nullptr;
    QAction* m_vacuumAction = nullptr;
    QAction* m_importAction = nullptr;
};

} // namespace Tessora
