#include "SpeciesWidget.h"

namespace Tessora {

SpeciesWidget::SpeciesWidget(DB* db, QWidget* parent)
    : ElementListWidget(ListKind::at(ListKind::Species), db, parent)
{
}

void SpeciesWidget::newSpecies()
{
    newElement();
}

int SpeciesWidget::copySpecies(int id)
{
    return copyElement(id);
}

void SpeciesWidget::editSpecies(int id)
{
    editElement(id);
}

void SpeciesWidget::deleteSpecies(int id)
{
    deleteElement(id);
}

} // namespace Tessora
