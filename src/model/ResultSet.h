#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QList>
#include <optional>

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
    // N and the period may be unknown (NULL), which no number stands for.
    std::optional<int> num() const { return m_num; }
    void setNum(std::optional<int> num) { m_num = num; }
    std::optional<double> regenPeriod() const { return m_regenPeriod; }
    void setRegenPeriod(std::optional<double> period) { m_regenPeriod = period; }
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
    std::optional<int> m_num = 0;
    std::optional<double> m_regenPeriod = 0.0;
    bool m_ambiguous = false;
    QList<ResultantMorphology*> m_resultantMorphologies;
};

} // namespace Tessora
