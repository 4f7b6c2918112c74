/*
 * Tests export-json on morphologies and on the files the command cannot fully read. One test
 * checks the nested joints, links, nerves, digits and sub-joints of saved morphologies. Another
 * checks the catalogue a new, empty library starts with. The rest check a damaged file that still
 * exports what loads, and files that cannot be opened as a library at all. Tests build a library,
 * write to it, close it, run the tool and read its output through parse. idList reduces arrays to
 * ids in order, so comparisons check export order as well as content.
 */
#include "Catalogue.h"
#include "DB.h"
#include "Digit.h"
#include "Joint.h"
#include "JointParam.h"
#include "Link.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "MorphologyFixture.h"
#include "Nerve.h"
#include "NervePoint.h"
#include "TestSupport.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;

namespace {

// Returns the top-level object of the printed text. When the text does not parse, it logs a
// warning and returns an empty object, so the caller's checks fail on missing fields.
QJsonObject parse(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("%s", qPrintable(error.errorString()));
    return document.object();
}

// Takes "Id" from object elements and the number itself from bare elements, so one helper serves
// arrays of records and arrays of references. Order is kept.
QList<int> idList(const QJsonArray& array)
{
    QList<int> result;
    for (const QJsonValue& value : array)
        result.append(value.isObject() ? value[QStringLiteral("Id")].toInt() : value.toInt());
    return result;
}

} // namespace

class ExportJsonTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void exportsMorphologies();
    void emptyLibrary();
    void damagedFileExportsWhatLoads();
    void unreadableFile_data();
    void unreadableFile();
};

// Clears the shared static catalogue after each test, so the next library loads its own.
void ExportJsonTest::cleanup()
{
    Catalogue::clearCatalogue();
}

