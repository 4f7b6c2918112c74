#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QList>

namespace Tessora {

class Experiment;
class Morphology;
class ResultantMorphology;

// What an experiment produced after one regeneration period (days).
class ResultSet : public DBElement
{
public:
    explicit ResultSet(Experiment* experiment);
    ResultSet(Experiment* experiment, DBElementData& experimentData);
    ResultSet(const ResultSet& other, Experiment* experiment, bool keepIds);
    ~ResultSet() override;

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    // Num is not compared.
    bool isEqual(const ResultSet& other) const;
    // Leaves the experiment's list; the row is deleted at its next save.
    void detach();

    Experiment* experiment() const { return m_experiment; }
    int num() const { return m_num; }
    void setNum(int num) { m_num = num; }
    double regenPeriod() const { return m_regenPeriod; }
    void setRegenPeriod(double period) { m_regenPeriod = period; }
    bool ambiguous() const { return m_ambiguous; }
    void setAmbiguous(bool ambiguous) { m_ambiguous = ambiguous; }

    const QList<ResultantMorphology*>& resultantMorphologies() const
    {
        return m_resultantMorphologies;
    }
    // Takes ownership of morphology.
    ResultantMorphology* addResultantMorphology(Morphology* morphology);
    bool removeResultantMorphology(ResultantMorphology* entry);

private:
    DBElementData m_data;
    Experiment* m_experiment;
    int m_num = 0;
    double m_regenPeriod = 0.0;
    bool m_ambiguous = false;
    QList<ResultantMorphology*> m_resultantMorphologies;
};

} // namespace Tessora
