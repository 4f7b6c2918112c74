/*
 * Pins down the SQL that buildSearchStatement writes for each search type, field and operator, and
 * what those statements show when run. Helper functions rebuild every expected statement from join
 * fragments written out here, so the builder is held to text it does not produce itself. show()
 * runs a statement the way the search tab does and flattens the result to header and row strings.
 * Tree searches, which walk manipulation action trees, are checked against PerActionWalk, which
 * issues one query per action, on a fixed fixture, a large random library and hand-made damaged
 * libraries. initTestCase must run first, since most slots open the libraries it writes.
 */
#include "SearchStatement.h"

#include "DB.h"
#include "ListModel.h"
#include "NaturalSortProxyModel.h"
#include "RowWriter.h"
#include "SearchFixture.h"
#include "SearchResultOrder.h"
#include "TestSupport.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;

namespace {

// A result as the search tab shows it: column titles and rows after the Id,
// cells joined with " | ", in the tab's order.
struct Shown
{
    // Titles of column 1 onward; the Id in column 0 is never listed.
    QStringList headers;
    QStringList rows;
    // Column count including the Id, so a tree search with no match can be checked for its three
    // columns.
    int columns = 0;
};

// Sorts with the same proxy type and sortSearchResult call the tab uses, so the expected rows
// follow display order rather than the order SQLite returns them in.
Shown show(const DB& db, const SearchStatement& statement, const QString& text)
{
    std::unique_ptr<ListModel> model(runSearchStatement(&db, statement, text));
    // The proxy is declared after the model, so it is destroyed first, while its source still
    // exists.
    NaturalSortProxyModel proxy;
    proxy.setSourceModel(model.get());
    sortSearchResult(&proxy, Qt::AscendingOrder);
    Shown shown;
    shown.columns = proxy.columnCount();
    // Column 0 holds the Id, so both loops start at 1.
    for (int column = 1; column < shown.columns; ++column)
        shown.headers.append(proxy.headerData(column, Qt::Horizontal).toString());
    for (int row = 0; row < proxy.rowCount(); ++row) {
        QStringList cells;
        for (int column = 1; column < shown.columns; ++column)
            cells.append(proxy.index(row, column).data().toString());
        // A row reads, for example, "Salamander | Relocation | Limb, short": category, name, then
        // the found names.
        shown.rows.append(cells.join(QStringLiteral(" | ")));
    }
    return shown;
}

// The Part's building blocks, written out independently of the builder.
const QString ManipulationCategory =
    QStringLiteral("INNER JOIN Category ON Manipulation.Category = Category.Id ");
const QString MorphologyCategory =
    QStringLiteral("INNER JOIN Category ON Morphology.Category = Category.Id ");
const QString SpeciesCategory =
    QStringLiteral("INNER JOIN Category ON Species.Category = Category.Id ");

// Joins from each base table to Experiment, the hub every cross-type field passes through. A path
// is an XToExp fragment followed by an ExpToY fragment.
const QString ManipulationToExp =
    QStringLiteral("INNER JOIN Experiment ON Experiment.Manipulation = Manipulation.Id ");
const QString MorphologyToExp = QStringLiteral(
    "INNER JOIN ResultantMorphology ON ResultantMorphology.Morphology = Morphology.Id INNER JOIN "
    "ResultSet ON ResultantMorphology.ResultSet = ResultSet.Id INNER JOIN Experiment ON "
    "ResultSet.Experiment = Experiment.Id ");
const QString TreatmentToExp = QStringLiteral(
    "INNER JOIN ExperimentTreatment ON ExperimentTreatment.Treatment = Treatment.Id INNER JOIN "
    "Experiment ON Experiment.Id = ExperimentTreatment.Experiment ");
const QString SpeciesToExp =
    QStringLiteral("INNER JOIN Experiment ON Experiment.Species = Species.Id ");
const QString PublicationToExp =
    QStringLiteral("INNER JOIN Experiment ON Experiment.Publication = Publication.Id ");

// Joins from Experiment to each target. ExpBaseToManipulation differs from ExpToManipulation only
// in the order of the ON operands; it is used when Experiment is the base, since expected texts
// must match character for character.
const QString ExpToManipulation =
    QStringLiteral("INNER JOIN Manipulation ON Manipulation.Id = Experiment.Manipulation ");
const QString ExpBaseToManipulation =
    QStringLiteral("INNER JOIN Manipulation ON Experiment.Manipulation = Manipulation.Id ");
const QString ExpToMorphology =
    QStringLiteral("INNER JOIN ResultSet ON ResultSet.Experiment = Experiment.Id INNER JOIN "
                   "ResultantMorphology ON "
                   "ResultantMorphology.ResultSet = ResultSet.Id INNER JOIN Morphology ON "
                   "ResultantMorphology.Morphology = Morphology.Id ");
const QString ExpToTreatment = QStringLiteral(
    "INNER JOIN ExperimentTreatment ON ExperimentTreatment.Experiment = Experiment.Id INNER JOIN "
    "Treatment ON ExperimentTreatment.Treatment = Treatment.Id ");
const QString ExpToSpecies =
    QStringLiteral("INNER JOIN Species ON Experiment.Species = Species.Id ");
// Category is reached through Species, so a category path joins Species before Category.
const QString ExpToCategory = QStringLiteral("INNER JOIN Species ON Experiment.Species = "
                                             "Species.Id INNER JOIN Category ON Species.Category = "
                                             "Category.Id ");
const QString ExpToPublication =
    QStringLiteral("INNER JOIN Publication ON Experiment.Publication = Publication.Id ");

// One search type: its base table, its name column, whether it shows a category, its plain select
// list and the join that supplies Category.Name to that list.
struct Type
{
    QString base;
    QString name;
    // True for the three types whose select list holds Category.Name and so needs tailStart.
    bool category;
    QString select;
    // Empty for types without a category. Every fragment ends in a blank so fragments can be
    // concatenated.
    QString tailStart;
};

// Indexed by the type number the builder takes: 0 Experiment, 1 Manipulation, 2 Morphology, 3
// Treatment, 4 Species, 5 Publication.
const Type Types[] = {
    {"Experiment", "Name", false, "Experiment.Id, Experiment.Name AS Experiment", ""},
    {"Manipulation", "Name", true,
     "Manipulation.Id, Category.Name AS Category, Manipulation.Name AS Manipulation",
     ManipulationCategory},
    {"Morphology", "Name", true,
     "Morphology.Id, Category.Name AS Category, Morphology.Name AS Morphology", MorphologyCategory},
    {"Treatment", "Name", false, "Treatment.Id, Treatment.Name AS Treatment", ""},
    {"Species", "Name", true, "Species.Id, Category.Name AS Category, Species.Name AS Species",
     SpeciesCategory},
    {"Publication", "Title", false,
     "Publication.Id, Publication.Title AS Publication, Publication.Year AS Year", ""},
};

// One operator per field, turn by turn, with a text that shows its clause.
struct Operator
{
    QString text;
    // The clause comparisonClause must give for this operator and text: 'lim' and 'Exp_' are
    // bound, '10' is a number and is written in, 'abc' is no number and is bound.
    QString clause;
    // Whether the statement must bind the text; tree forms never bind, whatever this says.
    bool binds;
};
// The index is the operator number: 0 containing, 1 equal to, 2 less than, 3 greater than.
const Operator Operators[] = {
    {"lim", "LIKE '%' || ? || '%'", true},
    {"Exp_", "LIKE ?", true},
    {"10", "< 10", false},
    {"abc", "> ?", true},
};

// The blank after the base lets the tail start with a join or WHERE. For example, direct(3,
// "Treatment.Name", "LIKE ?") gives "SELECT Treatment.Id, Treatment.Name AS Treatment FROM
// Treatment WHERE Treatment.Name LIKE ?".
QString statement(const Type& type, const QString& select, const QString& tail)
{
    return QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + type.base + ' ' + tail;
}

// A search on the type's own column: the category join if there is one, then WHERE.
QString direct(int type, const QString& column, const QString& clause)
{
    const Type& t = Types[type];
    return statement(t, t.select, t.tailStart + "WHERE " + column + ' ' + clause);
}

// A field reached through a one-to-one path: extra columns follow the select list, and the path
// sits between the category join and WHERE.
QString joined(int type, const QString& extra, const QString& path, const QString& column,
               const QString& clause)
{
    const Type& t = Types[type];
    return statement(t, t.select + extra, t.tailStart + path + "WHERE " + column + ' ' + clause);
}

// withCategory false also leaves the tail start out, as the category fields do.
QString aggregated(int type, bool withCategory, const QString& path, const QString& alias,
                   const QString& column, const QString& header, const QString& clause)
{
    // For many-to-one fields, an inner select named Found yields one row per base element and
    // matching value, ordered by the value. The outer select groups those rows per element and
    // joins the values into one cell.
    const Type& t = Types[type];
    // k prefixes the flattened column names, so Experiment gives ExperimentId and ExperimentName,
    // and Publication gives PublicationTitle.
    const QString& k = t.base;
    // Commas inside values become xYz before GROUP_CONCAT joins with commas; the joining commas
    // then become "; " and xYz turns back into a comma. "Limb, short" and "Normal limb" thus read
    // "Limb, short; Normal limb". A name holding xYz shows a comma instead, as the "marker" row
    // expects.
    const QString select = k + "Id, " + (withCategory ? k + "Category AS Category, " : QString()) +
                           k + t.name + " AS " + k +
                           ", REPLACE(REPLACE(GROUP_CONCAT(DISTINCT REPLACE(" + alias +
                           ", ',', 'xYz')), ',', '; '), 'xYz', ',') AS '" + header +
                           "' FROM( SELECT " + k + ".Id AS " + k + "Id, " +
                           (withCategory ? "Category.Name AS " + k + "Category, " : QString()) + k +
                           '.' + t.name + " AS " + k + t.name + ", " + column + " AS " + alias;
    // Category fields pass withCategory false, so a category type searched by category name leaves
    // out its own category join, which would join Category a second time beside the path's. For
    // types without a category, tailStart is empty either way.
    const QString tail = (withCategory || !t.category ? t.tailStart : QString()) + path + "WHERE " +
                         column + ' ' + clause + " ORDER BY " + column + ") AS Found GROUP BY " +
                         k + "Id, " + (withCategory ? k + "Category, " : QString()) + k + t.name;
    // statement() puts " FROM base " between the inner select list and this tail, which closes the
    // inner select before the outer GROUP BY.
    return statement(t, select, tail);
}

// Morphology count fields: rows are inner-joined along the path, grouped per morphology, and the
// clause is tested on the count in HAVING. A morphology with no joined row forms no group, so even
// "less than 1" never lists it.
QString count(const QString& path, const QString& header, const QString& clause)
{
    const Type& t = Types[2];
    return statement(t, t.select + ", COUNT(Morphology.Id) AS '" + header + "'",
                     t.tailStart + path +
                         "GROUP BY Morphology.Id, Category.Name, Morphology.Name HAVING "
                         "COUNT(Morphology.Id) " +
                         clause);
}

const QString Joints = QStringLiteral("INNER JOIN Joint ON Joint.Morphology = Morphology.Id ");
// Links hang off joints, so the segment, digit and nerve counts all extend this path.
const QString Links = Joints + QStringLiteral("INNER JOIN Link ON Link.FromJoint = Joint.Id ");

// The Part's per-action walks, query by query, to hold the in-memory walks to.
class PerActionWalk
{
public:
    // Names are tested with comparisonClause's text, and m_text is bound only when that clause
    // asks for it.
    PerActionWalk(const DB* db, int op, const QString& text)
        : m_db(db), m_clause(comparisonClause(op, text)), m_text(text)
    {
    }

