/*
 * Shows a manipulation's product in a zoomable view, clearing the scene and building a new
 * ManipulationItem each time the manipulation is set or updated. Both setManipulation and
 * updateManipulation rebuild the product and then call fitView. clear empties the scene and
 * forgets the manipulation.
 */
#include "ManipulationView.h"

#include "GeometryLimits.h"
#include "Manipulation.h"
#include "ManipulationItem.h"

#include <QGraphicsScene>

namespace Tessora {

ManipulationView::ManipulationView(QWidget* parent) : ZoomGraphicsView(parent, true)
{
    setFillsView(true);
}

ManipulationView::ManipulationView(Manipulation* manipulation, QWidget* parent)
    : ZoomGraphicsView(parent, true)
{
    setFillsView(true);
    setManipulation(manipulation);
}

void ManipulationView::setManipulation(Manipulation* manipulation)
{
    m_manipulation = manipulation;
    showProduct();
    fitView();
}

void ManipulationView::updateManipulation()
{
    showProduct();
    fitView();
}

void ManipulationView::clear()
{
    scene()->clear();
    m_manipulation = nullptr;
    m_item = nullptr;
}

// The product is a snapshot: a change means a new one.
void ManipulationView::showProduct()
{
    scene()->clear();
    // Clearing the scene deletes the previous item, so m_item must not keep pointing at it.
    m_item = nullptr;
    // Nothing is shown without a manipulation, without a root action, or while GeometryLimits
    // reports any problem; m_item then stays null.
    if (!m_manipulation || !m_manipulation->rootAction() ||
        !GeometryLimits::problems(*m_manipulation).isEmpty())
        return;
    m_item = new ManipulationItem(m_manipulation->rootAction());
    scene()->addItem(m_item);
}

} // namespace Tessora
