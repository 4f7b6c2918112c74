/*
 * Runs the tool's export-json command on newly created library files and checks the JSON it prints
 * for manipulations, experiments and the catalogue rows they use. Each test builds a library in a
 * temporary directory and writes records through the model's save methods or through raw SQL. It
 * then runs the tool and reads the printed document through exportLibrary. The helper differences
 * walks an exported action tree and the in-memory action it came from side by side, recursing
 * through each input. cleanup clears the catalogue after every test, so what one library loaded
 * into it is gone before the next test starts.
 */
#include "ActionAreaPoint.h"
#include "Catalogue.h"
#include "DB.h"
#include "Experiment.h"
#include "ExperimentTreatment.h"
#include "Manipulation.h"
#include "ManipulationAction.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "Publication.h"
#include "ResultSet.h"
#include "ResultantMorphology.h"
#include "Species.h"
#include "TestSupport.h"
#include "Treatment.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

using namespace Tessora;

namespace {

// Runs export-json on path through Test::runCli, storing the exit code in *exitCode and the error
// text in *err, and parses the captured output.
QJsonObject exportLibrary(const QString& path, int* exitCode, QString* err)
{
    QString out;
    *exitCode = Test::runCli({"export-json", path}, &out, err);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(out.toUtf8(), &error);
    // A parse failure only logs a warning; the empty object returned below then makes the caller's
    // field comparisons fail.
    if (error.error != QJsonParseError::NoError)
        qWarning("%s", qPrintable(error.errorString()));
    // object() of a document that is not a JSON object is empty.
    return document.object();
}

// Linear search returning the first element whose "Id" equals id, or an empty object when none
// does. An element without "Id" reads as 0, so it can only match an id of 0.
QJsonObject byId(const QJsonArray& array, int id)
{
    // Indexing a QJsonValue that is not an object yields undefined, whose toInt() is 0.
    for (const QJsonValue& value : array) {
        if (value["Id"].toInt() == id)
            return value.toObject();
    }
    return {};
}

// Compares an exported action with the record it came from, inputs included;
// returns what differs, empty when nothing does.
QString differences(const QJsonValue& json, const ManipulationAction* action)
{
    // A null action must pair with a JSON null; anything else exported there is a difference. The
    // recursion below ends here for absent inputs.
    if (!action)
        return json.isNull() ? QString() : QStringLiteral("an action where none is");
    const ManipulationAction::KindInfo& kind = action->kindInfo();
    // Every message starts with the kind's table name. For nested inputs the prefixes chain, as in
    // "RelocateAction FromAction: JoinAction identity", so a failure deep in the tree names the
    // path to it.
    const QString at = QString::fromLatin1(kind.table) + QLatin1Char(' ');
    // Id must be the common ManipulationAction row, KindId the row in the kind's own table, and
    // Kind that table's name.
    if (json["Id"].toInt() != action->commonId() || json["KindId"].toInt() != action->id() ||
        json["Kind"].toString() != QString::fromLatin1(kind.table))
        return at + QStringLiteral("identity");
    // Only kinds without inputs are checked for a Morphology id.
    if (kind.inputCount == 0 && json["Morphology"].toInt() != action->morphology()->id())
        return at + QStringLiteral("Morphology");
    // Placement is compared with exact double equality, so the export must write these values
    // without rounding.
    if (kind.placed &&
        (json["VectX"].toDouble() != action->vect().x() ||
         json["VectY"].toDouble() != action->vect().y() || json["Rot"].toDouble() != action->rot()))
        return at + QStringLiteral("placement");
    // "Reversed" must be present exactly when the kind is mirrored. When it is absent, toBool()
    // gives false, so action->reversed() must then be false as well.
    if (kind.mirrored != json.toObject().contains("Reversed") ||
        json["Reversed"].toBool() != action->reversed())
        return at + QStringLiteral("Reversed");
    // A missing "AreaPoint" key reads as an empty array, so the size check also covers kinds
    // without points.
    const QJsonArray points = json["AreaPoint"].toArray();
    // The key must be present exactly for kinds that have an area kind, with one entry per area
    // point of the action.
    if (kind.areaKind.has_value() != json.toObject().contains("AreaPoint") ||
        points.size() != action->areaPoints().size())
        return at + QStringLiteral("AreaPoint count");
    for (int i = 0; i < points.size(); ++i) {
        const ActionAreaPoint* point = action->areaPoints().at(i);
        // PointInd must equal the entry's position, so points are exported in index order with
        // their own ids and coordinates.
        if (points[i]["Id"].toInt() != point->id() || points[i]["PointInd"].toInt() != i ||
            points[i]["PointX"].toDouble() != point->point().x() ||
            points[i]["PointY"].toDouble() != point->point().y())
            return at + QStringLiteral("AreaPoint %1").arg(i);
    }
    // Recurses into each input under its column name and returns the first difference found,
    // prefixed by that column. For example, a wrong morphology two levels down reads
    // "RelocateAction FromAction: … Morphology".
    for (int i = 0; i < kind.inputCount; ++i) {
        const QString found =
            differences(json[QString::fromLatin1(kind.inputColumns[i])], action->input(i));
        if (!found.isEmpty())
            return at + QString::fromLatin1(kind.inputColumns[i]) + QStringLiteral(": ") + found;
    }
    return {};
}

} // namespace

