/*
 * Builds the application's one window around a DB connection that it creates and deletes itself.
 * The constructor wires the tabs, file commands, Tools commands and library watcher together by
 * signals, then builds actions, menus and status bar, restores geometry and the start library from
 * QSettings, and defers the first open to the event loop. Opening or closing a library reaches
 * showLibrary, which sets commands, title and status from fileName and isReadOnly. The watcher's
 * changed signal and the Refresh action both end in refresh, and the destructor tears down in a
 * fixed order so nothing outlives the catalogue or the connection.
 */
#include "MainWindow.h"

#include "Catalogue.h"
#include "DB.h"
#include "DataTableView.h"
#include "ElementTabs.h"
#include "FileCommands.h"
#include "LibraryAddress.h"
#include "LibraryWatcher.h"
#include "Prompt.h"
#include "RecentLibraries.h"
#include "ToolsCommands.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

namespace Tessora {

// The order of construction matters: ToolsCommands takes the tabs, createActions connects to tab
// slots, and createMenus reads the actions of both command objects, so all three must exist first;
// readSettings fills m_startFile just before the deferred open reads it.
MainWindow::MainWindow(const QString& startFile, QWidget* parent)
    : QMainWindow(parent), m_db(new DB)
{
    setWindowIcon(QIcon(QStringLiteral(":/Images/limb32.png")));
    m_tabs = new ElementTabs(m_db, this);
    setCentralWidget(m_tabs);
    m_fileCommands = new FileCommands(m_db, this);
    m_toolsCommands = new ToolsCommands(m_db, m_tabs, this);
    connect(m_fileCommands, &FileCommands::libraryClosing, m_toolsCommands,
            &ToolsCommands::closeListViewers);
    connect(m_fileCommands, &FileCommands::libraryChanged, this, &MainWindow::showLibrary);
    connect(m_tabs, &ElementTabs::databaseCorrupted, m_fileCommands,
            &FileCommands::databaseCorrupted);
    connect(m_tabs, &ElementTabs::numEleChanged, this, &MainWindow::updateStatusText);
    // The watcher shares m_db; it starts watching again each time FileCommands reports a library
    // opened, and every change it reports, from a server notification or a file check on
    // activation, reloads the current tab.
    m_watcher = new LibraryWatcher(m_db, this);
    connect(m_fileCommands, &FileCommands::libraryOpened, m_watcher, &LibraryWatcher::watch);
    connect(m_watcher, &LibraryWatcher::changed, this, &MainWindow::refresh);
    createActions();
    createMenus();
    createStatusBar();
    setWindowTitle(QStringLiteral("Tessora"));
    readSettings(startFile);
    // A zero-delay single shot runs the open only once the event loop is running, after the
    // constructor has returned and the window is complete.
    QTimer::singleShot(0, this, &MainWindow::openAtStart);
}

// Settings are written while fileName still names the open library, so DB/lastFile records it; the
// catalogue is cleared and the database closed before the watcher is deleted, and the watcher goes
// before m_db because its destructor still calls into the DB.
MainWindow::~MainWindow()
{
    // Viewers hold records of the catalogue and the connection.
    m_toolsCommands->closeListViewers();
    writeSettings();
    Catalogue::clearCatalogue();
    m_fileCommands->closeDB();
    // The watcher stops listening on the connection before it goes.
    delete m_watcher;
    // Made with a plain new in the constructor, so the window deletes it itself, last.
    delete m_db;
}

// Must run before any QSettings is built without arguments, because the default settings store is
// chosen from these names; readSettings calls it first for that reason.
void MainWindow::setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QLatin1String(OrganizationName));
    QCoreApplication::setOrganizationDomain(QLatin1String(OrganizationDomain));
    QCoreApplication::setApplicationName(QLatin1String(ApplicationName));
}

// The icon argument is a bare file name appended to the Silk resource folder, such as
// "door_in.png"; an empty QKeySequence leaves the action without a shortcut.
QAction* MainWindow::newMenuAction(QObject* parent, const char* objectName, const QString& text,
                                   const QKeySequence& shortcut, const QString& statusTip,
                                   const QString& icon)
{
    auto* action =
        new QAction(QIcon(QStringLiteral(":/Images/famfamfam_silk_icons/") + icon), text, parent);
    action->setObjectName(QLatin1String(objectName));
    action->setShortcut(shortcut);
    action->setStatusTip(statusTip);
    return action;
}

