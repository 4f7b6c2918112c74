#include "MainWindow.h"

#include "BulkImageExport.h"
#include "Catalogue.h"
#include "DB.h"
#include "DataTableView.h"
#include "DatabaseMessages.h"
#include "ExperimentsWidget.h"
#include "LibraryImporterForm.h"
#include "ManipulationsWidget.h"
#include "MorphologiesWidget.h"
#include "MorphologyListViewerForm.h"
#include "Prompt.h"
#include "PublicationsWidget.h"
#include "Schema.h"
#include "SearchWidget.h"
#include "SpeciesWidget.h"
#include "TreatmentsWidget.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QSaveFile>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <functional>

namespace Tessora {

namespace {

const QString LibraryFilter = QStringLiteral("Limb Databases (*.ldb)");

// A name chosen for a new library gets the extension unless it has it in any
// letter case.
QString withLibraryExtension(const QString& name)
{
    if (name.toLower().endsWith(QLatin1String(".ldb")))
        return name;
    return name + QStringLiteral(".ldb");
}

} // namespace

MainWindow::MainWindow(const QString& startFile, QWidget* parent)
    : QMainWindow(parent), m_db(new DB)
{
    createWidgets();
    createActions();
    createMenus();
    createStatusBar();
    setWindowTitle(QStringLiteral("Tessora"));
    readSettings(startFile);
    QTimer::singleShot(0, this, &MainWindow::initDataBase);
}

MainWindow::~MainWindow()
{
    // Viewers hold records of the catalogue and the connection.
    closeListViewers();
    writeSettings();
    Catalogue::clearCatalogue();
    closeCurrent();
    delete m_db;
}

void MainWindow::setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QLatin1String(OrganizationName));
    QCoreApplication::setOrganizationDomain(QLatin1String(OrganizationDomain));
    QCoreApplication::setApplicationName(QLatin1String(ApplicationName));
}

void MainWindow::setWritableTest(WritableTest test)
{
    m_writableTest = std::move(test);
}

bool MainWindow::isWritable(const QString& path) const
{
    return m_writableTest ? m_writableTest(path) : QFileInfo(path).isWritable();
}

