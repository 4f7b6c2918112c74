#include "MorphologySnapshot.h"

#include "Digit.h"
#include "Joint.h"
#include "JointParam.h"
#include "Link.h"
#include "LinkSubJoint.h"
#include "Morphology.h"
#include "Nerve.h"
#include "NervePoint.h"

namespace Tessora {

MorphologySnapshot::MorphologySnapshot(const Morphology* morphology)
    : m_name(morphology->m_name), m_joints(morphology->m_joints), m_links(morphology->m_links),
      m_removed(morphology->m_data.removedElements())
{
    for (DBElement* part : asElements(m_joints) + asElements(m_links) + m_removed)
        visit(part, nullptr);
}

void MorphologySnapshot::visit(DBElement* part, const DBElement* holder)
{
    // Parts nest only a few levels except nerve trees, whose points are
    // walked from a list: no recursion through the tree's depth.
    using Pending = std::pair<DBElement*, const DBElement*>;
    QList<Pending> pending{Pending(part, holder)};
    while (!pending.isEmpty()) {
        const auto [element, owner] = pending.takeLast();
        if (m_owned.contains(element))
            continue;
        Owned& owned = m_owned[element];
        owned.holder = owner;
        QList<DBElement*> held;
        if (auto* joint = dynamic_cast<Joint*>(element)) {
            owned.removed = joint->m_data.removedElements();
            m_jointStates.insert(
                joint, {joint->m_morphology, joint->m_params, joint->m_links, joint->m_subJoint});
            held = asElements(joint->m_params);
        } else if (auto* param = dynamic_cast<JointParam*>(element)) {
            m_paramStates.insert(param, {param->paramInd(), param->value()});
        } else if (auto* link = dynamic_cast<Link*>(element)) {
            owned.removed = link->m_data.removedElements();
            m_linkStates.insert(link,
                                {link->m_linkType, link->m_morphology, link->m_dist, link->m_ang,
                                 link->m_side, link->m_reversed, link->m_inverted, link->m_numBones,
                                 link->m_digits, asElements(link->m_nerves), link->m_subJoints});
            held = asElements(link->m_digits) + asElements(link->m_nerves) +
                   asElements(link->m_subJoints);
        } else if (auto* subJoint = dynamic_cast<LinkSubJoint*>(element)) {
            m_subJointStates.insert(
                subJoint, {subJoint->m_link, subJoint->m_joint, subJoint->m_dist, subJoint->m_ang});
        } else if (auto* digit = dynamic_cast<Digit*>(element)) {
            m_digitStates.insert(
                digit, {digit->m_dist, digit->m_ang, digit->m_numBones, digit->m_reversed});
        } else if (auto* nerve = dynamic_cast<Nerve*>(element)) {
            owned.removed = nerve->m_data.removedElements();
            if (nerve->m_rootPoint)
                held.append(nerve->m_rootPoint);
        } else if (auto* point = dynamic_cast<NervePoint*>(element)) {
            owned.removed = point->m_data.removedElements();
            m_pointStates.insert(point, {point->m_dist, point->m_ang, point->m_children});
            held = asElements(point->m_children);
        }
        for (DBElement* child : held + owned.removed)
            pending.append(Pending(child, element));
    }
}

void MorphologySnapshot::restore(Morphology* morphology) const
{
    const MorphologySnapshot current(morphology);
    morphology->m_name = m_name;
    morphology->m_joints = m_joints;
    morphology->m_links = m_links;
    morphology->m_data.setRemovedElements(m_removed);
    for (auto it = m_jointStates.cbegin(); it != m_jointStates.cend(); ++it) {
        Joint* joint = it.key();
        joint->m_morphology = it->morphology;
        joint->m_params = it->params;
        joint->m_links = it->links;
        joint->m_subJoint = it->subJoint;
        joint->m_data.setRemovedElements(m_owned.value(joint).removed);
    }
    for (auto it = m_paramStates.cbegin(); it != m_paramStates.cend(); ++it) {
        it.key()->setParamInd(it->index);
        it.key()->setValue(it->value);
    }
    for (auto it = m_linkStates.cbegin(); it != m_linkStates.cend(); ++it) {
        Link* link = it.key();
        link->m_linkType = it->linkType;
        link->m_morphology = it->morphology;
        link->m_dist = it->dist;
        link->m_ang = it->ang;
        link->m_side = it->side;
        link->m_reversed = it->reversed;
        link->m_inverted = it->inverted;
        link->m_numBones = it->numBones;
        link->m_digits = it->digits;
        link->m_nerves.clear();
        for (DBElement* nerve : it->nerves)
            link->m_nerves.append(static_cast<Nerve*>(nerve));
        link->m_subJoints = it->subJoints;
        link->m_data.setRemovedElements(m_owned.value(link).removed);
    }
    for (auto it = m_subJointStates.cbegin(); it != m_subJointStates.cend(); ++it) {
        it.key()->m_link = it->link;
        it.key()->m_joint = it->joint;
        it.key()->m_dist = it->dist;
        it.key()->m_ang = it->ang;
    }
    for (auto it = m_digitStates.cbegin(); it != m_digitStates.cend(); ++it) {
        it.key()->m_dist = it->dist;
        it.key()->m_ang = it->ang;
        it.key()->m_numBones = it->numBones;
        it.key()->m_reversed = it->reversed;
    }
    for (auto it = m_owned.cbegin(); it != m_owned.cend(); ++it)
        if (auto* nerve = dynamic_cast<Nerve*>(it.key()))
            nerve->m_data.setRemovedElements(it->removed);
    for (auto it = m_pointStates.cbegin(); it != m_pointStates.cend(); ++it) {
        NervePoint* point = it.key();
        point->m_dist = it->dist;
        point->m_ang = it->ang;
        point->m_children = it->children;
        point->m_data.setRemovedElements(m_owned.value(point).removed);
    }
    // A part made since this snapshot has just left the list that held it,
    // unless what held it is itself such a part and still holds it.
    for (auto it = current.m_owned.cbegin(); it != current.m_owned.cend(); ++it)
        if (!m_owned.contains(it.key()) &&
            (!it->holder || m_owned.contains(const_cast<DBElement*>(it->holder))))
            morphology->m_data.markRemoved(it.key());
}

} // namespace Tessora