    // Maps each manipulation Id to the matching morphology names met while walking down from its
    // root action, column 3 of the row. Manipulations whose walk matches nothing are left out.
    QMap<int, QStringList> usingMorphology()
    {
        QMap<int, QStringList> lists;
        std::unique_ptr<QSqlQuery> rows(m_db->selectAll(QStringLiteral("Manipulation")));
        while (rows->next()) {
            QStringList names;
            if (walkDown(rows->value(3).toInt(), names))
                lists.insert(rows->value(0).toInt(), names);
        }
        return lists;
    }

    // Maps each morphology Id to the names of manipulations reached by walking up from each of its
    // selectors, in the order the selectors come back.
    QMap<int, QStringList> usedInManipulation()
    {
        QMap<int, QStringList> lists;
        std::unique_ptr<QSqlQuery> rows(m_db->selectAll(QStringLiteral("Morphology")));
        while (rows->next()) {
            QStringList names;
            bool found = false;
            // Selectors are the manipulation actions whose MorphologyAction names this morphology.
            std::unique_ptr<QSqlQuery> selectors(m_db->exec(
                "SELECT ManipulationAction.Id FROM ManipulationAction INNER JOIN MorphologyAction "
                "ON MorphologyAction.Id = ManipulationAction.MorphologyAction WHERE "
                "MorphologyAction.Morphology = " +
                rows->value(0).toString()));
            while (selectors->next())
                found = walkUp(selectors->value(0).toInt(), names) || found;
            if (found)
                lists.insert(rows->value(0).toInt(), names);
        }
        return lists;
    }

private:
    // Runs a name test, binding the search text only when the clause binds, as the statements
    // under test are run.
    std::unique_ptr<QSqlQuery> test(const QString& sql)
    {
        return std::unique_ptr<QSqlQuery>(m_clause.bindsText ? m_db->execBound(sql, m_text)
                                                             : m_db->exec(sql));
    }

    // Keeps a name at its first position, so a list follows the order names were first met and
    // holds each name once.
    static void add(QStringList& names, const QString& name)
    {
        if (!names.contains(name))
            names.append(name);
    }

    // Follows the first non-zero reference among the action's kind columns and returns whether any
    // selector below matched, adding matched names on the way. A missing action, a missing kind
    // row or an action with no reference ends the branch with false.
    bool walkDown(int id, QStringList& names)
    {
        std::unique_ptr<QSqlQuery> action(
            m_db->selectById(QStringLiteral("ManipulationAction"), id));
        if (!action->next())
            return false;
        // Kind table per column, indexed by column - 1; column 1, the selector, has its own query
        // and no entry.
        static const char* const Tables[] = {nullptr,         "RemoveAction",      "CropAction",
                                             "JoinAction",    "IrradiationAction", "ReverseAction",
                                             "RelocateAction"};
        // Only the first non-zero column counts, since every branch below returns.
        for (int column = 1; column <= 7; ++column) {
            const int reference = action->value(column).toInt();
            if (reference == 0)
                continue;
            // A selector branch matches only if its morphology's name passes the clause.
            if (column == 1) {
                auto found =
                    test("SELECT Morphology.Name FROM Morphology INNER JOIN "
                         "MorphologyAction ON MorphologyAction.Morphology = Morphology.Id "
                         "WHERE MorphologyAction.Id = " +
                         QString::number(reference) + " AND Morphology.Name " + m_clause.text);
                if (!found->next())
                    return false;
                add(names, found->value(0).toString());
                return true;
            }
            std::unique_ptr<QSqlQuery> row(m_db->selectById(Tables[column - 1], reference));
            // A reference to a missing kind row ends the branch.
            if (!row->next())
                return false;
            // Single-input kinds continue from the row's column 1, the action they read from.
            if (column != 4)
                return walkDown(row->value(1).toInt(), names);
            // A join walks both inputs, each before ||, so the right input adds its names even
            // when the left matched. Joining selectors of Normal limb and Short limb gives "Normal
            // limb; Short limb".
            const int first = row->value(1).toInt();
            const int second = row->value(2).toInt();
            const bool left = walkDown(first, names);
            const bool right = walkDown(second, names);
            return left || right;
        }
        return false;
    }

    // Climbs from an action toward roots. It first adds the name of a manipulation rooted here if
    // that name passes the clause, then climbs through consumers of each single-input kind, then
    // through joins.
    bool walkUp(int id, QStringList& names)
    {
        bool found = false;
        auto root =
            test("SELECT Manipulation.Name FROM Manipulation WHERE Manipulation.RootAction = " +
                 QString::number(id) + " AND Manipulation.Name " + m_clause.text);
        if (root->next()) {
            add(names, root->value(0).toString());
            found = true;
        }
        // For each kind, only the first consumer row is followed, so when two crops read one
        // action just one of them is climbed.
        for (const char* table : {"CropAction", "RemoveAction", "IrradiationAction",
                                  "ReverseAction", "RelocateAction"}) {
            const QString kind = QLatin1String(table);
            std::unique_ptr<QSqlQuery> consumer(
                m_db->exec("SELECT ManipulationAction.Id FROM ManipulationAction INNER JOIN " +
                           kind + " ON " + kind + ".Id = ManipulationAction." + kind + " WHERE " +
                           kind + ".FromAction = " + QString::number(id)));
            if (consumer->next())
                found = walkUp(consumer->value(0).toInt(), names) || found;
        }
        // Joins are found on either input, with the id bound twice; again only the first row is
        // followed.
        std::unique_ptr<QSqlQuery> join(m_db->execBound(
            QStringLiteral(
                "SELECT ManipulationAction.Id FROM ManipulationAction INNER JOIN JoinAction "
                "ON JoinAction.Id = ManipulationAction.JoinAction WHERE "
                "JoinAction.FromAction1 = ? OR JoinAction.FromAction2 = ?"),
            QVariantList{id, id}));
        if (join->next())
            found = walkUp(join->value(0).toInt(), names) || found;
        return found;
    }

