#include "Experiment.h"

#include "Catalogue.h"
#include "DB.h"
#include "ExperimentTreatment.h"
#include "Manipulation.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "Publication.h"
#include "ResultSet.h"
#include "ResultantMorphology.h"
#include "Species.h"
#include "TestSupport.h"
#include "Treatment.h"

#include <QApplication>
#include <QDate>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;

namespace {

const QStringList ExperimentTables = {"Experiment", "ExperimentTreatment", "ResultSet",
                                      "ResultantMorphology"};
const QStringList ReferencedTables = {
    "Treatment",          "Publication", "Species", "Manipulation",
    "ManipulationAction", "Morphology",  "Joint",   "Link"};

QMap<QString, int> counts(DB& db, const QStringList& tables)
{
    QMap<QString, int> result;
    for (const QString& table : tables)
        result.insert(table, db.count(table));
    return result;
}

} // namespace

class ExperimentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every case on a file and on a server.
    void initTestCase_data() { Test::addEngineRows(); }
    void init();
    void cleanup();

    void newRecordsStartWithDefaults();
    void newTreatmentStartsAtDayZero();
    void saveNewExperimentInsertsOnlyItsOwnRows();
    void roundTrip();
    void catalogueRecordsRoundTrip();
    void unknownValuesStayUnknown();
    void removeExperimentKeepsReferencedRows();
    void removedChildrenAreDeletedAtNextSave();
    void addResultSetCopyRefersToSameMorphologies();
    void copyContentFromReplacesChildren();
    void saveIntoOtherFileInsertsEverything();
    void comparison_data();
    void comparison();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DB> m_db;
};

void ExperimentTest::init()
{
    Test::useGlobalEngine();
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<DB>();
    QVERIFY(Test::openLibrary(*m_db, Test::createLibrary(*m_dir)));
}

void ExperimentTest::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void ExperimentTest::newRecordsStartWithDefaults()
{
    // The current year, fixed so that the test does not depend on the clock.
    Publication::setYearSource([] { return 2031; });
    const Publication publication;
    Publication::setYearSource(nullptr);
    QCOMPARE(publication.year().value_or(-1), 2031);
    QVERIFY(publication.title().isEmpty() && publication.url() == QString());
    QCOMPARE(publication.id(), 0);

    Experiment experiment;
    QVERIFY(experiment.name().isEmpty());
    QVERIFY(!experiment.manipulation() && !experiment.publication() && !experiment.species());
    QVERIFY(experiment.treatments().isEmpty() && experiment.resultSets().isEmpty());
    ResultSet* resultSet = experiment.addResultSet();
    QCOMPARE(resultSet->num(), std::optional<int>(0));
    QCOMPARE(resultSet->regenPeriod(), std::optional<double>(0.0));
    QVERIFY(!resultSet->ambiguous());
    QCOMPARE(resultSet->experiment(), &experiment);
    auto* morphology = new Morphology;
    ResultantMorphology* entry = resultSet->addResultantMorphology(morphology);
    QCOMPARE(entry->frequency(), 0.0);
    QCOMPARE(entry->morphology(), morphology);
    QCOMPARE(resultSet->resultantMorphologies(), QList<ResultantMorphology*>{entry});
}

void ExperimentTest::newTreatmentStartsAtDayZero()
{
    std::unique_ptr<Experiment> experiment(Test::sampleExperiment(m_db.get(), "Timed"));
    auto* treatment = new Treatment;
    treatment->setName("Untimed");
    ExperimentTreatment* added = experiment->addTreatment(treatment);
    QCOMPARE(added->treatment(), treatment);
    QCOMPARE(experiment->treatments().last(), added);
    QCOMPARE(added->startTime().value_or(-1.0), 0.0);
    QCOMPARE(added->endTime().value_or(-1.0), 0.0);

    experiment->save(m_db.get());
    QVERIFY(!m_db->lastTransactionFailed());
    std::unique_ptr<QSqlQuery> row(
        m_db->exec(QString("SELECT StartTime, EndTime FROM ExperimentTreatment WHERE Id = %1")
                       .arg(added->id())));
    QVERIFY(row->next());
    QVERIFY(!row->isNull(0) && !row->isNull(1));
    QCOMPARE(row->value(0).toDouble(), 0.0);
    QCOMPARE(row->value(1).toDouble(), 0.0);
}

