#pragma once

#include "ManipulationAction.h"
#include "ZoomGraphicsView.h"

#include <QHash>

class QGraphicsScene;

namespace Tessora {

class DB;
class EDGAction;
class Manipulation;

// Draws the action tree below root into scene as the graph editor shows it:
// one node per action (the root outlined in red), a line from each action to
// each of its inputs, the root at the origin and the starting morphologies
// furthest along y. Needs no view, so that pictures of manipulations can be
// made without a window. Returns the node of each action.
QHash<const ManipulationAction*, EDGAction*> drawActionGraph(QGraphicsScene* scene,
                                                             ManipulationAction* root);

// The manipulation graph editor: the action tree of one manipulation as a
// graph, grown and pruned through its context menu. Every edit goes to the
// manipulation first and is followed by a full rebuild and
// signManipulationGraphChanged().
class ManipulationGraphView : public ZoomGraphicsView
{
    Q_OBJECT

public:
    // Neither the manipulation nor db is owned; db gives a new join branch its
    // starting morphology.
    ManipulationGraphView(Manipulation* manipulation, DB* db, QWidget* parent);
    ~ManipulationGraphView() override;

    Manipulation* manipulation() const { return m_manipulation; }
    EDGAction* node(const ManipulationAction* action) const { return m_nodes.value(action); }
    // The action of the single selected node, or null.
    ManipulationAction* selectedAction() const;
    // Selects action's node alone (none for null).
    void selectAction(ManipulationAction* action);

signals:
    void signManipulationGraphChanged();
    // The action of the single selected node, or none.
    void signActionSelecChanged(Tessora::ManipulationAction* action);

public slots:
    void clear();
    void setManipulation(Tessora::Manipulation* manipulation);

private slots:
    void updateActions();
    void deleteSelection();

private:
    void createActions();
    void addAction2SelecNode(ManipulationAction::Kind kind);
    void rebuild();
    QList<EDGAction*> selectedNodes() const;
    EDGAction* selectedNode() const;

    Manipulation* m_manipulation;
    DB* m_db;
    QHash<const ManipulationAction*, EDGAction*> m_nodes;
    // The six add commands, in menu order.
    QList<QAction*> m_addActions;
    QAction* m_deleteAction = nullptr;
};

} // namespace Tessora
