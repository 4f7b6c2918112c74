/*
 * Builds two libraries with the benchmark generator, copies one and imports the other into the
 * copy with tessora-cli, then checks the result from outside. Library reads each kind of element
 * by key with plain SQL, so files compare whatever their Ids are, and Exported derives the same
 * kind of key and content from a JSON export. The merge test expects the merged file to hold the
 * destination's elements overlaid by the source's, and the comparison test checks LibraryMerge's
 * Modified, New and Deleted lists against listsByTheRule. initTestCase must run first, since every
 * other test uses the three paths it sets.
 */
#include "Catalogue.h"
#include "DB.h"
#include "Experiment.h"
#include "LibraryMerge.h"
#include "ListKind.h"
#include "Manipulation.h"
#include "Morphology.h"
#include "Publication.h"
#include "Species.h"
#include "TestSupport.h"
#include "Treatment.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Tessora;

namespace {

// What one element is, read with plain SQL by key: its own values and the
// keys of everything it refers to, so that two files compare whatever their
// Ids are.
using Contents = QMap<QString, QString>;

// A connection of its own to a library file, closed with the object.
class Library
{
public:
    // The connection name comes from the path, and each test destroys its Library before it opens
    // another on the same file, so two connections never share a name.
    explicit Library(const QString& path) : m_name(QStringLiteral("outside-") + path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    // Only the name is kept and the queries in rows are local, so no handle to the connection is
    // left when it is removed.
    ~Library() { QSqlDatabase::removeDatabase(m_name); }

    // Binds at most one positional value, used only when it is valid, and returns every column of
    // every row as text; a query that fails to run yields no rows.
    QList<QStringList> rows(const QString& sql, const QVariant& value = {}) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        query.prepare(sql);
        if (value.isValid())
            query.addBindValue(value);
        query.exec();
        QList<QStringList> result;
        while (query.next()) {
            QStringList row;
            for (int column = 0; column < query.record().count(); ++column)
                row.append(query.value(column).toString());
            result.append(row);
        }
        return result;
    }
    // Joins the first row's columns with '|', or returns an empty string when there are no rows;
    // COUNT(*) queries thus come back as a bare number.
    QString value(const QString& sql, const QVariant& value = {}) const
    {
        const QList<QStringList> all = rows(sql, value);
        return all.isEmpty() ? QString() : all.first().join(QLatin1Char('|'));
    }

    Contents morphologies() const
    {
        // A key is "Name C<Category>", for example "Wild Type C3", and column 0 is the Id given to
        // morphologyGraph.
        return byKey("SELECT Id, Name || ' C' || Category FROM Morphology",
                     &Library::morphologyGraph);
    }
    Contents manipulations() const
    {
        // Column 0 here is the root action's Id, so actionTree starts from the tree's top.
        return byKey("SELECT RootAction, Name || ' C' || Category FROM Manipulation",
                     &Library::actionTree);
    }
    Contents experiments() const
    {
        return byKey("SELECT Id, Name FROM Experiment", &Library::experiment);
    }
    Contents publications() const
    {
        Contents contents;
        // The title is the key, and the content is "URL|Year".
        for (const QStringList& row : rows("SELECT Title, URL, Year FROM Publication"))
            contents.insert(row.at(0), row.mid(1).join(QLatin1Char('|')));
        return contents;
    }
    // For kinds that are compared by presence only: each key's content is left empty.
    Contents keysOnly(const char* sql) const
    {
        Contents contents;
        for (const QStringList& row : rows(sql))
            contents.insert(row.at(0), QString());
        return contents;
    }

private:
    // The content of each row of sql (an Id and a key) by its key.
    Contents byKey(const char* sql, QString (Library::*content)(const QString& id) const) const
    {
        Contents contents;
        // A key met twice keeps the content of the later row.
        for (const QStringList& row : rows(sql))
            contents.insert(row.at(1), (this->*content)(row.at(0)));
        return contents;
    }

