#pragma once

#include <QKeySequence>
#include <QMainWindow>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;

namespace Tessora {

class DB;
class ElementTabs;
class FileCommands;
class LibraryWatcher;
class ToolsCommands;

// The application's one window: it owns the connection to the open library,
// hosts the element tabs (ElementTabs), carries the menus of the file
// commands (FileCommands) and the Tools commands (ToolsCommands), shows
// which library is open in its title and status bar, and refreshes the lists
// when someone else changed the library (LibraryWatcher).
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The maker's addresses.
    static constexpr const char* OrganizationName = "Harnwick";
    static constexpr const char* OrganizationDomain = "tessora.harnwick.org";
    static constexpr const char* ApplicationName = "Tessora";
    static constexpr const char* WebSite = "https://tessora.harnwick.org";
    static constexpr const char* HelpPage = "https://tessora.harnwick.org/help";
    static constexpr const char* DownloadPage = "https://tessora.harnwick.org/download";

    // startFile: the file or server address named on the command line; empty
    // means "the last library used". It is opened once the event loop runs.
    explicit MainWindow(const QString& startFile = QString(), QWidget* parent = nullptr);
    ~MainWindow() override;

    // Organization and application names of the settings store.
    static void setApplicationIdentity();
    // A menu command with its Silk icon (a file name under the icon folder).
    static QAction* newMenuAction(QObject* parent, const char* objectName, const QString& text,
                                  const QKeySequence& shortcut, const QString& statusTip,
                                  const QString& icon);

    // Full path of the open library file or the shown address of a server
    // library; empty when none is open.
    QString fileName() const;
    bool isReadOnly() const;
    DB* db() const { return m_db; }
    QTabWidget* tabWidget() const;
    FileCommands* fileCommands() const { return m_fileCommands; }
    ToolsCommands* toolsCommands() const { return m_toolsCommands; }

public Q_SLOTS:
    void about();
    void viewHelp();
    void updateStatusText(int numEle, const QString& eleName, const QString& eleNamePlural);
    // The current tab shows the library as it is now, its row kept.
    void refresh();

protected:
    bool event(QEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createStatusBar();
    void readSettings(const QString& startFile);
    void writeSettings();
    // Opens the start file or the last file used, without a word.
    void openAtStart();
    // Title, enabled commands, status text and tabs after a file was opened
    // or closed.
    void showLibrary();

    DB* m_db = nullptr;
    QString m_startFile;
    ElementTabs* m_tabs = nullptr;
    FileCommands* m_fileCommands = nullptr;
    ToolsCommands* m_toolsCommands = nullptr;
    LibraryWatcher* m_watcher = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_accessLabel = nullptr;

    QAction* m_exitAction = nullptr;
    QAction* m_aboutAction = nullptr;
    QAction* m_helpAction = nullptr;
    QAction* m_deleteAllExperimentsAction = nullptr;
    QAction* m_deleteAllExpAndManipulationsAction = nullptr;
    QAction* m_deleteAllAction = nullptr;
    QAction* m_exportCsvAction = nullptr;
    QAction* m_refreshAction = nullptr;
};

} // namespace Tessora