// Each private slot is one test case; QtTest calls cleanup after every one of them.
class ExportJsonExperimentsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void exportsManipulationsExperimentsAndCatalogues();
    void damagedActionTreeExportsWhatLoads();
    void unknownValuesAreNull();
};

// The catalogue is shared static state. Clearing it lets each test load the catalogue of its own
// library.
void ExportJsonExperimentsTest::cleanup()
{
    Catalogue::clearCatalogue();
}

// Saves a manipulation holding every action kind and a sample experiment, exports the library, and
// compares the JSON with the in-memory objects.
void ExportJsonExperimentsTest::exportsManipulationsExperimentsAndCatalogues()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    DB db;
    QVERIFY(Test::openLibrary(db, path));
    std::unique_ptr<Manipulation> manipulation(Test::everyKindManipulation(&db, "Every kind"));
    const int manipulationId = manipulation->save(&db);
    std::unique_ptr<Experiment> experiment(Test::sampleExperiment(&db, "Exported"));
    const int experimentId = experiment->save(&db);
    // Both saves must return positive ids within one transaction that did not fail.
    QVERIFY(manipulationId > 0 && experimentId > 0 && !db.lastTransactionFailed());

    int exitCode = -1;
    QString err;
    const QJsonObject library = exportLibrary(path, &exitCode, &err);
    QCOMPARE(exitCode, 0);
    QCOMPARE(err, QString());

    const QJsonArray manipulations = library["Manipulation"].toArray();
    // There are two manipulations: the every-kind one and the one the sample experiment uses,
    // which is looked up by its id below.
    QCOMPARE(manipulations.size(), 2);
    const QJsonObject everyKind = byId(manipulations, manipulationId);
    QCOMPARE(everyKind["Name"].toString(), QString("Every kind"));
    QCOMPARE(everyKind["Category"].toInt(), 1);
    // Spot-checks the root kind and the kind two inputs down before the full tree comparison.
    QCOMPARE(everyKind["RootAction"]["Kind"].toString(), QString("RelocateAction"));
    QCOMPARE(everyKind["RootAction"]["FromAction"]["FromAction2"]["Kind"].toString(),
             QString("JoinAction"));
    // differences returns an empty string only when every node of the tree matches.
    QCOMPARE(differences(everyKind["RootAction"], manipulation->rootAction()), QString());
    const QJsonObject reversal = byId(manipulations, experiment->manipulation()->id());
    QCOMPARE(differences(reversal["RootAction"], experiment->manipulation()->rootAction()),
             QString());

    const QJsonArray experiments = library["Experiment"].toArray();
    QCOMPARE(experiments.size(), 1);
    const QJsonObject exported = experiments[0].toObject();
    QCOMPARE(exported["Id"].toInt(), experimentId);
    QCOMPARE(exported["Name"].toString(), QString("Exported"));
    QCOMPARE(exported["Manipulation"].toInt(), experiment->manipulation()->id());
    QCOMPARE(exported["Publication"].toInt(), experiment->publication()->id());
    QCOMPARE(exported["Species"].toInt(), experiment->species()->id());
    const QJsonArray treatments = exported["ExperimentTreatment"].toArray();
    QCOMPARE(treatments.size(), 2);
    // Treatments and result sets must be exported in the same order as the experiment's own lists.
    for (int i = 0; i < treatments.size(); ++i) {
        const ExperimentTreatment* treatment = experiment->treatments().at(i);
        QCOMPARE(treatments[i]["Id"].toInt(), treatment->id());
        QCOMPARE(treatments[i]["Treatment"].toInt(), treatment->treatment()->id());
        // startTime and endTime are dereferenced, so the sample experiment must set both. Null
        // times are covered by unknownValuesAreNull.
        QCOMPARE(treatments[i]["StartTime"].toDouble(), *treatment->startTime());
        QCOMPARE(treatments[i]["EndTime"].toDouble(), *treatment->endTime());
    }
    const QJsonArray resultSets = exported["ResultSet"].toArray();
    QCOMPARE(resultSets.size(), 2);
    for (int i = 0; i < resultSets.size(); ++i) {
        const ResultSet* resultSet = experiment->resultSets().at(i);
        QCOMPARE(resultSets[i]["Id"].toInt(), resultSet->id());
        QCOMPARE(resultSets[i]["Num"].toInt(), *resultSet->num());
        QCOMPARE(resultSets[i]["RegenPeriod"].toDouble(), *resultSet->regenPeriod());
        // Ambiguous is compared as a JSON value, so it must be a JSON bool and not a number.
        QCOMPARE(resultSets[i]["Ambiguous"], QJsonValue(resultSet->ambiguous()));
        const QJsonArray entries = resultSets[i]["ResultantMorphology"].toArray();
        QCOMPARE(entries.size(), resultSet->resultantMorphologies().size());
        for (int j = 0; j < entries.size(); ++j) {
            const ResultantMorphology* entry = resultSet->resultantMorphologies().at(j);
            QCOMPARE(entries[j]["Id"].toInt(), entry->id());
            QCOMPARE(entries[j]["Morphology"].toInt(), entry->morphology()->id());
            QCOMPARE(entries[j]["Frequency"].toDouble(), entry->frequency());
        }
    }

    // Catalogue tables hold only the rows this library has: two treatments, one species and one
    // publication.
    const QJsonArray catalogueTreatments = library["Treatment"].toArray();
    QCOMPARE(catalogueTreatments.size(), 2);
    QCOMPARE(catalogueTreatments[1].toObject(),
             (QJsonObject{{"Id", experiment->treatments().at(1)->treatment()->id()},
                          {"Name", "Exported thyroxine"}}));
    QCOMPARE(
        library["Species"].toArray(),
        (QJsonArray{QJsonObject{
            {"Id", experiment->species()->id()}, {"Category", 1}, {"Name", "Exported axolotl"}}}));
    QCOMPARE(library["Publication"].toArray(),
             (QJsonArray{QJsonObject{{"Id", experiment->publication()->id()},
                                     {"Title", "Exported in axolotl limbs"},
                                     {"URL", "https://example.org/papers/17"},
                                     {"Year", 2001}}}));
}