void MainWindow::createWidgets()
{
    setWindowIcon(QIcon(QStringLiteral(":/Images/limb32.png")));
    m_tabWidget = new QTabWidget;
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    m_experimentsWidget = new ExperimentsWidget(m_db, this);
    m_manipulationsWidget = new ManipulationsWidget(m_db, this);
    m_morphologiesWidget = new MorphologiesWidget(m_db, this);
    m_treatmentsWidget = new TreatmentsWidget(m_db, this);
    m_speciesWidget = new SpeciesWidget(m_db, this);
    m_publicationsWidget = new PublicationsWidget(m_db, this);
    for (ElementListWidget* tab : listTabs()) {
        connect(tab, &ElementListWidget::databaseCorrupted, this, &MainWindow::databaseCorrupted);
        // Tabs also reload while hidden (after a delete-all, or when the search
        // tab works on their elements); the status bar speaks for the one shown.
        connect(tab, &ElementListWidget::numEleChanged, this,
                [this, tab](int num, const QString& eleName, const QString& eleNameP) {
                    if (m_tabWidget->currentWidget() == tab)
                        updateStatusText(num, eleName, eleNameP);
                });
        m_tabWidget->addTab(tab, tr(tab->kind().tabTitle));
    }
    m_searchWidget = new SearchWidget(m_db, this);
    m_tabWidget->addTab(m_searchWidget, tr("Search"));
    connect(m_searchWidget, &SearchWidget::databaseCorrupted, this, &MainWindow::databaseCorrupted);
    connect(m_searchWidget, &SearchWidget::numEleChanged, this, &MainWindow::updateStatusText);
    // The search tab becomes current (and re-runs its last search) before the
    // requested search runs.
    for (ElementListWidget* tab : listTabs()) {
        connect(tab, &ElementListWidget::search, this, &MainWindow::searchRequestedFromWidget);
        connect(tab, &ElementListWidget::search, m_searchWidget,
                qOverload<int, int, int, const QString&>(&SearchWidget::search));
    }
    connect(m_searchWidget, &SearchWidget::newExperiment, m_experimentsWidget,
            &ExperimentsWidget::newExperiment);
    connect(m_searchWidget, &SearchWidget::copyExperiment, m_experimentsWidget,
            &ExperimentsWidget::copyExperiment);
    connect(m_searchWidget, &SearchWidget::editExperiment, m_experimentsWidget,
            &ExperimentsWidget::editExperiment);
    connect(m_searchWidget, &SearchWidget::deleteExperiment, m_experimentsWidget,
            &ExperimentsWidget::deleteExperiment);
    connect(m_searchWidget, &SearchWidget::newManipulation, m_manipulationsWidget,
            &ManipulationsWidget::newManipulation);
    connect(m_searchWidget, &SearchWidget::copyManipulation, m_manipulationsWidget,
            &ManipulationsWidget::copyManipulation);
    connect(m_searchWidget, &SearchWidget::editManipulation, m_manipulationsWidget,
            &ManipulationsWidget::editManipulation);
    connect(m_searchWidget, &SearchWidget::deleteManipulation, m_manipulationsWidget,
            &ManipulationsWidget::deleteManipulation);
    connect(m_searchWidget, &SearchWidget::newMorphology, m_morphologiesWidget,
            &MorphologiesWidget::newMorphology);
    connect(m_searchWidget, &SearchWidget::copyMorphology, m_morphologiesWidget,
            &MorphologiesWidget::copyMorphology);
    connect(m_searchWidget, &SearchWidget::editMorphology, m_morphologiesWidget,
            &MorphologiesWidget::editMorphology);
    connect(m_searchWidget, &SearchWidget::deleteMorphology, m_morphologiesWidget,
            &MorphologiesWidget::deleteMorphology);
    connect(m_searchWidget, &SearchWidget::newTreatment, m_treatmentsWidget,
            &TreatmentsWidget::newTreatment);
    connect(m_searchWidget, &SearchWidget::copyTreatment, m_treatmentsWidget,
            &TreatmentsWidget::copyTreatment);
    connect(m_searchWidget, &SearchWidget::editTreatment, m_treatmentsWidget,
            &TreatmentsWidget::editTreatment);
    connect(m_searchWidget, &SearchWidget::deleteTreatment, m_treatmentsWidget,
            &TreatmentsWidget::deleteTreatment);
    connect(m_searchWidget, &SearchWidget::newSpecies, m_speciesWidget, &SpeciesWidget::newSpecies);
    connect(m_searchWidget, &SearchWidget::copySpecies, m_speciesWidget,
            &SpeciesWidget::copySpecies);
    connect(m_searchWidget, &SearchWidget::editSpecies, m_speciesWidget,
            &SpeciesWidget::editSpecies);
    connect(m_searchWidget, &SearchWidget::deleteSpecies, m_speciesWidget,
            &SpeciesWidget::deleteSpecies);
    connect(m_searchWidget, &SearchWidget::newPublication, m_publicationsWidget,
            &PublicationsWidget::newPublication);
    connect(m_searchWidget, &SearchWidget::copyPublication, m_publicationsWidget,
            &PublicationsWidget::copyPublication);
    connect(m_searchWidget, &SearchWidget::editPublication, m_publicationsWidget,
            &PublicationsWidget::editPublication);
    connect(m_searchWidget, &SearchWidget::deletePublication, m_publicationsWidget,
            &PublicationsWidget::deletePublication);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &MainWindow::updateTab);
    m_tabWidget->setEnabled(false);
    setCentralWidget(m_tabWidget);
}