QString MainWindow::fileName() const
{
    return m_fileCommands->fileName();
}

bool MainWindow::isReadOnly() const
{
    return m_fileCommands->isReadOnly();
}

QTabWidget* MainWindow::tabWidget() const
{
    return m_tabs;
}

// Every action is parented to the window and so lives as long as it; the three delete commands and
// the CSV export go straight to ElementTabs slots, which is why m_tabs must already exist.
void MainWindow::createActions()
{
    m_exitAction =
        newMenuAction(this, "exitAction", tr("Exit"), QKeySequence(QStringLiteral("Alt+F4")),
                      tr("Exit the application"), QStringLiteral("door_in.png"));
    connect(m_exitAction, &QAction::triggered, this, &MainWindow::close);

    m_aboutAction =
        newMenuAction(this, "aboutAction", tr("&About"), QKeySequence(),
                      tr("Show the applications's About box"), QStringLiteral("brick.png"));
    connect(m_aboutAction, &QAction::triggered, this, &MainWindow::about);

    m_helpAction = newMenuAction(this, "helpAction", tr("View online help"),
                                 QKeySequence(QStringLiteral("Ctrl+F1")),
                                 tr("Show Tessora help documents"), QStringLiteral("help.png"));
    connect(m_helpAction, &QAction::triggered, this, &MainWindow::viewHelp);

    m_deleteAllExperimentsAction = newMenuAction(
        this, "deleteAllExperimentsAction", tr("Delete all experiments"), QKeySequence(),
        tr("Delete all experiments in the database!"), QStringLiteral("table_delete.png"));
    connect(m_deleteAllExperimentsAction, &QAction::triggered, m_tabs,
            &ElementTabs::deleteAllExperiments);

    m_deleteAllExpAndManipulationsAction = newMenuAction(
        this, "deleteAllExpAndManipulationsAction", tr("Delete all experiments and manipulations"),
        QKeySequence(), tr("Delete all experiments and manipulations in the database!"),
        QStringLiteral("table_delete.png"));
    connect(m_deleteAllExpAndManipulationsAction, &QAction::triggered, m_tabs,
            &ElementTabs::deleteAllExpAndManipulations);

    m_deleteAllAction = newMenuAction(
        this, "deleteAllAction", tr("Delete all"), QKeySequence(),
        tr("Delete all experiments, manipulations, and morphologies in the database!"),
        QStringLiteral("database_delete.png"));
    connect(m_deleteAllAction, &QAction::triggered, m_tabs, &ElementTabs::deleteAll);

    // The CSV action comes ready-made from DataTableView; here it only gets its object name and
    // status tip, and it exports whichever tab is current when triggered.
    m_exportCsvAction = DataTableView::newExportCsvAction(this);
    m_exportCsvAction->setObjectName(QStringLiteral("exportCsvAction"));
    m_exportCsvAction->setStatusTip(
        tr("Save the list of the current tab as comma-separated values"));
    connect(m_exportCsvAction, &QAction::triggered, m_tabs, &ElementTabs::exportCurrentList);

    // Built from a standard key, the action first gets only the platform's first Refresh binding;
    // the list form set below replaces it.
    m_refreshAction = newMenuAction(this, "refreshAction", tr("Refresh"), QKeySequence::Refresh,
                                    tr("Show the library as it is now, with what others saved"),
                                    QStringLiteral("arrow_refresh.png"));
    // Every key the desktop has for it (F5, and Ctrl+R on some).
    m_refreshAction->setShortcuts(QKeySequence::Refresh);
    connect(m_refreshAction, &QAction::triggered, this, &MainWindow::refresh);
}

