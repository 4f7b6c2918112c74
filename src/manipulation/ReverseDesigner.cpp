#include "ReverseDesigner.h"

#include "ReverseAction.h"

#include <QGraphicsScene>

namespace Tessora {

ReverseDesigner::ReverseDesigner(QWidget* parent, const CartoonBuilder& cartoons)
    : ZoomGraphicsView(parent, true), m_cartoons(cartoons)
{
}

void ReverseDesigner::setReverseAction(ReverseAction* reverseAction)
{
    clear();
    m_reverse = reverseAction;
    if (!reverseAction)
        return;
    m_item = new ManipulationItem(reverseAction, m_cartoons);
    m_item->setZValue(-1);
    scene()->addItem(m_item);
    fitView();
}

void ReverseDesigner::clear()
{
    delete m_item;
    m_item = nullptr;
    m_reverse = nullptr;
}

} // namespace Tessora