    QString morphologyGraph(const QString& id) const
    {
        // Links in Id order need not be in the graph's order, so they are
        // compared as a sorted list.
        QStringList links;
        // Link.Id is selected only to count the link's digits and nerves; mid(1) drops it from the
        // text.
        for (const QStringList& link :
             rows("SELECT Link.Id, Link.Type, Link.Dist, Link.Ang, Link.NumBones FROM Link INNER "
                  "JOIN Joint ON Link.FromJoint = Joint.Id WHERE Joint.Morphology = ?",
                  id))
            links << link.mid(1).join(QLatin1Char(',')) + QLatin1Char(' ') +
                         value("SELECT COUNT(*) FROM Digit WHERE Link = ?", link.at(0)) +
                         QLatin1Char(' ') +
                         value("SELECT COUNT(*) FROM Nerve WHERE Link = ?", link.at(0));
        links.sort();
        // For example, 3 joints and one link with 2 digits and no nerve give "3
        // <type>,<dist>,<ang>,<bones> 2 0".
        return value("SELECT COUNT(*) FROM Joint WHERE Morphology = ?", id) + QLatin1Char(' ') +
               links.join(QLatin1Char(';'));
    }

    // The tree in preorder: each action's kind, a selector's morphology key
    // and an area's number of points.
    QString actionTree(const QString& id) const { return actionTreeAt(id, 0); }
    // Reads the action's common row, where columns 1 to 7 are taken to hold the Ids of the kinds
    // in the order of kinds; the first one that is filled decides the kind, and a NULL reads as
    // empty.
    QString actionTreeAt(const QString& id, int depth) const
    {
        static const QStringList kinds{"MorphologyAction", "RemoveAction",      "CropAction",
                                       "JoinAction",       "IrradiationAction", "ReverseAction",
                                       "RelocateAction"};
        // Stops the recursion if inputs ever form a cycle.
        if (depth > 100)
            return QStringLiteral("too deep");
        const QList<QStringList> common = rows("SELECT * FROM ManipulationAction WHERE Id = ?", id);
        if (common.isEmpty())
            return QStringLiteral("missing action");
        for (int kind = 0; kind < kinds.size(); ++kind) {
            const QString kindId = common.first().at(kind + 1);
            if (kindId.isEmpty())
                continue;
            const QString table = kinds.at(kind);
            // A morphology selector is a leaf: its text is only the selected morphology's key.
            if (kind == 0)
                return value(
                    "SELECT Morphology.Name || ' C' || Morphology.Category FROM "
                    "MorphologyAction INNER JOIN Morphology ON MorphologyAction.Morphology "
                    "= Morphology.Id WHERE MorphologyAction.Id = ?",
                    kindId);
            QString text = table;
            // Joins and reversals carry no area, so only the other kinds add their area point
            // count, as in "CropAction4(...)".
            if (table != "JoinAction" && table != "ReverseAction")
                text += value(
                    QStringLiteral("SELECT COUNT(*) FROM %1AreaPoint WHERE %1 = ?").arg(table),
                    kindId);
            const QStringList inputs =
                rows(QStringLiteral("SELECT * FROM %1 WHERE Id = ?").arg(table), kindId).value(0);
            text += QStringLiteral("(") + actionTreeAt(inputs.value(1), depth + 1);
            // Column 1 is the first input and, for a join only, column 2 the second.
            if (table == "JoinAction")
                text += QStringLiteral(", ") + actionTreeAt(inputs.value(2), depth + 1);
            return text + QStringLiteral(")");
        }
        return QStringLiteral("no kind");
    }

