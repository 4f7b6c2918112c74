#pragma once

#include "ElementListWidget.h"

namespace Tessora {

// The Publications tab.
class PublicationsWidget : public ElementListWidget
{
    Q_OBJECT

public:
    explicit PublicationsWidget(DB* db, QWidget* parent = nullptr);

public slots:
    void newPublication();
    int copyPublication(int id);
    void editPublication(int id);
    void deletePublication(int id);
};

} // namespace Tessora
