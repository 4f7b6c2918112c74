#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <optional>

namespace Tessora {

class Experiment;
class Treatment;

// A treatment applied during an experiment, from startTime to endTime (days).
// Either time may be unknown (NULL in the file), which is not day 0.
class ExperimentTreatment : public DBElement
{
public:
    // Takes ownership of treatment; both times start at 0.
    ExperimentTreatment(Experiment* experiment, Treatment* treatment);
    ExperimentTreatment(Experiment* experiment, DBElementData& experimentData);
    ExperimentTreatment(const ExperimentTreatment& other, Experiment* experiment, bool keepIds);
    ~ExperimentTreatment() override;

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;
    bool isEqual(const ExperimentTreatment& other) const;
    // Leaves the experiment's list; the row is deleted at its next save.
    void detach();

    Experiment* experiment() const { return m_experiment; }
    Treatment* treatment() const { return m_treatment; }
    // Deletes the treatment held before and takes ownership.
    void setTreatment(Treatment* treatment);
    std::optional<double> startTime() const { return m_startTime; }
    void setStartTime(std::optional<double> time) { m_startTime = time; }
    std::optional<double> endTime() const { return m_endTime; }
    void setEndTime(std::optional<double> time) { m_endTime = time; }

private:
    DBElementData m_data;
    Experiment* m_experiment;
    Treatment* m_treatment;
    std::optional<double> m_startTime = 0.0;
    std::optional<double> m_endTime = 0.0;
};

} // namespace Tessora