void MainWindow::createActions()
{
    // The platform's own keys where it has them: Ctrl+C, Ctrl+V, Ctrl+S and
    // Ctrl+A belong to Copy, Paste, Save and Select All in every list.
    auto make = [this](const char* objectName, const QString& text, const QKeySequence& shortcut,
                       const QString& statusTip, const QString& icon) {
        auto* action =
            new QAction(QIcon(QStringLiteral(":/Images/famfamfam_silk_icons/") + icon), text, this);
        action->setObjectName(QLatin1String(objectName));
        action->setShortcut(shortcut);
        action->setStatusTip(statusTip);
        return action;
    };

    m_newAction = make("newAction", tr("&New database..."), QKeySequence(QStringLiteral("Ctrl+N")),
                       tr("Create a new database file"), QStringLiteral("page_white_database.png"));
    connect(m_newAction, &QAction::triggered, this, &MainWindow::newDB);

    m_openAction =
        make("openAction", tr("&Open database..."), QKeySequence(QStringLiteral("Ctrl+O")),
             tr("Load an existing database file"), QStringLiteral("folder_database.png"));
    connect(m_openAction, &QAction::triggered, this, &MainWindow::openDB);

    m_saveAsAction = make("saveAsAction", tr("&Save database as..."), QKeySequence::SaveAs,
                          tr("Save the current database into a different file"),
                          QStringLiteral("database_save.png"));
    connect(m_saveAsAction, &QAction::triggered, this, &MainWindow::saveAsDB);

    m_closeAction = make("closeAction", tr("&Close database"), QKeySequence::Close,
                         tr("Close the current database"), QStringLiteral("database_go.png"));
    connect(m_closeAction, &QAction::triggered, this, &MainWindow::closeDB);

    m_vacuumAction = make("vacuumAction", tr("&Vacuum database"), QKeySequence(),
                          tr("Rebuild the database, defragmenting and reducing the size"),
                          QStringLiteral("database_lightning.png"));
    connect(m_vacuumAction, &QAction::triggered, this, &MainWindow::vacuumDB);

    m_importAction =
        make("importAction", tr("&Import..."), QKeySequence(QStringLiteral("Ctrl+I")),
             tr("Import the experiments of another database into the current database"),
             QStringLiteral("database_add.png"));
    connect(m_importAction, &QAction::triggered, this, &MainWindow::importDB);

    m_exitAction = make("exitAction", tr("Exit"), QKeySequence(QStringLiteral("Alt+F4")),
                        tr("Exit the application"), QStringLiteral("door_in.png"));
    connect(m_exitAction, &QAction::triggered, this, &MainWindow::close);

    m_aboutAction = make("aboutAction", tr("&About"), QKeySequence(),
                         tr("Show the applications's About box"), QStringLiteral("brick.png"));
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::about);

    m_helpAction =
        make("helpAction", tr("View online help"), QKeySequence(QStringLiteral("Ctrl+F1")),
             tr("Show Tessora help documents"), QStringLiteral("help.png"));
    connect(m_helpAction, &QAction::triggered, this, &MainWindow::viewHelp);

    m_deleteAllExperimentsAction =
        make("deleteAllExperimentsAction", tr("Delete all experiments"), QKeySequence(),
             tr("Delete all experiments in the database!"), QStringLiteral("table_delete.png"));
    connect(m_deleteAllExperimentsAction, &QAction::triggered, this,
            &MainWindow::deleteAllExperiments);

    m_deleteAllExpAndManipulationsAction =
        make("deleteAllExpAndManipulationsAction", tr("Delete all experiments and manipulations"),
             QKeySequence(), tr("Delete all experiments and manipulations in the database!"),
             QStringLiteral("table_delete.png"));
    connect(m_deleteAllExpAndManipulationsAction, &QAction::triggered, this,
            &MainWindow::deleteAllExpAndManipulations);

    m_deleteAllAction =
        make("deleteAllAction", tr("Delete all"), QKeySequence(),
             tr("Delete all experiments, manipulations, and morphologies in the database!"),
             QStringLiteral("database_delete.png"));
    connect(m_deleteAllAction, &QAction::triggered, this, &MainWindow::deleteAll);

    m_morListViewerAction =
        make("morListViewerAction", tr("Morphology list viewer"), QKeySequence(),
             tr("Tool to display a graphical list of  all the morphologies in the database"),
             QStringLiteral("report.png"));
    connect(m_morListViewerAction, &QAction::triggered, this, &MainWindow::morListViewer);

    m_saveAllManImagesAction =
        make("saveAllManImagesAction", tr("Save all manipulation images"), QKeySequence(),
             tr("Save images of the graph and cartoon representations of "
                "all the manipulations in the database."),
             QStringLiteral("pictures.png"));
    connect(m_saveAllManImagesAction, &QAction::triggered, this, &MainWindow::saveAllManImages);

    m_saveAllMorImagesAction =
        make("saveAllMorImagesAction", tr("Save all morphologies images"), QKeySequence(),
             tr("Save images of the graph and cartoon representations of "
                "all the morphologies in the database."),
             QStringLiteral("pictures.png"));
    connect(m_saveAllMorImagesAction, &QAction::triggered, this, &MainWindow::saveAllMorImages);

    m_exportCsvAction = DataTableView::newExportCsvAction(this);
    m_exportCsvAction->setObjectName(QStringLiteral("exportCsvAction"));
    m_exportCsvAction->setStatusTip(
        tr("Save the list of the current tab as comma-separated values"));
    connect(m_exportCsvAction, &QAction::triggered, this, &MainWindow::exportCurrentList);
}

