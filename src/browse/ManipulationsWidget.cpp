#include "ManipulationsWidget.h"

namespace Tessora {

ManipulationsWidget::ManipulationsWidget(DB* db, QWidget* parent)
    : ElementListWidget(ListKind::at(ListKind::Manipulations), db, parent)
{
}

void ManipulationsWidget::deleteManipulation(int id)
{
    deleteElement(id);
}

} // namespace Tessora