    // Not owned; the caller's DB must outlive the walk.
    const DB* m_db;
    SearchStatement m_clause;
    QString m_text;
};

// The rows a tree search must show for the lists of the per-action walk.
QStringList expectedTreeRows(const DB& db, const QString& table,
                             const QMap<int, QStringList>& lists)
{
    // Turns a walk's lists into rows in show()'s form, "Category | Name | names". A QMap iterates
    // in Id order, so callers sort whenever order is not part of the check.
    QStringList rows;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        // Each %1 is replaced by the table name and %2 by the Id.
        std::unique_ptr<QSqlQuery> query(
            db.exec(QStringLiteral("SELECT Category.Name, %1.Name FROM %1 INNER JOIN Category ON "
                                   "%1.Category = Category.Id WHERE %1.Id = %2")
                        .arg(table)
                        .arg(it.key())));
        // An Id with no row, or with no matching Category row, is dropped.
        if (query->next())
            rows.append(query->value(0).toString() + " | " + query->value(1).toString() + " | " +
                        it.value().join(QStringLiteral("; ")));
    }
    return rows;
}

} // namespace

// QtTest runs these slots in declaration order after initTestCase. The first group checks
// statement text and the second checks results and tree walks.
class SearchStatementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void comparisonClauseByOperator_data();
    void comparisonClauseByOperator();
    void examplesVerbatim();
    void statementOfEveryField_data();
    void statementOfEveryField();
    void noStatementOutsideTheFields();
    void searchTextNeverBecomesSql();

    void resultsOfEveryForm_data();
    void resultsOfEveryForm();
    void treeSearchWithoutMatchHasThreeColumns();
    void treeNameListsAreQuotedLiterals();
    void treeWalksMatchThePerActionWalk_data();
    void treeWalksMatchThePerActionWalk();
    void damagedTreeEndsTheBranch();
    void damagedTreeFollowsThePerActionWalk();
    void treeWalksFindRowsAcrossIdGaps_data();
    void treeWalksFindRowsAcrossIdGaps();

private:
    // Holds every library the slots write; it is removed with the test object.
    QTemporaryDir m_dir;
    // Path of the fixture library with known experiments, trees and counts.
    QString m_fixture;
    // Path of the random tree library written by initTestCase.
    QString m_random;
};

// Writes the shared fixture and the random library; later slots that open m_fixture or m_random
// depend on both.
void SearchStatementTest::initTestCase()
{
    m_fixture = Test::createSearchLibrary(m_dir);
    QVERIFY(!m_fixture.isEmpty());

    // Many manipulations with random trees over morphologies whose names hold
    // quotes, commas, wildcards and the list marker.
    m_random = Test::createLibrary(m_dir, QStringLiteral("random.ldb"));
    DB db;
    QCOMPARE(db.open(m_random), 0);
    Test::RowWriter rows(&db);
    // A fixed seed, so every run writes the same trees and a failing row repeats.
    QRandomGenerator random(20240611);
    const QStringList morphologyNames = {"Normal limb",  "Stage 5'", "Limb, short",
                                         "100% graft_x", "xYz form", "O'Brien's, limb",
                                         "Stage 10",     "limb"};
    const QStringList manipulationNames = {"Graft",    "It's a cut", "50% off_7, twice",
                                           "xYz join", "graft'",     "Amputation"};
    const QStringList kinds = {"RemoveAction", "CropAction", "IrradiationAction", "ReverseAction",
                               "RelocateAction"};
    db.beginTransaction();
    QList<int> morphologies;
    // Forty morphologies alternate between categories 1 and 2. The first eight take the names as
    // they stand; later ones add their index, so i = 9 gives "Stage 5' 9", and clauses meet both
    // plain and suffixed names.
    for (int i = 0; i < 40; ++i)
        morphologies.append(rows.morphology(
            1 + i % 2,
            morphologyNames.at(i % morphologyNames.size()) +
                (i < morphologyNames.size() ? QString() : QStringLiteral(" %1").arg(i))));
    // Returns the root action of a random tree. Depth 0 always gives a selector. Otherwise choice
    // 0 is a selector, 1 joins two subtrees, and 2 or 3 applies a random single-input kind, so
    // single-input actions are twice as likely as joins.
    std::function<int(int)> tree = [&](int depth) {
        const int choice = depth == 0 ? 0 : int(random.bounded(4));
        if (choice == 0)
            return rows.select(morphologies.at(random.bounded(int(morphologies.size()))));
        if (choice == 1) {
            const int first = tree(depth - 1);
            const int second = tree(depth - 1);
            return rows.join(first, second);
        }
        const int from = tree(depth - 1);
        return rows.apply(kinds.at(random.bounded(int(kinds.size()))), from);
    };
    // More manipulations than SQLite allows terms in one compound select.
    for (int i = 0; i < 520; ++i) {
        // Depths 0 to 4. Each manipulation gets its own tree and a name with its index, so i = 7
        // gives "It's a cut 7".
        const int root = tree(int(random.bounded(5)));
        rows.manipulation(1 + i % 2,
                          manipulationNames.at(i % manipulationNames.size()) +
                              QStringLiteral(" %1").arg(i),
                          root);
    }
    // All inserts share one transaction; both the commit and the writer's state are checked, so a
    // failed insert stops the test case.
    QVERIFY(db.commitTransaction());
    QVERIFY(rows.ok());
}

// Operators 0 and 1 always bind. Operators 2 and 3 write the text in only when it reads as a
// finite decimal number, blanks kept, so "<" + " " + " 1.5e3 " gives "<  1.5e3 ". Hexadecimal,
// infinite values, trailing SQL and doubled signs are bound instead. Operator 4 yields an empty
// clause that binds nothing.
void SearchStatementTest::comparisonClauseByOperator_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clause");
    QTest::addColumn<bool>("binds");

    QTest::newRow("containing") << 0 << "a'b"
                                << "LIKE '%' || ? || '%'" << true;
    QTest::newRow("containing a number") << 0 << "10"
                                         << "LIKE '%' || ? || '%'" << true;
    QTest::newRow("equal to") << 1 << "a_c"
                              << "LIKE ?" << true;
    QTest::newRow("less than integer") << 2 << "1990"
                                       << "< 1990" << false;
    QTest::newRow("greater than decimal") << 3 << "-2.5"
                                          << "> -2.5" << false;
    QTest::newRow("exponent with blanks") << 2 << " 1.5e3 "
                                          << "<  1.5e3 " << false;
    QTest::newRow("leading point") << 3 << ".5"
                                   << "> .5" << false;
    QTest::newRow("trailing point") << 3 << "5."
                                    << "> 5." << false;
    QTest::newRow("text") << 2 << "abc"
                          << "< ?" << true;
    QTest::newRow("empty") << 3 << ""
                           << "> ?" << true;
    QTest::newRow("decimal comma") << 2 << "1,5"
                                   << "< ?" << true;
    QTest::newRow("infinite") << 2 << "1e999"
                              << "< ?" << true;
    QTest::newRow("inf") << 2 << "inf"
                         << "< ?" << true;
    QTest::newRow("hexadecimal") << 2 << "0x10"
                                 << "< ?" << true;
    QTest::newRow("number then SQL") << 3 << "1 OR 1=1"
                                     << "> ?" << true;
    QTest::newRow("two signs") << 3 << "--1"
                               << "> ?" << true;
    QTest::newRow("unknown operator") << 4 << "x"
                                      << "" << false;
}

// QTEST compares against the current row's clause and binds columns.
void SearchStatementTest::comparisonClauseByOperator()
{
    QFETCH(int, op);
    QFETCH(QString, text);
    const SearchStatement clause = comparisonClause(op, text);
    QTEST(clause.text, "clause");
    QTEST(clause.bindsText, "binds");
}