void ExportJsonTest::exportsMorphologies()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    DB db;
    QVERIFY(Test::openLibrary(db, path));
    // The name contains double quotes, so comparing it after export checks that JSON escaping
    // keeps it intact.
    std::unique_ptr<Morphology> rich(Test::richMorphology(QStringLiteral("Rich \"forelimb\"")));
    QVERIFY(rich->save(&db) > 0);
    std::unique_ptr<Morphology> second(Test::richMorphology(QStringLiteral("Second")));
    // The second morphology is moved to category 2, so Category must be taken from each record
    // rather than fixed.
    second->setCategory(Catalogue::category(2));
    QVERIFY(second->save(&db) > 0);
    db.close();

    QString out, err;
    QCOMPARE(Test::runCli({QStringLiteral("export-json"), path}, &out, &err), 0);
    QCOMPARE(err, QString());
    const QJsonObject library = parse(out);
    QCOMPARE(library[QStringLiteral("format")].toString(), QStringLiteral("tessora-library"));
    QCOMPARE(library[QStringLiteral("formatVersion")], QJsonValue(1));
    // version is compared as 2 while formatVersion is the JSON value 1; the two are separate
    // fields.
    QCOMPARE(library[QStringLiteral("version")].toInt(), 2);
    const QJsonArray morphologies = library[QStringLiteral("Morphology")].toArray();
    // Morphologies appear in the order they were saved.
    QCOMPARE(idList(morphologies), QList<int>({rich->id(), second->id()}));
    QCOMPARE(morphologies[1][QStringLiteral("Category")].toInt(), 2);

    const QJsonObject morphology = morphologies[0].toObject();
    QCOMPARE(morphology[QStringLiteral("Name")].toString(), rich->name());
    QCOMPARE(morphology[QStringLiteral("Category")].toInt(), 1);
    const QJsonArray joints = morphology[QStringLiteral("Joint")].toArray();
    QCOMPARE(joints.size(), rich->joints().size());
    for (int i = 0; i < joints.size(); ++i) {
        const Joint* joint = rich->joints()[i];
        QCOMPARE(joints[i][QStringLiteral("Id")].toInt(), joint->id());
        QCOMPARE(joints[i][QStringLiteral("Morphology")].toInt(), rich->id());
        const QJsonArray params = joints[i][QStringLiteral("JointParam")].toArray();
        QCOMPARE(params.size(), joint->params().size());
        for (int p = 0; p < params.size(); ++p) {
            // ParamInd must equal each parameter's position in the joint's list, and each
            // parameter points back to its joint.
            QCOMPARE(params[p][QStringLiteral("ParamInd")].toInt(), p);
            QCOMPARE(params[p][QStringLiteral("Value")].toDouble(), joint->params()[p]->value());
            QCOMPARE(params[p][QStringLiteral("Joint")].toInt(), joint->id());
        }
        QList<int> linkIds;
        for (const Link* link : joint->links())
            linkIds.append(link->id());
        // A joint's Links must list its links in the order joint->links() holds them.
        QCOMPARE(idList(joints[i][QStringLiteral("Links")].toArray()), linkIds);
    }

    const QJsonArray links = morphology[QStringLiteral("Link")].toArray();
    // Test::richMorphology gives four links. The numbers checked below are the ones it sets on the
    // second link.
    QCOMPARE(links.size(), 4);
    const QJsonObject foreArm = links[1].toObject();
    const Link* link = rich->links()[1];
    QCOMPARE(foreArm[QStringLiteral("Id")].toInt(), link->id());
    QCOMPARE(foreArm[QStringLiteral("Type")].toInt(), 2);
    QCOMPARE(foreArm[QStringLiteral("FromJoint")].toInt(), link->fromJoint()->id());
    QCOMPARE(foreArm[QStringLiteral("ToJoint")].toInt(), link->toJoint()->id());
    QCOMPARE(foreArm[QStringLiteral("Dist")].toDouble(), 80.0);
    QCOMPARE(foreArm[QStringLiteral("Ang")].toDouble(), 1.0);
    QCOMPARE(foreArm[QStringLiteral("Side")], QJsonValue(true));
    QCOMPARE(foreArm[QStringLiteral("Reversed")], QJsonValue(false));
    QCOMPARE(foreArm[QStringLiteral("Inverted")], QJsonValue(true));
    QCOMPARE(foreArm[QStringLiteral("NumBones")].toInt(), 2);

    const QJsonArray nerves = foreArm[QStringLiteral("Nerve")].toArray();
    QCOMPARE(nerves.size(), 2);
    // Nerve points are exported as a tree: each point nests its children under "children", and
    // only the root has a null ParentPoint.
    const QJsonObject root = nerves[0][QStringLiteral("RootPoint")].toObject();
    const NervePoint* rootPoint = link->nerves()[0]->rootPoint();
    QCOMPARE(nerves[0][QStringLiteral("Link")].toInt(), link->id());
    QCOMPARE(root[QStringLiteral("Id")].toInt(), rootPoint->id());
    QVERIFY(root[QStringLiteral("ParentPoint")].isNull());
    const QJsonArray children = root[QStringLiteral("children")].toArray();
    QCOMPARE(idList(children),
             QList<int>({rootPoint->children()[0]->id(), rootPoint->children()[1]->id()}));
    QCOMPARE(children[0][QStringLiteral("ParentPoint")].toInt(), rootPoint->id());
    // Reaches the first child's second child's first child, checking a value three levels below
    // the root.
    QCOMPARE(children[0][QStringLiteral("children")][1][QStringLiteral("children")][0]
                     [QStringLiteral("Dist")]
                         .toDouble(),
             3.0);

    // Digit angles must come out in the fixture's order.
    const QJsonArray digits = links[2][QStringLiteral("Digit")].toArray();
    QList<double> angles;
    for (const QJsonValue& digit : digits)
        angles.append(digit[QStringLiteral("Ang")].toDouble());
    QCOMPARE(angles, QList<double>({0.5, 0.7, 0.9}));
    // The hand is reversed, and so are its new digits.
    QCOMPARE(digits[0][QStringLiteral("Reversed")], QJsonValue(true));
    // A sub-joint refers to a joint by id, here the fixture's joint at index 4, at distance 50
    // along the first link.
    const QJsonArray subJoints = links[0][QStringLiteral("LinkSubJoint")].toArray();
    QCOMPARE(subJoints.size(), 1);
    QCOMPARE(subJoints[0][QStringLiteral("Joint")].toInt(), rich->joints()[4]->id());
    QCOMPARE(subJoints[0][QStringLiteral("Dist")].toDouble(), 50.0);
}

// A new library exports with exit code 0 and no errors. Morphology is still present, as an empty
// array rather than a missing key.
void ExportJsonTest::emptyLibrary()
{
    QTemporaryDir dir;
    QString out, err;
    QCOMPARE(Test::runCli({QStringLiteral("export-json"), Test::createLibrary(dir)}, &out, &err),
             0);
    QCOMPARE(err, QString());
    const QJsonObject library = parse(out);
    QVERIFY(library[QStringLiteral("Morphology")].isArray());
    QVERIFY(library[QStringLiteral("Morphology")].toArray().isEmpty());

    // The catalogue a library is created with, in Id order, so that the
    // Category and Type Ids of any export resolve within it.
    const QJsonArray categories = library[QStringLiteral("Category")].toArray();
    QCOMPARE(idList(categories), QList<int>({1, 2, 3, 4, 5}));
    QCOMPARE(categories[4].toObject(), QJsonObject({{"Id", 5}, {"Name", "Arachnid"}}));
    const QJsonArray linkTypes = library[QStringLiteral("LinkType")].toArray();
    // There are 43 entries although the last Id is 45, because the two missing Ids noted below
    // account for the difference.
    QCOMPARE(linkTypes.size(), 43);
    QCOMPARE(linkTypes[0].toObject(),
             QJsonObject({{"Id", 1}, {"Category", 1}, {"Name", "Upper arm"}}));
    // Ids 25 and 26 do not exist: the 25th type is the insects' coxa.
    QCOMPARE(linkTypes[24].toObject(),
             QJsonObject({{"Id", 27}, {"Category", 4}, {"Name", "Coxa"}}));
    QCOMPARE(linkTypes[42].toObject(),
             QJsonObject({{"Id", 45}, {"Category", 5}, {"Name", "Abdomen"}}));
}

