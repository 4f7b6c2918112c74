#include "MorphologiesWidget.h"

namespace Tessora {

MorphologiesWidget::MorphologiesWidget(DB* db, QWidget* parent)
    : ElementListWidget(ListKind::at(ListKind::Morphologies), db, parent)
{
}

void MorphologiesWidget::deleteMorphology(int id)
{
    deleteElement(id);
}

} // namespace Tessora