    QString experiment(const QString& id) const
    {
        // value joins the manipulation key, publication title and species key with '|'.
        QStringList parts{value(
            "SELECT Manipulation.Name || ' C' || Manipulation.Category, Publication.Title, "
            "Species.Name || ' C' || Species.Category FROM Experiment INNER JOIN Manipulation ON "
            "Experiment.Manipulation = Manipulation.Id INNER JOIN Publication ON "
            "Experiment.Publication = Publication.Id INNER JOIN Species ON Experiment.Species = "
            "Species.Id WHERE Experiment.Id = ?",
            id)};
        // Treatments and result sets follow in row Id order, so reordering them changes the
        // content.
        for (const QStringList& treatment :
             rows("SELECT Treatment.Name, StartTime, EndTime FROM ExperimentTreatment INNER JOIN "
                  "Treatment ON ExperimentTreatment.Treatment = Treatment.Id WHERE Experiment = ? "
                  "ORDER BY ExperimentTreatment.Id",
                  id))
            parts << treatment.join(QLatin1Char(','));
        for (const QStringList& resultSet :
             rows("SELECT Id, RegenPeriod, Ambiguous FROM ResultSet WHERE Experiment = ? ORDER BY "
                  "Id",
                  id)) {
            // A result set's Num is not selected, so it is not part of the content.
            parts << resultSet.mid(1).join(QLatin1Char(','));
            for (const QStringList& entry :
                 rows("SELECT Morphology.Name || ' C' || Morphology.Category, Frequency FROM "
                      "ResultantMorphology INNER JOIN Morphology ON ResultantMorphology.Morphology "
                      "= Morphology.Id WHERE ResultSet = ? ORDER BY ResultantMorphology.Id",
                      resultSet.at(0)))
                parts << entry.join(QLatin1Char(':'));
        }
        return parts.join(QLatin1Char(' '));
    }

    QString m_name;
};

// Any kind not named here, "treatments" among them, is read as treatment names.
Contents contentsOf(const Library& library, const QString& kind)
{
    if (kind == "morphologies")
        return library.morphologies();
    if (kind == "manipulations")
        return library.manipulations();
    if (kind == "experiments")
        return library.experiments();
    if (kind == "publications")
        return library.publications();
    if (kind == "species")
        return library.keysOnly("SELECT Name || ' C' || Category FROM Species");
    return library.keysOnly("SELECT Name FROM Treatment");
}

// The content comparison worked out from a library's JSON export, by the
// rules the import documents and not by the record classes' own comparison:
// values and names, catalogue references by Id, other references by the
// referenced element's name, children in list order; never a row's own Id.
// Reals are compared exactly, written with every digit (the edits below move
// them far beyond the tolerance of area points and vectors).
class Exported
{
public:
    explicit Exported(const QString& path)
    {
        QString out, err;
        // On a failed export m_json stays empty and isValid is false.
        if (Test::runCli({"export-json", path}, &out, &err) != 0)
            return;
        m_json = QJsonDocument::fromJson(out.toUtf8()).object();
        // Names by Id for the five tables that others refer to, so that nameOf can turn a
        // reference into its name; a publication's name is its title.
        for (const char* table :
             {"Morphology", "Manipulation", "Publication", "Species", "Treatment"})
            for (const QJsonValue& element : m_json.value(QLatin1String(table)).toArray())
                m_names[table].insert(
                    element[QStringLiteral("Id")].toInt(),
                    element[QLatin1String(table == QByteArray("Publication") ? "Title" : "Name")]
                        .toString());
    }
    bool isValid() const { return !m_json.isEmpty(); }

