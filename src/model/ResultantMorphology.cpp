#include "ResultantMorphology.h"

#include "Morphology.h"
#include "ResultSet.h"

namespace Tessora {

namespace {
const char* const Table = "ResultantMorphology";
}

ResultantMorphology::ResultantMorphology(Morphology* morphology, ResultSet* resultSet)
    : m_data(Table), m_resultSet(resultSet), m_morphology(morphology)
{
}

ResultantMorphology::ResultantMorphology(ResultSet* resultSet, DBElementData& resultSetData)
    : m_data(Table, resultSetData), m_resultSet(resultSet)
{
    m_morphology = new Morphology(m_data.value(2).toInt(), m_data.db());
    m_frequency = m_data.value(3).toDouble();
    m_data.releaseQueries();
}

ResultantMorphology::ResultantMorphology(const ResultantMorphology& other, ResultSet* resultSet,
                                         bool keepIds)
    : m_data(other.m_data, keepIds), m_resultSet(resultSet),
      m_morphology(other.m_morphology ? new Morphology(*other.m_morphology, true) : nullptr),
      m_frequency(other.m_frequency)
{
}

ResultantMorphology::~ResultantMorphology()
{
    delete m_morphology;
}

void ResultantMorphology::setMorphology(Morphology* morphology)
{
    if (morphology != m_morphology) {
        delete m_morphology;
        m_morphology = morphology;
    }
}

int ResultantMorphology::save(DB* db)
{
    return m_data.saveRecord(db, {QStringLiteral("ResultSet"), m_resultSet},
                             {{QStringLiteral("Morphology"), m_morphology}},
                             {{QStringLiteral("Frequency"), m_frequency}});
}

bool ResultantMorphology::remove()
{
    return m_data.removeSelf();
}

bool ResultantMorphology::isEqual(const ResultantMorphology& other) const
{
    const bool sameMorphology = m_morphology && other.m_morphology
                                    ? m_morphology->name() == other.m_morphology->name()
                                    : m_morphology == other.m_morphology;
    return sameMorphology && m_frequency == other.m_frequency;
}

void ResultantMorphology::detach()
{
    if (m_resultSet)
        m_resultSet->removeResultantMorphology(this);
}

} // namespace Tessora
