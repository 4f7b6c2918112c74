#pragma once

#include "AreaEdits.h"

#include <QString>
#include <functional>

namespace Tessora {

// Area and join edits applied at once and then reported, each with its name
// and whether it is one step of a drag, so that a dialog can put it on its
// undo stack.
class RecordedAreaEdits : public AreaEdits
{
public:
    using Record = std::function<void(const QString& text, bool dragStep)>;

    explicit RecordedAreaEdits(Record record);

    void addSquare(ManipulationAction* action) override;
    void addPointAfter(ManipulationAction* action, int index) override;
    void removePoints(ManipulationAction* action, const QList<ActionAreaPoint*>& points) override;
    void movePoint(ActionAreaPoint* point, const QPointF& position) override;
    void placeGraft(RelocateAction* relocate, const QPointF& position,
                    double rotationDegrees) override;
    void reverseGraft(RelocateAction* relocate, const QPointF& position) override;
    void placeJoin(JoinAction* join, const QPointF& position, double rotationDegrees) override;

private:
    Record m_record;
};

} // namespace Tessora
