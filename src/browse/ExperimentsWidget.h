#pragma once

#include "ElementListWidget.h"

namespace Tessora {

// The Experiments tab.
class ExperimentsWidget : public ElementListWidget
{
    Q_OBJECT

public:
    explicit ExperimentsWidget(DB* db, QWidget* parent = nullptr);

public slots:
    void newExperiment();
    int copyExperiment(int id);
    void editExperiment(int id);
    void deleteExperiment(int id);
};

} // namespace Tessora
