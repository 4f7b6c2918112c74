#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QList>

namespace Tessora {

class JointParam;
class Link;
class LinkSubJoint;
class LinkType;
class Morphology;
class MorphologyRows;

// A node of a morphology graph. Keeps the links that start or end here sorted
// by their angle at this joint, and one parameter per angular gap between
// them: 4 without links, 3 with one link, n with n >= 2 links.
class Joint : public DBElement
{
public:
    // Four parameters with value 40.
    explicit Joint(Morphology* morphology);
    Joint(Morphology* morphology, DBElementData& morphologyData, const MorphologyRows& rows);
    Joint(const Joint& other, Morphology* morphology, bool keepIds);
    ~Joint() override;

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    bool isEqual(const Joint& other) const;

    // Null once the joint was removed from its morphology.
    Morphology* morphology() const { return m_morphology; }
    const QList<JointParam*>& params() const { return m_params; }
    const QList<Link*>& links() const { return m_links; }
    LinkSubJoint* subJoint() const { return m_subJoint; }
    void setSubJoint(LinkSubJoint* subJoint) { m_subJoint = subJoint; }
    const DBElementData& data() const { return m_data; }

    // Morphology::addLink with this joint as the from-joint.
    Link* connectTo(LinkType* linkType, Joint* to, double dist, double ang, bool side,
                    bool reversed, bool inverted, int numBones);

private:
    friend class MorphologySnapshot;
    friend class Link;
    friend class Morphology;

    // Registers a link; a new link also updates the parameters.
    void insertLink(Link* link, bool newLink);
    // Unregisters a link and updates the parameters; false when absent.
    bool takeLink(Link* link);
    // Moves a link whose angle at this joint became angle to its new place.
    void resortLink(Link* link, double angle);
    // Returns where the parameter went.
    int insertNewParam(int index);
    void removeParam(int index);
    void renumberParams(int from);

    DBElementData m_data;
    Morphology* m_morphology;
    QList<JointParam*> m_params;
    QList<Link*> m_links;
    LinkSubJoint* m_subJoint = nullptr;
};

} // namespace Tessora