void ExperimentTest::saveNewExperimentInsertsOnlyItsOwnRows()
{
    std::unique_ptr<Experiment> experiment(Test::sampleExperiment(m_db.get(), "Graft"));
    const QMap<QString, int> referenced = counts(*m_db, ReferencedTables);
    const int publicationId = experiment->publication()->id();
    const int manipulationId = experiment->manipulation()->id();
    experiment->publication()->setTitle("Graft, revised");
    experiment->species()->setName("Graft axolotl, revised");

    const int id = experiment->save(m_db.get());
    QVERIFY(id > 0);
    QVERIFY(!m_db->lastTransactionFailed());
    QCOMPARE(counts(*m_db, ReferencedTables), referenced);
    QCOMPARE(counts(*m_db, ExperimentTables), (QMap<QString, int>{{"Experiment", 1},
                                                                  {"ExperimentTreatment", 2},
                                                                  {"ResultSet", 2},
                                                                  {"ResultantMorphology", 3}}));
    QCOMPARE(experiment->publication()->id(), publicationId);
    QCOMPARE(experiment->manipulation()->id(), manipulationId);
    QCOMPARE(Publication(publicationId, m_db.get()).title(), QString("Graft, revised"));
    QCOMPARE(Species(experiment->species()->id(), m_db.get()).name(),
             QString("Graft axolotl, revised"));
}

void ExperimentTest::roundTrip()
{
    std::unique_ptr<Experiment> experiment(Test::sampleExperiment(m_db.get(), "Round"));
    const int id = experiment->save(m_db.get());
    QVERIFY(id > 0 && !m_db->lastTransactionFailed());
    const QString saved = Test::dumpTables(m_db.get(), ExperimentTables + ReferencedTables);

    Experiment loaded(id, m_db.get());
    QVERIFY(loaded.isEqual(*experiment));
    QCOMPARE(loaded.name(), QString("Round"));
    QCOMPARE(loaded.manipulation()->name(), QString("Round reversal"));
    QCOMPARE(loaded.manipulation()->actions().size(), 2);
    QCOMPARE(loaded.publication()->year().value_or(-1), 2001);
    QCOMPARE(loaded.species()->category(), Catalogue::category(1));
    QCOMPARE(loaded.treatments().size(), 2);
    QCOMPARE(loaded.treatments().at(1)->treatment()->name(), QString("Round thyroxine"));
    QCOMPARE(loaded.treatments().at(1)->startTime().value_or(-1.0), 1.5);
    QCOMPARE(loaded.treatments().at(1)->endTime().value_or(-1.0), 5.0);
    QCOMPARE(loaded.treatments().at(1)->experiment(), &loaded);
    QCOMPARE(loaded.resultSets().size(), 2);
    const ResultSet* late = loaded.resultSets().at(1);
    QCOMPARE(late->num(), std::optional<int>(5));
    QCOMPARE(late->regenPeriod(), std::optional<double>(60.5));
    QVERIFY(late->ambiguous());
    QCOMPARE(late->resultantMorphologies().size(), 1);
    QCOMPARE(late->resultantMorphologies().at(0)->morphology()->name(),
             QString("Round triplicated"));
    QCOMPARE(late->resultantMorphologies().at(0)->morphology()->links().size(), 1);
    QCOMPARE(late->resultantMorphologies().at(0)->frequency(), 1.0);

    QCOMPARE(loaded.save(m_db.get()), id);
    QVERIFY(!m_db->lastTransactionFailed());
    QCOMPARE(Test::dumpTables(m_db.get(), ExperimentTables + ReferencedTables), saved);

    Experiment copy(loaded, false);
    QCOMPARE(copy.id(), 0);
    QCOMPARE(copy.treatments().at(0)->id(), 0);
    QCOMPARE(copy.resultSets().at(0)->resultantMorphologies().at(0)->id(), 0);
    QCOMPARE(copy.manipulation()->id(), loaded.manipulation()->id());
    QCOMPARE(copy.publication()->id(), loaded.publication()->id());
    QCOMPARE(copy.species()->id(), loaded.species()->id());
    QCOMPARE(copy.treatments().at(0)->treatment()->id(),
             loaded.treatments().at(0)->treatment()->id());
    QVERIFY(copy.isEqual(loaded));
}

