/*
 * Tests the merge of one library file into another. Each test builds a writable destination and a
 * source opened read-only, constructs a LibraryMerge over both, and calls compare to sort elements
 * into New, Modified and Deleted lists per kind. It then changes ticks, calls importTicked, and
 * checks the destination's rows or its bytes. In these tests refusal is read right after
 * construction, rows, counts and ticks after compare, and failure and leftOut after importTicked.
 * Aborted or failed runs must leave both files byte-identical, and the same merge object must be
 * able to run again afterwards.
 */
#include "LibraryMerge.h"

#include "Catalogue.h"
#include "DB.h"
#include "Experiment.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "MorphologyFixture.h"
#include "Publication.h"
#include "RowWriter.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <functional>
#include <memory>

using namespace Tessora;
using Tessora::Test::RowWriter;

namespace {

// Category ids as passed to RowWriter; keys of elements that carry a category end in "C" and this
// number, as in "Graft C1" or "Axolotl C2".
constexpr int Salamander = 1;
constexpr int Frog = 2;

// Tables whose row counts must match between source and destination after a whole experiment has
// been brought into an empty library.
const QStringList ElementTables = {
    "Experiment",   "ExperimentTreatment", "ResultSet",  "ResultantMorphology",
    "Manipulation", "ManipulationAction",  "Morphology", "Joint",
    "Link",         "Treatment",           "Species",    "Publication"};

using Filler = std::function<void(DB*)>;

// A source and a destination library, each written by its filler; the source
// is then opened read-only, as the import opens it.
class LibraryPair
{
public:
    // Each filler writes through its own DB that is destroyed when fill returns, so the pair's own
    // connections open files no filler still holds; only then is the destination opened writable
    // and the source read-only.
    LibraryPair(const Filler& fillSource, const Filler& fillDestination)
    {
        sourcePath = Test::createLibrary(dir, QStringLiteral("source.ldb"));
        destinationPath = Test::createLibrary(dir, QStringLiteral("destination.ldb"));
        fill(sourcePath, fillSource);
        fill(destinationPath, fillDestination);
        Test::openLibrary(destination, destinationPath);
        source.openReadOnly(sourcePath);
    }

    // Declared before both DB members, so it is destroyed after them and the files are removed
    // only once both connections are gone.
    QTemporaryDir dir;
    QString sourcePath;
    QString destinationPath;
    DB source;
    DB destination;

private:
    // A null Filler, as passed by tests that want an empty side, leaves the library exactly as
    // createLibrary made it.
    static void fill(const QString& path, const Filler& filler)
    {
        DB db;
        Test::openLibrary(db, path);
        if (filler)
            filler(&db);
    }
};

// Keeps the order in which rows returns them, so a comparison against a QStringList also checks
// the order of the list.
QStringList keys(const LibraryMerge& merge, ListKind::Kind kind, LibraryMerge::List list)
{
    QStringList result;
    for (const LibraryMerge::Row& row : merge.rows(kind, list))
        result << row.key;
    return result;
}

// Visits every row of every kind and every list up to ListCount and sets its tick to whether it
// belongs to the chosen pair, so rows that compare ticks by default (New and Modified) are
// unticked too.
void tickOnly(LibraryMerge& merge, ListKind::Kind onlyKind, LibraryMerge::List onlyList)
{
    for (const ListKind& kind : ListKind::all())
        for (int list = 0; list < LibraryMerge::ListCount; ++list)
            for (int row = 0; row < merge.rows(kind.index, LibraryMerge::List(list)).size(); ++row)
                merge.setTicked(kind.index, LibraryMerge::List(list), row,
                                kind.index == onlyKind && list == onlyList);
}

// Gives the first column of the first row as a string, or a null QString when exec returns no
// query or the result has no row; the foreign key check below relies on that empty result.
QString column(DB& db, const QString& sql)
{
    const std::unique_ptr<QSqlQuery> query(db.exec(sql));
    return query && query->next() ? query->value(0).toString() : QString();
}

// The sample's rows are named from this argument, e.g. the manipulation "Blastema reversal" and
// the treatment "Blastema thyroxine" for "Blastema", which assertions below look up by name.
void saveSampleExperiment(DB* db, const QString& name)
{
    const std::unique_ptr<Experiment> experiment(Test::sampleExperiment(db, name));
    experiment->save(db);
}

// Three publications, species, treatments and morphologies of which the
// destination shares some under the same key.
void sharedCatalogue(DB* db, bool isSource)
{
    RowWriter rows(db);
    // Only the year differs, so "Limb fields" is Modified while "Same paper", equal on both sides,
    // is in no list.
    rows.publication(QStringLiteral("Limb fields"), isSource ? 2005 : 2001);
    rows.publication(QStringLiteral("Same paper"), 1999);
    rows.species(Salamander, QStringLiteral("Axolotl"));
    rows.treatment(QStringLiteral("Retinoic acid"));
    const int stump = rows.morphology(Salamander, QStringLiteral("Stump"));
    // A limb of 3 in the source against 2 in the destination is what makes "Stump C1" Modified.
    rows.limb(stump, isSource ? 3 : 2, 0, 0);
    // The category is part of the key, so the source's "Graft C1" is New and the destination's
    // "Graft C2" is Deleted rather than one Modified row.
    const int manipulation = rows.manipulation(isSource ? Salamander : Frog,
                                               QStringLiteral("Graft"), rows.select(stump));
    Q_UNUSED(manipulation);
    // Source-only rows become New ("Axolotl C2", "Thyroxine") and the destination-only publication
    // becomes Deleted; with the three above the total is 7.
    if (isSource) {
        rows.species(Frog, QStringLiteral("Axolotl"));
        rows.treatment(QStringLiteral("Thyroxine"));
    } else {
        rows.publication(QStringLiteral("Only here"), 2010);
    }
}

} // namespace

class LibraryMergeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void copyOfItselfListsNothingAndCommitsAnEmptyRun();
    void listsFollowKeysAndContent();
    void modifiedPublicationTakesSourceValuesUnderItsOwnId();
    void tickedExperimentBringsItsReferencesOnce_data();
    void tickedExperimentBringsItsReferencesOnce();
    void deletionsSkipElementsInUse_data();
    void deletionsSkipElementsInUse();
    void abortLeavesBothFilesByteIdentical_data();
    void abortLeavesBothFilesByteIdentical();
    void failedWriteFailsTheWholeRun_data();
    void failedWriteFailsTheWholeRun();
    void runAfterAbortDoesNotUseRolledBackIds();
    void foreignCatalogueIsRefused_data();
    void foreignCatalogueIsRefused();
    void damagedSourceElementsAreLeftOut();
    void unreadableSourceTableIsNoEmptyTable_data();
    void unreadableSourceTableIsNoEmptyTable();
    void indexlessCopyComparesEqual();
    void disconnectedGraphIsListedDamaged();
};

// A library compared with a byte copy of itself must list nothing, and importing nothing must
// still run one empty transaction.
void LibraryMergeTest::copyOfItselfListsNothingAndCommitsAnEmptyRun()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    {
        DB db;
        Test::openLibrary(db, path);
        saveSampleExperiment(&db, QStringLiteral("Blastema"));
    }
    const QString copy = dir.filePath(QStringLiteral("copy.ldb"));
    QVERIFY(QFile::copy(path, copy));
    DB destination;
    DB source;
    QVERIFY(Test::openLibrary(destination, path));
    QCOMPARE(source.openReadOnly(copy), int(DB::Opened));

    LibraryMerge merge(&source, &destination);
    QVERIFY(merge.refusal().isEmpty());
    // A null progress means compare runs without reporting or any chance to abort.
    QVERIFY(merge.compare(nullptr));
    QCOMPARE(merge.total(), 0);
    // Every row of the source was read: 1 experiment, 1 manipulation, 4
    // morphologies, 2 treatments, 1 species, 1 publication.
    QCOMPARE(merge.sourceCount(), 10);

    // The trace records every statement sent to the destination; exactly BEGIN and COMMIT shows
    // that nothing was written between them.
    QStringList trace;
    destination.setTrace(&trace);
    QVERIFY(merge.importTicked(nullptr));
    destination.setTrace(nullptr);
    QCOMPARE(trace, (QStringList{"BEGIN IMMEDIATE TRANSACTION;", "COMMIT;"}));
}