// Menu order is the order of the add calls; the object names let each menu be found by name with
// findChild, and several of these entries are enabled or disabled later by showLibrary.
void MainWindow::createMenus()
{
    QMenu* fileMenu = menuBar()->addMenu(tr("&File"));
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    fileMenu->addAction(m_fileCommands->newAction());
    fileMenu->addAction(m_fileCommands->openAction());
    fileMenu->addAction(m_fileCommands->connectAction());
    fileMenu->addMenu(m_fileCommands->recentLibraries()->menu());
    fileMenu->addAction(m_fileCommands->saveAsAction());
    fileMenu->addAction(m_fileCommands->closeAction());
    fileMenu->addSeparator();
    fileMenu->addAction(m_fileCommands->vacuumAction());
    fileMenu->addAction(m_fileCommands->importAction());
    fileMenu->addAction(m_fileCommands->exportSiteAction());
    fileMenu->addSeparator();
    fileMenu->addAction(m_exitAction);

    QMenu* editMenu = menuBar()->addMenu(tr("&Edit"));
    editMenu->setObjectName(QStringLiteral("editMenu"));
    editMenu->addAction(m_deleteAllExperimentsAction);
    editMenu->addAction(m_deleteAllExpAndManipulationsAction);
    editMenu->addAction(m_deleteAllAction);

    QMenu* viewMenu = menuBar()->addMenu(tr("&View"));
    viewMenu->setObjectName(QStringLiteral("viewMenu"));
    viewMenu->addAction(m_refreshAction);

    QMenu* toolsMenu = menuBar()->addMenu(tr("&Tools"));
    toolsMenu->setObjectName(QStringLiteral("toolsMenu"));
    toolsMenu->addAction(m_toolsCommands->morListViewerAction());
    toolsMenu->addAction(m_toolsCommands->saveAllManImagesAction());
    toolsMenu->addAction(m_toolsCommands->saveAllMorImagesAction());
    toolsMenu->addSeparator();
    toolsMenu->addAction(m_exportCsvAction);

    QMenu* helpMenu = menuBar()->addMenu(tr("&Help"));
    helpMenu->setObjectName(QStringLiteral("helpMenu"));
    helpMenu->addAction(m_helpAction);
    helpMenu->addSeparator();
    helpMenu->addAction(m_aboutAction);
}

// The element-count label takes stretch 1 and fills the bar; the access label is a permanent
// widget, kept at the right and not hidden by temporary messages, and starts hidden until
// showLibrary finds a read-only library.
void MainWindow::createStatusBar()
{
    m_statusLabel = new QLabel;
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusBar()->addWidget(m_statusLabel, 1);
    m_accessLabel = new QLabel(tr("read-only access"));
    m_accessLabel->setObjectName(QStringLiteral("accessLabel"));
    statusBar()->addPermanentWidget(m_accessLabel);
    m_accessLabel->hide();
    // A password request appears as a temporary message; showLibrary clears it once a library is
    // open.
    connect(m_fileCommands, &FileCommands::passwordNeeded, statusBar(),
            [this](const QString& text) { statusBar()->showMessage(text); });
}

void MainWindow::readSettings(const QString& startFile)
{
    // Sets the store names so that the QSettings below reads this application's settings.
    setApplicationIdentity();
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    // With no stored size the window opens at 800 by 600; with no stored position it is left where
    // the window manager puts it.
    resize(settings.value(QStringLiteral("size"), QSize(800, 600)).toSize());
    if (settings.contains(QStringLiteral("pos")))
        move(settings.value(QStringLiteral("pos")).toPoint());
    if (settings.value(QStringLiteral("maximized"), false).toBool())
        setWindowState(windowState() | Qt::WindowMaximized);
    settings.endGroup();

    // A server address is kept as written, since making it an absolute path would mangle it; a
    // relative file becomes absolute, e.g. "lib.db" started in /home/u becomes /home/u/lib.db;
    // with no argument the last library from DB/lastFile is used.
    if (LibraryAddress::isServerAddress(startFile))
        m_startFile = startFile;
    else if (!startFile.isEmpty())
        m_startFile = QFileInfo(startFile).absoluteFilePath();
    else
        m_startFile = settings.value(QStringLiteral("DB/lastFile"), QString()).toString();
}

void MainWindow::writeSettings()
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("MainWindow"));
    const bool maximized = isMaximized();
    // Geometry is stored only when not maximized, so the saved size stays the last normal one
    // rather than the full-screen size.
    if (!maximized) {
        settings.setValue(QStringLiteral("size"), size());
        settings.setValue(QStringLiteral("pos"), pos());
    }
    settings.setValue(QStringLiteral("maximized"), maximized);
    settings.endGroup();
    // fileName is empty when no library is open, so a library closed before exiting leaves the
    // next start opening nothing.
    settings.setValue(QStringLiteral("DB/lastFile"), fileName());
}

// showLibrary runs even when nothing was opened or the open failed, so title, commands and status
// always match the connection's actual state.
void MainWindow::openAtStart()
{
    if (!m_startFile.isEmpty())
        m_fileCommands->openQuietly(m_startFile);
    showLibrary();
}

