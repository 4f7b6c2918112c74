#include "RecordedAreaEdits.h"

#include <QCoreApplication>
#include <utility>

namespace Tessora {

namespace {

QString text(const char* source)
{
    return QCoreApplication::translate("Tessora::RecordedAreaEdits", source);
}

} // namespace

RecordedAreaEdits::RecordedAreaEdits(Record record) : m_record(std::move(record)) {}

void RecordedAreaEdits::addSquare(ManipulationAction* action)
{
    AreaEdits::addSquare(action);
    m_record(text(QT_TRANSLATE_NOOP("Tessora::RecordedAreaEdits", "Create square")), false);
}

void RecordedAreaEdits::addPointAfter(ManipulationAction* action, int index)
{
    AreaEdits::addPointAfter(action, index);
    m_record(text(QT_TRANSLATE_NOOP("Tessora::RecordedAreaEdits", "Add point")), false);
}

void RecordedAreaEdits::removePoints(ManipulationAction* action,
                                     const QList<ActionAreaPoint*>& points)
{
    AreaEdits::removePoints(action, points);
    m_record(text(QT_TRANSLATE_NOOP("Tessora::RecordedAreaEdits", "Remove points")), false);
}

void RecordedAreaEdits::movePoint(ActionAreaPoint* point, const QPointF& position)
{
    AreaEdits::movePoint(point, position);
    m_record(text(QT_TRANSLATE_NOOP("Tessora::RecordedAreaEdits", "Move point")), true);
}

void RecordedAreaEdits::placeGraft(RelocateAction* relocate, const QPointF& position,
                                   double rotationDegrees)
{
    AreaEdits::placeGraft(relocate, position, rotationDegrees);
    m_record(text(QT_TRANSLATE_NOOP("Tessora::RecordedAreaEdits", "Place graft")), true);
}

void RecordedAreaEdits::reverseGraft(RelocateAction* relocate, const QPointF& position)
{
    AreaEdits::reverseGraft(relocate, position);
    m_record(text(QT_TRANSLATE_NOOP("Tessora::RecordedAreaEdits", "Reverse graft")), false);
}

void RecordedAreaEdits::placeJoin(JoinAction* join, const QPointF& position, double rotationDegrees)
{
    AreaEdits::placeJoin(join, position, rotationDegrees);
    m_record(text(QT_TRANSLATE_NOOP("Tessora::RecordedAreaEdits", "Place piece")), true);
}

} // namespace Tessora
