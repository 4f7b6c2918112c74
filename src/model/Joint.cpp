#include "Joint.h"

#include "Angle.h"
#include "JointParam.h"
#include "Link.h"
#include "Morphology.h"
#include "MorphologyRows.h"

namespace Tessora {

Joint::Joint(Morphology* morphology) : m_data("Joint"), m_morphology(morphology)
{
    for (int i = 0; i < 4; ++i)
        m_params.append(new JointParam(this, i));
}

Joint::Joint(Morphology* morphology, DBElementData& morphologyData, const MorphologyRows& rows)
    : m_data("Joint", morphologyData), m_morphology(morphology)
{
    m_data.selectRows(rows.paramsByJoint().rowsOf(id()));
    while (m_data.nextChild())
        m_params.append(new JointParam(this, m_data));
    m_data.releaseQueries();
}

Joint::Joint(const Joint& other, Morphology* morphology, bool keepIds)
    : m_data(other.m_data, keepIds), m_morphology(morphology)
{
    m_params.reserve(other.m_params.size());
    for (const JointParam* param : other.m_params)
        m_params.append(new JointParam(*param, this, keepIds));
}

Joint::~Joint()
{
    qDeleteAll(m_params);
}

int Joint::save(DB* db)
{
    bool ok = m_data.beginSave(db);
    ok = m_data.saveRowWithParent({QStringLiteral("Morphology"), m_morphology}, {}) && ok;
    ok = m_data.saveAll(m_params) && ok;
    m_data.endSave(ok);
    return m_data.id();
}

bool Joint::remove()
{
    m_data.beginRemove();
    bool ok = m_data.purgeRemoved();
    ok = DBElementData::removeAll(m_params) && ok;
    ok = m_data.deleteRow() && ok;
    m_data.endRemove(ok);
    return ok;
}

bool Joint::isEqual(const Joint& other) const
{
    if (m_params.size() != other.m_params.size())
        return false;
    for (qsizetype i = 0; i < m_params.size(); ++i)
        if (m_params.at(i)->value() != other.m_params.at(i)->value())
            return false;
    return true;
}

Link* Joint::connectTo(LinkType* linkType, Joint* to, double dist, double ang, bool side,
                       bool reversed, bool inverted, int numBones)
{
    if (!m_morphology)
        return nullptr;
    return m_morphology->addLink(linkType, this, to, dist, ang, side, reversed, inverted, numBones);
}

void Joint::insertLink(Link* link, bool newLink)
{
    const double theta = link->angleAt(this);
    const qsizetype n = m_links.size();
    qsizetype e = 0;
    while (e < n && !(m_links.at(e)->angleAt(this) > theta))
        ++e;
    m_links.insert(e, link);
    if (!newLink)
        return;
    if (n == 0) {
        e = Angle::sector(theta, 4);
        removeParam(e);
    } else if (n == 1) {
        e = Angle::sector(theta, 2);
        removeParam(e);
    } else {
        e = insertNewParam(e);
    }
    renumberParams(e);
}

bool Joint::takeLink(Link* link)
{
    const qsizetype n = m_links.size();
    const double theta = link->angleAt(this);
    if (n == 0)
        return false;
    qsizetype e = 0;
    if (n == 1) {
        if (m_links.first() != link)
            return false;
        m_links.clear();
        e = insertNewParam(Angle::sector(theta, 4));
    } else if (n == 2) {
        if (!m_links.removeOne(link))
            return false;
        e = insertNewParam(Angle::sector(theta, 2));
    } else {
        e = m_links.indexOf(link);
        if (e < 0)
            return false;
        m_links.removeAt(e);
        removeParam(e);
    }
    renumberParams(e);
    return true;
}

void Joint::resortLink(Link* link, double angle)
{
    const qsizetype n = m_links.size();
    const qsizetype c = m_links.indexOf(link);
    if (n < 2 || c < 0)
        return;
    qsizetype d = c;
    while (d + 1 < n && m_links.at(d + 1)->angleAt(this) < angle)
        ++d;
    if (d == c)
        while (d > 0 && m_links.at(d - 1)->angleAt(this) > angle)
            --d;
    if (d == c)
        return;
    m_links.move(c, d);
    const double g = Angle::distance(angle, 0);
    const double h = Angle::distance(angle, m_links.at(c)->angleAt(this));
    if (h > g && c < m_params.size() && d < m_params.size()) {
        m_params.move(c, d);
        renumberParams(0);
    }
}

int Joint::insertNewParam(int index)
{
    // A damaged file may hold fewer parameters than its links need.
    const int at = qBound(0, index, int(m_params.size()));
    m_params.insert(at, new JointParam(this, at));
    return at;
}

void Joint::removeParam(int index)
{
    if (index < 0 || index >= m_params.size())
        return;
    m_data.markRemoved(m_params.takeAt(index));
}

void Joint::renumberParams(int from)
{
    for (qsizetype i = qMax(0, from); i < m_params.size(); ++i)
        m_params.at(i)->setParamInd(int(i));
}

} // namespace Tessora
