#include "TreatmentsWidget.h"

namespace Tessora {

TreatmentsWidget::TreatmentsWidget(DB* db, QWidget* parent)
    : ElementListWidget(ListKind::at(ListKind::Treatments), db, parent)
{
}

void TreatmentsWidget::deleteTreatment(int id)
{
    deleteElement(id);
}

} // namespace Tessora
