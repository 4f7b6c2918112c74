#include "ExperimentTreatment.h"

#include "Experiment.h"
#include "Nullable.h"
#include "Treatment.h"

namespace Tessora {

namespace {
const char* const Table = "ExperimentTreatment";
}

ExperimentTreatment::ExperimentTreatment(Experiment* experiment, Treatment* treatment)
    : m_data(Table), m_experiment(experiment), m_treatment(treatment)
{
}

ExperimentTreatment::ExperimentTreatment(Experiment* experiment, DBElementData& experimentData)
    : m_data(Table, experimentData), m_experiment(experiment)
{
    m_treatment = new Treatment(m_data.value(2).toInt(), m_data.db());
    m_startTime = fromNullable<double>(m_data.value(3));
    m_endTime = fromNullable<double>(m_data.value(4));
    m_data.releaseQueries();
}

ExperimentTreatment::ExperimentTreatment(const ExperimentTreatment& other, Experiment* experiment,
                                         bool keepIds)
    : m_data(other.m_data, keepIds), m_experiment(experiment),
      m_treatment(other.m_treatment ? new Treatment(*other.m_treatment, true) : nullptr),
      m_startTime(other.m_startTime), m_endTime(other.m_endTime)
{
}

ExperimentTreatment::~ExperimentTreatment()
{
    delete m_treatment;
}

void ExperimentTreatment::setTreatment(Treatment* treatment)
{
    if (treatment != m_treatment) {
        delete m_treatment;
        m_treatment = treatment;
    }
}

int ExperimentTreatment::save(DB* db)
{
    return m_data.saveRecord(db, {QStringLiteral("Experiment"), m_experiment},
                             {{QStringLiteral("Treatment"), m_treatment}},
                             {{QStringLiteral("StartTime"), toNullable(m_startTime)},
                              {QStringLiteral("EndTime"), toNullable(m_endTime)}});
}

bool ExperimentTreatment::remove()
{
    return m_data.removeSelf();
}

bool ExperimentTreatment::isEqual(const ExperimentTreatment& other) const
{
    const bool sameTreatment = m_treatment && other.m_treatment
                                   ? m_treatment->name() == other.m_treatment->name()
                                   : m_treatment == other.m_treatment;
    return sameTreatment && m_startTime == other.m_startTime && m_endTime == other.m_endTime;
}

void ExperimentTreatment::detach()
{
    if (m_experiment)
        m_experiment->removeTreatment(this);
}

} // namespace Tessora
