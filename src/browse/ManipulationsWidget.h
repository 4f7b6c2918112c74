#pragma once

#include "ElementListWidget.h"

namespace Tessora {

// The Manipulations tab.
class ManipulationsWidget : public ElementListWidget
{
    Q_OBJECT

public:
    explicit ManipulationsWidget(DB* db, QWidget* parent = nullptr);

public slots:
    void newManipulation();
    int copyManipulation(int id);
    void editManipulation(int id);
    void deleteManipulation(int id);
};

} // namespace Tessora
