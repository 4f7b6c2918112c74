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
    void deleteSpecies(int id);
};

} // namespace Tessora
