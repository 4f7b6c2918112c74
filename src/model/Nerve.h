#pragma once

#include "DBElement.h"
#include "DBElementData.h"

namespace Tessora {

class Link;
class MorphologyRows;
class NervePoint;

// A nerve attached to a link: a tree of nerve points.
class Nerve : public DBElement
{
public:
    // Creates the root point at (dist, ang).
    Nerve(Link* link, double dist, double ang);
    Nerve(Link* link, DBElementData& linkData, const MorphologyRows& rows);
    Nerve(const Nerve& other, Link* link, bool keepIds);
    ~Nerve() override;

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    virtual bool isEqual(const Nerve& other) const;

    Link* link() const { return m_link; }
    // Null when the stored root point is missing (a damaged file).
    NervePoint* rootPoint() const { return m_rootPoint; }
    const DBElementData& data() const { return m_data; }

private:
    friend class MorphologySnapshot;
    friend class Link;
    friend class NervePoint;

    // Leaves the link's list into its removed elements, while the link
    // belongs to a morphology; a second call does nothing.
    void detach();

    DBElementData m_data;
    Link* m_link;
    NervePoint* m_rootPoint = nullptr;
};

} // namespace Tessora