void LibraryMergeTest::listsFollowKeysAndContent()
{
    LibraryPair pair([](DB* db) { sharedCatalogue(db, true); },
                     [](DB* db) { sharedCatalogue(db, false); });
    LibraryMerge merge(&pair.source, &pair.destination);
    QVERIFY(merge.compare(nullptr));

    using L = LibraryMerge;
    // A longer limb makes "Stump" differ; the manipulation of another
    // category is another element.
    QCOMPARE(keys(merge, ListKind::Morphologies, L::Modified), QStringList{"Stump C1"});
    QCOMPARE(keys(merge, ListKind::Manipulations, L::New), QStringList{"Graft C1"});
    QCOMPARE(keys(merge, ListKind::Manipulations, L::Deleted), QStringList{"Graft C2"});
    QCOMPARE(keys(merge, ListKind::Publications, L::Modified), QStringList{"Limb fields"});
    QCOMPARE(keys(merge, ListKind::Publications, L::Deleted), QStringList{"Only here"});
    // Treatments and species are all key: known ones are never Modified.
    QCOMPARE(keys(merge, ListKind::Species, L::Modified), QStringList());
    QCOMPARE(keys(merge, ListKind::Species, L::New), QStringList{"Axolotl C2"});
    QCOMPARE(keys(merge, ListKind::Treatments, L::Modified), QStringList());
    QCOMPARE(keys(merge, ListKind::Treatments, L::New), QStringList{"Thyroxine"});
    QCOMPARE(merge.count(ListKind::Experiments), 0);
    QCOMPARE(merge.total(), 7);

    // Default ticks: deletions start unticked, while new and modified rows start ticked.
    for (const ListKind& kind : ListKind::all()) {
        for (const L::Row& row : merge.rows(kind.index, L::Deleted))
            QVERIFY(!row.ticked);
        for (const L::Row& row : merge.rows(kind.index, L::New))
            QVERIFY(row.ticked);
        for (const L::Row& row : merge.rows(kind.index, L::Modified))
            QVERIFY(row.ticked);
    }
}

void LibraryMergeTest::modifiedPublicationTakesSourceValuesUnderItsOwnId()
{
    LibraryPair pair(
        [](DB* db) {
            // Writing "Other" first gives the source's "Limb fields" Id 2 while the destination's
            // has Id 1, so the two Ids differ.
            RowWriter(db).publication(QStringLiteral("Other"), 1990);
            Publication publication;
            publication.setTitle(QStringLiteral("Limb fields"));
            publication.setUrl(QStringLiteral("https://example.org/new"));
            publication.setYear(2005);
            publication.save(db);
        },
        [](DB* db) {
            Publication publication;
            publication.setTitle(QStringLiteral("Limb fields"));
            publication.setUrl(QStringLiteral("https://example.org/old"));
            publication.setYear(2001);
            publication.save(db);
        });
    LibraryMerge merge(&pair.source, &pair.destination);
    QVERIFY(merge.compare(nullptr));
    QCOMPARE(keys(merge, ListKind::Publications, LibraryMerge::Modified),
             QStringList{"Limb fields"});
    // The listed row carries the source's Id, 2, not the destination's.
    QCOMPARE(merge.rows(ListKind::Publications, LibraryMerge::Modified).at(0).id, 2);
    tickOnly(merge, ListKind::Publications, LibraryMerge::Modified);
    QVERIFY(merge.importTicked(nullptr));

    // Reading Id 1 shows the destination row was updated in place with the source's url and year.
    const Publication result(1, &pair.destination);
    QCOMPARE(result.title(), QStringLiteral("Limb fields"));
    QCOMPARE(result.url(), QStringLiteral("https://example.org/new"));
    QCOMPARE(result.year(), 2005);
    // One row only: neither a second "Limb fields" nor the unticked New "Other" was inserted.
    QCOMPARE(pair.destination.count(QStringLiteral("Publication")), 1);
}

