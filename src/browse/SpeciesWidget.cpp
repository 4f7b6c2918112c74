#include "SpeciesWidget.h"

namespace Tessora {

SpeciesWidget::SpeciesWidget(DB* db, QWidget* parent)
    : ElementListWidget(ListKind::at(ListKind::Species), db, parent)
{
}

void SpeciesWidget::deleteSpecies(int id)
{
    deleteElement(id);
}

} // namespace Tessora
