#include "MorphologiesWidget.h"

namespace Tessora {

MorphologiesWidget::MorphologiesWidget(DB* db, QWidget* parent)
    : ElementListWidget(ListKind::at(ListKind::Morphologies), db, parent)
{
}

void MorphologiesWidget::newMorphology()
{
    newElement();
}

int MorphologiesWidget::copyMorphology(int id)
{
    return copyElement(id);
}

void MorphologiesWidget::editMorphology(int id)
{
    editElement(id);
}

void MorphologiesWidget::deleteMorphology(int id)
{
    deleteElement(id);
}

} // namespace Tessora