void ExperimentTest::catalogueRecordsRoundTrip()
{
    Treatment treatment;
    treatment.setName("Colchicine");
    Species species(Catalogue::category(2));
    species.setName("Xenopus laevis");
    Publication publication;
    publication.setTitle("Limb buds");
    publication.setUrl("https://example.org/limb-buds");
    publication.setYear(1987);
    const int treatmentId = treatment.save(m_db.get());
    const int speciesId = species.save(m_db.get());
    const int publicationId = publication.save(m_db.get());
    QVERIFY(treatmentId > 0 && speciesId > 0 && publicationId > 0);

    QVERIFY(Treatment(treatmentId, m_db.get()).isEqual(treatment));
    const Species loadedSpecies(speciesId, m_db.get());
    QCOMPARE(loadedSpecies.category(), Catalogue::category(2));
    QVERIFY(loadedSpecies.isEqual(species));
    const Publication loadedPublication(publicationId, m_db.get());
    QCOMPARE(loadedPublication.url().value_or(QString()), QString("https://example.org/limb-buds"));
    QVERIFY(loadedPublication.isEqual(publication));

    Species sameNameOtherCategory(Catalogue::category(1));
    sameNameOtherCategory.setName("Xenopus laevis");
    QVERIFY(!sameNameOtherCategory.isEqual(species));
    QVERIFY(sameNameOtherCategory.save(m_db.get()) > 0);
    Treatment duplicate(treatment, false);
    QCOMPARE(duplicate.id(), 0);
    duplicate.save(m_db.get());
    QVERIFY(m_db->lastTransactionFailed());
    QCOMPARE(m_db->count("Treatment"), 1);

    Publication assigned;
    assigned = loadedPublication;
    QCOMPARE(assigned.id(), publicationId);
    assigned.setYear(1988);
    QCOMPARE(assigned.save(m_db.get()), publicationId);
    QCOMPARE(Publication(publicationId, m_db.get()).year().value_or(-1), 1988);
    QVERIFY(assigned.remove());
    QCOMPARE(m_db->count("Publication"), 0);
}

