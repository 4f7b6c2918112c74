#include "ManipulationsWidget.h"

namespace Tessora {

ManipulationsWidget::ManipulationsWidget(DB* db, QWidget* parent)
    : ElementListWidget(ListKind::at(ListKind::Manipulations), db, parent)
{
}

void ManipulationsWidget::newManipulation()
{
    newElement();
}

int ManipulationsWidget::copyManipulation(int id)
{
    return copyElement(id);
}

void ManipulationsWidget::editManipulation(int id)
{
    editElement(id);
}

void ManipulationsWidget::deleteManipulation(int id)
{
    deleteElement(id);
}

} // namespace Tessora
