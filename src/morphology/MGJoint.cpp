#include "MGJoint.h"

#include "Joint.h"
#include "MGJointLever.h"
#include "MGLink.h"
#include "MGStyle.h"
#include "MorphoGraphEditing.h"
#include "MorphoGraphView.h"

#include <QPainter>
#include <optional>

namespace Tessora {

namespace {
constexpr double Radius = MorphoGraphEditing::JointRadius;
const QRectF Disc(-Radius, -Radius, 2 * Radius, 2 * Radius);
} // namespace

MGJoint::MGJoint(Joint* joint, MorphoGraphView* view) : m_joint(joint), m_view(view)
{
    setZValue(1);
    setFlags(ItemIsMovable | ItemIsSelectable | ItemIsFocusable | ItemSendsGeometryChanges);
    rebuildLevers();
    updateAttachedItems();
}

MGJoint::~MGJoint()
{
    m_dying = true;
    while (!m_links.isEmpty())
        delete m_links.first();
    if (m_hostLink)
        m_hostLink->detachSubJointItem(this);
}

void MGJoint::addLinkItem(MGLink* link)
{
    m_links.append(link);
    rebuildLevers();
}

void MGJoint::removeLinkItem(MGLink* link)
{
    m_links.removeOne(link);
    rebuildLevers();
}

void MGJoint::setHostLink(MGLink* link)
{
    m_hostLink = link;
    rebuildLevers();
    update();
}

void MGJoint::clearHostLink()
{
    m_hostLink = nullptr;
    rebuildLevers();
    update();
}

void MGJoint::rebuildLevers()
{
    // Levers are children: they go with the joint item anyway.
    if (m_dying || m_view->isClearing())
        return;
    qDeleteAll(m_levers);
    m_levers.clear();
    for (int i = 0; i < m_joint->params().size(); ++i)
        m_levers.append(new MGJointLever(this, i));
}

void MGJoint::updateLevers()
{
    for (MGJointLever* lever : std::as_const(m_levers))
        lever->updatePosition();
}

void MGJoint::updateAttachedItems()
{
    for (MGLink* link : std::as_const(m_links)) {
        link->updateGeometry();
        if (MGJoint* other = link->otherJointItem(this))
            other->updateLevers();
        for (MGJoint* subJoint : link->subJointItems())
            subJoint->updateLevers();
    }
    if (m_hostLink)
        m_hostLink->updateGeometry();
}

QRectF MGJoint::boundingRect() const
{
    // With the outline, which is 1 wide.
    return Disc.adjusted(-0.5, -0.5, 0.5, 0.5);
}

QPainterPath MGJoint::shape() const
{
    QPainterPath path;
    path.addEllipse(Disc);
    return path;
}

void MGJoint::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    painter->setPen(MGStyle::outlinePen(Qt::black, option));
    painter->setBrush(m_hostLink ? QColor(0, 0, 128) : QColor(0, 0, 255));
    painter->drawEllipse(Disc);
}

void MGJoint::focusInEvent(QFocusEvent*)
{
    MGStyle::raise(this, &m_rememberedZ);
}

void MGJoint::focusOutEvent(QFocusEvent*)
{
    MGStyle::lower(this, m_rememberedZ);
}

QVariant MGJoint::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionChange) {
        QList<QPointF> linked;
        for (const MGLink* link : std::as_const(m_links))
            if (const MGJoint* other = link->otherJointItem(this))
                linked.append(other->pos());
        std::optional<QPointF> hostCentre;
        if (m_hostLink)
            hostCentre = m_hostLink->pos();
        return MorphoGraphEditing::clampJointPosition(value.toPointF(), linked, hostCentre);
    }
    if (change == ItemPositionHasChanged) {
        // The links' records take the new place before the move is announced,
        // so that the cartoon and the undo step see where the joint stands.
        updateAttachedItems();
        updateLevers();
        m_view->itemMoved();
    }
    return QGraphicsItem::itemChange(change, value);
}

} // namespace Tessora