// Writes by SQL an action tree whose JoinAction names action 1, the tree's own root, as its second
// input, so a naive walk would never end.
void ExportJsonExperimentsTest::damagedActionTreeExportsWhatLoads()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    DB db;
    QVERIFY(Test::openLibrary(db, path));
    QVERIFY(Test::execUnchecked(
        &db, {"INSERT INTO Morphology VALUES(1, 1, 'Arm')",
              "INSERT INTO ManipulationAction (Id, JoinAction) VALUES(1, 1)",
              "INSERT INTO JoinAction VALUES(1, 2, 1, 0.5, 0, 0)",
              "INSERT INTO ManipulationAction (Id, MorphologyAction) VALUES(2, 1)",
              "INSERT INTO MorphologyAction VALUES(1, 1)",
              "INSERT INTO Manipulation VALUES(1, 1, 'Looping', 1)"}));
    // All rows are written and the connection is closed before the tool reads the file.
    db.close();

    int exitCode = -1;
    QString err;
    const QJsonObject library = exportLibrary(path, &exitCode, &err);
    // The loop is reported on the error stream with exit code 1, yet the rest of the document is
    // still printed.
    QCOMPARE(exitCode, 1);
    QCOMPARE(err, QString("tessora-cli: JoinAction 1: FromAction2 1 is met twice in the action "
                          "tree\n"));
    const QJsonObject root = library["Manipulation"][0]["RootAction"].toObject();
    // The root still carries its own values and its first input, a MorphologyAction on morphology
    // 1.
    QCOMPARE(root["VectX"].toDouble(), 0.5);
    QCOMPARE(root["FromAction1"]["Morphology"].toInt(), 1);
    // The input met a second time is exported as null instead of being expanded again.
    QVERIFY(root["FromAction2"].isNull());
}