    // Key (as the import lists it) -> [Id, content] of every element of kind.
    QMap<QString, QPair<int, QString>> contents(const ListKind& kind) const
    {
        QMap<QString, QPair<int, QString>> contents;
        const bool category = LibraryMerge::hasCategoryPart(kind.index);
        const QString table = QString::fromLatin1(kind.table);
        const QString keyField = table == "Publication" ? "Title" : "Name";
        for (const QJsonValue& value : m_json.value(table).toArray()) {
            const QJsonObject element = value.toObject();
            QString key = element.value(keyField).toString();
            if (category)
                key += " C" + number(element.value("Category"));
            contents.insert(key, {element.value("Id").toInt(), content(table, element)});
        }
        return contents;
    }

private:
    static QString number(const QJsonValue& value)
    {
        // Seventeen significant digits write a double so that any change, even the 1e-9 on an area
        // point, shows in the text; a whole number such as 3.0 is written "3", as SQL writes it.
        // Other values go through QVariant's text.
        return value.isDouble() ? QString::number(value.toDouble(), 'g', 17)
                                : value.toVariant().toString();
    }
    // The named fields of an object, in that order.
    static QString fields(const QJsonObject& object, const QStringList& names)
    {
        QStringList values;
        for (const QString& name : names)
            values << number(object.value(name));
        return values.join(',');
    }
    template <class Each> static QString list(const QJsonValue& array, Each each)
    {
        QStringList items;
        for (const QJsonValue& item : array.toArray())
            items << each(item.toObject());
        // Brackets mark even an empty list, as "[]".
        return '[' + items.join(';') + ']';
    }
    QString nameOf(const char* table, const QJsonValue& id) const
    {
        // A JSON null reference reads as "(none)"; an Id missing from the names reads as an empty
        // string.
        return id.isNull() ? QStringLiteral("(none)") : m_names.value(table).value(id.toInt());
    }

    static QString joint(const QJsonObject& joint)
    {
        return list(joint.value("JointParam"),
                    [](const QJsonObject& param) { return number(param.value("Value")); });
    }
    static QString nervePoint(const QJsonObject& point)
    {
        // Recurses through the point's children, so the whole nerve tree is in the content.
        return fields(point, {"Dist", "Ang"}) + list(point.value("children"), nervePoint);
    }
    static QString link(const QJsonObject& link)
    {
        // A link's content is its own fields followed by its digits, nerve trees and sub-joints,
        // each as a list.
        return fields(link, {"Type", "Dist", "Ang", "Side", "Reversed", "Inverted", "NumBones"}) +
               list(link.value("Digit"),
                    [](const QJsonObject& digit) {
                        return fields(digit, {"Dist", "Ang", "NumBones"});
                    }) +
               list(link.value("Nerve"),
                    [](const QJsonObject& nerve) {
                        return nervePoint(nerve.value("RootPoint").toObject());
                    }) +
               list(link.value("LinkSubJoint"), [](const QJsonObject& subJoint) {
                   return fields(subJoint, {"Dist", "Ang"});
               });
    }
    QString action(const QJsonObject& action) const
    {
        // A morphology selector shows only the selected morphology's name; a rename of that
        // morphology is what makes its manipulation differ.
        const QString kind = action.value("Kind").toString();
        QString text = kind;
        if (kind == "MorphologyAction")
            return text + ' ' + nameOf("Morphology", action.value("Morphology"));
        // Kinds without an AreaPoint array still add "[]".
        text += list(action.value("AreaPoint"), [](const QJsonObject& point) {
            return fields(point, {"PointInd", "PointX", "PointY"});
        });
        if (kind == "RelocateAction")
            text += fields(action, {"VectX", "VectY", "Rot", "Reversed"});
        // A join holds a vector, a rotation and two inputs; every other kind has one input under
        // "FromAction".
        if (kind == "JoinAction")
            text += fields(action, {"VectX", "VectY", "Rot"}) + '(' +
                    this->action(action.value("FromAction1").toObject()) + ',' +
                    this->action(action.value("FromAction2").toObject()) + ')';
        else
            text += '(' + this->action(action.value("FromAction").toObject()) + ')';
        return text;
    }
    // Counts the root and every nested input; for example, a join of two selectors gives 3.
    static int actionCount(const QJsonObject& action)
    {
        int count = 1;
        for (const char* input : {"FromAction", "FromAction1", "FromAction2"})
            if (action.value(input).isObject())
                count += actionCount(action.value(input).toObject());
        return count;
    }

