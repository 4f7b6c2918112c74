/*
 * Checks that GeometryLimits::problems finds the values and counts that a picture cannot hold,
 * both in a morphology and in a manipulation built on it. Each data row runs its SQL statements
 * against a freshly written library, then loads the catalogue and builds both objects from their
 * rows. A manipulation's list holds its own problems first, then its morphology's. The problems
 * reach the sink set with DBElementData::setProblemSink only when the second argument is true, so
 * the sink is set before that call and cleared before the list it points at goes out of scope.
 */
#include "GeometryLimits.h"

#include "Catalogue.h"
#include "DB.h"
#include "Manipulation.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "RowWriter.h"
#include "TestSupport.h"

#include <QSqlError>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;

namespace {

// n more rows of a table, from the statement's SELECT over 1..n.
QString repeated(int n, const QString& insertSelect)
{
    return QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE "
                          "I < %1) %2 FROM N")
        .arg(n)
        .arg(insertSelect);
}

} // namespace

// What no picture can hold, found in the rows a library gives: an arm of
// three joints and two links with two digits on link 2 and a nerve, and a
// crop of it with three area points.
class GeometryLimitsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void problemsName_data();
    void problemsName();
};

void GeometryLimitsTest::problemsName_data()
{
    QTest::addColumn<QStringList>("statements");
    // Expected problems for each object, in the order problems returns them, with numbers printed
    // the way the messages show them, e.g. 1e7 as "1e+07".
    QTest::addColumn<QStringList>("ofMorphology");
    // The manipulation's own, beyond its morphology's.
    QTest::addColumn<QStringList>("ofManipulation");

    QTest::newRow("sound") << QStringList{} << QStringList{} << QStringList{};
    // Exactly 1000000 and -1000000 pass, so the bound is inclusive; 1000000.5 in a later row is
    // reported.
    QTest::newRow("at the limits")
        << QStringList{"UPDATE Link SET Dist = 1000000, Ang = -1000000 WHERE Id = 1",
                       "UPDATE CropActionAreaPoint SET PointX = -1000000"}
        << QStringList{} << QStringList{};
    QTest::newRow("link distance 1e308")
        << QStringList{"UPDATE Link SET Dist = 1e308 WHERE Id = 1"}
        << QStringList{"Link 1: impossible Dist (1e+308)"} << QStringList{};
    QTest::newRow("just beyond the limit")
        << QStringList{"UPDATE Link SET Dist = 1000000.5 WHERE Id = 2"}
        << QStringList{"Link 2: impossible Dist (1000000.5)"} << QStringList{};
    // 9e999 overflows the SQL float literal to infinity, which the message prints as "-inf" here
    // and as "inf" in the positive rows.
    QTest::newRow("digit angle -inf")
        << QStringList{"UPDATE Digit SET Ang = -9e999 WHERE Id = 2"}
        << QStringList{"Digit 2: impossible Ang (-inf)"} << QStringList{};
    QTest::newRow("joint parameter inf")
        << QStringList{"INSERT INTO JointParam (Joint, ParamInd, Value) VALUES (1, 0, 9e999)"}
        << QStringList{"JointParam 1: impossible Value (inf)"} << QStringList{};
    QTest::newRow("nerve point distance")
        << QStringList{"UPDATE NervePoint SET Dist = 1e7"}
        << QStringList{"NervePoint 1: impossible Dist (1e+07)"} << QStringList{};
    QTest::newRow("50 digits on a link")
        << QStringList{repeated(48, "INSERT INTO Digit (Link, Dist, Ang, NumBones, Reversed) "
                                    "SELECT 2, 5, I * 0.01, 1, 0")}
        << QStringList{} << QStringList{};
    // 49 more digits bring link 2 to 51, one over the 50 allowed, and the message gives both
    // counts.
    QTest::newRow("51 digits on a link")
        << QStringList{repeated(49, "INSERT INTO Digit (Link, Dist, Ang, NumBones, Reversed) "
                                    "SELECT 2, 5, I * 0.01, 1, 0")}
        << QStringList{"Link 2: 51 digits, more than a picture can hold (at most 50)"}
        << QStringList{};
    // Area points belong to the crop action, so their problems show only in the manipulation's own
    // list, never in the morphology's.
    QTest::newRow("area point inf")
        << QStringList{"UPDATE CropActionAreaPoint SET PointY = 9e999 WHERE Id = 2"}
        << QStringList{} << QStringList{"CropActionAreaPoint 2: impossible PointY (inf)"};
    // 248 more area points with indices 3 to 250 bring the crop's three points to 251, one over
    // the 250 allowed.
    QTest::newRow("251 area points")
        << QStringList{repeated(248, "INSERT INTO CropActionAreaPoint (CropAction, PointInd, "
                                     "PointX, PointY) SELECT 1, I + 2, I, -I")}
        << QStringList{}
        << QStringList{"CropAction 1: 251 area points, more than a picture can hold (at most 250)"};
}

void GeometryLimitsTest::problemsName()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, ofMorphology);
    QFETCH(QStringList, ofManipulation);
    QTemporaryDir dir;
    DB db;
    QVERIFY(Test::openLibrary(db, Test::createLibrary(dir)));
    Test::RowWriter rows(&db);
    const int arm = rows.morphology(1, QStringLiteral("Arm"));
    rows.limb(arm, 3, 2, 1);
    const int crop = rows.apply(QStringLiteral("CropAction"), rows.select(arm), 3);
    const int cut = rows.manipulation(1, QStringLiteral("Cut"), crop);
    QVERIFY(rows.ok());
    // Every statement must succeed; QVERIFY2 prints the failing one. The query that exec returns
    // is owned and freed within this line.
    for (const QString& statement : statements)
        QVERIFY2(!std::unique_ptr<QSqlQuery>(db.exec(statement))->lastError().isValid(),
                 qPrintable(statement));
    // The catalogue is loaded only after the changed rows are in place, and cleared at the end so
    // the next data row loads its own.
    Catalogue::loadCatalogue(&db);

    QStringList reported;
    // Set before the objects are built, so any report made while loading or checking would land in
    // reported.
    DBElementData::setProblemSink(&reported);
    const Morphology morphology(arm, &db);
    QCOMPARE(GeometryLimits::problems(morphology), ofMorphology);
    const Manipulation manipulation(cut, &db);
    // The manipulation's list is its own problems followed by its morphology's, which is why the
    // expected lists are concatenated in this order.
    QCOMPARE(GeometryLimits::problems(manipulation), ofManipulation + ofMorphology);
    // Reported only when asked, as loading reports damage.
    QCOMPARE(reported, QStringList());
    GeometryLimits::problems(manipulation, true);
    // Cleared before reported is compared and destroyed, so no later report writes into a dead
    // list.
    DBElementData::setProblemSink(nullptr);
    QCOMPARE(reported, ofManipulation + ofMorphology);
    Catalogue::clearCatalogue();
}

TESSORA_TEST_MAIN(GeometryLimitsTest)
#include "GeometryLimitsTest.moc"