// Compares three built statements with hand-written text, then builds a tree search on a small
// library to see its literal form.
void SearchStatementTest::examplesVerbatim()
{
    DB db;
    QCOMPARE(db.open(m_fixture), 0);
    // Experiments by morphology name, containing: the aggregated form through ResultSet, with one
    // placeholder for the text.
    auto built = buildSearchStatement(0, 2, 0, QStringLiteral("limb"), &db);
    QVERIFY(built);
    QCOMPARE(built->text,
             QStringLiteral(
                 "SELECT ExperimentId, ExperimentName AS Experiment, "
                 "REPLACE(REPLACE(GROUP_CONCAT(DISTINCT REPLACE(MorphologyName, ',', 'xYz')), ',', "
                 "'; '), 'xYz', ',') AS 'Morphology names' FROM( SELECT Experiment.Id AS "
                 "ExperimentId, Experiment.Name AS ExperimentName, Morphology.Name AS "
                 "MorphologyName FROM Experiment INNER JOIN ResultSet ON ResultSet.Experiment = "
                 "Experiment.Id INNER JOIN ResultantMorphology ON ResultantMorphology.ResultSet = "
                 "ResultSet.Id INNER JOIN Morphology ON ResultantMorphology.Morphology = "
                 "Morphology.Id WHERE Morphology.Name LIKE '%' || ? || '%' ORDER BY "
                 "Morphology.Name) AS Found GROUP BY ExperimentId, ExperimentName"));
    QVERIFY(built->bindsText);

    built = buildSearchStatement(4, 4, 0, QStringLiteral("acid"), &db);
    QVERIFY(built);
    QCOMPARE(built->text,
             QStringLiteral(
                 "SELECT SpeciesId, SpeciesCategory AS Category, SpeciesName AS Species, "
                 "REPLACE(REPLACE(GROUP_CONCAT(DISTINCT REPLACE(TreatmentName, ',', 'xYz')), ',', "
                 "'; '), 'xYz', ',') AS 'Treatment names' FROM( SELECT Species.Id AS SpeciesId, "
                 "Category.Name AS SpeciesCategory, Species.Name AS SpeciesName, Treatment.Name AS "
                 "TreatmentName FROM Species INNER JOIN Category ON Species.Category = Category.Id "
                 "INNER JOIN Experiment ON Experiment.Species = Species.Id INNER JOIN "
                 "ExperimentTreatment ON ExperimentTreatment.Experiment = Experiment.Id INNER JOIN "
                 "Treatment ON ExperimentTreatment.Treatment = Treatment.Id WHERE Treatment.Name "
                 "LIKE '%' || ? || '%' ORDER BY Treatment.Name) AS Found GROUP BY SpeciesId, "
                 "SpeciesCategory, SpeciesName"));

    // Morphologies by joint count, greater than: "10" is a number, so it is written into HAVING
    // and nothing binds.
    built = buildSearchStatement(2, 2, 3, QStringLiteral("10"), &db);
    QVERIFY(built);
    QCOMPARE(built->text,
             QStringLiteral("SELECT Morphology.Id, Category.Name AS Category, Morphology.Name AS "
                            "Morphology, COUNT(Morphology.Id) AS 'Num joints' FROM Morphology "
                            "INNER JOIN Category ON Morphology.Category = Category.Id INNER JOIN "
                            "Joint ON Joint.Morphology = Morphology.Id GROUP BY Morphology.Id, "
                            "Category.Name, Morphology.Name HAVING COUNT(Morphology.Id) > 10"));
    QVERIFY(!built->bindsText);

    // Manipulations 4 and 9 are the only ones whose trees select a "limb".
    const QString path = Test::createLibrary(m_dir, QStringLiteral("example.ldb"));
    DB example;
    QCOMPARE(example.open(path), 0);
    Test::RowWriter rows(&example);
    example.beginTransaction();
    const int normal = rows.morphology(1, QStringLiteral("Normal limb"));
    const int shortLimb = rows.morphology(1, QStringLiteral("Short limb"));
    const int other = rows.morphology(1, QStringLiteral("Arm"));
    // Manipulations 1 to 9 in order. Comparing the returned Id with i ties the literal Ids 4 and 9
    // in the expected text to these rows.
    for (int i = 1; i <= 9; ++i) {
        int root;
        if (i == 4) {
            root = rows.select(normal);
        } else if (i == 9) {
            const int first = rows.select(normal);
            const int second = rows.select(shortLimb);
            root = rows.join(first, second);
        } else {
            root = rows.select(other);
        }
        QCOMPARE(rows.manipulation(1, QStringLiteral("Manipulation %1").arg(i), root), i);
    }
    QVERIFY(example.commitTransaction());
    // A tree search writes the walk's results in as a literal table of Ids and joined names, one
    // SELECT per manipulation joined by UNION, and so binds nothing.
    built = buildSearchStatement(1, 3, 0, QStringLiteral("limb"), &example);
    QVERIFY(built);
    QCOMPARE(built->text,
             QStringLiteral(
                 "SELECT Manipulation.Id, Category.Name AS Category, Manipulation.Name AS "
                 "Manipulation, T.MorphologyName AS 'Morphology' FROM Manipulation INNER JOIN "
                 "Category ON Manipulation.Category = Category.Id INNER JOIN (SELECT 4 AS "
                 "ManipulationId, 'Normal limb' AS MorphologyName UNION SELECT 9, 'Normal "
                 "limb; Short limb') AS T ON Manipulation.Id = T.ManipulationId GROUP BY "
                 "Manipulation.Id, Category.Name, Manipulation.Name, T.MorphologyName"));
    QVERIFY(!built->bindsText);
}

// One row per type and field, each expected text built from the helpers. The tree fields are
// listed last.
void SearchStatementTest::statementOfEveryField_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");

    // The operator of each row is Operators[field % 4]; clause(field) is its text.
    auto clause = [](int field) { return Operators[field % 4].clause; };
    // Rows are labelled "type field label", for example "2 3 Num. digits".
    auto row = [](int type, int field, const char* label, const QString& expected) {
        QTest::addRow("%d %d %s", type, field, label) << type << field << expected;
    };

    // Experiments
    row(0, 0, "Name", direct(0, "Experiment.Name", clause(0)));
    // An experiment has one manipulation, so this field joins instead of aggregating.
    row(0, 1, "Manipulation name",
        joined(0, ", Manipulation.Name AS 'Manipulation'", ExpBaseToManipulation,
               "Manipulation.Name", clause(1)));
    row(0, 2, "Resulting morphology name",
        aggregated(0, false, ExpToMorphology, "MorphologyName", "Morphology.Name",
                   "Morphology names", clause(2)));
    row(0, 3, "Treatment name",
        aggregated(0, false, ExpToTreatment, "TreatmentName", "Treatment.Name", "Treatment names",
                   clause(3)));
    row(0, 4, "Species name",
        joined(0, ", Species.Name AS 'Species'", ExpToSpecies, "Species.Name", clause(4)));
    row(0, 5, "Category name",
        joined(0, ", Category.Name AS 'Category'", ExpToCategory, "Category.Name", clause(5)));
    row(0, 6, "Publication title",
        joined(0,
               ", Publication.Title AS 'Publication title', Publication.Year AS 'Publication year'",
               ExpToPublication, "Publication.Title", clause(6)));
    // Year comes first and title second here, the reverse of the title field's extra columns.
    row(0, 7, "Publication year",
        joined(0,
               ", Publication.Year AS 'Publication year', Publication.Title AS 'Publication title'",
               ExpToPublication, "Publication.Year", clause(7)));

    // Manipulations
    row(1, 0, "Name", direct(1, "Manipulation.Name", clause(0)));
    row(1, 1, "Experiment name",
        joined(1, ", Experiment.Name AS 'Experiment'", ManipulationToExp, "Experiment.Name",
               clause(1)));
    row(1, 2, "Resulting morphology name",
        aggregated(1, true, ManipulationToExp + ExpToMorphology, "MorphologyName",
                   "Morphology.Name", "Morphology names", clause(2)));
    row(1, 4, "Treatment name",
        aggregated(1, true, ManipulationToExp + ExpToTreatment, "TreatmentName", "Treatment.Name",
                   "Treatment names", clause(4)));
    row(1, 5, "Species name",
        aggregated(1, true, ManipulationToExp + ExpToSpecies, "SpeciesName", "Species.Name",
                   "Species names", clause(5)));
    // The category field passes false, so Category comes only from the ExpToCategory path.
    row(1, 6, "Category name",
        aggregated(1, false, ManipulationToExp + ExpToCategory, "CategoryName", "Category.Name",
                   "Category names", clause(6)));
    row(1, 7, "Publication title",
        aggregated(1, true, ManipulationToExp + ExpToPublication, "PublicationTitle",
                   "Publication.Title", "Publication titles", clause(7)));
    row(1, 8, "Publication year",
        aggregated(1, true, ManipulationToExp + ExpToPublication, "PublicationYear",
                   "Publication.Year", "Publication years", clause(8)));

    // Morphologies
    row(2, 0, "Name", direct(2, "Morphology.Name", clause(0)));
    // Segments are counted as links, each count through its own chain of inner joins.
    row(2, 1, "Num. segments", count(Links, "Num segments", clause(1)));
    row(2, 2, "Num. joints", count(Joints, "Num joints", clause(2)));
    row(2, 3, "Num. digits",
        count(Links + "INNER JOIN Digit ON Digit.Link = Link.Id ", "Num digits", clause(3)));
    row(2, 4, "Num. nerves",
        count(Links + "INNER JOIN Nerve ON Nerve.Link = Link.Id ", "Num nerves", clause(4)));
    row(2, 5, "Experiment name",
        aggregated(2, true, MorphologyToExp, "ExperimentName", "Experiment.Name",
                   "Experiment names", clause(5)));
    row(2, 6, "Result from manipul. name",
        aggregated(2, true, MorphologyToExp + ExpToManipulation, "ManipulationName",
                   "Manipulation.Name", "Manipulation names", clause(6)));
    row(2, 8, "Treatment name",
        aggregated(2, true, MorphologyToExp + ExpToTreatment, "TreatmentName", "Treatment.Name",
                   "Treatment names", clause(8)));
    row(2, 9, "Species name",
        aggregated(2, true, MorphologyToExp + ExpToSpecies, "SpeciesName", "Species.Name",
                   "Species names", clause(9)));
    row(2, 10, "Category name",
        aggregated(2, false, MorphologyToExp + ExpToCategory, "CategoryName", "Category.Name",
                   "Category names", clause(10)));
    row(2, 11, "Publication title",
        aggregated(2, true, MorphologyToExp + ExpToPublication, "PublicationTitle",
                   "Publication.Title", "Publication titles", clause(11)));
    row(2, 12, "Publication year",
        aggregated(2, true, MorphologyToExp + ExpToPublication, "PublicationYear",
                   "Publication.Year", "Publication years", clause(12)));

    // Treatments
    row(3, 0, "Name", direct(3, "Treatment.Name", clause(0)));
    row(3, 1, "Experiment name",
        aggregated(3, false, TreatmentToExp, "ExperimentName", "Experiment.Name",
                   "Experiment names", clause(1)));
    row(3, 2, "Manipulation name",
        aggregated(3, false, TreatmentToExp + ExpToManipulation, "ManipulationName",
                   "Manipulation.Name", "Manipulation names", clause(2)));
    row(3, 3, "Morphology name",
        aggregated(3, false, TreatmentToExp + ExpToMorphology, "MorphologyName", "Morphology.Name",
                   "Morphology names", clause(3)));
    row(3, 4, "Species name",
        aggregated(3, false, TreatmentToExp + ExpToSpecies, "SpeciesName", "Species.Name",
                   "Species names", clause(4)));
    row(3, 5, "Category name",
        aggregated(3, false, TreatmentToExp + ExpToCategory, "CategoryName", "Category.Name",
                   "Caegory names", clause(5)));
    row(3, 6, "Publication title",
        aggregated(3, false, TreatmentToExp + ExpToPublication, "PublicationTitle",
                   "Publication.Title", "Publication titles", clause(6)));
    row(3, 7, "Publication year",
        aggregated(3, false, TreatmentToExp + ExpToPublication, "PublicationYear",
                   "Publication.Year", "Publication years", clause(7)));

    // Species
    row(4, 0, "Name", direct(4, "Species.Name", clause(0)));
    row(4, 1, "Experiment name",
        aggregated(4, true, SpeciesToExp, "ExperimentName", "Experiment.Name", "Experiment names",
                   clause(1)));
    row(4, 2, "Manipulation name",
        aggregated(4, true, SpeciesToExp + ExpToManipulation, "ManipulationName",
                   "Manipulation.Name", "Manipulation names", clause(2)));
    row(4, 3, "Morphology name",
        aggregated(4, true, SpeciesToExp + ExpToMorphology, "MorphologyName", "Morphology.Name",
                   "Morphology names", clause(3)));
    row(4, 4, "Treatment name",
        aggregated(4, true, SpeciesToExp + ExpToTreatment, "TreatmentName", "Treatment.Name",
                   "Treatment names", clause(4)));
    // Species by category is the only cross field with neither path nor aggregation. Category is
    // already joined by the base, its name follows the species, and rows are ordered by it.
    row(4, 5, "Category name",
        "SELECT Species.Id, Species.Name AS Species, Category.Name AS 'Category name' FROM Species "
        "INNER JOIN Category ON Species.Category = Category.Id WHERE Category.Name " +
            clause(5) + " ORDER BY Category.Name");
    row(4, 6, "Publication title",
        aggregated(4, true, SpeciesToExp + ExpToPublication, "PublicationTitle",
                   "Publication.Title", "Publication titles", clause(6)));
    row(4, 7, "Publication year",
        aggregated(4, true, SpeciesToExp + ExpToPublication, "PublicationYear", "Publication.Year",
                   "Publication years", clause(7)));

    // Publications
    row(5, 0, "Title", direct(5, "Publication.Title", clause(0)));
    row(5, 1, "Year", direct(5, "Publication.Year", clause(1)));
    row(5, 2, "Experiment name",
        aggregated(5, false, PublicationToExp, "ExperimentName", "Experiment.Name",
                   "Experiment names", clause(2)));
    row(5, 3, "Manipulation name",
        aggregated(5, false, PublicationToExp + ExpToManipulation, "ManipulationName",
                   "Manipulation.Name", "Manipulation names", clause(3)));
    row(5, 4, "Morphology name",
        aggregated(5, false, PublicationToExp + ExpToMorphology, "MorphologyName",
                   "Morphology.Name", "Morphology names", clause(4)));
    row(5, 5, "Treatment name",
        aggregated(5, false, PublicationToExp + ExpToTreatment, "TreatmentName", "Treatment.Name",
                   "Treatment names", clause(5)));
    row(5, 6, "Species name",
        aggregated(5, false, PublicationToExp + ExpToSpecies, "SpeciesName", "Species.Name",
                   "Species names", clause(6)));
    row(5, 7, "Category name",
        aggregated(5, false, PublicationToExp + ExpToCategory, "CategoryName", "Category.Name",
                   "Category names", clause(7)));

    // The tree forms, by the rule for an empty walk result.
    row(1, 3, "Using morphology name",
        statement(Types[1], Types[1].select, ManipulationCategory + "WHERE 1 = 0"));
    // With no trees in the empty library, the tree forms fall back to the base select with WHERE 1
    // = 0, which runs and returns nothing.
    row(2, 7, "Used in manipulation name",
        statement(Types[2], Types[2].select, MorphologyCategory + "WHERE 1 = 0"));
    row(1, 9, "Action kind",
        statement(Types[1], Types[1].select, ManipulationCategory + "WHERE 1 = 0"));
    // The experiment form keeps its manipulation column and join even when empty.
    row(0, 8, "Manipulation action kind",
        statement(Types[0], Types[0].select + ", Manipulation.Name AS 'Manipulation'",
                  ExpBaseToManipulation + "WHERE 1 = 0"));
}