// A publication's URL and year and a treatment's times may be unknown (NULL):
// loading, comparing, copying and saving keep them unknown, apart from "" and 0.
void ExperimentTest::unknownValuesStayUnknown()
{
    std::unique_ptr<Experiment> experiment(Test::sampleExperiment(m_db.get(), "Vague"));
    const int id = experiment->save(m_db.get());
    QVERIFY(id > 0 && !m_db->lastTransactionFailed());
    const int first = experiment->treatments().at(0)->id();
    const int second = experiment->treatments().at(1)->id();
    QVERIFY(Test::execStatements(
        m_db->fileName(),
        {QString("UPDATE Publication SET URL = NULL, Year = NULL WHERE Id = %1")
             .arg(experiment->publication()->id()),
         QString("UPDATE ExperimentTreatment SET StartTime = NULL, EndTime = NULL WHERE Id = %1")
             .arg(first),
         QString("UPDATE ExperimentTreatment SET StartTime = 0, EndTime = NULL WHERE Id = %1")
             .arg(second)}));
    const QString stored = Test::dumpTables(m_db.get(), ExperimentTables + ReferencedTables);

    Experiment loaded(id, m_db.get());
    QVERIFY(!loaded.publication()->url().has_value());
    QVERIFY(!loaded.publication()->year().has_value());
    QVERIFY(!loaded.treatments().at(0)->startTime().has_value());
    QVERIFY(!loaded.treatments().at(0)->endTime().has_value());
    QCOMPARE(loaded.treatments().at(1)->startTime().value_or(-1.0), 0.0);
    QVERIFY(!loaded.treatments().at(1)->endTime().has_value());

    // Saved back unchanged: NULL stays NULL.
    QCOMPARE(loaded.save(m_db.get()), id);
    QVERIFY(!m_db->lastTransactionFailed());
    QCOMPARE(Test::dumpTables(m_db.get(), ExperimentTables + ReferencedTables), stored);

    Experiment copy(loaded, false);
    QVERIFY(copy.isEqual(loaded));
    QVERIFY(!copy.treatments().at(0)->startTime().has_value());
    copy.treatments().at(0)->setStartTime(0.0);
    QVERIFY(!copy.isEqual(loaded));

    Publication unknown(*loaded.publication(), false);
    Publication yearZero(unknown, false);
    yearZero.setYear(0);
    QVERIFY(!yearZero.isEqual(unknown));
    Publication emptyUrl(unknown, false);
    emptyUrl.setUrl(QString());
    QVERIFY(!emptyUrl.isEqual(unknown));

    // A copy inserted as new rows keeps NULL for unknown and "" for empty.
    unknown.setTitle("Vague, copied");
    emptyUrl.setTitle("Vague, no address");
    const int unknownId = unknown.save(m_db.get());
    const int emptyId = emptyUrl.save(m_db.get());
    QVERIFY(unknownId > 0 && emptyId > 0);
    std::unique_ptr<QSqlQuery> rows(m_db->exec(
        QString("SELECT URL IS NULL, Year IS NULL, URL = '' FROM Publication WHERE Id IN (%1, %2) "
                "ORDER BY Id")
            .arg(unknownId)
            .arg(emptyId)));
    QVERIFY(rows->next());
    QCOMPARE(rows->value(0).toInt(), 1);
    QCOMPARE(rows->value(1).toInt(), 1);
    QVERIFY(rows->next());
    QCOMPARE(rows->value(0).toInt(), 0);
    QCOMPARE(rows->value(1).toInt(), 1);
    QCOMPARE(rows->value(2).toInt(), 1);
}

void ExperimentTest::removeExperimentKeepsReferencedRows()
{
    std::unique_ptr<Experiment> experiment(Test::sampleExperiment(m_db.get(), "Removed"));
    const int id = experiment->save(m_db.get());
    const QMap<QString, int> referenced = counts(*m_db, ReferencedTables);

    Experiment loaded(id, m_db.get());
    QVERIFY(loaded.remove());
    QVERIFY(!m_db->lastTransactionFailed());
    QCOMPARE(loaded.id(), 0);
    for (const QString& table : ExperimentTables)
        QCOMPARE(m_db->count(table), 0);
    QCOMPARE(counts(*m_db, ReferencedTables), referenced);
}

void ExperimentTest::removedChildrenAreDeletedAtNextSave()
{
    std::unique_ptr<Experiment> experiment(Test::sampleExperiment(m_db.get(), "Pruned"));
    const int id = experiment->save(m_db.get());
    Experiment loaded(id, m_db.get());
    Experiment other;
    ExperimentTreatment* foreign = other.addTreatment(new Treatment);
    QVERIFY(!loaded.removeTreatment(foreign));
    QVERIFY(!loaded.removeResultSet(other.addResultSet()));

    ExperimentTreatment* treatment = loaded.treatments().at(0);
    const int treatmentRow = treatment->id();
    QVERIFY(loaded.removeTreatment(treatment));
    QVERIFY(!loaded.removeTreatment(treatment));
    ResultSet* early = loaded.resultSets().at(0);
    ResultantMorphology* entry = early->resultantMorphologies().at(1);
    const int entryRow = entry->id();
    entry->detach();
    entry->detach();
    QCOMPARE(early->resultantMorphologies().size(), 1);
    ResultSet* late = loaded.resultSets().at(1);
    const int lateRow = late->id();
    late->detach();
    QCOMPARE(loaded.resultSets(), QList<ResultSet*>{early});
    // Nothing reaches the file before the next save.
    QCOMPARE(m_db->count("ExperimentTreatment"), 2);

    QCOMPARE(loaded.save(m_db.get()), id);
    QVERIFY(!m_db->lastTransactionFailed());
    QVERIFY(!m_db->exists("ExperimentTreatment", "Id", treatmentRow));
    QVERIFY(!m_db->exists("ResultantMorphology", "Id", entryRow));
    QVERIFY(!m_db->exists("ResultSet", "Id", lateRow));
    QCOMPARE(m_db->count("ResultantMorphology"), 1);
    QCOMPARE(m_db->count("Treatment"), 2);
    QVERIFY(Experiment(id, m_db.get()).isEqual(loaded));
}

