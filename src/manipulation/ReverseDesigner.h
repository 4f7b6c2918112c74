#pragma once

#include "ManipulationItem.h"
#include "ZoomGraphicsView.h"

namespace Tessora {

class ReverseAction;

// The designer of a reverse action, which has nothing to edit: it shows the
// reversed piece.
class ReverseDesigner : public ZoomGraphicsView
{
    Q_OBJECT

public:
    explicit ReverseDesigner(QWidget* parent = nullptr,
                             const CartoonBuilder& cartoons = morphologyCartoons());

    ReverseAction* reverseAction() const { return m_reverse; }
    ManipulationItem* item() const { return m_item; }

public slots:
    void setReverseAction(Tessora::ReverseAction* reverseAction);
    void clear();

private:
    CartoonBuilder m_cartoons;
    ReverseAction* m_reverse = nullptr;
    ManipulationItem* m_item = nullptr;
};

} // namespace Tessora