// For each row, checks the text, the binding and that SQLite accepts the statement on an empty
// library.
void SearchStatementTest::statementOfEveryField()
{
    QFETCH(int, type);
    QFETCH(int, field);
    QFETCH(QString, expected);
    // The operator follows field % 4, so each operator meets many forms; field 6 uses operator 2
    // and text "10", giving "< 10".
    const Operator& op = Operators[field % 4];
    // The empty library has no trees to walk.
    const QString path = Test::createLibrary(m_dir, QStringLiteral("empty.ldb"));
    DB db;
    QCOMPARE(db.open(path), 0);
    const auto built = buildSearchStatement(type, field, field % 4, op.text, &db);
    QVERIFY(built);
    QCOMPARE(built->text, expected);
    const bool tree = expected.endsWith(QLatin1String("WHERE 1 = 0"));
    // Tree forms never bind, whatever the operator.
    QCOMPARE(built->bindsText, op.binds && !tree);
    // Every statement is one SQLite accepts.
    std::unique_ptr<QSqlQuery> query(built->bindsText ? db.execBound(built->text, op.text)
                                                      : db.exec(built->text));
    // isActive holds only if SQLite prepared and ran the statement; the message shows the
    // statement that failed.
    QVERIFY2(query->isActive(), qPrintable(built->text));
}

// Each type accepts exactly as many fields as searchFieldLabels lists, so the label list and the
// builder's bounds must change together.
void SearchStatementTest::noStatementOutsideTheFields()
{
    DB db;
    QCOMPARE(db.open(m_fixture), 0);
    const QList<int> fieldCounts = {9, 10, 13, 8, 8, 8};
    for (int type = 0; type < 6; ++type) {
        QCOMPARE(searchFieldLabels(type).size(), fieldCounts.at(type));
        QVERIFY(!buildSearchStatement(type, -1, 0, QString(), &db));
        QVERIFY(!buildSearchStatement(type, fieldCounts.at(type), 0, QString(), &db));
        QVERIFY(buildSearchStatement(type, fieldCounts.at(type) - 1, 0, QString(), &db));
    }
    QVERIFY(!buildSearchStatement(6, 0, 0, QString(), &db));
    QVERIFY(!buildSearchStatement(-1, 0, 0, QString(), &db));
    QVERIFY(!buildSearchStatement(0, 0, 4, QString(), &db));
}

// Runs a text holding SQL through every type, field and operator. The text must never become part
// of the statement, every statement must run, and Species must keep its row count, which a DELETE
// that ran would lower.
void SearchStatementTest::searchTextNeverBecomesSql()
{
    DB db;
    QCOMPARE(db.open(m_fixture), 0);
    const QString hostile = QStringLiteral("x'); DELETE FROM Species; --");
    const int species = db.count(QStringLiteral("Species"));
    for (int type = 0; type < 6; ++type)
        for (int field = 0; field < searchFieldLabels(type).size(); ++field)
            for (int op = 0; op < 4; ++op) {
                const auto built = buildSearchStatement(type, field, op, hostile, &db);
                QVERIFY(built);
                // The hostile text is no number, so operators 2 and 3 bind it as well; it may
                // reach SQLite only as a bound value.
                QVERIFY(!built->text.contains(QLatin1String("DELETE")));
                std::unique_ptr<ListModel> model(built->bindsText
                                                     ? db.queryModel(built->text, hostile)
                                                     : db.queryModel(built->text));
                // An invalid lastError means the query ran without error.
                QVERIFY2(!model->lastError().isValid(), qPrintable(built->text));
            }
    QCOMPARE(db.count(QStringLiteral("Species")), species);
}

