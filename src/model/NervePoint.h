#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QList>

namespace Tessora {

class MorphologyRows;
class Nerve;

// A point of a nerve tree; the root has no parent point. Points do not refer
// to their nerve in the file.
class NervePoint : public DBElement
{
public:
    NervePoint(Nerve* nerve, NervePoint* parent, double dist, double ang);
    // Loads the point on which parentData's child walk stands, and its
    // subtree; rootId is the nerve's root point.
    NervePoint(Nerve* nerve, NervePoint* parent, DBElementData& parentData, int rootId,
               const MorphologyRows& rows);
    NervePoint(const NervePoint& other, Nerve* nerve, NervePoint* parent, bool keepIds);
    ~NervePoint() override;

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    virtual bool isEqual(const NervePoint& other) const;

    Nerve* nerve() const { return m_nerve; }
    NervePoint* parentPoint() const { return m_parent; }
    double dist() const { return m_dist; }
    void setDist(double dist) { m_dist = dist; }
    double ang() const { return m_ang; }
    void setAng(double ang) { m_ang = ang; }
    const QList<NervePoint*>& children() const { return m_children; }
    const DBElementData& data() const { return m_data; }

    NervePoint* addChild(double dist, double ang);
    // Removes the subtree; removing the root removes the whole nerve.
    void removePoint();

    // This point and every point below it, each before its children and
    // children in their order. Trees of a file may be as deep as it likes, so
    // code that visits them walks this list instead of recursing.
    QList<NervePoint*> subtree();
    QList<const NervePoint*> subtree() const;

private:
    friend class MorphologySnapshot;
    enum class OwnRowOnly
    {
    };
    // Loads only the point on which parentData's child walk stands.
    NervePoint(Nerve* nerve, NervePoint* parent, DBElementData& parentData, OwnRowOnly);
    // Copies only the point itself.
    NervePoint(const NervePoint& other, Nerve* nerve, NervePoint* parent, bool keepIds, OwnRowOnly);
    void loadSubtree(int rootId, const MorphologyRows& rows);
    // Like subtree(), with the points removed in memory and their subtrees.
    QList<NervePoint*> subtreeWithRemoved();
    bool saveOwnRow();
    // Leaves the parent's children for its removed elements, or for the root,
    // takes the nerve off its link.
    void detachFromParent();

    DBElementData m_data;
    Nerve* m_nerve;
    NervePoint* m_parent;
    double m_dist = 0;
    double m_ang = 0;
    QList<NervePoint*> m_children;
};

} // namespace Tessora
