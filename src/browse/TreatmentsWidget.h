#pragma once

#include "ElementListWidget.h"

namespace Tessora {

// The Treatments tab.
class TreatmentsWidget : public ElementListWidget
{
    Q_OBJECT

public:
    explicit TreatmentsWidget(DB* db, QWidget* parent = nullptr);

public slots:
    void newTreatment();
    int copyTreatment(int id);
    void editTreatment(int id);
    void deleteTreatment(int id);
};

} // namespace Tessora