void LibraryMergeTest::tickedExperimentBringsItsReferencesOnce_data()
{
    QTest::addColumn<bool>("everything");
    // The experiment's manipulation comes with it, read whole from the source.
    QTest::newRow("only the experiment ticked") << false;
    // The manipulation is written first; the experiment refers to that row.
    QTest::newRow("everything ticked") << true;
}

void LibraryMergeTest::tickedExperimentBringsItsReferencesOnce()
{
    QFETCH(bool, everything);
    LibraryPair pair([](DB* db) { saveSampleExperiment(db, QStringLiteral("Blastema")); },
                     Filler());
    LibraryMerge merge(&pair.source, &pair.destination);
    QVERIFY(merge.compare(nullptr));
    // The sample's four morphologies are all New in an empty destination.
    QCOMPARE(keys(merge, ListKind::Morphologies, LibraryMerge::New).size(), 4);
    // When everything is ticked the default ticks are kept, so every New row is imported alongside
    // the experiment.
    if (!everything)
        tickOnly(merge, ListKind::Experiments, LibraryMerge::New);
    QVERIFY(merge.importTicked(nullptr));

    // The source holds exactly what its one experiment needs: the destination
    // now has every row of it once.
    for (const QString& table : ElementTables)
        QCOMPARE(pair.destination.count(table), pair.source.count(table));
    // Following the experiment's references by Id in the destination must land on the rows named
    // after the sample, not on other Ids.
    QCOMPARE(column(pair.destination, "SELECT m.Name FROM Experiment e JOIN Manipulation m ON "
                                      "m.Id = e.Manipulation"),
             QStringLiteral("Blastema reversal"));
    QCOMPARE(column(pair.destination,
                    "SELECT group_concat(m.Name, ',') FROM (SELECT m.Name FROM "
                    "ResultantMorphology r JOIN Morphology m ON m.Id = r.Morphology ORDER BY "
                    "m.Name) m"),
             QStringLiteral("Blastema duplicated,Blastema normal,Blastema triplicated"));
    QCOMPARE(column(pair.destination, "SELECT m.Name FROM MorphologyAction a JOIN Morphology m "
                                      "ON m.Id = a.Morphology"),
             QStringLiteral("Blastema stump"));
}

void LibraryMergeTest::deletionsSkipElementsInUse_data()
{
    QTest::addColumn<bool>("tickManipulation");
    QTest::addColumn<QStringList>("remainingMorphologies");
    QTest::addColumn<int>("remainingManipulations");
    QTest::newRow("manipulation kept") << false << QStringList{"Used"} << 1;
    // Manipulations go before morphologies: once the manipulation is gone,
    // nothing uses its morphology any more.
    QTest::newRow("manipulation deleted too") << true << QStringList() << 0;
}

void LibraryMergeTest::deletionsSkipElementsInUse()
{
    QFETCH(bool, tickManipulation);
    QFETCH(QStringList, remainingMorphologies);
    QFETCH(int, remainingManipulations);
    // The source is empty, so every element of the destination lands in a Deleted list.
    LibraryPair pair(Filler(), [](DB* db) {
        RowWriter rows(db);
        const int used = rows.morphology(Salamander, QStringLiteral("Used"));
        rows.morphology(Salamander, QStringLiteral("Free"));
        db->beginTransaction();
        rows.manipulation(Salamander, QStringLiteral("Graft"), rows.select(used));
        db->commitTransaction();
    });
    LibraryMerge merge(&pair.source, &pair.destination);
    QVERIFY(merge.compare(nullptr));
    // Rows are listed in the order they were written, so index 0 is "Used" and index 1 is "Free".
    QCOMPARE(keys(merge, ListKind::Morphologies, LibraryMerge::Deleted),
             (QStringList{"Used C1", "Free C1"}));
    merge.setTicked(ListKind::Morphologies, LibraryMerge::Deleted, 0, true);
    merge.setTicked(ListKind::Morphologies, LibraryMerge::Deleted, 1, true);
    // Ticking both morphology deletions is the same in both cases; only this tick decides whether
    // "Used" is still referenced when morphologies are deleted.
    merge.setTicked(ListKind::Manipulations, LibraryMerge::Deleted, 0, tickManipulation);
    QVERIFY(merge.importTicked(nullptr));

    QStringList names;
    const std::unique_ptr<QSqlQuery> query(pair.destination.exec("SELECT Name FROM Morphology"));
    while (query->next())
        names << query->value(0).toString();
    QCOMPARE(names, remainingMorphologies);
    QCOMPARE(pair.destination.count(QStringLiteral("Manipulation")), remainingManipulations);
}

