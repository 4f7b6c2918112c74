#pragma once

#include "DBElement.h"
#include "DBElementData.h"

namespace Tessora {

class Link;

// A digit attached to a link; the link keeps its digits sorted by angle.
class Digit : public DBElement
{
public:
    Digit(Link* link, double dist, double ang, int numBones, bool reversed);
    Digit(Link* link, DBElementData& linkData);
    Digit(const Digit& other, Link* link, bool keepIds);

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    // The reversed flag is not compared.
    virtual bool isEqual(const Digit& other) const;

    Link* link() const { return m_link; }
    double dist() const { return m_dist; }
    void setDist(double dist) { m_dist = dist; }
    double ang() const { return m_ang; }
    // Keeps the link's digit order.
    void setAng(double ang);
    int numBones() const { return m_numBones; }
    void setNumBones(int numBones) { m_numBones = numBones; }
    bool reversed() const { return m_reversed; }
    void toggleReversed() { m_reversed = !m_reversed; }
    const DBElementData& data() const { return m_data; }

private:
    friend class MorphologySnapshot;
    friend class Link;

    // Leaves the link's list into its removed elements, while the link
    // belongs to a morphology; a second call does nothing.
    void detach();

    DBElementData m_data;
    Link* m_link;
    double m_dist = 0;
    double m_ang = 0;
    int m_numBones = 0;
    bool m_reversed = false;
};

} // namespace Tessora