// writeDamagedMorphologies stores rows with broken references. The tool exits 1, reports every
// problem, and still prints what loaded.
void ExportJsonTest::damagedFileExportsWhatLoads()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    DB db;
    QVERIFY(Test::openLibrary(db, path));
    QVERIFY(Test::writeDamagedMorphologies(&db));
    db.close();

    QString out, err;
    QCOMPARE(Test::runCli({QStringLiteral("export-json"), path}, &out, &err), 1);
    QStringList expected;
    for (const QString& problem : Test::damagedMorphologyProblems())
        expected.append(QStringLiteral("tessora-cli: ") + problem);
    // Expects one prefixed line per problem, in the order damagedMorphologyProblems gives them.
    // Empty parts are dropped because the text ends with a newline.
    QCOMPARE(err.split('\n', Qt::SkipEmptyParts), expected);

    const QJsonArray morphologies = parse(out)[QStringLiteral("Morphology")].toArray();
    QCOMPARE(idList(morphologies), QList<int>({1, 2, 3}));
    // A reference that does not resolve is exported as null rather than dropped, so each record
    // keeps its fields.
    QVERIFY(morphologies[1][QStringLiteral("Category")].isNull());
    const QJsonArray links = morphologies[0][QStringLiteral("Link")].toArray();
    QVERIFY(links[0][QStringLiteral("Type")].isNull());
    QCOMPARE(links[0][QStringLiteral("FromJoint")].toInt(), 1);
    QVERIFY(links[0][QStringLiteral("ToJoint")].isNull());
    const QJsonArray nerves = links[1][QStringLiteral("Nerve")].toArray();
    // The first nerve's root point could not be loaded, so it is null.
    QVERIFY(nerves[0][QStringLiteral("RootPoint")].isNull());
    // The second nerve's points form a loop from point 10. The export cuts the loop, leaving the
    // third level with no children.
    const QJsonObject loop = nerves[1][QStringLiteral("RootPoint")].toObject();
    QCOMPARE(loop[QStringLiteral("Id")].toInt(), 10);
    QVERIFY(loop[QStringLiteral("children")][0][QStringLiteral("children")][0]
                [QStringLiteral("children")]
                    .toArray()
                    .isEmpty());
    QVERIFY(links[1][QStringLiteral("LinkSubJoint")][0][QStringLiteral("Joint")].isNull());
    QVERIFY(morphologies[2][QStringLiteral("Joint")][0][QStringLiteral("JointParam")]
                .toArray()
                .isEmpty());
}

// Three cases: no file at all, a file that is not SQLite, and an SQLite file without the library's
// tables. The content "sqlite" is a marker for the third case, not bytes to write.
void ExportJsonTest::unreadableFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << "no such file";
    QTest::newRow("not SQLite") << QByteArray("just some text\n") << "not a library";
    QTest::newRow("no tables") << QByteArray("sqlite") << "not a Tessora library";
}

void ExportJsonTest::unreadableFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("library.ldb"));
    // For the marker, a real database is created holding one unrelated table. Empty content writes
    // no file, which gives the missing case.
    if (content == "sqlite") {
        DB db;
        QVERIFY(db.create(path));
        // The unique_ptr takes the query returned by exec and deletes it at the end of the
        // statement.
        std::unique_ptr<QSqlQuery>(db.exec(QStringLiteral("CREATE TABLE Other (Id INTEGER)")));
    } else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString out, err;
    // Every unreadable file gives exit code 1, nothing on the output stream, and exactly one error
    // line containing the case's message.
    QCOMPARE(Test::runCli({QStringLiteral("export-json"), path}, &out, &err), 1);
    QCOMPARE(out, QString());
    QCOMPARE(err.count('\n'), 1);
    QVERIFY2(err.contains(message), qPrintable(err));
}

TESSORA_TEST_MAIN(ExportJsonTest)
#include "ExportJsonTest.moc"