void LibraryMergeTest::abortLeavesBothFilesByteIdentical_data()
{
    QTest::addColumn<int>("abortAt");
    // 10 rows are walked: publications, species, two treatments, four
    // morphologies, the manipulation, the experiment.
    QTest::newRow("before the first row") << 0;
    QTest::newRow("after the treatments") << 4;
    QTest::newRow("after the last row") << 10;
}

void LibraryMergeTest::abortLeavesBothFilesByteIdentical()
{
    QFETCH(int, abortAt);
    // The two sides hold samples with different names; compare lists 20 rows for them in all.
    LibraryPair pair([](DB* db) { saveSampleExperiment(db, QStringLiteral("Blastema")); },
                     [](DB* db) { saveSampleExperiment(db, QStringLiteral("Apical cap")); });
    // File bytes are taken before the merge opens anything, as the reference for the checks after
    // the abort.
    const QByteArray source = Test::fileContents(pair.sourcePath);
    const QByteArray destination = Test::fileContents(pair.destinationPath);
    LibraryMerge merge(&pair.source, &pair.destination);
    QVERIFY(merge.compare(nullptr));
    QCOMPARE(merge.total(), 20);

    Test::ScriptedPrompt prompt;
    prompt.abortAtProgress = abortAt;
    // The progress maximum is merge.total(); the scripted prompt aborts once progress reaches
    // abortAt, as set in the data rows.
    const auto progress = prompt.progress(nullptr, QString(), QString(), merge.total());
    QVERIFY(!merge.importTicked(progress.get()));
    // An abort makes importTicked return false but leaves failure empty, unlike a failed write.
    QVERIFY(merge.failure().isEmpty());
    QCOMPARE(Test::fileContents(pair.destinationPath), destination);
    QCOMPARE(Test::fileContents(pair.sourcePath), source);
    // Nothing done through the source's connection can change the file.
    QVERIFY(!std::unique_ptr<QSqlQuery>(pair.source.exec("CREATE INDEX i ON Experiment(Name)"))
                 ->isActive());

    // The same merge object runs again without an abort; the destination's own experiment stays
    // because deletions start unticked, giving 2.
    QVERIFY(merge.importTicked(nullptr));
    QCOMPARE(pair.destination.count(QStringLiteral("Experiment")), 2);
    QCOMPARE(Test::fileContents(pair.sourcePath), source);
}

void LibraryMergeTest::failedWriteFailsTheWholeRun_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("failure");
    // The treatment is brought over with the experiment; the result set is one
    // of the experiment's own rows.
    QTest::newRow("a referenced element")
        << "CREATE TRIGGER refuse BEFORE INSERT ON Treatment WHEN NEW.Name = 'Blastema "
           "thyroxine' BEGIN SELECT RAISE(ABORT, 'refused'); END"
        << "The treatment \"Blastema thyroxine\" could not be written. Nothing was imported.";
    // The trigger fires only for a result set with a RegenPeriod above 60, and the failure is
    // reported under the experiment that owns that row.
    QTest::newRow("a row the element owns")
        << "CREATE TRIGGER refuse BEFORE INSERT ON ResultSet WHEN NEW.RegenPeriod > 60 BEGIN "
           "SELECT RAISE(ABORT, 'refused'); END"
        << "The experiment \"Blastema\" could not be written. Nothing was imported.";
    // A deletion that fails is reported with the word "deleted" and also fails the whole run.
    QTest::newRow("a deletion")
        << "CREATE TRIGGER refuse BEFORE DELETE ON Publication BEGIN SELECT RAISE(ABORT, "
           "'refused'); END"
        << "The publication \"Only here\" could not be deleted. Nothing was imported.";
}

