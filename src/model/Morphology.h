#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QList>
#include <QString>

namespace Tessora {

class Category;
class Joint;
class Link;
class LinkType;

// A limb shape: a graph of joints connected by links. Owns its joints and
// links; joint positions follow from the links' Dist and Ang.
class Morphology : public DBElement
{
public:
    // While one exists, morphologies loaded by Id read only their own row
    // (category and name), not their graphs: whatever refers to a morphology
    // compares it by name and stores only its Id, and an experiment refers to
    // some eight graphs. Such a morphology can be saved back into its own
    // library (its row alone), but neither removed nor saved into another
    // library, where it would arrive without its graph. A scope made with
    // false loads whole graphs again until it ends.
    class GraphSkipping
    {
    public:
        explicit GraphSkipping(bool skip = true);
        ~GraphSkipping();
        GraphSkipping(const GraphSkipping&) = delete;
        GraphSkipping& operator=(const GraphSkipping&) = delete;

    private:
        bool m_previous;
    };

    explicit Morphology(Category* category = nullptr);
    Morphology(int id, DB* db);
    Morphology(const Morphology& other, bool keepIds);
    // Drops the current graph (nothing is marked removed), then takes over
    // other's Id, DB and a copy of its graph with the Ids kept.
    Morphology& operator=(const Morphology& other);
    ~Morphology() override;

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    bool isEqual(const Morphology& other) const;
    // How many parts the joints fall into when links and sub joints hold them
    // together: 1 for a sound graph. The editor and the cartoon lay a
    // morphology out from one joint.
    int graphParts() const;

    Category* category() const { return m_category; }
    void setCategory(Category* category) { m_category = category; }
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    const QList<Joint*>& joints() const { return m_joints; }
    const QList<Link*>& links() const { return m_links; }
    const DBElementData& data() const { return m_data; }
    // False for a morphology loaded while graphs were skipped.
    bool hasGraph() const { return m_hasGraph; }

    Joint* addJoint();
    // Null when from or to is null or belongs to another morphology.
    Link* addLink(LinkType* linkType, Joint* from, Joint* to, double dist, double ang, bool side,
                  bool reversed, bool inverted, int numBones);
    // Removed parts stay in memory until the next save deletes their rows.
    bool removeJoint(Joint* joint);
    bool removeLink(Link* link);
    void clearContent();
    // clearContent, then other's joints and links copied in as new records.
    void replaceContent(const Morphology& other);

private:
    friend class MorphologySnapshot;
    void copyGraph(const Morphology& other, bool keepIds);
    void deleteGraph();
    void detachLink(Link* link);

    DBElementData m_data;
    Category* m_category = nullptr;
    QString m_name;
    QList<Joint*> m_joints;
    QList<Link*> m_links;
    bool m_hasGraph = true;
};

// The category's morphology whose name begins with "Wild Type", loaded from
// db, else a new empty morphology of the category. The caller owns it.
Morphology* defaultMorphology(Category* category, DB* db);

} // namespace Tessora