// Everything is derived from fileName: an empty location means no library, and writable means open
// and not read-only; commands that only read need an open library, those that change it need a
// writable one.
void MainWindow::showLibrary()
{
    const LibraryAddress library(fileName());
    const bool open = !library.location().isEmpty();
    const bool writable = open && !isReadOnly();
    for (QAction* action : {m_fileCommands->closeAction(), m_fileCommands->exportSiteAction(),
                            m_exportCsvAction, m_refreshAction})
        action->setEnabled(open);
    for (QAction* action :
         {m_fileCommands->vacuumAction(), m_fileCommands->importAction(),
          m_deleteAllExperimentsAction, m_deleteAllExpAndManipulationsAction, m_deleteAllAction})
        action->setEnabled(writable);
    // Save as copies a file; a server library goes into one by import.
    m_fileCommands->saveAsAction()->setEnabled(open && !library.isServer());
    m_tabs->setWritable(writable);
    // Shown only for an open library that cannot be written; with nothing open it stays hidden.
    m_accessLabel->setVisible(open && !writable);

    if (!open) {
        setWindowTitle(QStringLiteral("Tessora"));
        m_statusLabel->setText(tr("No database opened"));
        m_tabs->setLibraryOpen(false);
        return;
    }
    statusBar()->clearMessage();
    // A server library is titled by its shown address, a file by its bare name, e.g.
    // /data/limbs.db gives "limbs.db - Tessora", or "limbs.db (read only) - Tessora" when
    // read-only.
    QString title = library.isServer() ? library.shown() : QFileInfo(library.location()).fileName();
    if (isReadOnly())
        title += tr(" (read only)");
    setWindowTitle(title + QStringLiteral(" - Tessora"));
    // The current tab reports its element count on refresh.
    m_statusLabel->clear();
    m_tabs->setLibraryOpen(true);
}

// Only the current tab is reloaded, with its selected row kept; the Refresh action and the
// watcher's changed signal both land here.
void MainWindow::refresh()
{
    m_tabs->refreshCurrentKeepingRow();
}

// The base event handler runs in every case, so activation is still handled normally; the watcher
// then asks a file library about outside commits, or reports a change for a server it could not
// listen to.
bool MainWindow::event(QEvent* event)
{
    // Back from another program, which may have written to the library.
    if (event->type() == QEvent::WindowActivate)
        m_watcher->activated();
    return QMainWindow::event(event);
}

// An empty element name clears the label; otherwise the count picks the wording, e.g. with
// "experiment"/"experiments": 0 gives "No experiments in the database", 1 gives "1 experiment in
// the database", 5 gives "5 experiments in the database".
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
// The rich text is filled by arg() through placeholders %1 to %6; %3 appears twice, so the web
// site is both the link target and its visible text.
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
            "<p><small>%5</small></p>"
            "<p><small>%6</small></p>")
            .arg(tr("A library of limb regeneration experiments"), QStringLiteral(TESSORA_VERSION),
                 QLatin1String(WebSite),
                 tr("Tessora is made and maintained by Harnwick for researchers of limb "
                    "regeneration. Questions, bug reports and suggestions are welcome at "
                    "<a href=\"mailto:tessora@harnwick.org\">tessora@harnwick.org</a>."),
                 tr("This program makes use of the Qt toolkit "
                    "(<a href=\"https://www.gnu.org/licenses/lgpl-3.0.html\">LGPL 3</a>) and of "
                    "the Silk icon set by Mark James "
                    "(<a href=\"https://creativecommons.org/licenses/by/3.0/\">Creative Commons "
                    "Attribution 3.0</a>)."),
                 tr("Tessora is free software: you can redistribute it and/or modify it under "
                    "the terms of the <a href=\"https://www.gnu.org/licenses/gpl-3.0.html\">GNU "
                    "General Public License</a>, version 3 or (at your option) any later "
                    "version. It comes with no warranty."));
    // Goes through Prompt so that an installed test prompt receives the text instead of a real box
    // being shown.
    Prompt::instance()->about(this, tr("About Tessora"), text);
}

// Hands the help page address to the desktop's default handler for web links.
void MainWindow::viewHelp()
{
    QDesktopServices::openUrl(QUrl(QLatin1String(HelpPage)));
}

} // namespace Tessora
