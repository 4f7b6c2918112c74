#pragma once

#include <QList>
#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;

namespace Tessora {

class DB;
class ElementListWidget;
class ExperimentsWidget;
class ManipulationsWidget;
class MorphologiesWidget;
class PublicationsWidget;
class SearchWidget;
class SpeciesWidget;
class TreatmentsWidget;

// The application's one window: it owns the connection to the open library
// file, hosts the element tabs and carries the database commands.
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

    // Tells whether a file may be written. Tests replace it: permission bits
    // make no file read-only for root.
    using WritableTest = std::function<bool(const QString& path)>;

    // startFile: the file named on the command line; empty means "the last
    // file used". It is opened once the event loop runs.
    explicit MainWindow(const QString& startFile = QString(), QWidget* parent = nullptr);
    ~MainWindow() override;

    // Organization and application names of the settings store.
    static void setApplicationIdentity();

    // Full path of the open library file; empty when none is open.
    QString fileName() const { return m_fileName; }
    bool isReadOnly() const { return m_readOnly; }
    DB* db() const { return m_db; }
    QTabWidget* tabWidget() const { return m_tabWidget; }

    void setWritableTest(WritableTest test);

public Q_SLOTS:
    void newDB();
    void openDB();
    void saveAsDB();
    void closeDB();
    void vacuumDB();
    // Merges the elements of another library file into the open one.
    void importDB();
    void initDataBase();
    void about();
    void viewHelp();
    void databaseCorrupted();
    void updateStatusText(int numEle, const QString& eleName, const QString& eleNamePlural);
    void updateTab();
    // Writes the current tab's list, as shown, to a CSV file.
    void exportCurrentList();
    void deleteAllExperiments();
    void deleteAllExpAndManipulations();
    void deleteAll();
    // A list tab asks the search tab to search: the search tab is shown first.
    void searchRequestedFromWidget();
    // The Tools menu: every morphology drawn in the Morphologies tab's order,
    // and the pictures of every manipulation or morphology saved to a folder.
    void morListViewer();
    void saveAllManImages();
    void saveAllMorImages();

private:
    void createWidgets();
    void createActions();
    void createMenus();
    void createStatusBar();
    void readSettings(const QString& startFile);
    void writeSettings();

    // Opens the file named by m_fileName; quiet: report nothing, offer nothing.
    void loadDataBase(bool quiet);
    // Why the file open in db cannot be used at all (a missing table or
    // column, an unknown structure version, not a library); empty when it can.
    static QString unreadableStructure(DB* db);
    // A file that could not be opened: in use by another program, or not a
    // database at all.
    void reportOpenFailure(const DB* db, const QString& path);
    // Accepts or refuses the structure version of the file open in db, asking
    // the user (unless quiet) about anything but the current version.
    bool checkDataBaseVersion(DB* db, bool quiet);
    void updateWindowTitle();
    // Leaves the window without a database.
    void closeCurrent();
    // Discards the open morphology list viewers.
    void closeListViewers();
    // Copies source over target, replacing target only once the copy is
    // complete; nothing to do when both are the same file.
    bool copyFile(const QString& source, const QString& target);
    bool isWritable(const QString& path) const;

    // The six list tabs in tab order.
    QList<ElementListWidget*> listTabs() const;
    // The delete-all commands: ask, and on proceedOn delete the first groups
    // of the table groups (experiments, manipulations, morphologies,
    // catalogue) and refresh the first tabs list tabs.
    void deleteAllGroups(const QString& question, QMessageBox::StandardButton proceedOn, int groups,
                         int tabs);
    void deleteExperimentsData();
    void deleteManipulationsData();
    void deleteMorphologiesData();
    void deleteCatalogueData();

    QString m_fileName;
    DB* m_db = nullptr;
    bool m_readOnly = false;
    WritableTest m_writableTest;

    QTabWidget* m_tabWidget = nullptr;
    ExperimentsWidget* m_experimentsWidget = nullptr;
    ManipulationsWidget* m_manipulationsWidget = nullptr;
    MorphologiesWidget* m_morphologiesWidget = nullptr;
    TreatmentsWidget* m_treatmentsWidget = nullptr;
    SpeciesWidget* m_speciesWidget = nullptr;
    PublicationsWidget* m_publicationsWidget = nullptr;
    SearchWidget* m_searchWidget = nullptr;
    QLabel* m_statusLabel = nullptr;

    QMenu* m_fileMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_helpMenu = nullptr;

    QAction* m_newAction = nullptr;
    QAction* m_openAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    QAction* m_closeAction = nullptr;
    QAction* m_vacuumAction = nullptr;
    QAction* m_importAction = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_aboutAction = nullptr;
    QAction* m_helpAction = nullptr;
    QAction* m_deleteAllExperimentsAction = nullptr;
    QAction* m_deleteAllExpAndManipulationsAction = nullptr;
    QAction* m_deleteAllAction = nullptr;
    QAction* m_morListViewerAction = nullptr;
    QAction* m_saveAllManImagesAction = nullptr;
    QAction* m_saveAllMorImagesAction = nullptr;
    QAction* m_exportCsvAction = nullptr;
};

} // namespace Tessora