void ExperimentTest::addResultSetCopyRefersToSameMorphologies()
{
    std::unique_ptr<Experiment> experiment(Test::sampleExperiment(m_db.get(), "Copied"));
    const int id = experiment->save(m_db.get());
    Experiment loaded(id, m_db.get());
    const int morphologies = m_db->count("Morphology");
    const ResultSet* source = loaded.resultSets().at(0);

    ResultSet* copy = loaded.addResultSetCopy(*source);
    QCOMPARE(loaded.resultSets().last(), copy);
    QCOMPARE(copy->experiment(), &loaded);
    QCOMPARE(copy->id(), 0);
    QVERIFY(copy->isEqual(*source));
    QCOMPARE(copy->num(), source->num());
    for (int i = 0; i < copy->resultantMorphologies().size(); ++i) {
        const ResultantMorphology* entry = copy->resultantMorphologies().at(i);
        QCOMPARE(entry->id(), 0);
        QCOMPARE(entry->resultSet(), copy);
        QCOMPARE(entry->morphology()->id(),
                 source->resultantMorphologies().at(i)->morphology()->id());
        QVERIFY(entry->morphology() != source->resultantMorphologies().at(i)->morphology());
    }

    loaded.save(m_db.get());
    QVERIFY(!m_db->lastTransactionFailed());
    QCOMPARE(m_db->count("ResultSet"), 3);
    QCOMPARE(m_db->count("ResultantMorphology"), 5);
    QCOMPARE(m_db->count("Morphology"), morphologies);
}

void ExperimentTest::copyContentFromReplacesChildren()
{
    // The target's rows come first, so that SQLite cannot hand their Ids out again.
    std::unique_ptr<Experiment> target(Test::sampleExperiment(m_db.get(), "Target"));
    const int targetId = target->save(m_db.get());
    std::unique_ptr<Experiment> source(Test::sampleExperiment(m_db.get(), "Source"));
    const int sourceId = source->save(m_db.get());
    QVERIFY(!m_db->lastTransactionFailed());
    QList<int> oldRows;
    for (const ExperimentTreatment* treatment : target->treatments())
        oldRows.append(treatment->id());
    const QMap<QString, int> referenced = counts(*m_db, ReferencedTables);

    Experiment loadedSource(sourceId, m_db.get());
    Experiment edited(targetId, m_db.get());
    edited.copyContentFrom(loadedSource);
    edited.setName("Target");
    QCOMPARE(edited.id(), targetId);
    QCOMPARE(edited.manipulation()->id(), loadedSource.manipulation()->id());
    QCOMPARE(edited.treatments().at(0)->id(), 0);

    QCOMPARE(edited.save(m_db.get()), targetId);
    QVERIFY(!m_db->lastTransactionFailed());
    for (int row : std::as_const(oldRows))
        QVERIFY(!m_db->exists("ExperimentTreatment", "Id", row));
    QCOMPARE(counts(*m_db, ExperimentTables), (QMap<QString, int>{{"Experiment", 2},
                                                                  {"ExperimentTreatment", 4},
                                                                  {"ResultSet", 4},
                                                                  {"ResultantMorphology", 6}}));
    QCOMPARE(counts(*m_db, ReferencedTables), referenced);
    Experiment reloaded(targetId, m_db.get());
    reloaded.setName("Source");
    QVERIFY(reloaded.isEqual(loadedSource));
}