// Each row gives the type, field, operator, text, the visible headers and the rows in display
// order.
void SearchStatementTest::resultsOfEveryForm_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("rows");

    // LIKE ignores ASCII letter case and "_" matches one character, so "exp _" finds "Exp A", "Exp
    // B" and "exp c" but not "Exp 10".
    QTest::newRow("direct: equal to with _ as wildcard")
        << 0 << 0 << 1 << "exp _" << QStringList{"Experiment"}
        << QStringList{"Exp A", "Exp B", "exp c"};
    QTest::newRow("direct: a_c equal to ABC")
        << 2 << 0 << 1 << "a_c" << QStringList{"Category", "Morphology"}
        << QStringList{"Salamander | ABC"};
    QTest::newRow("direct: less than a number")
        << 5 << 1 << 2 << "2000" << QStringList{"Publication", "Year"}
        << QStringList{"Limb regeneration, revisited | 1998", "Unused paper | 1985"};
    // In SQLite any number sorts below any text, so every year is less than "abc".
    QTest::newRow("direct: less than a text compares as text")
        << 5 << 1 << 2 << "abc" << QStringList{"Publication", "Year"}
        << QStringList{"Frog study | 2005", "Limb regeneration, revisited | 1998",
                       "Unused paper | 1985"};
    QTest::newRow("direct: year equal to 1998")
        << 5 << 1 << 1 << "1998" << QStringList{"Publication", "Year"}
        << QStringList{"Limb regeneration, revisited | 1998"};
    // "%" || "" || "%" matches every name.
    QTest::newRow("direct: containing no text at all finds every element")
        << 4 << 0 << 0 << QString() << QStringList{"Category", "Species"}
        << QStringList{"Frog | Xenopus", "Salamander | Axolotl", "Salamander | Newt"};
    QTest::newRow("direct: xYz in a name stays")
        << 2 << 0 << 0 << "xYz" << QStringList{"Category", "Morphology"}
        << QStringList{"Salamander | xYz marker"};
    // Rows come in the tab's order, category first, then manipulation, then experiment.
    QTest::newRow("joined: sorted by every column")
        << 1 << 1 << 0 << "exp" << QStringList{"Category", "Manipulation", "Experiment"}
        << QStringList{"Frog | Frog cut | exp c", "Salamander | Amputation | Exp A",
                       "Salamander | Graft join | Exp B", "Salamander | Relocation | Exp 10"};
    QTest::newRow("joined: publication year")
        << 0 << 7 << 3 << "2000"
        << QStringList{"Experiment", "Publication year", "Publication title"}
        << QStringList{"Exp 10 | 2005 | Frog study", "exp c | 2005 | Frog study"};
    QTest::newRow("joined: category of the species")
        << 0 << 5 << 1 << "frog" << QStringList{"Experiment", "Category"}
        << QStringList{"exp c | Frog"};
    QTest::newRow("aggregated: comma inside a value, value listed once, lists sorted")
        << 0 << 2 << 0 << "limb" << QStringList{"Experiment", "Morphology names"}
        << QStringList{"Exp 10 | Double limb", "Exp A | Limb, short; Normal limb",
                       "Exp B | Limb, short", "exp c | Frog limb"};
    QTest::newRow("aggregated: reached through two experiments")
        << 4 << 4 << 0 << "" << QStringList{"Category", "Species", "Treatment names"}
        << QStringList{"Frog | Xenopus | Cold", "Salamander | Axolotl | Heat, mild; Retinoic acid"};
    // A name holding xYz reads back with a comma in its place, since xYz is the comma marker.
    QTest::newRow("aggregated: the marker reads as a comma")
        << 0 << 2 << 0 << "marker" << QStringList{"Experiment", "Morphology names"}
        << QStringList{"Exp B | , marker"};
    // Without a category column, the morphology name is the first visible column.
    QTest::newRow("aggregated: category search holds the name in column 1")
        << 2 << 10 << 1 << "salamander" << QStringList{"Morphology", "Category names"}
        << QStringList{"Double limb | Salamander", "Limb, short | Salamander",
                       "Normal limb | Salamander", "xYz marker | Salamander"};
    QTest::newRow("aggregated: treatments by category")
        << 3 << 5 << 0 << "" << QStringList{"Treatment", "Caegory names"}
        << QStringList{"Cold | Frog", "Heat, mild | Salamander", "Retinoic acid | Salamander"};
    QTest::newRow("aggregated: year less than a number")
        << 1 << 8 << 2 << "2000" << QStringList{"Category", "Manipulation", "Publication years"}
        << QStringList{"Salamander | Amputation | 1998", "Salamander | Graft join | 1998"};
    // A morphology with no digits forms no group, so "less than 1" finds nothing.
    QTest::newRow("count: no digits never listed, even below 1")
        << 2 << 3 << 2 << "1" << QStringList{"Category", "Morphology", "Num digits"}
        << QStringList{};
    QTest::newRow("count: digits")
        << 2 << 3 << 3 << "0" << QStringList{"Category", "Morphology", "Num digits"}
        << QStringList{"Salamander | Normal limb | 2"};
    QTest::newRow("count: joints")
        << 2 << 2 << 3 << "1" << QStringList{"Category", "Morphology", "Num joints"}
        << QStringList{"Salamander | Limb, short | 2", "Salamander | Normal limb | 3"};
    QTest::newRow("count: segments")
        << 2 << 1 << 1 << "1" << QStringList{"Category", "Morphology", "Num segments"}
        << QStringList{"Salamander | Limb, short | 1"};
    QTest::newRow("count: nerves")
        << 2 << 4 << 0 << "1" << QStringList{"Category", "Morphology", "Num nerves"}
        << QStringList{"Salamander | Normal limb | 1"};
    QTest::newRow("species by their own category")
        << 4 << 5 << 1 << "Salamander" << QStringList{"Species", "Category name"}
        << QStringList{"Axolotl | Salamander", "Newt | Salamander"};
    // Names appear per manipulation in the order the walk met them, left input before right.
    QTest::newRow("walk down: joins, irradiation, crop, reverse, relocate")
        << 1 << 3 << 0 << "" << QStringList{"Category", "Manipulation", "Morphology"}
        << QStringList{"Frog | Frog cut | Frog limb",
                       "Salamander | Amputation | Normal limb",
                       "Salamander | Double graft | Normal limb",
                       "Salamander | Graft join | Normal limb; Stage 5'",
                       "Salamander | It's a graft | Stage 5'; Limb, short",
                       "Salamander | Relocation | Limb, short"};
    // The quote is matched by the walk, and the names go into the statement as quoted literals.
    QTest::newRow("walk down: a name with a quote")
        << 1 << 3 << 1 << "stage 5'" << QStringList{"Category", "Manipulation", "Morphology"}
        << QStringList{"Salamander | Graft join | Stage 5'",
                       "Salamander | It's a graft | Stage 5'"};
    // Names are listed in walk order, the selector's own root first; for Normal limb that is
    // "Graft join; Double graft".
    QTest::newRow("walk up: through joins, crop, reverse and irradiation")
        << 2 << 7 << 0 << "graft" << QStringList{"Category", "Morphology", "Manipulation"}
        << QStringList{"Salamander | Limb, short | It's a graft",
                       "Salamander | Normal limb | Graft join; Double graft",
                       "Salamander | Stage 5' | Graft join; It's a graft"};
    QTest::newRow("walk up: through relocate")
        << 2 << 7 << 1 << "relocation" << QStringList{"Category", "Morphology", "Manipulation"}
        << QStringList{"Salamander | Limb, short | Relocation"};
    QTest::newRow("walk up: through remove")
        << 2 << 7 << 1 << "amputation" << QStringList{"Category", "Morphology", "Manipulation"}
        << QStringList{"Salamander | Normal limb | Amputation"};
    // The fixture's trees hold: Amputation a remove; Graft join a join and an
    // irradiation; Double graft a join, a crop and a reverse; Relocation a
    // relocate; It's a graft a join; Frog cut no action but its selector.
    QTest::newRow("action kind: equal to, any letter case")
        << 1 << 9 << 1 << "JOIN" << QStringList{"Category", "Manipulation", "Action kinds"}
        << QStringList{"Salamander | Double graft | join", "Salamander | Graft join | join",
                       "Salamander | It's a graft | join"};
    // Each kind in a tree is listed once per manipulation, joined with "; ".
    QTest::newRow("action kind: every kind in a tree, listed in the kinds' order")
        << 1 << 9 << 0 << "" << QStringList{"Category", "Manipulation", "Action kinds"}
        << QStringList{"Salamander | Amputation | remove",
                       "Salamander | Double graft | crop; join; reverse",
                       "Salamander | Graft join | irradiation; join",
                       "Salamander | It's a graft | join", "Salamander | Relocation | relocate"};
    QTest::newRow("action kind: containing a part of several kinds")
        << 1 << 9 << 0 << "re" << QStringList{"Category", "Manipulation", "Action kinds"}
        << QStringList{"Salamander | Amputation | remove", "Salamander | Double graft | reverse",
                       "Salamander | Relocation | relocate"};
    // No kind matches, so the empty form keeps only Category and Manipulation after the Id.
    QTest::newRow("action kind: the selector is no kind of its own")
        << 1 << 9 << 1 << "morphology" << QStringList{"Category", "Manipulation"} << QStringList{};
    // Under LIKE, "_r%" matches any kind whose second letter is r: crop and irradiation.
    QTest::newRow("action kind: a wildcard")
        << 1 << 9 << 1 << "_r%" << QStringList{"Category", "Manipulation", "Action kinds"}
        << QStringList{"Salamander | Double graft | crop", "Salamander | Graft join | irradiation"};
    QTest::newRow("action kind: experiments by their manipulation")
        << 0 << 8 << 0 << "r" << QStringList{"Experiment", "Manipulation", "Action kinds"}
        << QStringList{"Exp 10 | Relocation | relocate", "Exp A | Amputation | remove",
                       "Exp B | Graft join | irradiation"};
    // Double graft holds the only crop but belongs to no experiment. The kind matches, so the
    // Action kinds column is there, but the join to experiments yields no row.
    QTest::newRow("action kind: only a manipulation of no experiment crops")
        << 0 << 8 << 1 << "crop" << QStringList{"Experiment", "Manipulation", "Action kinds"}
        << QStringList{};
}

