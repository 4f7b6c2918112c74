#include "Digit.h"

#include "Link.h"

namespace Tessora {

Digit::Digit(Link* link, double dist, double ang, int numBones, bool reversed)
    : m_data("Digit"), m_link(link), m_dist(dist), m_ang(ang), m_numBones(numBones),
      m_reversed(reversed)
{
}

Digit::Digit(Link* link, DBElementData& linkData) : m_data("Digit", linkData), m_link(link)
{
    m_dist = m_data.value(2).toDouble();
    m_ang = m_data.value(3).toDouble();
    m_numBones = m_data.value(4).toInt();
    m_reversed = m_data.value(5).toBool();
    m_data.releaseQueries();
}

Digit::Digit(const Digit& other, Link* link, bool keepIds)
    : m_data(other.m_data, keepIds), m_link(link), m_dist(other.m_dist), m_ang(other.m_ang),
      m_numBones(other.m_numBones), m_reversed(other.m_reversed)
{
}

int Digit::save(DB* db)
{
    return m_data.saveRecord(db, {QStringLiteral("Link"), m_link},
                             {{QStringLiteral("Dist"), m_dist},
                              {QStringLiteral("Ang"), m_ang},
                              {QStringLiteral("NumBones"), m_numBones},
                              {QStringLiteral("Reversed"), int(m_reversed)}});
}

bool Digit::remove()
{
    return m_data.removeSelf();
}

bool Digit::isEqual(const Digit& other) const
{
    return m_dist == other.m_dist && m_ang == other.m_ang && m_numBones == other.m_numBones;
}

void Digit::setAng(double ang)
{
    m_ang = ang;
    if (m_link)
        m_link->resortDigit(this);
}

void Digit::detach()
{
    if (!m_link || !m_link->m_morphology || !m_link->m_digits.removeOne(this))
        return;
    m_link->m_data.markRemoved(this);
}

} // namespace Tessora