void LibraryMergeTest::failedWriteFailsTheWholeRun()
{
    QFETCH(QString, trigger);
    QFETCH(QString, failure);
    LibraryPair pair([](DB* db) { saveSampleExperiment(db, QStringLiteral("Blastema")); },
                     [&](DB* db) {
                         RowWriter(db).publication(QStringLiteral("Only here"), 2010);
                         QVERIFY(std::unique_ptr<QSqlQuery>(db->exec(trigger))->isActive());
                     });
    const QByteArray destination = Test::fileContents(pair.destinationPath);
    LibraryMerge merge(&pair.source, &pair.destination);
    QVERIFY(merge.compare(nullptr));
    // Only the experiment and the single publication deletion are ticked, so in each data row just
    // one write meets the trigger.
    tickOnly(merge, ListKind::Experiments, LibraryMerge::New);
    merge.setTicked(ListKind::Publications, LibraryMerge::Deleted, 0, true);

    QVERIFY(!merge.importTicked(nullptr));
    QCOMPARE(merge.failure(), failure);
    // Unchanged bytes show the writes made before the failure were rolled back.
    QCOMPARE(Test::fileContents(pair.destinationPath), destination);
}

void LibraryMergeTest::runAfterAbortDoesNotUseRolledBackIds()
{
    LibraryPair pair([](DB* db) { saveSampleExperiment(db, QStringLiteral("Blastema")); },
                     Filler());
    LibraryMerge merge(&pair.source, &pair.destination);
    QVERIFY(merge.compare(nullptr));
    tickOnly(merge, ListKind::Experiments, LibraryMerge::New);
    Test::ScriptedPrompt prompt;
    // The experiment, the last row, brought everything over before the abort.
    prompt.abortAtProgress = merge.total();
    {
        // The progress object is released before the second run, which runs without one.
        const auto progress = prompt.progress(nullptr, QString(), QString(), merge.total());
        QVERIFY(!merge.importTicked(progress.get()));
    }
    // No manipulation is left, so the rollback removed everything the aborted run wrote.
    QCOMPARE(pair.destination.count(QStringLiteral("Manipulation")), 0);

    // Another library's rows now take the Ids the aborted run had used.
    {
        RowWriter rows(&pair.destination);
        const int other = rows.morphology(Frog, QStringLiteral("Intruder"));
        pair.destination.beginTransaction();
        rows.manipulation(Frog, QStringLiteral("Intruder graft"), rows.select(other));
        pair.destination.commitTransaction();
    }
    // The second run must insert afresh and refer to its own new rows; 3 resultant morphologies
    // named "Blastema ..." and 2 manipulations show it did not point at the intruder's rows.
    QVERIFY(merge.importTicked(nullptr));
    QCOMPARE(column(pair.destination, "SELECT m.Name FROM Experiment e JOIN Manipulation m ON "
                                      "m.Id = e.Manipulation"),
             QStringLiteral("Blastema reversal"));
    QCOMPARE(column(pair.destination, "SELECT count(*) FROM ResultantMorphology r JOIN Morphology "
                                      "m ON m.Id = r.Morphology WHERE m.Name LIKE 'Blastema %'"),
             QStringLiteral("3"));
    QCOMPARE(pair.destination.count(QStringLiteral("Manipulation")), 2);
}

void LibraryMergeTest::foreignCatalogueIsRefused_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("refused");
    // A no-op update changes nothing the catalogue check compares, so it is not refused; the other
    // rows change the Category or LinkType tables of the source.
    QTest::newRow("same catalogue") << "UPDATE Experiment SET Name = Name" << false;
    QTest::newRow("category renamed") << "UPDATE Category SET Name = 'Newt' WHERE Id = 1" << true;
    QTest::newRow("category added") << "INSERT INTO Category VALUES (6, 'Fish')" << true;
    QTest::newRow("link type moved") << "UPDATE LinkType SET Category = 2 WHERE Id = 1" << true;
}