// Builds against the shared fixture and compares what the tab would show. The text goes to show()
// so that bound statements receive it.
void SearchStatementTest::resultsOfEveryForm()
{
    QFETCH(int, type);
    QFETCH(int, field);
    QFETCH(int, op);
    QFETCH(QString, text);
    DB db;
    QCOMPARE(db.open(m_fixture), 0);
    const auto built = buildSearchStatement(type, field, op, text, &db);
    QVERIFY(built);
    const Shown shown = show(db, *built, text);
    QTEST(shown.headers, "headers");
    QTEST(shown.rows, "rows");
}

// With no matching name, a tree form still has three columns, Id, category and name. An empty text
// is passed since nothing binds.
void SearchStatementTest::treeSearchWithoutMatchHasThreeColumns()
{
    DB db;
    QCOMPARE(db.open(m_fixture), 0);
    for (const auto& [type, field] : {std::pair{1, 3}, std::pair{2, 7}}) {
        const auto built =
            buildSearchStatement(type, field, 0, QStringLiteral("no such name"), &db);
        QVERIFY(built);
        QVERIFY(built->text.endsWith(QLatin1String("WHERE 1 = 0")));
        const Shown shown = show(db, *built, QString());
        QCOMPARE(shown.columns, 3);
        QVERIFY(shown.rows.isEmpty());
    }
}

// Manipulation names enter the statement as SQL literals with their quotes doubled, never as
// parameters.
void SearchStatementTest::treeNameListsAreQuotedLiterals()
{
    DB db;
    QCOMPARE(db.open(m_fixture), 0);
    const auto built = buildSearchStatement(2, 7, 1, QStringLiteral("It's a graft"), &db);
    QVERIFY(built);
    QVERIFY(built->text.contains(QLatin1String("'It''s a graft' AS ManipulationName")));
    QVERIFY(!built->bindsText);
}

// Each row runs both directions. "xYz" probes the comma marker, "%'%" is a LIKE pattern for any
// name holding a quote, and "N" and "5" exercise text and number comparison.
void SearchStatementTest::treeWalksMatchThePerActionWalk_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("text");
    QTest::newRow("containing nothing") << 0 << "";
    QTest::newRow("containing xYz") << 0 << "xYz";
    QTest::newRow("equal to with a quote") << 1 << "stage 5'";
    QTest::newRow("equal to with wildcards") << 1 << "%'%";
    QTest::newRow("less than a text") << 2 << "N";
    QTest::newRow("greater than a number") << 3 << "5";
}

// Compares tree searches with PerActionWalk on the random library. Both lists are sorted, since
// display order is not under test here.
void SearchStatementTest::treeWalksMatchThePerActionWalk()
{
    QFETCH(int, op);
    QFETCH(QString, text);
    DB db;
    QCOMPARE(db.open(m_random), 0);
    PerActionWalk reference(&db, op, text);

    const auto down = buildSearchStatement(1, 3, op, text, &db);
    QVERIFY(down);
    QStringList expected =
        expectedTreeRows(db, QStringLiteral("Manipulation"), reference.usingMorphology());
    QStringList shown = show(db, *down, text).rows;
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    // Only equal to may find nothing; every other row must exercise real matches going down.
    QVERIFY(!expected.isEmpty() || op == 1);
    QCOMPARE(shown, expected);

    const auto up = buildSearchStatement(2, 7, op, text, &db);
    QVERIFY(up);
    expected = expectedTreeRows(db, QStringLiteral("Morphology"), reference.usedInManipulation());
    shown = show(db, *up, text).rows;
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    QCOMPARE(shown, expected);
}

void SearchStatementTest::damagedTreeEndsTheBranch()
{
    // A circle of actions and a dangling reference: the walks end instead of
    // running forever, and the sound branches still count.
    const QString path = Test::createLibrary(m_dir, QStringLiteral("damaged.ldb"));
    DB db;
    QCOMPARE(db.open(path), 0);
    Test::RowWriter rows(&db);
    db.beginTransaction();
    const int normal = rows.morphology(1, QStringLiteral("Normal limb"));
    const int selector = rows.select(normal);
    const int sound = rows.apply(QStringLiteral("CropAction"), selector);
    rows.manipulation(1, QStringLiteral("Sound"), sound);
    QVERIFY(db.commitTransaction());
    QVERIFY(rows.ok());
    // Action 100 removes from itself; action 101 names a crop row that does
    // not exist; above the selector, actions 109 and 110 feed each other.
    QVERIFY(std::unique_ptr<QSqlQuery>(db.exec(QStringLiteral("PRAGMA foreign_keys = false")))
                ->isActive());
    // Foreign keys are off, so rows may point at missing or circular actions. The inserts treat
    // action 1 as the selector written above: join 2 reads it as its second input and remove 2
    // reads from it.
    for (const char* sql :
         {"INSERT INTO RemoveAction (Id, FromAction) VALUES (1, 100)",
          "INSERT INTO ManipulationAction (Id, RemoveAction) VALUES (100, 1)",
          "INSERT INTO ManipulationAction (Id, CropAction) VALUES (101, 999)",
          "INSERT INTO JoinAction (Id, FromAction1, FromAction2, VectX, VectY, Rot) "
          "VALUES (1, 100, 101, 0, 0, 0)",
          "INSERT INTO ManipulationAction (Id, JoinAction) VALUES (102, 1)",
          "INSERT INTO JoinAction (Id, FromAction1, FromAction2, VectX, VectY, Rot) "
          "VALUES (2, 102, 1, 0, 0, 0)",
          "INSERT INTO ManipulationAction (Id, JoinAction) VALUES (103, 2)",
          "INSERT INTO RemoveAction (Id, FromAction) VALUES (2, 1)",
          "INSERT INTO ManipulationAction (Id, RemoveAction) VALUES (108, 2)",
          "INSERT INTO JoinAction (Id, FromAction1, FromAction2, VectX, VectY, Rot) "
          "VALUES (3, 108, 110, 0, 0, 0)",
          "INSERT INTO ManipulationAction (Id, JoinAction) VALUES (109, 3)",
          "INSERT INTO ReverseAction (Id, FromAction) VALUES (1, 109)",
          "INSERT INTO ManipulationAction (Id, ReverseAction) VALUES (110, 1)",
          "INSERT INTO Manipulation (Category, Name, RootAction) VALUES (1, 'Circle', 100)",
          "INSERT INTO Manipulation (Category, Name, RootAction) VALUES (1, 'Mixed', 103)"})
        QVERIFY2(std::unique_ptr<QSqlQuery>(db.exec(QLatin1String(sql)))->isActive(), sql);

    // Circle is absent because its only path loops back on itself. Mixed is listed through the
    // second input of its root join.
    const auto down = buildSearchStatement(1, 3, 0, QString(), &db);
    QVERIFY(down);
    QCOMPARE(show(db, *down, QString()).rows,
             (QStringList{"Salamander | Mixed | Normal limb", "Salamander | Sound | Normal limb"}));
    const auto up = buildSearchStatement(2, 7, 0, QString(), &db);
    QVERIFY(up);
    // Climbing from the selector reaches Sound through the crop and Mixed through join 2. The
    // remove branch runs into the 109–110 loop and adds nothing.
    QCOMPARE(show(db, *up, QString()).rows, QStringList{"Salamander | Normal limb | Sound; Mixed"});
}