void MainWindow::createMenus()
{
    m_fileMenu = menuBar()->addMenu(tr("&File"));
    m_fileMenu->setObjectName(QStringLiteral("fileMenu"));
    m_fileMenu->addAction(m_newAction);
    m_fileMenu->addAction(m_openAction);
    m_fileMenu->addAction(m_saveAsAction);
    m_fileMenu->addAction(m_closeAction);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_vacuumAction);
    m_fileMenu->addAction(m_importAction);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_exitAction);

    m_editMenu = menuBar()->addMenu(tr("&Edit"));
    m_editMenu->setObjectName(QStringLiteral("editMenu"));
    m_editMenu->addAction(m_deleteAllExperimentsAction);
    m_editMenu->addAction(m_deleteAllExpAndManipulationsAction);
    m_editMenu->addAction(m_deleteAllAction);

    m_toolsMenu = menuBar()->addMenu(tr("&Tools"));
    m_toolsMenu->setObjectName(QStringLiteral("toolsMenu"));
    m_toolsMenu->addAction(m_morListViewerAction);
    m_toolsMenu->addAction(m_saveAllManImagesAction);
    m_toolsMenu->addAction(m_saveAllMorImagesAction);
    m_toolsMenu->addSeparator();
    m_toolsMenu->addAction(m_exportCsvAction);

    m_helpMenu = menuBar()->addMenu(tr("&Help"));
    m_helpMenu->setObjectName(QStringLiteral("helpMenu"));
    m_helpMenu->addAction(m_helpAction);
    m_helpMenu->addSeparator();
    m_helpMenu->addAction(m_aboutAction);
}

void MainWindow::createStatusBar()
{
    m_statusLabel = new QLabel;
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusBar()->addWidget(m_statusLabel, 1);
}

void MainWindow::readSettings(const QString& startFile)
{
    setApplicationIdentity();
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    resize(settings.value(QStringLiteral("size"), QSize(800, 600)).toSize());
    if (settings.contains(QStringLiteral("pos")))
        move(settings.value(QStringLiteral("pos")).toPoint());
    if (settings.value(QStringLiteral("maximized"), false).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
    settings.endGroup();

    if (!startFile.isEmpty())
        m_fileName = QFileInfo(startFile).absoluteFilePath();
    else
        m_fileName = settings.value(QStringLiteral("DB/lastFile"), QString()).toString();
}

void MainWindow::writeSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    const bool maximized = isMaximized();
    if (!maximized) {
        settings.setValue(QStringLiteral("size"), size());
        settings.setValue(QStringLiteral("pos"), pos());
    }
    settings.setValue(QStringLiteral("maximized"), maximized);
    settings.endGroup();
    settings.setValue(QStringLiteral("DB/lastFile"), m_fileName);
}

void MainWindow::initDataBase()
{
    if (!m_fileName.isEmpty()) {
        if (QFileInfo::exists(m_fileName))
            loadDataBase(true);
        else
            m_fileName.clear();
    }
    updateWindowTitle();
}

