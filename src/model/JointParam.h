#pragma once

#include "DBElement.h"
#include "DBElementData.h"

namespace Tessora {

class Joint;

// One real parameter of a joint, belonging to the angular gap paramInd.
class JointParam : public DBElement
{
public:
    static constexpr double DefaultValue = 40;

    JointParam(Joint* joint, int index);
    JointParam(Joint* joint, DBElementData& jointData);
    JointParam(const JointParam& other, Joint* joint, bool keepIds);

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;

    Joint* joint() const { return m_joint; }
    int paramInd() const { return m_paramInd; }
    void setParamInd(int index) { m_paramInd = index; }
    double value() const { return m_value; }
    void setValue(double value) { m_value = value; }
    const DBElementData& data() const { return m_data; }

private:
    DBElementData m_data;
    Joint* m_joint;
    int m_paramInd;
    double m_value = DefaultValue;
};

} // namespace Tessora