void SearchStatementTest::damagedTreeFollowsThePerActionWalk()
{
    // Selectors whose rows run against the order of their actions, an action
    // used by two crops and by two joins: the walks take the same consumers
    // and meet the names in the same order as the statements of the walk
    // action by action.
    const QString path = Test::createLibrary(m_dir, QStringLiteral("odd.ldb"));
    DB db;
    QCOMPARE(db.open(path), 0);
    QVERIFY(std::unique_ptr<QSqlQuery>(db.exec(QStringLiteral("PRAGMA foreign_keys = false")))
                ->isActive());
    // Limb has two selectors: action 20 on MorphologyAction 1 and action 10 on MorphologyAction 2.
    // Crops 5 and 4 both read action 20, and joins 7 and 8 both read action 10, each join with one
    // missing input.
    for (
        const char* sql :
        {"INSERT INTO Morphology (Id, Category, Name) VALUES (1, 1, 'Limb')",
         "INSERT INTO MorphologyAction (Id, Morphology) VALUES (1, 1)",
         "INSERT INTO MorphologyAction (Id, Morphology) VALUES (2, 1)",
         "INSERT INTO ManipulationAction (Id, MorphologyAction) VALUES (20, 1)",
         "INSERT INTO ManipulationAction (Id, MorphologyAction) VALUES (10, 2)",
         "INSERT INTO CropAction (Id, FromAction) VALUES (5, 20)",
         "INSERT INTO CropAction (Id, FromAction) VALUES (4, 20)",
         "INSERT INTO ManipulationAction (Id, CropAction) VALUES (30, 5)",
         "INSERT INTO ManipulationAction (Id, CropAction) VALUES (31, 4)",
         "INSERT INTO JoinAction (Id, FromAction1, FromAction2, VectX, VectY, Rot) "
         "VALUES (7, 99, 10, 0, 0, 0)",
         "INSERT INTO JoinAction (Id, FromAction1, FromAction2, VectX, VectY, Rot) "
         "VALUES (8, 10, 98, 0, 0, 0)",
         "INSERT INTO ManipulationAction (Id, JoinAction) VALUES (40, 7)",
         "INSERT INTO ManipulationAction (Id, JoinAction) VALUES (41, 8)",
         "INSERT INTO Manipulation (Id, Category, Name, RootAction) VALUES (1, 1, 'Zed', 20)",
         "INSERT INTO Manipulation (Id, Category, Name, RootAction) VALUES (2, 1, 'Alpha', 10)",
         "INSERT INTO Manipulation (Id, Category, Name, RootAction) VALUES (3, 1, 'Crop five', 30)",
         "INSERT INTO Manipulation (Id, Category, Name, RootAction) VALUES (4, 1, 'Crop four', 31)",
         "INSERT INTO Manipulation (Id, Category, Name, RootAction) VALUES (5, 1, 'Join seven', "
         "40)",
         "INSERT INTO Manipulation (Id, Category, Name, RootAction) VALUES (6, 1, 'Join eight', "
         "41)"})
        QVERIFY2(std::unique_ptr<QSqlQuery>(db.exec(QLatin1String(sql)))->isActive(), sql);

    // Operator 0 with an empty text passes every name, so the lists show only the route each walk
    // takes.
    PerActionWalk reference(&db, 0, QString(""));
    const auto up = buildSearchStatement(2, 7, 0, QString(), &db);
    QVERIFY(up);
    const QStringList expected =
        expectedTreeRows(db, QStringLiteral("Morphology"), reference.usedInManipulation());
    // Zed and Alpha are the roots of the two selectors. Of each pair of consumers only Crop four
    // and Join eight are climbed. This list is compared unsorted, so the order is part of the
    // check.
    QCOMPARE(expected, QStringList{"Salamander | Limb | Zed; Crop four; Alpha; Join eight"});
    QCOMPARE(show(db, *up, QString()).rows, expected);

    const auto down = buildSearchStatement(1, 3, 0, QString(), &db);
    QVERIFY(down);
    QStringList expectedDown =
        expectedTreeRows(db, QStringLiteral("Manipulation"), reference.usingMorphology());
    QStringList shownDown = show(db, *down, QString()).rows;
    // The downward lists are sorted, since only their content must agree.
    std::sort(expectedDown.begin(), expectedDown.end());
    std::sort(shownDown.begin(), shownDown.end());
    QCOMPARE(shownDown, expectedDown);
}

void SearchStatementTest::treeWalksFindRowsAcrossIdGaps_data()
{
    // Tables whose Ids leave gaps, as deletions leave them: the walks must
    // find rows after a gap and end a branch at a reference into a gap or
    // before a table's first row.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("using");
    QTest::addColumn<QStringList>("usedIn");

    // Every table skips Ids. Hand's selector, action 7, feeds crop 4 and so Crop. Graft joins
    // action 2 and action 8, listing Limb, then Hand.
    QTest::newRow("rows after gaps")
        << QStringList{"INSERT INTO Morphology (Id, Category, Name) VALUES (1, 1, 'Limb')",
                       "INSERT INTO Morphology (Id, Category, Name) VALUES (2, 1, 'Hand')",
                       "INSERT INTO MorphologyAction (Id, Morphology) VALUES (3, 1)",
                       "INSERT INTO MorphologyAction (Id, Morphology) VALUES (9, 2)",
                       "INSERT INTO ManipulationAction (Id, MorphologyAction) VALUES (2, 3)",
                       "INSERT INTO ManipulationAction (Id, MorphologyAction) VALUES (7, 9)",
                       "INSERT INTO CropAction (Id, FromAction) VALUES (4, 7)",
                       "INSERT INTO ManipulationAction (Id, CropAction) VALUES (8, 4)",
                       "INSERT INTO JoinAction (Id, FromAction1, FromAction2, VectX, VectY, Rot) "
                       "VALUES (6, 2, 8, 0, 0, 0)",
                       "INSERT INTO ManipulationAction (Id, JoinAction) VALUES (20, 6)",
                       "INSERT INTO Manipulation (Id, Category, Name, RootAction) "
                       "VALUES (1, 1, 'Graft', 20)",
                       "INSERT INTO Manipulation (Id, Category, Name, RootAction) "
                       "VALUES (2, 1, 'Crop', 8)"}
        << QStringList{"Salamander | Crop | Hand", "Salamander | Graft | Limb; Hand"}
        << QStringList{"Salamander | Hand | Crop; Graft", "Salamander | Limb | Graft"};
    // Gap remove points at RemoveAction 3, between 2 and 4. Before first crops from action 4,
    // below the first action 10. Dangling root names action 13, which does not exist. All three
    // end without a name. Half join reaches Limb through its second input, Removed through
    // RemoveAction 4.
    QTest::newRow("references into gaps and before the first row")
        << QStringList{"INSERT INTO Morphology (Id, Category, Name) VALUES (1, 1, 'Limb')",
                       "INSERT INTO MorphologyAction (Id, Morphology) VALUES (5, 1)",
                       "INSERT INTO ManipulationAction (Id, MorphologyAction) VALUES (10, 5)",
                       "INSERT INTO RemoveAction (Id, FromAction) VALUES (2, 10)",
                       "INSERT INTO RemoveAction (Id, FromAction) VALUES (4, 10)",
                       "INSERT INTO ManipulationAction (Id, RemoveAction) VALUES (12, 3)",
                       "INSERT INTO JoinAction (Id, FromAction1, FromAction2, VectX, VectY, Rot) "
                       "VALUES (1, 11, 10, 0, 0, 0)",
                       "INSERT INTO ManipulationAction (Id, JoinAction) VALUES (14, 1)",
                       "INSERT INTO ManipulationAction (Id, RemoveAction) VALUES (15, 4)",
                       "INSERT INTO CropAction (Id, FromAction) VALUES (7, 4)",
                       "INSERT INTO ManipulationAction (Id, CropAction) VALUES (16, 7)",
                       "INSERT INTO Manipulation (Id, Category, Name, RootAction) "
                       "VALUES (1, 1, 'Gap remove', 12)",
                       "INSERT INTO Manipulation (Id, Category, Name, RootAction) "
                       "VALUES (2, 1, 'Half join', 14)",
                       "INSERT INTO Manipulation (Id, Category, Name, RootAction) "
                       "VALUES (3, 1, 'Removed', 15)",
                       "INSERT INTO Manipulation (Id, Category, Name, RootAction) "
                       "VALUES (4, 1, 'Before first', 16)",
                       "INSERT INTO Manipulation (Id, Category, Name, RootAction) "
                       "VALUES (5, 1, 'Dangling root', 13)"}
        << QStringList{"Salamander | Half join | Limb", "Salamander | Removed | Limb"}
        << QStringList{"Salamander | Limb | Removed; Half join"};
}

void SearchStatementTest::treeWalksFindRowsAcrossIdGaps()
{
    QFETCH(QStringList, rows);
    // A static counter gives each data row its own file, gaps1.ldb, gaps2.ldb, so rows never share
    // a library.
    static int library = 0;
    const QString path = Test::createLibrary(m_dir, QStringLiteral("gaps%1.ldb").arg(++library));
    DB db;
    QCOMPARE(db.open(path), 0);
    QVERIFY(std::unique_ptr<QSqlQuery>(db.exec(QStringLiteral("PRAGMA foreign_keys = false")))
                ->isActive());
    // Every insert gives its Id, so the gaps are exactly as the row writes them.
    for (const QString& sql : rows)
        QVERIFY2(std::unique_ptr<QSqlQuery>(db.exec(sql))->isActive(), qPrintable(sql));

    const auto down = buildSearchStatement(1, 3, 0, QString(), &db);
    QVERIFY(down);
    QTEST(show(db, *down, QString()).rows, "using");
    const auto up = buildSearchStatement(2, 7, 0, QString(), &db);
    QVERIFY(up);
    QTEST(show(db, *up, QString()).rows, "usedIn");
}

TESSORA_TEST_MAIN(SearchStatementTest)
#include "SearchStatementTest.moc"
