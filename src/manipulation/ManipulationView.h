#pragma once

#include "ZoomGraphicsView.h"

namespace Tessora {

class Manipulation;
class ManipulationItem;

// Shows the piece of limb a manipulation produces, built anew from its action
// tree whenever it is set or updated.
class ManipulationView : public ZoomGraphicsView
{
    Q_OBJECT

public:
    explicit ManipulationView(QWidget* parent = nullptr);
    ManipulationView(Manipulation* manipulation, QWidget* parent = nullptr);

    Manipulation* manipulation() const { return m_manipulation; }
    ManipulationItem* item() const { return m_item; }

public slots:
    // Shows the manipulation's product and fits the view to it.
    void setManipulation(Tessora::Manipulation* manipulation);
    // Rebuilds the product after a change, keeping the zoom.
    void updateManipulation();
    void clear();

private:
    void showProduct();

    Manipulation* m_manipulation = nullptr;
    ManipulationItem* m_item = nullptr;
};

} // namespace Tessora
