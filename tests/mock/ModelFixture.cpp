#include "ModelFixture.h"

#include "Catalogue.h"
#include "CropAction.h"
#include "DB.h"
#include "Experiment.h"
#include "ExperimentTreatment.h"
#include "IrradiationAction.h"
#include "JoinAction.h"
#include "Joint.h"
#include "Manipulation.h"
#include "Morphology.h"
#include "MorphologyAction.h"
#include "Publication.h"
#include "RelocateAction.h"
#include "RemoveAction.h"
#include "ResultSet.h"
#include "ResultantMorphology.h"
#include "ReverseAction.h"
#include "Species.h"
#include "Treatment.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

namespace Tessora::Test {

namespace {
constexpr int Salamander = 1;
constexpr int UpperArm = 1;
} // namespace

bool openLibrary(DB& db, const QString& path)
{
    if (db.open(path) != DB::Opened)
        return false;
    Catalogue::loadCatalogue(&db);
    return true;
}

Morphology* saveMorphology(DB* db, const QString& name)
{
    auto* morphology = new Morphology(Catalogue::category(Salamander));
    morphology->setName(name);
    Joint* shoulder = morphology->addJoint();
    Joint* elbow = morphology->addJoint();
    morphology->addLink(Catalogue::linkType(UpperArm), shoulder, elbow, 30.0, 1.25, true, false,
                        false, 1);
    morphology->save(db);
    return morphology;
}

Manipulation* everyKindManipulation(DB* db, const QString& name)
{
    auto morphology = [db](const QString& morphologyName) {
        return saveMorphology(db, morphologyName);
    };
    auto* manipulation = new Manipulation(db, Catalogue::category(Salamander));
    manipulation->setName(name);
    auto* selector = static_cast<MorphologyAction*>(manipulation->rootAction());
    selector->setMorphology(morphology(name + QStringLiteral(" arm")));

    RemoveAction* remove = manipulation->addRemoveAction(selector);
    remove->addAreaPoint({0.0, 0.0});
    remove->addAreaPoint({10.0, 0.0});
    remove->addAreaPoint({5.0, 8.5});
    CropAction* crop = manipulation->addCropAction(remove);
    crop->addAreaPoint({-1.0, -1.0});
    crop->addAreaPoint({20.0, -1.0});
    crop->addAreaPoint({20.0, 20.0});
    crop->addAreaPoint({-1.0, 20.0});
    JoinAction* innerJoin =
        manipulation->addJoinAction(crop, morphology(name + QStringLiteral(" graft")));
    innerJoin->setVect({1.5, -2.25});
    innerJoin->setRot(0.3);
    ManipulationAction* graft = innerJoin->fromAction2();
    IrradiationAction* irradiation = manipulation->addIrradiationAction(graft);
    irradiation->addAreaPoint({2.0, 2.0});
    irradiation->addAreaPoint({4.0, 2.0});
    irradiation->addAreaPoint({3.0, 5.0});
    manipulation->addReverseAction(irradiation);
    JoinAction* outerJoin =
        manipulation->addJoinAction(innerJoin, morphology(name + QStringLiteral(" left")));
    outerJoin->setVect({-7.0, 3.5});
    outerJoin->setRot(-1.1);
    JoinAction* branchJoin = manipulation->addJoinAction(
        outerJoin->fromAction2(), morphology(name + QStringLiteral(" right")));
    branchJoin->setVect({0.25, 0.5});
    branchJoin->setRot(3.0);
    RelocateAction* relocate = manipulation->addRelocateAction(outerJoin);
    relocate->setVect({12.0, -4.0});
    relocate->setRot(0.75);
    relocate->setReversed(true);
    relocate->addAreaPoint({1.0, 1.0});
    relocate->addAreaPoint({9.0, 1.0});
    relocate->addAreaPoint({9.0, 9.0});
    return manipulation;
}

Experiment* sampleExperiment(DB* db, const QString& name)
{
    Publication publication;
    publication.setTitle(name + QStringLiteral(" in axolotl limbs"));
    publication.setUrl(QStringLiteral("https://example.org/papers/17"));
    publication.setYear(2001);
    const int publicationId = publication.save(db);
    Species species(Catalogue::category(Salamander));
    species.setName(name + QStringLiteral(" axolotl"));
    const int speciesId = species.save(db);
    Manipulation manipulation(db, Catalogue::category(Salamander));
    manipulation.setName(name + QStringLiteral(" reversal"));
    static_cast<MorphologyAction*>(manipulation.rootAction())
        ->setMorphology(saveMorphology(db, name + QStringLiteral(" stump")));
    manipulation.addReverseAction(manipulation.rootAction());
    const int manipulationId = manipulation.save(db);

    auto* experiment = new Experiment;
    experiment->setName(name);
    experiment->setManipulation(new Manipulation(manipulationId, db));
    experiment->setPublication(new Publication(publicationId, db));
    experiment->setSpecies(new Species(speciesId, db));
    const QStringList treatments = {name + QStringLiteral(" retinoic acid"),
                                    name + QStringLiteral(" thyroxine")};
    for (int i = 0; i < treatments.size(); ++i) {
        Treatment treatment;
        treatment.setName(treatments.at(i));
        ExperimentTreatment* applied =
            experiment->addTreatment(new Treatment(treatment.save(db), db));
        applied->setStartTime(1.5 * i);
        applied->setEndTime(4.0 + i);
    }
    ResultSet* early = experiment->addResultSet();
    early->setNum(12);
    early->setRegenPeriod(30.0);
    early->addResultantMorphology(saveMorphology(db, name + QStringLiteral(" duplicated")))
        ->setFrequency(0.75);
    early->addResultantMorphology(saveMorphology(db, name + QStringLiteral(" normal")))
        ->setFrequency(0.25);
    ResultSet* late = experiment->addResultSet();
    late->setNum(5);
    late->setRegenPeriod(60.5);
    late->setAmbiguous(true);
    late->addResultantMorphology(saveMorphology(db, name + QStringLiteral(" triplicated")))
        ->setFrequency(1.0);
    return experiment;
}

bool execUnchecked(DB* db, const QStringList& statements)
{
    std::unique_ptr<QSqlQuery>(db->exec(QStringLiteral("PRAGMA foreign_keys = false")));
    bool ok = true;
    for (const QString& statement : statements) {
        std::unique_ptr<QSqlQuery> query(db->exec(statement));
        if (query->lastError().isValid()) {
            qWarning("%s: %s", qPrintable(statement), qPrintable(query->lastError().text()));
            ok = false;
            break;
        }
    }
    std::unique_ptr<QSqlQuery>(db->exec(QStringLiteral("PRAGMA foreign_keys = true")));
    return ok;
}

QString dumpTables(DB* db, const QStringList& tables)
{
    QString dump;
    for (const QString& table : tables) {
        dump += table + QLatin1Char('\n');
        std::unique_ptr<QSqlQuery> rows(db->selectAll(table, QStringLiteral("Id")));
        while (rows->next()) {
            const QSqlRecord record = rows->record();
            QStringList values;
            for (int i = 0; i < record.count(); ++i)
                values.append(record.isNull(i) ? QStringLiteral("NULL")
                                               : record.value(i).toString());
            dump += values.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return dump;
}

QStringList manipulationTables()
{
    return {QStringLiteral("Manipulation"),
            QStringLiteral("ManipulationAction"),
            QStringLiteral("MorphologyAction"),
            QStringLiteral("RemoveAction"),
            QStringLiteral("CropAction"),
            QStringLiteral("JoinAction"),
            QStringLiteral("IrradiationAction"),
            QStringLiteral("ReverseAction"),
            QStringLiteral("RelocateAction"),
            QStringLiteral("RemoveActionAreaPoint"),
            QStringLiteral("CropActionAreaPoint"),
            QStringLiteral("IrradiationActionAreaPoint"),
            QStringLiteral("RelocateActionAreaPoint")};
}

} // namespace Tessora::Test