    QString content(const QString& table, const QJsonObject& element) const
    {
        if (table == "Morphology")
            return fields(element, {"Category", "Name"}) + list(element.value("Joint"), joint) +
                   list(element.value("Link"), link);
        if (table == "Manipulation") {
            const QJsonObject root = element.value("RootAction").toObject();
            // The action count comes before the tree's text.
            return fields(element, {"Category", "Name"}) + QString::number(actionCount(root)) +
                   action(root);
        }
        // An experiment's references to a manipulation, publication, species, treatment or
        // morphology appear by name, children in list order.
        if (table == "Experiment")
            return element.value("Name").toString() + '|' +
                   nameOf("Manipulation", element.value("Manipulation")) + '|' +
                   nameOf("Publication", element.value("Publication")) + '|' +
                   nameOf("Species", element.value("Species")) +
                   list(element.value("ExperimentTreatment"),
                        [this](const QJsonObject& treatment) {
                            return nameOf("Treatment", treatment.value("Treatment")) + ',' +
                                   fields(treatment, {"StartTime", "EndTime"});
                        }) +
                   // A result set's N is not part of its content.
                   list(element.value("ResultSet"), [this](const QJsonObject& resultSet) {
                       return fields(resultSet, {"RegenPeriod", "Ambiguous"}) +
                              list(resultSet.value("ResultantMorphology"),
                                   [this](const QJsonObject& entry) {
                                       return nameOf("Morphology", entry.value("Morphology")) +
                                              ':' + number(entry.value("Frequency"));
                                   });
                   });
        if (table == "Publication")
            return fields(element, {"Title", "URL", "Year"});
        // Any other table, Species and Treatment among them, is compared by Category and Name.
        return fields(element, {"Category", "Name"});
    }

    QJsonObject m_json;
    // Keyed by table name and then by Id; filled only for the five tables the constructor lists.
    QHash<QByteArray, QHash<int, QString>> m_names;
};

// One kind's three lists by the documented rule, from both files' exports.
// One "list<TAB>source or destination Id<TAB>key" line per row, sorted.
QStringList listsByTheRule(const ListKind& kind, const Exported& source,
                           const Exported& destination)
{
    // Keys in the source only are New with the source Id, keys in both with different content are
    // Modified with the source Id, and keys in the destination only are Deleted with the
    // destination Id.
    const auto inSource = source.contents(kind);
    const auto inDestination = destination.contents(kind);
    QStringList lines;
    for (auto it = inSource.cbegin(); it != inSource.cend(); ++it) {
        if (!inDestination.contains(it.key()))
            lines << QStringLiteral("New\t%1\t%2").arg(it.value().first).arg(it.key());
        else if (inDestination.value(it.key()).second != it.value().second)
            lines << QStringLiteral("Modified\t%1\t%2").arg(it.value().first).arg(it.key());
    }
    for (auto it = inDestination.cbegin(); it != inDestination.cend(); ++it)
        if (!inSource.contains(it.key()))
            lines << QStringLiteral("Deleted\t%1\t%2").arg(it.value().first).arg(it.key());
    // Sorted, so the comparison with listsOf does not depend on order.
    lines.sort();
    return lines;
}

QStringList listsOf(const LibraryMerge& merge, ListKind::Kind kind)
{
    // The names are indexed by list number, so this order must match LibraryMerge::List's values
    // 0, 1 and 2.
    static const char* const names[] = {"Modified", "New", "Deleted"};
    QStringList lines;
    for (int list = 0; list < LibraryMerge::ListCount; ++list)
        for (const LibraryMerge::Row& row : merge.rows(kind, LibraryMerge::List(list)))
            lines << QStringLiteral("%1\t%2\t%3").arg(names[list]).arg(row.id).arg(row.key);
    lines.sort();
    return lines;
}

// Changes, by hand, one thing each comparison looks at, among them the name
// of a morphology that manipulations select and experiments result in: they
// compare it by name, so they differ while their own rows do not.
const QStringList Edits{
    "UPDATE Morphology SET Name = Name || ' renamed' WHERE Id = (SELECT Morphology FROM "
    "ResultantMorphology ORDER BY Id LIMIT 1)",
    "UPDATE Morphology SET Name = Name || ' renamed' WHERE Id = (SELECT Morphology FROM "
    "MorphologyAction ORDER BY Id DESC LIMIT 1)",
    "UPDATE Digit SET Ang = Ang + 0.01 WHERE Id = (SELECT MAX(Id) FROM Digit)",
    "UPDATE NervePoint SET Dist = Dist + 1 WHERE Id = (SELECT MAX(Id) FROM NervePoint)",
    "UPDATE JointParam SET Value = Value + 1 WHERE Id = (SELECT MIN(Id) FROM JointParam)",
    "UPDATE CropActionAreaPoint SET PointX = PointX + 1e-9 WHERE Id = (SELECT MIN(Id) FROM "
    "CropActionAreaPoint)",
    "UPDATE RelocateAction SET Rot = Rot + 0.5 WHERE Id = (SELECT MIN(Id) FROM RelocateAction)",
    "UPDATE ExperimentTreatment SET StartTime = StartTime + 1 WHERE Id = (SELECT MAX(Id) FROM "
    "ExperimentTreatment)",
    "UPDATE ResultantMorphology SET Frequency = Frequency / 2 WHERE Id = (SELECT MAX(Id) FROM "
    "ResultantMorphology)",
    "UPDATE ResultSet SET Num = Num + 1 WHERE Id = (SELECT MIN(Id) FROM ResultSet)",
    "UPDATE Publication SET Year = Year + 1 WHERE Id = (SELECT MAX(Id) FROM Publication)",
    "UPDATE Treatment SET Name = Name || ' renamed' WHERE Id = (SELECT MIN(Id) FROM Treatment)",
    "UPDATE Species SET Name = Name || ' renamed' WHERE Id = (SELECT MIN(Id) FROM Species)"};

} // namespace

