#pragma once

#include "ElementListWidget.h"

namespace Tessora {

// The Species tab.
class SpeciesWidget : public ElementListWidget
{
    Q_OBJECT

public:
    explicit SpeciesWidget(DB* db, QWidget* parent = nullptr);

public slots:
    void newSpecies();
    int copySpecies(int id);
    void editSpecies(int id);
    void deleteSpecies(int id);
};

} // namespace Tessora