void MainWindow::loadDataBase(bool quiet)
{
    closeListViewers();
    const QString path = m_fileName;
    m_fileName.clear();
    updateWindowTitle();
    m_readOnly = !isWritable(path);

    switch (m_db->open(path)) {
    case DB::Opened:
        if (const QString problem = unreadableStructure(m_db); !problem.isEmpty()) {
            m_db->close();
            if (!quiet)
                Prompt::instance()->critical(this, tr("Cannot open database"),
                                             tr("Unable to open the database: %1.").arg(problem));
        } else if (checkDataBaseVersion(m_db, quiet)) {
            m_fileName = path;
            // Libraries written by older versions of the program gain the
            // lookup indexes the first time they are opened writable.
            if (!m_readOnly && Schema::structureVersion(m_db) == Schema::CurrentVersion)
                Schema::ensureIndexes(m_db);
            Catalogue::loadCatalogue(m_db);
            updateWindowTitle();
        } else {
            m_db->close();
        }
        break;
    case DB::Missing:
        if (!quiet)
            Prompt::instance()->critical(this, tr("Cannot find database file"),
                                         tr("Unable to find the database file (%1).").arg(path));
        break;
    default:
        if (!quiet)
            reportOpenFailure(m_db, path);
        break;
    }
}

void MainWindow::reportOpenFailure(const DB* db, const QString& path)
{
    if (db->lastFailureWasLock())
        Prompt::instance()->critical(this, tr("Database in use"),
                                     DatabaseMessages::lockedText(path));
    else
        Prompt::instance()->critical(this, tr("Cannot open database"),
                                     tr("Unable to establish a database connection."));
}

QString MainWindow::unreadableStructure(DB* db)
{
    const QString problem = Schema::structureProblem(db);
    return problem.isEmpty() ? Schema::versionProblem(Schema::structureVersion(db)) : problem;
}