// Two libraries of the benchmark's generator, with different seeds (so that
// a few keys meet with other contents: every "Wild Type" morphology, some
// names), merged by tessora-cli import with its default ticks and checked
// from outside with plain SQL.
class GeneratedMergeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyElementOfBothArrivesWithItsReferences_data();
    void everyElementOfBothArrivesWithItsReferences();
    void mergedLibraryIsSound();
    void comparisonListsWhatItsRuleLists_data();
    void comparisonListsWhatItsRuleLists();

private:
    QString generate(const QString& name, const QString& seed, const QString& scale);

    // Holds every generated and edited file; it is removed with the test object.
    QTemporaryDir m_dir;
    QString m_destination;
    QString m_source;
    QString m_merged;
};

// Returns an empty path when the generator exits with an error, so that initTestCase's check
// fails.
QString GeneratedMergeTest::generate(const QString& name, const QString& seed, const QString& scale)
{
    const QString path = m_dir.filePath(name);
    QString err;
    const int code =
        Test::runProgram(QStringLiteral(TESSORA_BENCH),
                         {"--generate", path, "--seed", seed, "--scale", scale}, nullptr, &err);
    return code == 0 ? path : QString();
}

void GeneratedMergeTest::initTestCase()
{
    // The source's seed and its slightly larger scale differ from the destination's.
    m_destination = generate(QStringLiteral("destination.ldb"), "1", "0.005");
    m_source = generate(QStringLiteral("source.ldb"), "2", "0.006");
    QVERIFY(!m_destination.isEmpty() && !m_source.isEmpty());
    // The import goes into a copy, so the destination stays as generated for the tests that
    // follow.
    m_merged = m_dir.filePath(QStringLiteral("merged.ldb"));
    QVERIFY(QFile::copy(m_destination, m_merged));
    QString out, err;
    QCOMPARE(Test::runCli({"import", m_merged, m_source}, &out, &err), 0);
    // Any output on the error stream counts as a failure, even with exit code 0.
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // The two files share keys with other contents, or the check below would
    // not see the source's content win.
    QVERIFY(out.contains(QLatin1String("\tModified\t")));
    // Deleted rows are listed but, by default, not carried out, which the next test checks.
    QVERIFY(out.contains(QLatin1String("\tDeleted\t")));
}

