#pragma once

#include "DBElement.h"
#include "DBElementData.h"

#include <QList>
#include <QString>

namespace Tessora {

class ExperimentTreatment;
class Manipulation;
class Publication;
class ResultSet;
class Species;
class Treatment;

// A published regeneration experiment. It owns its own copies of the
// manipulation, publication and species it refers to; saving writes them too,
// so that saving into another library carries them along.
class Experiment : public DBElement
{
public:
    Experiment();
    Experiment(int id, DB* db);
    // The manipulation, publication and species copies keep their Ids.
    Experiment(const Experiment& other, bool keepIds);
    ~Experiment() override;

    int id() const override { return m_data.id(); }
    int save(DB* db) override;
    bool remove() override;

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // Each setter deletes the object held before and takes ownership.
    Manipulation* manipulation() const { return m_manipulation; }
    void setManipulation(Manipulation* manipulation);
    Publication* publication() const { return m_publication; }
    void setPublication(Publication* publication);
    Species* species() const { return m_species; }
    void setSpecies(Species* species);

    const QList<ExperimentTreatment*>& treatments() const { return m_treatments; }
    // Takes ownership of treatment.
    ExperimentTreatment* addTreatment(Treatment* treatment);
    bool removeTreatment(ExperimentTreatment* treatment);

    const QList<ResultSet*>& resultSets() const { return m_resultSets; }
    ResultSet* addResultSet();
    // A copy with no rows yet, still referring to the same morphologies.
    ResultSet* addResultSetCopy(const ResultSet& resultSet);
    bool removeResultSet(ResultSet* resultSet);

    // Takes over other's content as new child rows; the current children's rows
    // are deleted at the next save. Keeps this experiment's Id.
    void copyContentFrom(const Experiment& other);
    bool isEqual(const Experiment& other) const;

private:
    void copyContent(const Experiment& other, bool keepIds);

    DBElementData m_data;
    QString m_name;
    Manipulation* m_manipulation = nullptr;
    Publication* m_publication = nullptr;
    Species* m_species = nullptr;
    QList<ExperimentTreatment*> m_treatments;
    QList<ResultSet*> m_resultSets;
};

} // namespace Tessora