bool MainWindow::checkDataBaseVersion(DB* db, bool quiet)
{
    const int version = Schema::structureVersion(db);
    if (version == Schema::CurrentVersion)
        return true;
    if (quiet)
        return false;

    Prompt* prompt = Prompt::instance();
    if (version == -1)
        return prompt->confirm(this, tr("DB version error"),
                               tr("The database version is corrupt. The program may encounter "
                                  "errors using this database. Do you want to continue?"));
    if (version > Schema::CurrentVersion)
        return prompt->confirm(
            this, tr("DB version too new"),
            tr("The database contains a new structure that I may not understand (version %1). I "
               "recommend to use a new version of the program to open this database. You can "
               "download a new version of this program from <a href=\"%2\">this link</a>. The "
               "program can crash and data may become currupted if I open this database. Do you "
               "want to continue opening the database?")
                .arg(version)
                .arg(QLatin1String(DownloadPage)));

    // An old structure: it must be upgraded before use.
    const bool readOnly = db == m_db ? m_readOnly : !isWritable(db->fileName());
    if (readOnly) {
        prompt->message(this, Prompt::Icon::Critical, tr("Read-only DB and version old"),
                        tr("The database contains an old structure (version %1). I need to "
                           "update the database structure (to version %2) to continue. However, "
                           "the database is read only and cannot be updated. Please,  make the "
                           "database writable and try again.")
                            .arg(version)
                            .arg(Schema::CurrentVersion),
                        QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    if (!prompt->confirm(this, tr("DB version old"),
                         tr("The database contains an old structure (version %1). I need to "
                            "update the database structure (to version %2) to continue. No data "
                            "will be lost. Do you want to update the database?")
                             .arg(version)
                             .arg(Schema::CurrentVersion)))
        return false;
    // The upgrade is all or nothing: a file it fails on (another program's
    // SQLite file, say) is left exactly as it was and not used.
    if (!Schema::isIntact(db) || !Schema::upgradeStructure(db, version)) {
        prompt->critical(this, tr("Cannot update database"),
                         tr("Unable to update the database structure. The file is not a database "
                            "of this program or it is damaged. It was left unchanged and has not "
                            "been opened."));
        return false;
    }
    return true;
}

void MainWindow::updateWindowTitle()
{
    const bool open = !m_fileName.isEmpty();
    m_tabWidget->setEnabled(open);
    for (QAction* action : {m_saveAsAction, m_closeAction, m_vacuumAction, m_importAction,
                            m_deleteAllExperimentsAction, m_deleteAllExpAndManipulationsAction,
                            m_deleteAllAction, m_exportCsvAction})
        action->setEnabled(open);

    if (!open) {
        setWindowTitle(QStringLiteral("Tessora"));
        m_statusLabel->setText(tr("No database opened"));
        for (ElementListWidget* tab : listTabs())
            tab->clearList();
        m_searchWidget->clearList();
        return;
    }
    QString title = QFileInfo(m_fileName).fileName();
    if (m_readOnly)
        title += tr(" (read only)");
    setWindowTitle(title + QStringLiteral(" - Tessora"));
    // The current tab reports its element count on refresh.
    m_statusLabel->clear();
    updateTab();
}

void MainWindow::updateStatusText(int numEle, const QString& eleName, const QString& eleNamePlural)
{
    if (eleName.isEmpty())
        m_statusLabel->clear();
    else if (numEle == 0)
        m_statusLabel->setText(tr("No ") + eleNamePlural + tr(" in the database"));
    else if (numEle == 1)
        m_statusLabel->setText(tr("1 ") + eleName + tr(" in the database"));
    else
        m_statusLabel->setText(tr("%1 ").arg(numEle) + eleNamePlural + tr(" in the database"));
}

QList<ElementListWidget*> MainWindow::listTabs() const
{
    return {m_experimentsWidget, m_manipulationsWidget, m_morphologiesWidget,
            m_treatmentsWidget,  m_speciesWidget,       m_publicationsWidget};
}

void MainWindow::searchRequestedFromWidget()
{
    m_tabWidget->setCurrentWidget(m_searchWidget);
}

void MainWindow::updateTab()
{
    if (m_fileName.isEmpty())
        return;
    // Every tab, the search tab included, offers refreshList as a slot.
    if (QWidget* tab = m_tabWidget->currentWidget())
        QMetaObject::invokeMethod(tab, "refreshList", Q_ARG(int, 0));
}

void MainWindow::exportCurrentList()
{
    QWidget* tab = m_tabWidget->currentWidget();
    if (tab == m_searchWidget) {
        m_searchWidget->resultView()->exportCsv();
        return;
    }
    if (auto* list = qobject_cast<ElementListWidget*>(tab))
        list->view()->exportCsv();
}

void MainWindow::deleteAllExperiments()
{
    deleteAllGroups(tr("This action will delete ALL the experiments stored in the database! Are "
                       "you sure?"),
                    QMessageBox::Ok, 1, 1);
}

void MainWindow::deleteAllExpAndManipulations()
{
    deleteAllGroups(tr("This action will delete ALL the experiments and ALL the manipulations "
                       "stored in the database! Are you sure?"),
                    QMessageBox::Yes, 2, 2);
}

void MainWindow::deleteAll()
{
    deleteAllGroups(tr("This action will delete ALL data stored in the database! Are you sure?"),
                    QMessageBox::Yes, 4, 6);
}

void MainWindow::deleteAllGroups(const QString& question, QMessageBox::StandardButton proceedOn,
                                 int groups, int tabs)
{
    if (Prompt::instance()->message(this, Prompt::Icon::Warning, tr("Danger!"), question,
                                    proceedOn | QMessageBox::Cancel,
                                    QMessageBox::Cancel) != proceedOn)
        return;
    // The search results go before the rows they show.
    m_searchWidget->clearList();
    const std::function<void()> inOrder[] = {
        [this] { deleteExperimentsData(); }, [this] { deleteManipulationsData(); },
        [this] { deleteMorphologiesData(); }, [this] { deleteCatalogueData(); }};
    for (int group = 0; group < groups; ++group)
        inOrder[group]();
    const QList<ElementListWidget*> refreshed = listTabs().mid(0, tabs);
    for (ElementListWidget* tab : refreshed)
        tab->refreshList(0);
}

void MainWindow::deleteExperimentsData()
{
    m_db->deleteAllRows({QStringLiteral("ExperimentTreatment"),
                         QStringLiteral("ResultantMorphology"), QStringLiteral("ResultSet"),
                         QStringLiteral("Experiment")});
}

void MainWindow::deleteManipulationsData()
{
    m_db->deleteAllRows({QStringLiteral("Manipulation"), QStringLiteral("RemoveActionAreaPoint"),
                         QStringLiteral("CropActionAreaPoint"),
                         QStringLiteral("RelocateActionAreaPoint"),
                         QStringLiteral("IrradiationActionAreaPoint")});
    // The actions refer to each other in every direction; no order of
    // deletion satisfies the keys, so they go with the checks off.
    m_db->deleteAllRowsUnchecked(
        {QStringLiteral("ManipulationAction"), QStringLiteral("MorphologyAction"),
         QStringLiteral("RemoveAction"), QStringLiteral("CropAction"), QStringLiteral("JoinAction"),
         QStringLiteral("IrradiationAction"), QStringLiteral("ReverseAction"),
         QStringLiteral("RelocateAction")});
}

void MainWindow::deleteMorphologiesData()
{
    m_db->deleteAllRowsUnchecked({QStringLiteral("NervePoint"), QStringLiteral("Nerve"),
                                  QStringLiteral("Digit"), QStringLiteral("LinkSubJoint"),
                                  QStringLiteral("Link"), QStringLiteral("JointParam"),
                                  QStringLiteral("Joint"), QStringLiteral("Morphology")});
}

void MainWindow::deleteCatalogueData()
{
    m_db->deleteAllRows(
        {QStringLiteral("Treatment"), QStringLiteral("Species"), QStringLiteral("Publication")});
}

void MainWindow::closeCurrent()
{
    closeListViewers();
    if (m_fileName.isEmpty())
        return;
    m_fileName.clear();
    updateWindowTitle();
    m_db->close();
}

void MainWindow::newDB()
{
    const QString chosen =
        Prompt::instance()->saveFileName(this, tr("New database"), QString(), LibraryFilter);
    if (chosen.isEmpty())
        return;
    const QString name = withLibraryExtension(chosen);
    closeCurrent();
    if (!m_db->create(name)) {
        Prompt::instance()->critical(this, tr("Cannot create new database file"),
                                     tr("Unable to create a new database file."));
        return;
    }
    Schema::createSchema(m_db);
    Catalogue::loadCatalogue(m_db);
    m_db->close();
    m_fileName = name;
    loadDataBase(false);
}

void MainWindow::openDB()
{
    const QString name = Prompt::instance()->openFileName(this, tr("Open database"), QString(),
                                                          QStringLiteral("Limb databases (*.ldb)"));
    if (name.isEmpty())
        return;
    m_fileName = name;
    loadDataBase(false);
}

void MainWindow::saveAsDB()
{
    if (m_fileName.isEmpty())
        return;
    const QString chosen =
        Prompt::instance()->saveFileName(this, tr("Save database"), QString(), LibraryFilter);
    if (chosen.isEmpty())
        return;
    const QString name = withLibraryExtension(chosen);
    const QString current = m_fileName;
    closeCurrent();
    if (copyFile(current, name)) {
        m_fileName = name;
    } else {
        Prompt::instance()->critical(this, tr("Cannot save database"),
                                     tr("Unable to save the database into the chosen file. The "
                                        "original database has been opened again."));
        m_fileName = current;
    }
    loadDataBase(false);
}

bool MainWindow::copyFile(const QString& source, const QString& target)
{
    // Compared as canonical paths: the same file under another spelling (a
    // relative path, a symbolic link) must never be overwritten by itself.
    const QFileInfo sourceInfo(source);
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath())
        return true;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Written beside the target and renamed over it only when complete.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[16000];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0) {
            out.cancelWriting();
            break;
        }
        if (read == 0)
            break;
        if (out.write(buffer, read) != read) {
            out.cancelWriting();
            break;
        }
    }
    return out.commit();
}