void LibraryMergeTest::foreignCatalogueIsRefused()
{
    QFETCH(QString, change);
    QFETCH(bool, refused);
    // The change is applied to the source only; the destination keeps its catalogue.
    LibraryPair pair([&](DB* db) { QVERIFY(Test::execUnchecked(db, {change})); }, Filler());
    // Refusal is decided in the constructor: no compare is run before reading it.
    const LibraryMerge merge(&pair.source, &pair.destination);
    QCOMPARE(!merge.refusal().isEmpty(), refused);
}

void LibraryMergeTest::damagedSourceElementsAreLeftOut()
{
    LibraryPair pair(
        [](DB* db) {
            QVERIFY(Test::writeDamagedMorphologies(db));
            saveSampleExperiment(db, QStringLiteral("Blastema"));
            RowWriter rows(db);
            // Manipulation 99 is never written, so this experiment refers to a missing row.
            QVERIFY(Test::execUnchecked(
                db, {"INSERT INTO Experiment (Name, Manipulation, Publication, Species) VALUES "
                     "('Orphan', 99, 1, 1)"}));
        },
        Filler());
    LibraryMerge merge(&pair.source, &pair.destination);
    QVERIFY(merge.compare(nullptr));
    // What check reports is listed with the element, which starts unticked.
    QStringList damaged;
    // Damaged rows start unticked and every other New row starts ticked; the expected order
    // follows ListKind::all and then the row order within each list.
    for (const ListKind& kind : ListKind::all())
        for (const LibraryMerge::Row& row : merge.rows(kind.index, LibraryMerge::New)) {
            QCOMPARE(row.ticked, row.damage.isEmpty());
            if (!row.damage.isEmpty())
                damaged << row.key + ": " + row.damage;
        }
    QCOMPARE(damaged.size(), 3);
    QVERIFY2(damaged.first().startsWith("Orphan: "), qPrintable(damaged.join('\n')));
    QVERIFY2(damaged.at(1).startsWith("Dangling C1: "), qPrintable(damaged.join('\n')));
    QVERIFY2(damaged.at(2) == "Lost category C9: Morphology 2: Category 9 not found",
             qPrintable(damaged.join('\n')));

    // Ticked anyway, they are left out of the import.
    for (const ListKind& kind : ListKind::all())
        for (int row = 0; row < merge.rows(kind.index, LibraryMerge::New).size(); ++row)
            merge.setTicked(kind.index, LibraryMerge::New, row, true);
    QVERIFY2(merge.importTicked(nullptr), qPrintable(merge.failure()));

    // The sound experiment with its references and the morphology that loads
    // whole ("Short") came over; the two damaged morphologies and the
    // experiment without a manipulation did not.
    QCOMPARE(column(pair.destination, "SELECT group_concat(Name, ',') FROM Experiment"),
             QStringLiteral("Blastema"));
    // Five morphologies: the sample's four plus "Short".
    QCOMPARE(pair.destination.count(QStringLiteral("Morphology")), 5);
    // Each of the three damaged elements gets one leftOut entry, the experiment's last.
    QCOMPARE(merge.leftOut().size(), 3);
    QVERIFY(merge.leftOut().last().startsWith("experiment \"Orphan\" was left out: "));
    // foreign_key_check yields no rows on a sound file, which column turns into an empty string;
    // integrity_check answers "ok".
    QCOMPARE(column(pair.destination, "PRAGMA foreign_key_check"), QString());
    QCOMPARE(column(pair.destination, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

// A byte copy of a library with every kind of row, for sources that differ
// from their destination only in what was done to the copy.
struct CopiedLibrary
{
    // The scope closes the writing connection before the file is copied, so the copy holds the
    // rich "Arm" morphology and the sample experiment.
    CopiedLibrary()
    {
        path = Test::createLibrary(dir);
        {
            DB db;
            Test::openLibrary(db, path);
            const std::unique_ptr<Morphology> arm(Test::richMorphology(QStringLiteral("Arm")));
            arm->save(&db);
            saveSampleExperiment(&db, QStringLiteral("Blastema"));
        }
        copy = dir.filePath(QStringLiteral("copy.ldb"));
        QFile::copy(path, copy);
    }

    // Opens the library as the destination and the copy as the source.
    bool open()
    {
        // The bytes are taken after the test has changed the copy and before the destination is
        // opened, as the reference for "the destination did not change".
        before = Test::fileContents(path);
        return Test::openLibrary(destination, path) && source.openReadOnly(copy) == DB::Opened;
    }

    QTemporaryDir dir;
    QString path;
    QString copy;
    QByteArray before;
    DB destination;
    DB source;
};

void LibraryMergeTest::unreadableSourceTableIsNoEmptyTable_data()
{
    QTest::addColumn<QString>("table");
    for (const char* table :
         {"Digit", "JointParam", "Link", "LinkSubJoint", "Nerve", "NervePoint", "ResultSet",
          "ResultantMorphology", "ExperimentTreatment", "Experiment", "Morphology"})
        QTest::newRow(table) << table;
}

// The structure check refuses such a file before any merge; this is what
// stands behind it, for a table that fails to read for any reason.
void LibraryMergeTest::unreadableSourceTableIsNoEmptyTable()
{
    QFETCH(QString, table);
    CopiedLibrary library;
    // Foreign keys are switched off so the table can be dropped from the copy even where other
    // tables refer to it.
    QVERIFY(
        Test::execStatements(library.copy, {"PRAGMA foreign_keys = OFF", "DROP TABLE " + table}));
    QVERIFY(library.open());

    LibraryMerge merge(&library.source, &library.destination);
    // The constructor does not refuse the file; compare is what must fail, naming the table, and
    // the destination must stay untouched.
    QCOMPARE(merge.refusal(), QString());
    QVERIFY(!merge.compare(nullptr));
    QVERIFY2(merge.failure().contains(QStringLiteral("(table %1 could not be read)").arg(table)),
             qPrintable(merge.failure()));
    QCOMPARE(Test::fileContents(library.path), library.before);
}

// A source lacking only its lookup indexes must compare equal to its original and import as a
// no-op.
void LibraryMergeTest::indexlessCopyComparesEqual()
{
    CopiedLibrary library;
    QVERIFY(Test::dropLookupIndexes(library.copy));
    QVERIFY(library.open());

    LibraryMerge merge(&library.source, &library.destination);
    QVERIFY(merge.compare(nullptr));
    QCOMPARE(merge.total(), 0);
    QVERIFY(merge.importTicked(nullptr));
    // The destination is closed before its bytes are read, so the comparison is made on the file
    // as it stands after the connection is released.
    library.destination.close();
    QCOMPARE(Test::fileContents(library.path), library.before);
}

// A joint added on its own to "Arm" makes its graph fall into two parts.
void LibraryMergeTest::disconnectedGraphIsListedDamaged()
{
    CopiedLibrary library;
    // A joint on its own: the graph falls into two parts.
    QVERIFY(Test::execStatements(
        library.copy, {"INSERT INTO Joint (Morphology) SELECT Id FROM Morphology WHERE Name = "
                       "'Arm'"}));
    QVERIFY(library.open());
    LibraryMerge merge(&library.source, &library.destination);
    QVERIFY(merge.compare(nullptr));
    const QList<LibraryMerge::Row>& modified =
        merge.rows(ListKind::Morphologies, LibraryMerge::Modified);
    QCOMPARE(modified.size(), 1);
    QCOMPARE(modified.first().key, QStringLiteral("Arm C1"));
    QCOMPARE(modified.first().damage,
             QStringLiteral("graph is not connected: its joints fall into 2 parts"));
    // A damaged Modified row starts unticked, just as damaged New rows do.
    QVERIFY(!modified.first().ticked);
}

TESSORA_TEST_MAIN(LibraryMergeTest)
#include "LibraryMergeTest.moc"