// What the file does not know is null in the export, never 0 or "".
void ExportJsonExperimentsTest::unknownValuesAreNull()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    DB db;
    QVERIFY(Test::openLibrary(db, path));
    // Each value the test cares about appears once as NULL and once as 0 or an empty string in a
    // second row, so the export must keep unknown apart from zero.
    QVERIFY(Test::execUnchecked(
        &db,
        {"INSERT INTO Publication VALUES(1, 'Unknown year', NULL, NULL)",
         "INSERT INTO Publication VALUES(2, 'Year zero', '', 0)",
         "INSERT INTO Species VALUES(1, 1, 'Axolotl')", "INSERT INTO Treatment VALUES(1, 'Heat')",
         "INSERT INTO Morphology VALUES(1, 1, 'Arm')",
         "INSERT INTO ManipulationAction (Id, MorphologyAction) VALUES(1, 1)",
         "INSERT INTO MorphologyAction VALUES(1, 1)",
         "INSERT INTO Manipulation VALUES(1, 1, 'Whole', 1)",
         "INSERT INTO Experiment VALUES(1, 'Warmed', 1, 1, 1)",
         "INSERT INTO ExperimentTreatment VALUES(1, 1, 1, NULL, 4.5)",
         "INSERT INTO ExperimentTreatment VALUES(2, 1, 1, 0, NULL)",
         "INSERT INTO ResultSet VALUES(1, 1, NULL, NULL, 0)",
         "INSERT INTO ResultSet VALUES(2, 1, 0, 0, 1)"}));
    db.close();

    int exitCode = -1;
    QString err;
    const QJsonObject library = exportLibrary(path, &exitCode, &err);
    // The error text is compared first so that a failing run shows its message.
    QCOMPARE(err, QString());
    QCOMPARE(exitCode, 0);
    // Publication 1 has a NULL URL and Year, which are exported as null; publication 2 has '' and
    // 0, which are kept as they are.
    QCOMPARE(
        library["Publication"].toArray(),
        (QJsonArray{QJsonObject{{"Id", 1},
                                {"Title", "Unknown year"},
                                {"URL", QJsonValue::Null},
                                {"Year", QJsonValue::Null}},
                    QJsonObject{{"Id", 2}, {"Title", "Year zero"}, {"URL", ""}, {"Year", 0}}}));
    // NULL StartTime or EndTime becomes null, while 0 stays 0.
    QCOMPARE(
        library["Experiment"][0]["ExperimentTreatment"].toArray(),
        (QJsonArray{
            QJsonObject{
                {"Id", 1}, {"Treatment", 1}, {"StartTime", QJsonValue::Null}, {"EndTime", 4.5}},
            QJsonObject{
                {"Id", 2}, {"Treatment", 1}, {"StartTime", 0}, {"EndTime", QJsonValue::Null}}}));
    // Num and RegenPeriod follow the same rule. A result set without resultant morphologies still
    // has an empty array rather than a missing key.
    QCOMPARE(library["Experiment"][0]["ResultSet"].toArray(),
             (QJsonArray{QJsonObject{{"Id", 1},
                                     {"Num", QJsonValue::Null},
                                     {"RegenPeriod", QJsonValue::Null},
                                     {"Ambiguous", false},
                                     {"ResultantMorphology", QJsonArray()}},
                         QJsonObject{{"Id", 2},
                                     {"Num", 0},
                                     {"RegenPeriod", 0},
                                     {"Ambiguous", true},
                                     {"ResultantMorphology", QJsonArray()}}}));
}

// Supplies main for the test class. The .moc include brings in the meta-object code that Q_OBJECT
// needs for a class declared in a .cpp file.
TESSORA_TEST_MAIN(ExportJsonExperimentsTest)
#include "ExportJsonExperimentsTest.moc"