void MainWindow::closeDB()
{
    closeCurrent();
}

void MainWindow::vacuumDB()
{
    if (m_fileName.isEmpty())
        return;
    if (m_db->vacuum())
        Prompt::instance()->message(this, Prompt::Icon::Information, tr("Vacuum database"),
                                    tr("Database vacuumed successfully."), QMessageBox::Ok,
                                    QMessageBox::Ok);
    else
        Prompt::instance()->critical(this, tr("Vacuum error"),
                                     tr("Error during vacuum operation."));
}

void MainWindow::importDB()
{
    Prompt* prompt = Prompt::instance();
    const QString path = prompt->openFileName(this, tr("Open database to import"), QString(),
                                              tr("Limb databases (*.ldb)"));
    if (path.isEmpty())
        return;
    {
        DB source;
        switch (source.open(path)) {
        case DB::Opened:
            // Checked as opening checks a file: a table it lacks must not read
            // as a table without rows. An old file is upgraded only when the
            // user agrees; from then on the import only reads it.
            if (const QString problem = unreadableStructure(&source); !problem.isEmpty()) {
                prompt->critical(this, tr("Cannot open database"),
                                 tr("Unable to open the database: %1.").arg(problem));
            } else if (checkDataBaseVersion(&source, false)) {
                if (source.openReadOnly(path) == DB::Opened) {
                    LibraryImporterForm form(&source, m_db, this);
                    prompt->exec(&form);
                } else {
                    reportOpenFailure(&source, path);
                }
            }
            break;
        case DB::Missing:
            prompt->critical(this, tr("Cannot find database file"),
                             tr("Unable to find the database file (%1).").arg(path));
            break;
        default:
            reportOpenFailure(&source, path);
            break;
        }
    }
    updateWindowTitle();
}