void ExperimentTest::saveIntoOtherFileInsertsEverything()
{
    std::unique_ptr<Experiment> experiment(Test::sampleExperiment(m_db.get(), "Imported"));
    const int id = experiment->save(m_db.get());
    const QString sourceFile = Test::dumpTables(m_db.get(), ExperimentTables + ReferencedTables);
    const QMap<QString, int> sourceCounts = counts(*m_db, ExperimentTables + ReferencedTables);
    Experiment source(id, m_db.get());

    QTemporaryDir otherDir;
    DB other;
    QCOMPARE(other.open(Test::createLibrary(otherDir)), int(DB::Opened));
    Experiment imported(source, true);
    const int importedId = imported.save(&other);
    QVERIFY(importedId > 0);
    QVERIFY(!other.lastTransactionFailed());
    QCOMPARE(counts(other, ExperimentTables + ReferencedTables), sourceCounts);
    QVERIFY(imported.isEqual(source));
    const Experiment reloaded(importedId, &other);
    QVERIFY(reloaded.isEqual(source));
    QCOMPARE(reloaded.manipulation()->actions().size(), source.manipulation()->actions().size());
    QCOMPARE(
        reloaded.resultSets().at(0)->resultantMorphologies().at(0)->morphology()->links().size(),
        1);
    QCOMPARE(Test::dumpTables(m_db.get(), ExperimentTables + ReferencedTables), sourceFile);
}

void ExperimentTest::comparison_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("equal");
    QTest::newRow("identical copy") << 0 << true;
    QTest::newRow("other N") << 1 << true;
    QTest::newRow("other regeneration period") << 2 << false;
    QTest::newRow("other ambiguous flag") << 3 << false;
    QTest::newRow("other frequency") << 4 << false;
    QTest::newRow("other resultant morphology name") << 5 << false;
    QTest::newRow("one resultant morphology less") << 6 << false;
    QTest::newRow("other treatment start") << 7 << false;
    QTest::newRow("other treatment end") << 8 << false;
    QTest::newRow("other treatment name") << 9 << false;
    QTest::newRow("one treatment less") << 10 << false;
    QTest::newRow("other manipulation name") << 11 << false;
    QTest::newRow("other manipulation content, same name") << 12 << true;
    QTest::newRow("other publication title") << 13 << false;
    QTest::newRow("other species name") << 14 << false;
    QTest::newRow("other name") << 15 << false;
    QTest::newRow("result sets swapped") << 16 << false;
}

void ExperimentTest::comparison()
{
    QFETCH(int, change);
    QFETCH(bool, equal);
    std::unique_ptr<Experiment> original(Test::sampleExperiment(m_db.get(), "Compared"));
    Experiment copy(*original, false);
    ResultSet* early = copy.resultSets().at(0);
    ExperimentTreatment* treatment = copy.treatments().at(0);
    switch (change) {
    case 1:
        early->setNum(*early->num() + 1);
        break;
    case 2:
        early->setRegenPeriod(*early->regenPeriod() + 1e-9);
        break;
    case 3:
        early->setAmbiguous(true);
        break;
    case 4:
        early->resultantMorphologies().at(0)->setFrequency(0.7500001);
        break;
    case 5:
        early->resultantMorphologies().at(0)->morphology()->setName("Renamed");
        break;
    case 6:
        QVERIFY(early->removeResultantMorphology(early->resultantMorphologies().at(0)));
        break;
    case 7:
        treatment->setStartTime(*treatment->startTime() + 0.5);
        break;
    case 8:
        treatment->setEndTime(*treatment->endTime() - 0.5);
        break;
    case 9:
        treatment->treatment()->setName("Renamed");
        break;
    case 10:
        treatment->detach();
        break;
    case 11:
        copy.manipulation()->setName("Renamed");
        break;
    case 12:
        copy.manipulation()->addCropAction(copy.manipulation()->rootAction());
        break;
    case 13:
        copy.publication()->setTitle("Renamed");
        break;
    case 14:
        copy.species()->setName("Renamed");
        break;
    case 15:
        copy.setName("Renamed");
        break;
    case 16: {
        ResultSet* moved = copy.addResultSetCopy(*early);
        early->detach();
        QCOMPARE(copy.resultSets().last(), moved);
        break;
    }
    }
    QCOMPARE(original->isEqual(copy), equal);
    QCOMPARE(copy.isEqual(*original), equal);
}

TESSORA_TEST_MAIN(ExperimentTest)
#include "ExperimentTest.moc"
