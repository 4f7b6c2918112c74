#pragma once

#include "DBElement.h"
#include "DBElementData.h"

namespace Tessora {

class Morphology;
class ResultSet;

// A morphology observed in a result set, with its frequency.
class ResultantMorphology : public DBElement
{
public:
    // Takes ownership of morphology; frequency 0.
    ResultantMorphology(Morphology* morphology, ResultSet* resultSet);
    ResultantMorphology(ResultSet* resultSet, DBElementData& resultSetData);
    // The morphology copy keeps its Id: the entry still refers to the same row.
    ResultantMorphology(const ResultantMorphology& other, ResultSet* resultSet, bool keepIds);
    ~ResultantMorphology() override;

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    bool isEqual(const ResultantMorphology& other) const;
    // Leaves the result set's list; the row is deleted at its next save.
    void detach();

    ResultSet* resultSet() const { return m_resultSet; }
    Morphology* morphology() const { return m_morphology; }
    // Deletes the morphology held before and takes ownership.
    void setMorphology(Morphology* morphology);
    double frequency() const { return m_frequency; }
    void setFrequency(double frequency) { m_frequency = frequency; }

private:
    DBElementData m_data;
    ResultSet* m_resultSet;
    Morphology* m_morphology;
    double m_frequency = 0.0;
};

} // namespace Tessora
