#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QPointF>

namespace Tessora {

// One vertex of the polygon of an area action. The owner is the action
// (RemoveAction, CropAction, IrradiationAction or RelocateAction) and decides
// both the parent column and the point's own table.
class ActionAreaPoint : public DBElement
{
public:
    enum class OwnerKind
    {
        Remove,
        Crop,
        Irradiation,
        Relocate
    };

    // A new point (0, 0) at index.
    ActionAreaPoint(DBElement* owner, OwnerKind kind, int index);
    // Loaded from the row on which the owner's child cursor stands.
    ActionAreaPoint(DBElement* owner, OwnerKind kind, DBElementData& ownerData);
    ActionAreaPoint(const ActionAreaPoint& other, DBElement* owner, bool keepIds);

    // "RemoveAction", ... and "RemoveActionAreaPoint", ... for a kind.
    static const char* ownerTable(OwnerKind kind);
    static const char* pointTable(OwnerKind kind);

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    bool isEqual(const ActionAreaPoint& other) const;

    DBElement* owner() const { return m_owner; }
    OwnerKind ownerKind() const { return m_kind; }
    int pointInd() const { return m_pointInd; }
    void setPointInd(int index) { m_pointInd = index; }
    QPointF point() const { return m_point; }
    void setPoint(const QPointF& point) { m_point = point; }
    const DBElementData& data() const { return m_data; }

private:
    DBElement* m_owner;
    OwnerKind m_kind;
    int m_pointInd = 0;
    QPointF m_point;
    DBElementData m_data;
};

} // namespace Tessora
