#include "PublicationsWidget.h"

namespace Tessora {

PublicationsWidget::PublicationsWidget(DB* db, QWidget* parent)
    : ElementListWidget(ListKind::at(ListKind::Publications), db, parent)
{
}

void PublicationsWidget::newPublication()
{
    newElement();
}

int PublicationsWidget::copyPublication(int id)
{
    return copyElement(id);
}

void PublicationsWidget::editPublication(int id)
{
    editElement(id);
}

void PublicationsWidget::deletePublication(int id)
{
    deleteElement(id);
}

} // namespace Tessora
