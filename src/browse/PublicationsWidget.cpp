#include "PublicationsWidget.h"

namespace Tessora {

PublicationsWidget::PublicationsWidget(DB* db, QWidget* parent)
    : ElementListWidget(ListKind::at(ListKind::Publications), db, parent)
{
}

void PublicationsWidget::deletePublication(int id)
{
    deleteElement(id);
}

} // namespace Tessora
