#include "TreatmentsWidget.h"

namespace Tessora {

TreatmentsWidget::TreatmentsWidget(DB* db, QWidget* parent)
    : ElementListWidget(ListKind::at(ListKind::Treatments), db, parent)
{
}

void TreatmentsWidget::newTreatment()
{
    newElement();
}

int TreatmentsWidget::copyTreatment(int id)
{
    return copyElement(id);
}

void TreatmentsWidget::editTreatment(int id)
{
    editElement(id);
}

void TreatmentsWidget::deleteTreatment(int id)
{
    deleteElement(id);
}

} // namespace Tessora
