#include "ManipulationGraphView.h"

#include "ActionGraphLayout.h"
#include "ActionTreeEditing.h"
#include "EDGAction.h"
#include "Manipulation.h"

#include <QAction>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QPen>

namespace Tessora {

namespace {

using Kind = ManipulationAction::Kind;

struct AddCommand
{
    Kind kind;
    const char* caption;
    const char* icon;
};

// In the order the context menu lists them.
const AddCommand AddCommands[] = {
    {Kind::Crop, QT_TRANSLATE_NOOP("Tessora::ManipulationGraphView", "Add crop action"),
     "shape_square"},
    {Kind::Remove, QT_TRANSLATE_NOOP("Tessora::ManipulationGraphView", "Add remove action"),
     "shape_square_delete"},
    {Kind::Join, QT_TRANSLATE_NOOP("Tessora::ManipulationGraphView", "Add join action"),
     "shape_move_backwards"},
    {Kind::Relocate, QT_TRANSLATE_NOOP("Tessora::ManipulationGraphView", "Add relocate action"),
     "shape_square_go"},
    {Kind::Irradiation,
     QT_TRANSLATE_NOOP("Tessora::ManipulationGraphView", "Add irradiation action"), "transmit"},
    {Kind::Reverse, QT_TRANSLATE_NOOP("Tessora::ManipulationGraphView", "Add reverse action"),
     "arrow_rotate_clockwise"},
};

} // namespace

QHash<const ManipulationAction*, EDGAction*> drawActionGraph(QGraphicsScene* scene,
                                                             ManipulationAction* root)
{
    QHash<const ManipulationAction*, EDGAction*> nodes;
    const ActionGraphLayout layout = ActionGraphLayout::of(root);
    for (const ActionGraphLayout::Node& placed : layout.nodes) {
        auto* node = new EDGAction(placed.action);
        node->setLabel(actionCaption(placed.action->kind()));
        node->setPos(placed.position);
        scene->addItem(node);
        nodes.insert(placed.action, node);
        if (placed.consumer) {
            // Edges pass under the nodes.
            QGraphicsLineItem* edge = scene->addLine(
                QLineF(nodes.value(placed.consumer)->pos(), placed.position), QPen(Qt::black, 1));
            edge->setZValue(-1);
        }
    }
    if (EDGAction* rootNode = nodes.value(root))
        rootNode->setOutlineColor(Qt::red);
    return nodes;
}

ManipulationGraphView::ManipulationGraphView(Manipulation* manipulation, DB* db, QWidget* parent)
    : ZoomGraphicsView(parent, true), m_manipulation(manipulation), m_db(db)
{
    setContextMenuPolicy(Qt::ActionsContextMenu);
    createActions();
    connect(scene(), &QGraphicsScene::selectionChanged, this,
            &ManipulationGraphView::updateActions);
    updateActions();
    rebuild();
}

ManipulationGraphView::~ManipulationGraphView()
{
    // The scene outlives this part of the view.
    disconnect(scene(), nullptr, this, nullptr);
}

void ManipulationGraphView::createActions()
{
    for (const AddCommand& command : AddCommands) {
        auto* action = new QAction(silkIcon(command.icon), tr(command.caption), this);
        const Kind kind = command.kind;
        connect(action, &QAction::triggered, this, [this, kind] { addAction2SelecNode(kind); });
        m_addActions.append(action);
    }
    m_deleteAction = new QAction(silkIcon("delete"), tr("Delete selection"), this);
    connect(m_deleteAction, &QAction::triggered, this, &ManipulationGraphView::deleteSelection);
    bindDeleteKey(m_deleteAction);
}

void ManipulationGraphView::clear()
{
    scene()->clear();
    m_nodes.clear();
    m_manipulation = nullptr;
}

void ManipulationGraphView::setManipulation(Manipulation* manipulation)
{
    scene()->clear();
    m_nodes.clear();
    m_manipulation = manipulation;
    rebuild();
}

void ManipulationGraphView::rebuild()
{
    scene()->clear();
    m_nodes.clear();
    if (!m_manipulation)
        return;
    m_nodes = drawActionGraph(scene(), m_manipulation->rootAction());
    fitView();
}

QList<EDGAction*> ManipulationGraphView::selectedNodes() const
{
    QList<EDGAction*> nodes;
    for (QGraphicsItem* item : scene()->selectedItems()) {
        if (item->type() == EDGAction::Type)
            nodes.append(static_cast<EDGAction*>(item));
    }
    return nodes;
}

EDGAction* ManipulationGraphView::selectedNode() const
{
    const QList<EDGAction*> nodes = selectedNodes();
    return nodes.size() == 1 ? nodes.first() : nullptr;
}

ManipulationAction* ManipulationGraphView::selectedAction() const
{
    const EDGAction* node = selectedNode();
    return node ? node->action() : nullptr;
}

void ManipulationGraphView::selectAction(ManipulationAction* action)
{
    scene()->clearSelection();
    if (EDGAction* node = m_nodes.value(action))
        node->setSelected(true);
}

void ManipulationGraphView::updateActions()
{
    for (QAction* action : actions())
        removeAction(action);
    const QList<EDGAction*> nodes = selectedNodes();
    if (nodes.isEmpty()) {
        addAction(saveImageAction());
    } else if (nodes.size() == 1) {
        addActions(m_addActions);
        addAction(m_deleteAction);
    } else {
        addAction(m_deleteAction);
    }
    emit signActionSelecChanged(selectedAction());
}

void ManipulationGraphView::addAction2SelecNode(Kind kind)
{
    EDGAction* selected = selectedNode();
    if (!m_manipulation || !selected)
        return;
    ManipulationAction* added = addActionAfter(*m_manipulation, kind, selected->action(), m_db);
    rebuild();
    emit signManipulationGraphChanged();
    if (EDGAction* node = m_nodes.value(added))
        node->setSelected(true);
}

void ManipulationGraphView::deleteSelection()
{
    if (!m_manipulation)
        return;
    QList<ManipulationAction*> doomed;
    for (const EDGAction* node : selectedNodes())
        doomed.append(node->action());
    scene()->clearSelection();
    // The model refuses what it cannot take out (a selector); that stays.
    removeActions(*m_manipulation, doomed);
    rebuild();
    emit signManipulationGraphChanged();
}

} // namespace Tessora
