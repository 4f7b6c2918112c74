#include "ResultSet.h"

#include "Experiment.h"
#include "Nullable.h"
#include "ResultantMorphology.h"

namespace Tessora {

namespace {
const char* const Table = "ResultSet";
}

ResultSet::ResultSet(Experiment* experiment) : m_data(Table), m_experiment(experiment) {}

ResultSet::ResultSet(Experiment* experiment, DBElementData& experimentData)
    : m_data(Table, experimentData), m_experiment(experiment)
{
    m_num = fromNullable<int>(m_data.value(2));
    m_regenPeriod = fromNullable<double>(m_data.value(3));
    m_ambiguous = m_data.value(4).toBool();
    m_data.selectChildren(QStringLiteral("ResultantMorphology"));
    while (m_data.nextChild())
        m_resultantMorphologies.append(new ResultantMorphology(this, m_data));
    m_data.releaseQueries();
}

ResultSet::ResultSet(const ResultSet& other, Experiment* experiment, bool keepIds)
    : m_data(other.m_data, keepIds), m_experiment(experiment), m_num(other.m_num),
      m_regenPeriod(other.m_regenPeriod), m_ambiguous(other.m_ambiguous)
{
    m_resultantMorphologies.reserve(other.m_resultantMorphologies.size());
    for (const ResultantMorphology* entry : other.m_resultantMorphologies)
        m_resultantMorphologies.append(new ResultantMorphology(*entry, this, keepIds));
}

ResultSet::~ResultSet()
{
    qDeleteAll(m_resultantMorphologies);
}

int ResultSet::save(DB* db)
{
    bool ok = m_data.beginSave(db);
    ok = m_data.saveRowWithParent({QStringLiteral("Experiment"), m_experiment},
                                  {{QStringLiteral("Num"), toNullable(m_num)},
                                   {QStringLiteral("RegenPeriod"), toNullable(m_regenPeriod)},
                                   {QStringLiteral("Ambiguous"), m_ambiguous}}) &&
         ok;
    ok = m_data.saveAll(m_resultantMorphologies) && ok;
    m_data.endSave(ok);
    return m_data.id();
}

bool ResultSet::remove()
{
    m_data.beginRemove();
    bool ok = m_data.purgeRemoved();
    ok = DBElementData::removeAll(m_resultantMorphologies) && ok;
    ok = m_data.deleteRow() && ok;
    m_data.endRemove(ok);
    return ok;
}

bool ResultSet::isEqual(const ResultSet& other) const
{
    if (m_regenPeriod != other.m_regenPeriod || m_ambiguous != other.m_ambiguous ||
        m_resultantMorphologies.size() != other.m_resultantMorphologies.size())
        return false;
    for (int i = 0; i < m_resultantMorphologies.size(); ++i) {
        if (!m_resultantMorphologies.at(i)->isEqual(*other.m_resultantMorphologies.at(i)))
            return false;
    }
    return true;
}

void ResultSet::detach()
{
    if (m_experiment)
        m_experiment->removeResultSet(this);
}

ResultantMorphology* ResultSet::addResultantMorphology(Morphology* morphology)
{
    auto* entry = new ResultantMorphology(morphology, this);
    m_resultantMorphologies.append(entry);
    return entry;
}

bool ResultSet::removeResultantMorphology(ResultantMorphology* entry)
{
    if (!m_resultantMorphologies.removeOne(entry))
        return false;
    m_data.markRemoved(entry);
    return true;
}

} // namespace Tessora
