#include "ActionAreaPoint.h"

#include <QtMath>

namespace Tessora {

namespace {

struct OwnerTables
{
    const char* owner;
    const char* point;
};

// Indexed by OwnerKind.
constexpr OwnerTables Tables[] = {
    {"RemoveAction", "RemoveActionAreaPoint"},
    {"CropAction", "CropActionAreaPoint"},
    {"IrradiationAction", "IrradiationActionAreaPoint"},
    {"RelocateAction", "RelocateActionAreaPoint"},
};

} // namespace

const char* ActionAreaPoint::ownerTable(OwnerKind kind)
{
    return Tables[int(kind)].owner;
}

const char* ActionAreaPoint::pointTable(OwnerKind kind)
{
    return Tables[int(kind)].point;
}

ActionAreaPoint::ActionAreaPoint(DBElement* owner, OwnerKind kind, int index)
    : m_owner(owner), m_kind(kind), m_pointInd(index), m_data(pointTable(kind))
{
}

ActionAreaPoint::ActionAreaPoint(DBElement* owner, OwnerKind kind, DBElementData& ownerData)
    : m_owner(owner), m_kind(kind), m_data(pointTable(kind), ownerData)
{
    m_pointInd = m_data.value(2).toInt();
    m_point = QPointF(m_data.value(3).toDouble(), m_data.value(4).toDouble());
    m_data.releaseQueries();
}

ActionAreaPoint::ActionAreaPoint(const ActionAreaPoint& other, DBElement* owner, bool keepIds)
    : m_owner(owner), m_kind(other.m_kind), m_pointInd(other.m_pointInd), m_point(other.m_point),
      m_data(other.m_data, keepIds)
{
}

int ActionAreaPoint::save(DB* db)
{
    return m_data.saveRecord(db, {QString::fromLatin1(ownerTable(m_kind)), m_owner},
                             {{QStringLiteral("PointInd"), m_pointInd},
                              {QStringLiteral("PointX"), m_point.x()},
                              {QStringLiteral("PointY"), m_point.y()}});
}

bool ActionAreaPoint::remove()
{
    return m_data.removeSelf();
}

bool ActionAreaPoint::isEqual(const ActionAreaPoint& other) const
{
    return m_pointInd == other.m_pointInd && qAbs(m_point.x() - other.m_point.x()) <= 1e-12 &&
           qAbs(m_point.y() - other.m_point.y()) <= 1e-12;
}

} // namespace Tessora
