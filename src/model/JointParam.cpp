#include "JointParam.h"

#include "Joint.h"

namespace Tessora {

JointParam::JointParam(Joint* joint, int index)
    : m_data("JointParam"), m_joint(joint), m_paramInd(index)
{
}

JointParam::JointParam(Joint* joint, DBElementData& jointData)
    : m_data("JointParam", jointData), m_joint(joint)
{
    m_paramInd = m_data.value(2).toInt();
    m_value = m_data.value(3).toDouble();
    m_data.releaseQueries();
}

JointParam::JointParam(const JointParam& other, Joint* joint, bool keepIds)
    : m_data(other.m_data, keepIds), m_joint(joint), m_paramInd(other.m_paramInd),
      m_value(other.m_value)
{
}

int JointParam::save(DB* db)
{
    return m_data.saveRecord(
        db, {QStringLiteral("Joint"), m_joint},
        {{QStringLiteral("ParamInd"), m_paramInd}, {QStringLiteral("Value"), m_value}});
}

bool JointParam::remove()
{
    return m_data.removeSelf();
}

} // namespace Tessora
