#include "Link.h"

#include "Angle.h"
#include "Catalogue.h"
#include "Digit.h"
#include "Joint.h"
#include "LinkSubJoint.h"
#include "LinkType.h"
#include "Morphology.h"
#include "MorphologyRows.h"
#include "Nerve.h"

namespace Tessora {

Link::Link(LinkType* linkType, Joint* from, Joint* to, double dist, double ang, bool side,
           bool reversed, bool inverted, int numBones)
    : m_data("Link"), m_linkType(linkType), m_morphology(from ? from->morphology() : nullptr),
      m_from(from), m_to(to), m_dist(dist), m_ang(Angle::reduced(ang)), m_side(side),
      m_reversed(reversed), m_inverted(inverted), m_numBones(numBones)
{
    registerWithJoints(true);
}

Link::Link(Morphology* morphology, DBElementData& morphologyData, const JointsById& joints,
           const MorphologyRows& rows)
    : m_data("Link", morphologyData), m_morphology(morphology)
{
    const QVariant type = m_data.value(1);
    m_linkType = Catalogue::linkType(type.toInt());
    if (!m_linkType)
        m_data.reportMissing("Type", type);
    const QVariant from = m_data.value(2);
    m_from = joints.value(from.toInt());
    if (!m_from)
        m_data.reportMissing("FromJoint", from);
    const QVariant to = m_data.value(3);
    m_to = joints.value(to.toInt());
    if (!m_to)
        m_data.reportMissing("ToJoint", to);
    m_dist = m_data.value(4).toDouble();
    m_ang = m_data.value(5).toDouble();
    m_side = m_data.value(6).toBool();
    m_reversed = m_data.value(7).toBool();
    m_inverted = m_data.value(8).toBool();
    m_numBones = m_data.value(9).toInt();

    m_data.selectRows(rows.digitsByLink().rowsOf(id()));
    while (m_data.nextChild())
        m_digits.append(new Digit(this, m_data));
    m_data.selectRows(rows.nervesByLink().rowsOf(id()));
    while (m_data.nextChild())
        m_nerves.append(new Nerve(this, m_data, rows));
    m_data.selectRows(rows.subJointsByLink().rowsOf(id()));
    while (m_data.nextChild())
        m_subJoints.append(new LinkSubJoint(this, m_data, joints));
    m_data.releaseQueries();
    registerWithJoints(false);
}

Link::Link(const Link& other, Morphology* morphology, const JointCopies& joints, bool keepIds)
    : m_data(other.m_data, keepIds), m_linkType(other.m_linkType), m_morphology(morphology),
      m_from(joints.value(other.m_from)), m_to(joints.value(other.m_to)), m_dist(other.m_dist),
      m_ang(other.m_ang), m_side(other.m_side), m_reversed(other.m_reversed),
      m_inverted(other.m_inverted), m_numBones(other.m_numBones)
{
    m_digits.reserve(other.m_digits.size());
    for (const Digit* digit : other.m_digits)
        m_digits.append(new Digit(*digit, this, keepIds));
    for (const Nerve* nerve : other.m_nerves)
        m_nerves.append(new Nerve(*nerve, this, keepIds));
    for (const LinkSubJoint* subJoint : other.m_subJoints)
        m_subJoints.append(new LinkSubJoint(*subJoint, this, joints, keepIds));
    registerWithJoints(false);
}

Link::~Link()
{
    qDeleteAll(m_digits);
    qDeleteAll(m_nerves);
    qDeleteAll(m_subJoints);
}

void Link::registerWithJoints(bool newLink)
{
    if (m_from)
        m_from->insertLink(this, newLink);
    if (m_to)
        m_to->insertLink(this, newLink);
}

int Link::save(DB* db)
{
    bool ok = m_data.beginSave(db);
    ok = m_data.saveRow({
             {QStringLiteral("Type"), m_linkType ? QVariant(m_linkType->id()) : QVariant()},
             {QStringLiteral("FromJoint"), m_from ? QVariant(m_from->id()) : QVariant()},
             {QStringLiteral("ToJoint"), m_to ? QVariant(m_to->id()) : QVariant()},
             {QStringLiteral("Dist"), m_dist},
             {QStringLiteral("Ang"), m_ang},
             {QStringLiteral("Side"), int(m_side)},
             {QStringLiteral("Reversed"), int(m_reversed)},
             {QStringLiteral("Inverted"), int(m_inverted)},
             {QStringLiteral("NumBones"), m_numBones},
         }) &&
         ok;
    ok = m_data.saveAll(m_digits) && ok;
    ok = m_data.saveAll(m_nerves) && ok;
    ok = m_data.saveAll(m_subJoints) && ok;
    m_data.endSave(ok);
    return m_data.id();
}

bool Link::remove()
{
    m_data.beginRemove();
    bool ok = m_data.purgeRemoved();
    ok = DBElementData::removeAll(m_digits) && ok;
    ok = DBElementData::removeAll(m_nerves) && ok;
    ok = DBElementData::removeAll(m_subJoints) && ok;
    ok = m_data.deleteRow() && ok;
    m_data.endRemove(ok);
    return ok;
}

bool Link::isEqual(const Link& other) const
{
    if (!Catalogue::sameEntry(m_linkType, other.m_linkType) || m_dist != other.m_dist ||
        m_ang != other.m_ang || m_side != other.m_side || m_reversed != other.m_reversed ||
        m_inverted != other.m_inverted || m_numBones != other.m_numBones ||
        m_digits.size() != other.m_digits.size() || m_nerves.size() != other.m_nerves.size() ||
        m_subJoints.size() != other.m_subJoints.size())
        return false;
    for (qsizetype i = 0; i < m_digits.size(); ++i)
        if (!m_digits.at(i)->isEqual(*other.m_digits.at(i)))
            return false;
    for (qsizetype i = 0; i < m_nerves.size(); ++i)
        if (!m_nerves.at(i)->isEqual(*other.m_nerves.at(i)))
            return false;
    for (qsizetype i = 0; i < m_subJoints.size(); ++i)
        if (!m_subJoints.at(i)->isEqual(*other.m_subJoints.at(i)))
            return false;
    return true;
}

void Link::setAng(double ang)
{
    m_ang = ang;
    if (m_from)
        m_from->resortLink(this, ang);
    if (m_to)
        m_to->resortLink(this, oppositeAngle(ang));
}

void Link::reverse(bool withDigits)
{
    m_reversed = !m_reversed;
    if (!withDigits)
        return;
    for (Digit* digit : std::as_const(m_digits)) {
        digit->m_reversed = !digit->m_reversed;
        digit->m_ang = 2 * m_ang - digit->m_ang;
    }
}

Joint* Link::otherJoint(const Joint* joint) const
{
    if (joint == m_from)
        return m_to;
    if (joint == m_to)
        return m_from;
    return nullptr;
}

double Link::angleAt(const Joint* joint) const
{
    return joint == m_from ? m_ang : oppositeAngle(m_ang);
}

double Link::oppositeAngle(double ang)
{
    return ang >= M_PI ? ang - M_PI : ang + M_PI;
}

Digit* Link::addDigit(double dist, double ang, int numBones)
{
    auto* digit = new Digit(this, dist, ang, numBones, m_reversed);
    qsizetype i = 0;
    while (i < m_digits.size() && !(m_digits.at(i)->ang() > ang))
        ++i;
    m_digits.insert(i, digit);
    return digit;
}

void Link::removeDigit(Digit* digit)
{
    if (digit && digit->m_link == this)
        digit->detach();
}

Nerve* Link::addNerve(double dist, double ang)
{
    auto* nerve = new Nerve(this, dist, ang);
    m_nerves.append(nerve);
    return nerve;
}

void Link::removeNerve(Nerve* nerve)
{
    if (nerve && nerve->m_link == this)
        nerve->detach();
}

LinkSubJoint* Link::addSubJoint(double dist, double ang, LinkType* linkType, double branchDist,
                                double branchAng, bool side, bool reversed, bool inverted,
                                int numBones)
{
    if (!m_morphology)
        return nullptr;
    Joint* start = m_morphology->addJoint();
    Joint* end = m_morphology->addJoint();
    m_morphology->addLink(linkType, start, end, branchDist, branchAng, side, reversed, inverted,
                          numBones);
    auto* subJoint = new LinkSubJoint(this, start, dist, ang);
    m_subJoints.append(subJoint);
    return subJoint;
}

void Link::removeSubJoint(LinkSubJoint* subJoint)
{
    if (subJoint && subJoint->m_link == this)
        subJoint->detach();
}

void Link::detach()
{
    m_morphology = nullptr;
    if (m_from)
        m_from->takeLink(this);
    if (m_to)
        m_to->takeLink(this);
    const QList<LinkSubJoint*> subJoints = m_subJoints;
    for (LinkSubJoint* subJoint : subJoints)
        subJoint->detach();
}

void Link::resortDigit(Digit* digit)
{
    const qsizetype n = m_digits.size();
    const qsizetype c = m_digits.indexOf(digit);
    if (n < 2 || c < 0)
        return;
    const double ang = digit->ang();
    qsizetype d = c;
    while (d + 1 < n && m_digits.at(d + 1)->ang() < ang)
        ++d;
    if (d == c)
        while (d > 0 && m_digits.at(d - 1)->ang() > ang)
            --d;
    m_digits.move(c, d);
}

} // namespace Tessora