void GeneratedMergeTest::everyElementOfBothArrivesWithItsReferences_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind :
         {"morphologies", "manipulations", "experiments", "publications", "species", "treatments"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// Reads the same kind from all three files, each with its own connection closed at the end of its
// statement.
void GeneratedMergeTest::everyElementOfBothArrivesWithItsReferences()
{
    QFETCH(QString, kind);
    const Contents destination = contentsOf(Library(m_destination), kind);
    const Contents source = contentsOf(Library(m_source), kind);
    const Contents merged = contentsOf(Library(m_merged), kind);
    // An empty source would make the comparison below pass without testing anything.
    QVERIFY(!source.isEmpty());
    // Nothing is deleted by default; a key in both takes the source's content.
    Contents expected = destination;
    // insert replaces a key's content in both maps with the source's.
    expected.insert(source);
    // Comparing the keys first reports a missing or extra element before any content.
    QCOMPARE(merged.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(merged.value(it.key()) == it.value(),
                 qPrintable(QStringLiteral("%1: %2 instead of %3")
                                .arg(it.key(), merged.value(it.key()), it.value())));
}

void GeneratedMergeTest::mergedLibraryIsSound()
{
    QString out, err;
    // The check must exit with 0 and print nothing.
    QCOMPARE(Test::runCli({"check", m_merged}, &out, &err), 0);
    QCOMPARE(out, QString());
    const Library merged(m_merged);
    QCOMPARE(merged.value("PRAGMA integrity_check"), QStringLiteral("ok"));
    // foreign_key_check returns one row per broken reference, so an empty list means none.
    QCOMPARE(merged.rows("PRAGMA foreign_key_check"), QList<QStringList>());
}

void GeneratedMergeTest::comparisonListsWhatItsRuleLists_data()
{
    QTest::addColumn<bool>("dropIndexes");
    QTest::newRow("indexed source") << false;
    // A library copied table by table by another tool has no lookup indexes.
    QTest::newRow("source without its lookup indexes") << true;
}

void GeneratedMergeTest::comparisonListsWhatItsRuleLists()
{
    QFETCH(bool, dropIndexes);
    // One file per data row.
    const QString edited = m_dir.filePath(QStringLiteral("edited-%1.ldb").arg(dropIndexes));
    // QFile::copy does not overwrite, so a file left from before is removed first.
    QFile::remove(edited);
    QVERIFY(QFile::copy(m_destination, edited));
    QVERIFY(Test::execStatements(edited, Edits));
    if (dropIndexes)
        QVERIFY(Test::dropLookupIndexes(edited));
    // The edited copy plays the source against the untouched destination, so every listed row
    // comes from Edits; renamed keys show as New in the source and Deleted in the destination.
    const Exported sourceJson(edited);
    const Exported destinationJson(m_destination);
    QVERIFY(sourceJson.isValid() && destinationJson.isValid());

    DB source;
    DB destination;
    QCOMPARE(source.openReadOnly(edited), int(DB::Opened));
    QCOMPARE(destination.openReadOnly(m_destination), int(DB::Opened));
    Catalogue::loadCatalogue(&destination);
    LibraryMerge merge(&source, &destination);
    QVERIFY(merge.compare(nullptr));
    for (const ListKind& kind : ListKind::all()) {
        const QStringList expected = listsByTheRule(kind, sourceJson, destinationJson);
        // The merge's lists must match the rule's, line for line.
        QCOMPARE(listsOf(merge, kind.index), expected);
        // Every kind has something listed, or the edits missed it.
        QVERIFY2(!expected.isEmpty(), kind.key);
    }
    // A reference renamed in the source makes its holders differ.
    QVERIFY(!merge.rows(ListKind::Experiments, LibraryMerge::Modified).isEmpty());
    // The Edits reach manipulations through a selected morphology's name, a crop area point and a
    // relocation's rotation, so at least two are expected to be Modified.
    QVERIFY(merge.rows(ListKind::Manipulations, LibraryMerge::Modified).size() >= 2);
}

TESSORA_TEST_MAIN(GeneratedMergeTest)
#include "GeneratedMergeTest.moc"
