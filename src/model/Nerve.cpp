#include "Nerve.h"

#include "Link.h"
#include "MorphologyRows.h"
#include "NervePoint.h"

namespace Tessora {

Nerve::Nerve(Link* link, double dist, double ang)
    : m_data("Nerve"), m_link(link), m_rootPoint(new NervePoint(this, nullptr, dist, ang))
{
}

Nerve::Nerve(Link* link, DBElementData& linkData, const MorphologyRows& rows)
    : m_data("Nerve", linkData), m_link(link)
{
    const QVariant root = m_data.value(2);
    m_data.selectRows(rows.pointsById().rowsOf(root.toInt()));
    if (m_data.nextChild())
        m_rootPoint = new NervePoint(this, nullptr, m_data, root.toInt(), rows);
    else
        m_data.reportMissing("RootPoint", root);
    m_data.releaseQueries();
}

Nerve::Nerve(const Nerve& other, Link* link, bool keepIds)
    : m_data(other.m_data, keepIds), m_link(link),
      m_rootPoint(other.m_rootPoint ? new NervePoint(*other.m_rootPoint, this, nullptr, keepIds)
                                    : nullptr)
{
}

Nerve::~Nerve()
{
    delete m_rootPoint;
}

int Nerve::save(DB* db)
{
    return m_data.saveRecord(db, {QStringLiteral("Link"), m_link},
                             {{QStringLiteral("RootPoint"), m_rootPoint}}, {});
}

bool Nerve::remove()
{
    m_data.beginRemove();
    bool ok = m_data.purgeRemoved();
    // The nerve's row refers to its root point: it goes first.
    ok = m_data.deleteRow() && ok;
    if (m_rootPoint)
        ok = m_rootPoint->remove() && ok;
    m_data.endRemove(ok);
    return ok;
}

bool Nerve::isEqual(const Nerve& other) const
{
    if (!m_rootPoint || !other.m_rootPoint)
        return m_rootPoint == other.m_rootPoint;
    return m_rootPoint->isEqual(*other.m_rootPoint);
}

void Nerve::detach()
{
    if (!m_link || !m_link->m_morphology || !m_link->m_nerves.removeOne(this))
        return;
    m_link->m_data.markRemoved(this);
}

} // namespace Tessora
