/*
 * Turns one experiment into the JSON object that export-json writes, with its treatments and
 * result sets nested as arrays and each result set carrying its resultant morphologies. record
 * builds an Experiment from the Id and the database and hands it to toJson. toJson walks
 * treatments() and resultSets() in the order those lists give and passes each item to a helper in
 * the anonymous namespace. The linked manipulation, publication, species, treatment and morphology
 * are written through jsonId instead of nesting their records. The optional times and counts are
 * written through jsonNullable.
 */
#include "ExperimentJson.h"

#include "Experiment.h"
#include "ExperimentTreatment.h"
#include "JsonId.h"
#include "Manipulation.h"
#include "Morphology.h"
#include "Publication.h"
#include "ResultSet.h"
#include "ResultantMorphology.h"
#include "Species.h"
#include "Treatment.h"

#include <QJsonArray>

namespace Tessora::Cli {

namespace {

QJsonObject treatmentJson(const ExperimentTreatment& treatment)
{
    // The keys here are the member names of the export, so renaming one changes the JSON format
    // that export-json declares.
    return {{QStringLiteral("Id"), treatment.id()},
            {QStringLiteral("Treatment"), jsonId(treatment.treatment())},
            {QStringLiteral("StartTime"), jsonNullable(treatment.startTime())},
            {QStringLiteral("EndTime"), jsonNullable(treatment.endTime())}};
}

QJsonObject resultSetJson(const ResultSet& resultSet)
{
    QJsonArray morphologies;
    // One object per resultant morphology, in the order resultantMorphologies() gives. Frequency
    // is written as the entry holds it, without jsonNullable.
    for (const ResultantMorphology* entry : resultSet.resultantMorphologies())
        morphologies.append(QJsonObject{{QStringLiteral("Id"), entry->id()},
                                        {QStringLiteral("Morphology"), jsonId(entry->morphology())},
                                        {QStringLiteral("Frequency"), entry->frequency()}});
    return {{QStringLiteral("Id"), resultSet.id()},
            {QStringLiteral("Num"), jsonNullable(resultSet.num())},
            {QStringLiteral("RegenPeriod"), jsonNullable(resultSet.regenPeriod())},
            {QStringLiteral("Ambiguous"), resultSet.ambiguous()},
            {QStringLiteral("ResultantMorphology"), morphologies}};
}

} // namespace

QJsonObject ExperimentJson::record(DB* db, int id)
{
    // The Experiment lives only for this call; the returned object holds the values toJson read
    // from it.
    return toJson(Experiment(id, db));
}

QJsonObject ExperimentJson::toJson(const Experiment& experiment)
{
    QJsonArray treatments;
    for (const ExperimentTreatment* treatment : experiment.treatments())
        treatments.append(treatmentJson(*treatment));
    QJsonArray resultSets;
    for (const ResultSet* resultSet : experiment.resultSets())
        resultSets.append(resultSetJson(*resultSet));
    return {{QStringLiteral("Id"), experiment.id()},
            {QStringLiteral("Name"), experiment.name()},
            {QStringLiteral("Manipulation"), jsonId(experiment.manipulation())},
            {QStringLiteral("Publication"), jsonId(experiment.publication())},
            {QStringLiteral("Species"), jsonId(experiment.species())},
            {QStringLiteral("ExperimentTreatment"), treatments},
            {QStringLiteral("ResultSet"), resultSets}};
}

} // namespace Tessora::Cli
