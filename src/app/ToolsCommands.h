#pragma once

#include <QObject>

class QAction;
class QWidget;

namespace Tessora {

class DB;
class ElementTabs;

// The Tools menu's picture commands: the morphology list viewer and the
// pictures of every manipulation or morphology saved to a folder.
class ToolsCommands : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the viewers and of every question.
    ToolsCommands(DB* db, ElementTabs* tabs, QWidget* window);

    QAction* morListViewerAction() const { return m_morListViewerAction; }
    QAction* saveAllManImagesAction() const { return m_saveAllManImagesAction; }
    QAction* saveAllMorImagesAction() const { return m_saveAllMorImagesAction; }

public Q_SLOTS:
    // Every morphology drawn in the Morphologies tab's order.
    void morListViewer();
    void saveAllManImages();
    void saveAllMorImages();
    // Discards the open morphology list viewers: they read their morphologies
    // as they scroll into view, from the connection they were opened on.
    void closeListViewers();

private:
    DB* m_db;
    ElementTabs* m_tabs;
    QWidget* m_window;
    QAction* m_morListViewerAction = nullptr;
    QAction* m_saveAllManImagesAction = nullptr;
    QAction* m_saveAllMorImagesAction = nullptr;
};

} // namespace Tessora
