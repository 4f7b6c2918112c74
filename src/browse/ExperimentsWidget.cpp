#include "ExperimentsWidget.h"

namespace Tessora {

ExperimentsWidget::ExperimentsWidget(DB* db, QWidget* parent)
    : ElementListWidget(ListKind::at(ListKind::Experiments), db, parent)
{
}

void ExperimentsWidget::newExperiment()
{
    newElement();
}

int ExperimentsWidget::copyExperiment(int id)
{
    return copyElement(id);
}

void ExperimentsWidget::editExperiment(int id)
{
    editElement(id);
}

void ExperimentsWidget::deleteExperiment(int id)
{
    deleteElement(id);
}

} // namespace Tessora
