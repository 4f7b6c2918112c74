#include "MGLink.h"

#include "Catalogue.h"
#include "Link.h"
#include "LinkType.h"
#include "MGDigit.h"
#include "MGJoint.h"
#include "MGNerve.h"
#include "MGStyle.h"
#include "MorphoGraphEditing.h"
#include "MorphoGraphView.h"

#include <QPainter>

namespace Tessora {

namespace {

constexpr double Radius = MorphoGraphEditing::LinkRadius;
const QRectF Circle(-Radius, -Radius, 2 * Radius, 2 * Radius);
const QRectF CaptionRect(-22, -22, 44, 44);

} // namespace

MGLink::MGLink(MGJoint* from, MGJoint* to, Link* link, const QList<MGJoint*>& subJoints)
    : m_from(from), m_to(to), m_link(link)
{
    from->addLinkItem(this);
    to->addLinkItem(this);
    for (MGJoint* subJoint : subJoints) {
        m_subJoints.append(subJoint);
        m_subJointLines.append(QLineF());
        subJoint->setHostLink(this);
    }
    setZValue(-1);
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable | ItemSendsGeometryChanges);
    updateLabel();
    updateGeometry();
}

MGLink::~MGLink()
{
    // Digits and nerves leave the lists of this item as they go.
    while (!m_digits.isEmpty())
        delete m_digits.first();
    while (!m_nerves.isEmpty())
        delete m_nerves.first();
    m_from->removeLinkItem(this);
    m_to->removeLinkItem(this);
    for (MGJoint* subJoint : std::as_const(m_subJoints))
        subJoint->clearHostLink();
}

MGJoint* MGLink::otherJointItem(const MGJoint* joint) const
{
    if (joint == m_from)
        return m_to;
    return joint == m_to ? m_from : nullptr;
}

void MGLink::updateLabel()
{
    const LinkType* type = m_link->linkType();
    m_caption = type ? type->name() : QString();
    if (m_link->numBones() != Catalogue::defaultNumBones(type ? type->id() : 0))
        m_caption += QStringLiteral(" %1b").arg(m_link->numBones());
}

void MGLink::updateGeometry()
{
    const QPointF p1 = m_from->pos();
    const QPointF p2 = m_to->pos();
    QList<QPointF> subJoints;
    for (const MGJoint* subJoint : std::as_const(m_subJoints))
        subJoints.append(subJoint->pos());
    // While the view lays out stored records, the records are what the
    // picture shows: writing them back would only add rounding.
    if (!m_from->view()->isLayingOut())
        MorphoGraphEditing::setLinkEnds(m_link, p1, p2, subJoints);

    const QPointF centre = (p1 + p2) / 2;
    prepareGeometryChange();
    m_updating = true;
    setPos(centre);
    m_updating = false;
    m_mainLine = MorphoGraphEditing::linkLine(p1, p2);
    for (qsizetype k = 0; k < m_subJoints.size(); ++k)
        m_subJointLines[k] = QLineF(QPointF(), subJoints.at(k) - centre);
    for (MGDigit* digit : std::as_const(m_digits))
        digit->updatePosition();
}

void MGLink::refresh()
{
    updateLabel();
    update();
    for (MGDigit* digit : std::as_const(m_digits))
        digit->updatePosition();
    for (MGNerve* nerve : std::as_const(m_nerves))
        nerve->updatePosition();
}

void MGLink::attachSubJointItem(MGJoint* joint)
{
    prepareGeometryChange();
    m_subJoints.append(joint);
    m_subJointLines.append(QLineF(QPointF(), joint->pos() - pos()));
    joint->setHostLink(this);
    update();
}

void MGLink::detachSubJointItem(MGJoint* joint)
{
    const qsizetype index = m_subJoints.indexOf(joint);
    if (index < 0)
        return;
    prepareGeometryChange();
    m_subJoints.removeAt(index);
    m_subJointLines.removeAt(index);
}

QRectF MGLink::boundingRect() const
{
    return MorphoGraphEditing::linkBounds(m_mainLine, m_subJointLines);
}

QPainterPath MGLink::shape() const
{
    QPainterPath path;
    path.addEllipse(Circle);
    for (const QLineF& line : QList<QLineF>{m_mainLine} + m_subJointLines) {
        path.moveTo(line.p1());
        path.lineTo(line.p2());
    }
    return path;
}

void MGLink::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->setPen(
        MGStyle::outlinePen(m_link->inverted() ? QColor(0, 128, 128) : QColor(0, 0, 255), option));
    painter->setBrush(m_link->reversed() ? QColor(160, 160, 164) : QColor(Qt::white));
    painter->drawLine(m_mainLine);
    for (const QLineF& line : std::as_const(m_subJointLines))
        painter->drawLine(line);
    painter->drawEllipse(Circle);

    const int wrap = m_caption.contains(QLatin1Char(' ')) ? Qt::TextWordWrap : Qt::TextWrapAnywhere;
    MGStyle::drawUprightText(painter, CaptionRect, m_caption,
                             m_link->side() ? QColor(0, 128, 0) : QColor(255, 0, 0), wrap,
                             MGStyle::LinkCaptionPixels);
}

QVariant MGLink::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionChange && !m_updating)
        return pos();
    return QGraphicsItem::itemChange(change, value);
}

} // namespace Tessora
