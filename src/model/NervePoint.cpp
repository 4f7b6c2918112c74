#include "NervePoint.h"

#include "MorphologyRows.h"
#include "Nerve.h"

namespace Tessora {

NervePoint::NervePoint(Nerve* nerve, NervePoint* parent, double dist, double ang)
    : m_data("NervePoint"), m_nerve(nerve), m_parent(parent), m_dist(dist), m_ang(ang)
{
}

NervePoint::NervePoint(Nerve* nerve, NervePoint* parent, DBElementData& parentData, int rootId,
                       const MorphologyRows& rows)
    : m_data("NervePoint", parentData), m_nerve(nerve), m_parent(parent)
{
    // Every point has one parent, so the only point a walk down the tree can
    // meet again is the one it started from: its ParentPoint chain is a loop.
    if (parent && m_data.id() == rootId) {
        m_data.releaseQueries();
        return;
    }
    m_dist = m_data.value(2).toDouble();
    m_ang = m_data.value(3).toDouble();
    loadChildren(rootId, rows);
}

NervePoint::NervePoint(const NervePoint& other, Nerve* nerve, NervePoint* parent, bool keepIds)
    : m_data(other.m_data, keepIds), m_nerve(nerve), m_parent(parent), m_dist(other.m_dist),
      m_ang(other.m_ang)
{
    m_children.reserve(other.m_children.size());
    for (const NervePoint* child : other.m_children)
        m_children.append(new NervePoint(*child, nerve, this, keepIds));
}

NervePoint::~NervePoint()
{
    qDeleteAll(m_children);
}

void NervePoint::loadChildren(int rootId, const MorphologyRows& rows)
{
    m_data.selectRows(rows.pointsByParent().rowsOf(id()));
    while (m_data.nextChild()) {
        auto* child = new NervePoint(m_nerve, this, m_data, rootId, rows);
        if (child->id() == rootId) {
            child->m_data.reportProblem(QStringLiteral("ParentPoint chain forms a loop"));
            delete child;
            continue;
        }
        m_children.append(child);
    }
    m_data.releaseQueries();
}

int NervePoint::save(DB* db)
{
    bool ok = m_data.beginSave(db);
    ok = m_data.saveRowWithParent(
             {QStringLiteral("ParentPoint"), m_parent},
             {{QStringLiteral("Dist"), m_dist}, {QStringLiteral("Ang"), m_ang}}) &&
         ok;
    ok = m_data.saveAll(m_children) && ok;
    m_data.endSave(ok);
    return m_data.id();
}

bool NervePoint::remove()
{
    m_data.beginRemove();
    bool ok = m_data.purgeRemoved();
    ok = DBElementData::removeAll(m_children) && ok;
    ok = m_data.deleteRow() && ok;
    m_data.endRemove(ok);
    return ok;
}

bool NervePoint::isEqual(const NervePoint& other) const
{
    if (m_dist != other.m_dist || m_ang != other.m_ang ||
        m_children.size() != other.m_children.size())
        return false;
    for (qsizetype i = 0; i < m_children.size(); ++i)
        if (!m_children.at(i)->isEqual(*other.m_children.at(i)))
            return false;
    return true;
}

NervePoint* NervePoint::addChild(double dist, double ang)
{
    auto* child = new NervePoint(m_nerve, this, dist, ang);
    m_children.append(child);
    return child;
}

void NervePoint::removePoint()
{
    const QList<NervePoint*> children = m_children;
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        (*it)->removePoint();
    if (m_parent) {
        if (m_parent->m_children.removeOne(this))
            m_parent->m_data.markRemoved(this);
    } else if (m_nerve) {
        m_nerve->detach();
    }
}

} // namespace Tessora
