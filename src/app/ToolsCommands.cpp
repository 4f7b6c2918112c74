/*
 * Builds the three Tools menu actions once, each wired to a slot of this object, and runs them
 * against the DB, tabs and window given at construction. Each list viewer is created as a child of
 * the window, which is how closeListViewers later finds every open one. The two save commands hand
 * the whole job to BulkImageExport, naming only the kind of record to picture.
 */
#include "ToolsCommands.h"

#include "BulkImageExport.h"
#include "DataTableView.h"
#include "ElementTabs.h"
#include "MainWindow.h"
#include "MorphologiesWidget.h"
#include "MorphologyListViewerForm.h"

#include <QAction>

namespace Tessora {

ToolsCommands::ToolsCommands(DB* db, ElementTabs* tabs, QWidget* window)
    : QObject(window), m_db(db), m_tabs(tabs), m_window(window)
{
    // One helper for all three actions: none gets a shortcut, and each action's triggered signal
    // calls the member slot passed in.
    auto make = [this](const char* objectName, const QString& text, const QString& statusTip,
                       const QString& icon, void (ToolsCommands::*slot)()) {
        QAction* action =
            MainWindow::newMenuAction(this, objectName, text, QKeySequence(), statusTip, icon);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_morListViewerAction =
        make("morListViewerAction", tr("Morphology list viewer"),
             tr("Tool to display a graphical list of  all the morphologies in the database"),
             QStringLiteral("report.png"), &ToolsCommands::morListViewer);
    m_saveAllManImagesAction =
        make("saveAllManImagesAction", tr("Save all manipulation images"),
             tr("Save images of the graph and cartoon representations of "
                "all the manipulations in the database."),
             QStringLiteral("pictures.png"), &ToolsCommands::saveAllManImages);
    m_saveAllMorImagesAction =
        make("saveAllMorImagesAction", tr("Save all morphologies images"),
             tr("Save images of the graph and cartoon representations of "
                "all the morphologies in the database."),
             QStringLiteral("pictures.png"), &ToolsCommands::saveAllMorImages);
}

void ToolsCommands::morListViewer()
{
    MorphologiesWidget* morphologies = m_tabs->morphologiesWidget();
    // The Morphologies tab's list is refreshed first, with no row selected, only when another tab
    // is current; the viewer then takes its rows from that tab's view.
    if (m_tabs->currentWidget() != morphologies)
        morphologies->refreshList(0);
    auto* viewer = new MorphologyListViewerForm(morphologies->view(), m_db, m_window);
    // A viewer that gave up while being built is never shown, so the user could never close it; it
    // is deleted here instead.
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

void ToolsCommands::closeListViewers()
{
    // Only direct children of the window are searched, which are the viewers morListViewer creates
    // with the window as parent; deleting each one also closes it.
    qDeleteAll(m_window->findChildren<MorphologyListViewerForm*>(Qt::FindDirectChildrenOnly));
}

void ToolsCommands::saveAllManImages()
{
    BulkImageExport::saveAll(m_window, m_db, ImageExport::Kind::Manipulations);
}

void ToolsCommands::saveAllMorImages()
{
    BulkImageExport::saveAll(m_window, m_db, ImageExport::Kind::Morphologies);
}

} // namespace Tessora