void MainWindow::morListViewer()
{
    if (m_tabWidget->currentWidget() != m_morphologiesWidget)
        m_morphologiesWidget->refreshList(0);
    auto* viewer = new MorphologyListViewerForm(m_morphologiesWidget->view(), m_db, this);
    if (viewer->aborted()) {
        delete viewer;
        return;
    }
    // Closing the viewer frees its pictures.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void MainWindow::closeListViewers()
{
    // A viewer reads its morphologies as they scroll into view, from the
    // connection it was opened on.
    qDeleteAll(findChildren<MorphologyListViewerForm*>(Qt::FindDirectChildrenOnly));
}

void MainWindow::saveAllManImages()
{
    BulkImageExport::saveAll(this, m_db, ImageExport::Kind::Manipulations);
}

void MainWindow::saveAllMorImages()
{
    BulkImageExport::saveAll(this, m_db, ImageExport::Kind::Morphologies);
}

void MainWindow::databaseCorrupted()
{
    // A lock another program holds passes; the file stays open.
    if (DatabaseMessages::reportLock(this, m_db))
        return;
    Prompt::instance()->critical(this, tr("Database file corrupted"),
                                 tr("The database file is corrupted."));
    closeCurrent();
}

void MainWindow::about()
{
    const QString text =
        QStringLiteral(
            "<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">"
            "<tr><td><span style=\"font-size:18pt; font-weight:bold;\">Tessora</span></td>"
            "<td></td></tr>"
            "<tr><td><span style=\"font-size:12pt;\">%1</span></td>"
            "<td align=\"right\" valign=\"bottom\">Version %2</td></tr>"
            "</table><hr/>"
            "<p>Tessora is an application for the design, storage, and search of limb "
            "regenerative experiments. For more information and new versions, please visit "
            "<a href=\"%3\">%3</a>.</p>"
            "<p>%4</p>"
            "<p><small>%5</small></p>")
            .arg(tr("A library of limb regeneration experiments"), QStringLiteral(TESSORA_VERSION),
                 QLatin1String(WebSite),
                 tr("Tessora is made and maintained by Harnwick for researchers of limb "
                    "regeneration. Questions, bug reports and suggestions are welcome at "
                    "<a href=\"mailto:tessora@harnwick.org\">tessora@harnwick.org</a>."),
                 tr("This program makes use of the Qt toolkit "
                    "(<a href=\"https://www.gnu.org/licenses/lgpl-3.0.html\">LGPL 3</a>) and of "
                    "the Silk icon set by Mark James "
                    "(<a href=\"https://creativecommons.org/licenses/by/2.5/\">Creative Commons "
                    "Attribution 2.5</a>)."));
    Prompt::instance()->about(this, tr("About Tessora"), text);
}

void MainWindow::viewHelp()
{
    QDesktopServices::openUrl(QUrl(QLatin1String(HelpPage)));
}

} // namespace Tessora
