#include "ExperimentsWidget.h"

namespace Tessora {

ExperimentsWidget::ExperimentsWidget(DB* db, QWidget* parent)
    : ElementListWidget(ListKind::at(ListKind::Experiments), db, parent)
{
}

void ExperimentsWidget::deleteExperiment(int id)
{
    deleteElement(id);
}

} // namespace Tessora
