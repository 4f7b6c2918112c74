#pragma once

#include "ZoomGraphicsView.h"

namespace Tessora {

class Morphology;
class MorphologyItem;

// Shows the cartoon of one morphology, rebuilt whenever it changes.
class MorphologyView : public ZoomGraphicsView
{
    Q_OBJECT
public:
    explicit MorphologyView(QWidget* parent = nullptr);
    MorphologyView(Morphology* morphology, QWidget* parent = nullptr);

    Morphology* morphology() const { return m_morphology; }
    MorphologyItem* item() const { return m_item; }

public Q_SLOTS:
    void clear();
    void setMorphology(Morphology* morphology);
    void morphologyChanged();

private:
    void rebuild();

    Morphology* m_morphology = nullptr;
    MorphologyItem* m_item = nullptr;
};

} // namespace Tessora
