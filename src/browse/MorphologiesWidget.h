#pragma once

#include "ElementListWidget.h"

namespace Tessora {

// The Morphologies tab.
class MorphologiesWidget : public ElementListWidget
{
    Q_OBJECT

public:
    explicit MorphologiesWidget(DB* db, QWidget* parent = nullptr);

public slots:
    void newMorphology();
    int copyMorphology(int id);
    void editMorphology(int id);
    void deleteMorphology(int id);
};

} // namespace Tessora
