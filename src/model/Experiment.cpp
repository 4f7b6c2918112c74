#include "Experiment.h"

#include "DB.h"
#include "ExperimentTreatment.h"
#include "Manipulation.h"
#include "PreloadedRows.h"
#include "Publication.h"
#include "ReadAhead.h"
#include "ResultSet.h"
#include "Species.h"

#include <optional>

namespace Tessora {

namespace {

const char* const Table = "Experiment";

template <class T> T* copyKeepingId(const T* other)
{
    return other ? new T(*other, true) : nullptr;
}

// Referenced records compare by the name the user knows them by.
template <class T, class Name> bool sameName(const T* a, const T* b, Name name)
{
    return a && b ? (a->*name)() == (b->*name)() : a == b;
}

} // namespace

Experiment::Experiment() : m_data(Table) {}

Experiment::Experiment(int id, DB* db) : m_data(Table, id, db)
{
    ReadAhead::prepare(db, ReadAhead::Kind::Experiment, id);
    // One read transaction for the whole graph, not a lock per statement;
    // rows read ahead need none.
    std::optional<DB::ReadScope> reading;
    if (!PreloadedRows::covers(db, QString::fromLatin1(Table), id))
        reading.emplace(db);
    m_name = m_data.value(1).toString();
    m_manipulation = new Manipulation(m_data.value(2).toInt(), db);
    m_publication = new Publication(m_data.value(3).toInt(), db);
    m_species = new Species(m_data.value(4).toInt(), db);
    m_data.selectChildren(QStringLiteral("ExperimentTreatment"));
    while (m_data.nextChild())
        m_treatments.append(new ExperimentTreatment(this, m_data));
    m_data.selectChildren(QStringLiteral("ResultSet"));
    while (m_data.nextChild())
        m_resultSets.append(new ResultSet(this, m_data));
    m_data.releaseQueries();
}

Experiment::Experiment(const Experiment& other, bool keepIds) : m_data(other.m_data, keepIds)
{
    copyContent(other, keepIds);
}

Experiment::~Experiment()
{
    qDeleteAll(m_treatments);
    qDeleteAll(m_resultSets);
    delete m_manipulation;
    delete m_publication;
    delete m_species;
}

void Experiment::copyContent(const Experiment& other, bool keepIds)
{
    m_name = other.m_name;
    m_manipulation = copyKeepingId(other.m_manipulation);
    m_publication = copyKeepingId(other.m_publication);
    m_species = copyKeepingId(other.m_species);
    m_treatments.reserve(other.m_treatments.size());
    for (const ExperimentTreatment* treatment : other.m_treatments)
        m_treatments.append(new ExperimentTreatment(*treatment, this, keepIds));
    m_resultSets.reserve(other.m_resultSets.size());
    for (const ResultSet* resultSet : other.m_resultSets)
        m_resultSets.append(new ResultSet(*resultSet, this, keepIds));
}

int Experiment::save(DB* db)
{
    bool ok = m_data.beginSave(db);
    ok = m_data.saveRowWithRefs({{QStringLiteral("Publication"), m_publication},
                                 {QStringLiteral("Species"), m_species},
                                 {QStringLiteral("Manipulation"), m_manipulation}},
                                {{QStringLiteral("Name"), m_name}}) &&
         ok;
    ok = m_data.saveAll(m_treatments) && ok;
    ok = m_data.saveAll(m_resultSets) && ok;
    m_data.endSave(ok);
    return m_data.id();
}

bool Experiment::remove()
{
    m_data.beginRemove();
    bool ok = m_data.purgeRemoved();
    ok = DBElementData::removeAll(m_treatments) && ok;
    ok = DBElementData::removeAll(m_resultSets) && ok;
    ok = m_data.deleteRow() && ok;
    m_data.endRemove(ok);
    return ok;
}

void Experiment::setManipulation(Manipulation* manipulation)
{
    if (manipulation != m_manipulation) {
        delete m_manipulation;
        m_manipulation = manipulation;
    }
}

void Experiment::setPublication(Publication* publication)
{
    if (publication != m_publication) {
        delete m_publication;
        m_publication = publication;
    }
}

void Experiment::setSpecies(Species* species)
{
    if (species != m_species) {
        delete m_species;
        m_species = species;
    }
}

ExperimentTreatment* Experiment::addTreatment(Treatment* treatment)
{
    auto* added = new ExperimentTreatment(this, treatment);
    m_treatments.append(added);
    return added;
}

bool Experiment::removeTreatment(ExperimentTreatment* treatment)
{
    if (!m_treatments.removeOne(treatment))
        return false;
    m_data.markRemoved(treatment);
    return true;
}

ResultSet* Experiment::addResultSet()
{
    auto* added = new ResultSet(this);
    m_resultSets.append(added);
    return added;
}

ResultSet* Experiment::addResultSetCopy(const ResultSet& resultSet)
{
    auto* added = new ResultSet(resultSet, this, false);
    m_resultSets.append(added);
    return added;
}

bool Experiment::removeResultSet(ResultSet* resultSet)
{
    if (!m_resultSets.removeOne(resultSet))
        return false;
    m_data.markRemoved(resultSet);
    return true;
}

void Experiment::copyContentFrom(const Experiment& other)
{
    if (&other == this)
        return;
    for (qsizetype i = m_treatments.size() - 1; i >= 0; --i)
        m_treatments.at(i)->detach();
    for (qsizetype i = m_resultSets.size() - 1; i >= 0; --i)
        m_resultSets.at(i)->detach();
    delete std::exchange(m_manipulation, nullptr);
    delete std::exchange(m_publication, nullptr);
    delete std::exchange(m_species, nullptr);
    copyContent(other, false);
}

bool Experiment::isEqual(const Experiment& other) const
{
    if (m_name != other.m_name ||
        !sameName(m_manipulation, other.m_manipulation, &Manipulation::name) ||
        !sameName(m_publication, other.m_publication, &Publication::title) ||
        !sameName(m_species, other.m_species, &Species::name) ||
        m_treatments.size() != other.m_treatments.size() ||
        m_resultSets.size() != other.m_resultSets.size())
        return false;
    for (int i = 0; i < m_treatments.size(); ++i) {
        if (!m_treatments.at(i)->isEqual(*other.m_treatments.at(i)))
            return false;
    }
    for (int i = 0; i < m_resultSets.size(); ++i) {
        if (!m_resultSets.at(i)->isEqual(*other.m_resultSets.at(i)))
            return false;
    }
    return true;
}

} // namespace Tessora
