/*
 * Compares a source library with a destination one, kind by kind, and imports the rows a user
 * ticks. compare() reads both tables of each kind and matches rows by a name key, with a category
 * Id appended for some kinds. It records source-to-destination Id maps and sorts source rows into
 * Modified or New and unmatched destination rows into Deleted, noting any damage. importTicked()
 * then, inside one destination transaction, writes ticked New and Modified rows in ImportOrder,
 * redirects references through the Id maps, deletes ticked unused rows and rolls everything back
 * on any failure or abort. refusal() must pass before compare(), and compare() must run before
 * importTicked().
 */
#include "LibraryMerge.h"

#include "Category.h"
#include "DB.h"
#include "DBElementData.h"
#include "Experiment.h"
#include "ExperimentTreatment.h"
#include "GeometryLimits.h"
#include "Manipulation.h"
#include "ManipulationAction.h"
#include "Morphology.h"
#include "MorphologyAction.h"
#include "Publication.h"
#include "ReadAhead.h"
#include "ResultSet.h"
#include "ResultantMorphology.h"
#include "Schema.h"
#include "Species.h"
#include "Treatment.h"
#include "prompt/TaskProgress.h"

#include <QCoreApplication>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>
#include <optional>

namespace Tessora {

namespace {

// Uses the dialog's translation context, so these strings share its catalogue.
QString tr(const char* text)
{
    return QCoreApplication::translate("Tessora::LibraryImporterForm", text);
}

// Gives a record the same key shape that keyOfRow builds from table columns: name "Wild Type" with
// category 1 gives "Wild Type C1", and a record without a category gets " C0".
QString withCategory(const QString& name, const Category* category)
{
    return name + QStringLiteral(" C") + QString::number(category ? category->id() : 0);
}

// fixReference uses these keys only to name an element in a failure message; Treatment and
// Publication keys have no category part, matching their Kinds entries.
QString keyOf(const Manipulation& record)
{
    return withCategory(record.name(), record.category());
}
QString keyOf(const Morphology& record)
{
    return withCategory(record.name(), record.category());
}
QString keyOf(const Treatment& record)
{
    return record.name();
}
QString keyOf(const Species& record)
{
    return withCategory(record.name(), record.category());
}
QString keyOf(const Publication& record)
{
    return record.title();
}

// These helpers downcast by kind, so each Kinds entry must name the class of its own kind.
template <class Record> bool equal(const DBElement& a, const DBElement& b)
{
    return static_cast<const Record&>(a).isEqual(static_cast<const Record&>(b));
}

template <class Record> void copyContent(DBElement& destination, const DBElement& source)
{
    static_cast<Record&>(destination).copyContentFrom(static_cast<const Record&>(source));
}

void replaceMorphology(DBElement& destination, const DBElement& source)
{
    static_cast<Morphology&>(destination).replaceContent(static_cast<const Morphology&>(source));
}

template <class Record> void takeName(DBElement& destination, const DBElement& source)
{
    static_cast<Record&>(destination).setName(static_cast<const Record&>(source).name());
}

// Takes over only title, URL and year.
void takePublication(DBElement& destination, const DBElement& source)
{
    auto& to = static_cast<Publication&>(destination);
    const auto& from = static_cast<const Publication&>(source);
    to.setTitle(from.title());
    to.setUrl(from.url());
    to.setYear(from.year());
}

// What the merge does differently per kind, in ListKind order.
struct MergeKind
{
    // Column holding the name part of the key; when categoryPart is set, keyOfRow appends column 1
    // as the category Id.
    int keyColumn;
    bool categoryPart;
    // Only morphologies compare and take over graphs; the other kinds refer
    // to morphologies by name and Id, so their records load without graphs.
    bool needsGraphs;
    // Decides whether a matched pair goes to Modified; takeOver then copies the source content
    // into the loaded destination record.
    bool (*equal)(const DBElement& a, const DBElement& b);
    // Lets a destination record take over a source record's content.
    void (*takeOver)(DBElement& destination, const DBElement& source);
    // Untranslated progress captions, translated with tr() when they are shown.
    const char* comparing;
    const char* importing;
};

// Indexed by ListKind::Kind, so the entries follow that enum's order. Only Morphologies sets
// needsGraphs; the kinds with a category part key on column 2 and take the category Id from column
// 1.
const MergeKind Kinds[LibraryMerge::KindCount] = {
    {1, false, false, equal<Experiment>, copyContent<Experiment>,
     QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Comparing experiments..."),
     QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Importing experiments...")},
    {2, true, false, equal<Manipulation>, copyContent<Manipulation>,
     QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Comparing manipulations..."),
     QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Importing manipulations...")},
    {2, true, true, equal<Morphology>, replaceMorphology,
     QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Comparing morphologies..."),
     QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Importing morphologies...")},
    {1, false, false, equal<Treatment>, takeName<Treatment>,
     QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Comparing treatments..."),
     QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Importing treatments...")},
    {2, true, false, equal<Species>, takeName<Species>,
     QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Comparing species..."),
     QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Importing species...")},
    {1, false, false, equal<Publication>, takePublication,
     QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Comparing publications..."),
     QT_TRANSLATE_NOOP("Tessora::LibraryImporterForm", "Importing publications...")},
};

const MergeKind& mergeKind(ListKind::Kind kind)
{
    return Kinds[kind];
}

// Source and destination share this table name for every kind.
QString tableOf(ListKind::Kind kind)
{
    return QString::fromLatin1(ListKind::at(kind).table);
}

// Referenced kinds are written before the kinds that refer to them.
const ListKind::Kind ImportOrder[] = {ListKind::Publications,  ListKind::Species,
                                      ListKind::Treatments,    ListKind::Morphologies,
                                      ListKind::Manipulations, ListKind::Experiments};

// A Species row with "Axolotl" in column 2 and 4 in column 1 gives "Axolotl C4"; callers read
// column 0 as the Id.
QString keyOfRow(const QSqlQuery& query, const MergeKind& kind)
{
    QString key = query.value(kind.keyColumn).toString();
    if (kind.categoryPart)
        key += QStringLiteral(" C") + query.value(1).toString();
    return key;
}

// Reads every column of every row into plain values, so that refusal() can compare two whole
// tables with ==.
QList<QVariantList> allRows(DB* db, const QString& table)
{
    QList<QVariantList> rows;
    const std::unique_ptr<QSqlQuery> query(db->selectAll(table, QStringLiteral("Id")));
    while (db->next(*query)) {
        QVariantList row;
        for (int column = 0; column < query->record().count(); ++column)
            row.append(query->value(column));
        rows.append(row);
    }
    return rows;
}

// Collects what loading reports while it exists.
class ProblemCollector
{
public:
    // Installs the list as DBElementData's problem sink for the collector's life; the destructor
    // resets the sink to null. A second collector alive at the same time would replace this sink
    // and clear it when destroyed.
    ProblemCollector() { DBElementData::setProblemSink(&problems); }
    ~ProblemCollector() { DBElementData::setProblemSink(nullptr); }
    QStringList problems;
};

} // namespace

LibraryMerge::LibraryMerge(DB* source, DB* destination)
    : m_source(source), m_destination(destination)
{
}

bool LibraryMerge::sameContent(ListKind::Kind kind, const DBElement& a, const DBElement& b)
{
    return mergeKind(kind).equal(a, b);
}

bool LibraryMerge::hasCategoryPart(ListKind::Kind kind)
{
    return mergeKind(kind).categoryPart;
}

// Returns an empty string when the merge may go on, otherwise the message to show. Keys carry
// category Ids, so the Category and LinkType rows must be identical in both files.
QString LibraryMerge::refusal() const
{
    // Cleared first, so any failure found here comes from these reads alone.
    m_source->clearReadFailure();
    m_destination->clearReadFailure();
    // What a damaged file yields is no list of differences: rows on a bad
    // page would show as elements the source lacks.
    if (!Schema::isIntact(m_source))
        return tr("The database to import (%1) is damaged: SQLite's integrity check fails. Its "
                  "elements cannot be merged. Nothing was imported.")
            .arg(m_source->fileName());
    for (const QString& table : {QStringLiteral("Category"), QStringLiteral("LinkType")}) {
        // A failed read also makes the rows differ, so the read failure is reported in place of
        // the mismatch message.
        if (allRows(m_source, table) != allRows(m_destination, table))
            return readFailure().isEmpty()
                       ? tr("The categories or link types of the database to import differ from "
                            "those of the open database, so its elements cannot be merged into it.")
                       : readFailure();
    }
    return QString();
}

// The source is checked first, so when both reads fail, only the source's failure is reported.
QString LibraryMerge::readFailure() const
{
    for (DB* db : {m_source, m_destination}) {
        if (db->readFailed())
            return tr("The database %1 could not be read (%2). Nothing was imported.")
                .arg(db->fileName(), db->readFailure());
    }
    return QString();
}

// Copies a read failure into m_failure and returns true; clean reads leave m_failure as it was.
bool LibraryMerge::readsFailed()
{
    const QString failure = readFailure();
    if (failure.isEmpty())
        return false;
    m_failure = failure;
    return true;
}

// compare() advances once per source row, so this sum over all kinds is its progress maximum.
int LibraryMerge::sourceCount() const
{
    int sum = 0;
    for (const ListKind& kind : ListKind::all())
        sum += m_source->count(QString::fromLatin1(kind.table));
    return sum;
}

// Clears all lists, Id maps and source Id sets first, so compare() can run again from scratch.
bool LibraryMerge::compare(TaskProgress* progress)
{
    for (auto& lists : m_lists)
        for (QList<Row>& list : lists)
            list.clear();
    for (IdMap& map : m_idMaps)
        map.clear();
    for (QSet<int>& ids : m_sourceIds)
        ids.clear();
    m_progress = 0;
    m_aborted = false;
    m_failure.clear();
    // A source copied table by table by another tool may lack the lookup
    // indexes; without them every child lookup scans its whole table.
    if (!m_sourceIndexed) {
        Schema::indexTemporaryCopies(m_source);
        // The index step runs at most once for each merge object.
        m_sourceIndexed = true;
    }
    m_source->clearReadFailure();
    m_destination->clearReadFailure();
    // Both files are read statement by statement: one read transaction on
    // each takes SQLite's locks once for the whole comparison.
    const DB::ReadScope readingSource(m_source);
    const DB::ReadScope readingDestination(m_destination);
    // Kinds are compared in ListKind order, not in ImportOrder, which is why checkReference may
    // also have to query the source file for kinds not yet read.
    for (const ListKind& kind : ListKind::all()) {
        if (progress)
            progress->setLabelText(tr(mergeKind(kind.index).comparing));
        compareKind(kind.index, progress);
        // A table that could not be read is not an empty one: lists built
        // from it would delete or rewrite what the destination holds.
        if (m_aborted || readsFailed())
            return false;
    }
    // A snapshot of the matches: importTicked adds new Ids to m_idMaps and restores this copy
    // first, so a failed or aborted import can be retried from the compared state.
    m_comparedIdMaps = m_idMaps;
    return true;
}

bool LibraryMerge::advance(TaskProgress* progress)
{
    // What was read since the last row decides the next one.
    if (readsFailed())
        return false;
    // Cancel sets m_aborted without a failure message; callers read that combination as an abort.
    if (progress && progress->wasCanceled()) {
        m_aborted = true;
        return false;
    }
    return true;
}

// Fills the three lists of one kind and returns count(kind), or 0 once advance stops it; compare()
// does not use the value.
int LibraryMerge::compareKind(ListKind::Kind kind, TaskProgress* progress)
{
    const MergeKind& merge = mergeKind(kind);
    // While this object lives, graphs are skipped for every kind except morphologies.
    const Morphology::GraphSkipping skipping(!merge.needsGraphs);
    const QString table = tableOf(kind);
    // Starts with every destination row and loses each one a source key matches; what remains
    // becomes Deleted, in Id order, since QMap sorts by key.
    QMap<int, QString> leftovers;
    // When two destination rows share a key, the later one read stays here and the earlier one
    // ends up in Deleted.
    QHash<QString, int> destinationIds;
    {
        const std::unique_ptr<QSqlQuery> query(m_destination->selectAll(table));
        while (m_destination->next(*query)) {
            const QString key = keyOfRow(*query, merge);
            const int id = query->value(0).toInt();
            leftovers.insert(id, key);
            destinationIds.insert(key, id);
        }
    }
    auto& lists = m_lists[kind];
    // Keys and Ids are gathered first, so the read-ahead can be given the load order before any
    // record loads.
    QList<QPair<QString, int>> sourceRows;
    {
        const std::unique_ptr<QSqlQuery> query(m_source->selectAll(table));
        while (m_source->next(*query))
            sourceRows.append({keyOfRow(*query, merge), query->value(0).toInt()});
    }
    // Both libraries are read in chunks, in the order the loop loads them.
    std::optional<ReadAhead> sourceAhead, destinationAhead;
    // Read-ahead is set up only for tables that kindOfTable recognises; otherwise records load one
    // at a time.
    if (const auto readKind = ReadAhead::kindOfTable(table)) {
        QList<int> sourceOrder, destinationOrder;
        for (const auto& [key, sourceId] : std::as_const(sourceRows)) {
            sourceOrder.append(sourceId);
            // Only matched rows load a destination record, so this order holds their destination
            // Ids, in source order.
            if (const auto known = destinationIds.constFind(key); known != destinationIds.cend())
                destinationOrder.append(*known);
        }
        sourceAhead.emplace(m_source, *readKind, sourceOrder);
        destinationAhead.emplace(m_destination, *readKind, destinationOrder);
    }
    for (const auto& [key, sourceId] : std::as_const(sourceRows)) {
        if (!advance(progress))
            return 0;
        // Lets checkReference accept an Id already read without querying the source file.
        m_sourceIds[kind].insert(sourceId);
        const auto known = destinationIds.constFind(key);
        QString damage;
        if (known != destinationIds.cend()) {
            // Every matched row enters the Id map, damaged or not, so references to it resolve to
            // the destination's element during import.
            m_idMaps[kind].insert(sourceId, *known);
            leftovers.remove(*known);
            const std::unique_ptr<DBElement> fromSource = loadExamined(kind, sourceId, &damage);
            // A damaged match is listed unticked and is never compared; an undamaged one is
            // listed, ticked, only if its content differs, so identical rows appear in no list.
            if (!damage.isEmpty())
                lists[Modified].append({key, sourceId, false, damage});
            else if (!sameContent(kind, *fromSource,
                                  *ListKind::at(kind).loadRecord(m_destination, *known)))
                lists[Modified].append({key, sourceId, true, QString()});
        } else {
            // Loaded only to look for damage; the record itself is discarded, and a damaged new
            // row starts unticked.
            loadExamined(kind, sourceId, &damage);
            lists[New].append({key, sourceId, damage.isEmpty(), damage});
        }
        if (progress)
            progress->setValue(++m_progress);
    }
    // Deleted rows carry the destination Id and always start unticked.
    for (auto it = leftovers.cbegin(); it != leftovers.cend(); ++it)
        lists[Deleted].append({it.value(), it.key(), false, QString()});
    return count(kind);
}

// Loads a source record while a collector is alive, so loading problems and the reference checks
// below end up in one list, joined with "; " into damage; an empty string means none were found.
std::unique_ptr<DBElement> LibraryMerge::loadExamined(ListKind::Kind kind, int id,
                                                      QString* damage) const
{
    ProblemCollector collector;
    std::unique_ptr<DBElement> record = ListKind::at(kind).loadRecord(m_source, id);
    if (kind == ListKind::Morphologies) {
        // Joints falling into 3 parts add "graph is not connected: its joints fall into 3 parts";
        // a connected graph, one part, adds nothing.
        const int parts = static_cast<const Morphology&>(*record).graphParts();
        if (parts > 1)
            collector.problems.append(
                tr("graph is not connected: its joints fall into %1 parts").arg(parts));
        GeometryLimits::problems(static_cast<const Morphology&>(*record), true);
    } else if (kind == ListKind::Manipulations) {
        checkManipulationRefs(*static_cast<Manipulation*>(record.get()), &collector.problems);
        GeometryLimits::problems(static_cast<const Manipulation&>(*record), true);
    } else if (kind == ListKind::Experiments) {
        checkExperimentRefs(*static_cast<Experiment*>(record.get()), &collector.problems);
    }
    *damage = collector.problems.join(QStringLiteral("; "));
    return record;
}

// The reference stays valid only until the next compare(), which clears the lists.
const QList<LibraryMerge::Row>& LibraryMerge::rows(ListKind::Kind kind, List list) const
{
    return m_lists[kind][list];
}

// Out-of-range rows are ignored.
void LibraryMerge::setTicked(ListKind::Kind kind, List list, int row, bool ticked)
{
    QList<Row>& rows = m_lists[kind][list];
    if (row >= 0 && row < rows.size())
        rows[row].ticked = ticked;
}

int LibraryMerge::count(ListKind::Kind kind) const
{
    int sum = 0;
    for (const QList<Row>& list : m_lists[kind])
        sum += list.size();
    return sum;
}

int LibraryMerge::total() const
{
    int sum = 0;
    for (const ListKind& kind : ListKind::all())
        sum += count(kind.index);
    return sum;
}

// Resets m_idMaps to the compared matches, dropping any Ids that an earlier failed attempt added.
bool LibraryMerge::importTicked(TaskProgress* progress)
{
    m_idMaps = m_comparedIdMaps;
    m_progress = 0;
    m_aborted = false;
    m_failure.clear();
    m_leftOut.clear();
    if (progress)
        progress->setLabelText(tr(mergeKind(ImportOrder[0]).importing));
    const DB::ReadScope readingSource(m_source);
    m_source->clearReadFailure();
    m_destination->clearReadFailure();
    // Every write below goes into this one transaction; any false result rolls it back, so the
    // destination changes only if all steps succeed.
    m_destination->beginTransaction();
    bool ok = true;
    // Stops at the first kind that fails; after each step, the label moves on to the next kind's
    // caption or to the deleting caption.
    for (int step = 0; ok && step < KindCount; ++step) {
        ok = importKind(ImportOrder[step], progress);
        if (progress)
            progress->setLabelText(step + 1 < KindCount
                                       ? tr(mergeKind(ImportOrder[step + 1]).importing)
                                       : tr("Deleting elements..."));
    }
    // Deletions run after all imports, so the in-use checks also see references that the imported
    // rows have just added.
    for (const ListKind& kind : ListKind::all()) {
        if (!ok)
            break;
        ok = deleteKind(kind.index, progress);
    }
    // An Abort pressed during the last row still counts.
    ok = ok && advance(progress);
    if (!ok) {
        m_destination->rollbackTransaction();
        return false;
    }
    // A commit that fails reports its own message, since m_failure is empty at that point.
    if (!m_destination->commitTransaction()) {
        m_failure = tr("The imported elements could not be written. Nothing was imported.");
        return false;
    }
    return true;
}

// Returns null after adding a line to m_leftOut when the record has problems; the caller skips it
// without failing the import.
std::unique_ptr<DBElement> LibraryMerge::loadSource(ListKind::Kind kind, int id, const QString& key)
{
    ProblemCollector collector;
    std::unique_ptr<DBElement> record;
    if (kind == ListKind::Experiments) {
        // An experiment's manipulation is mostly one the destination has by
        // now: its tree is read only when it is to be written (below).
        const DBElementData::ReferenceLoading referencesOnly;
        record = ListKind::at(kind).loadRecord(m_source, id);
    } else {
        record = ListKind::at(kind).loadRecord(m_source, id);
    }
    // Adds the graphs that will be written for morphologies the destination lacks, while graph
    // skipping is off.
    loadGraphsToWrite(kind, record.get());
    // Loading keeps a reference to a missing row as an empty record; it could
    // only be written as a new, empty element.
    if (kind == ListKind::Morphologies)
        GeometryLimits::problems(static_cast<const Morphology&>(*record), true);
    if (kind == ListKind::Manipulations) {
        checkManipulationRefs(*static_cast<Manipulation*>(record.get()), &collector.problems);
        GeometryLimits::problems(static_cast<const Manipulation&>(*record), true);
    } else if (kind == ListKind::Experiments)
        checkExperimentRefs(*static_cast<Experiment*>(record.get()), &collector.problems);
    if (collector.problems.isEmpty())
        return record;
    m_leftOut.append(tr("%1 \"%2\" was left out: %3")
                         .arg(QCoreApplication::translate("Tessora::ElementListWidget",
                                                          ListKind::at(kind).singular),
                              key, collector.problems.join(QStringLiteral("; "))));
    return nullptr;
}

// Graph skipping is switched off here, so every Morphology built below loads with its graph.
void LibraryMerge::loadGraphsToWrite(ListKind::Kind kind, DBElement* record)
{
    const Morphology::GraphSkipping loadingGraphs(false);
    if (kind == ListKind::Manipulations) {
        loadGraphsToWrite(static_cast<Manipulation*>(record));
    } else if (kind == ListKind::Experiments) {
        auto* experiment = static_cast<Experiment*>(record);
        // A manipulation the destination has is replaced by its own rows; one
        // it lacks is written whole.
        Manipulation* manipulation = experiment->manipulation();
        // value() gives 0 for an unmatched Id. Only then is the manipulation reloaded whole from
        // the source, first without graphs, then with graphs for the morphologies it refers to.
        if (manipulation && m_idMaps[ListKind::Manipulations].value(manipulation->id()) == 0) {
            {
                const Morphology::GraphSkipping withoutGraphs(true);
                *manipulation = Manipulation(manipulation->id(), m_source);
            }
            loadGraphsToWrite(manipulation);
        }
        for (ResultSet* resultSet : experiment->resultSets())
            for (ResultantMorphology* entry : resultSet->resultantMorphologies())
                loadGraphToWrite(entry->morphology());
    }
}

void LibraryMerge::loadGraphsToWrite(Manipulation* manipulation)
{
    for (ManipulationAction* action : manipulation->actions())
        if (action->kind() == ManipulationAction::Kind::Morphology)
            loadGraphToWrite(action->morphology());
}

// Loads the graph only for a morphology that lacks one and has no destination match; matched
// morphologies become plain references in fixReference.
void LibraryMerge::loadGraphToWrite(Morphology* morphology)
{
    if (morphology && !morphology->hasGraph() &&
        m_idMaps[ListKind::Morphologies].value(morphology->id()) == 0)
        *morphology = Morphology(morphology->id(), m_source);
}

// Adds, for example, "Morphology 12 not found" when an Id is neither among the source rows read so
// far nor in the source table; a null reference adds nothing.
void LibraryMerge::checkReference(ListKind::Kind kind, const DBElement* record,
                                  QStringList* problems) const
{
    // The comparison meets references before it has read every kind.
    if (record && !m_sourceIds[kind].contains(record->id()) &&
        !m_source->exists(tableOf(kind), QStringLiteral("Id"), record->id()))
        problems->append(QStringLiteral("%1 %2 not found").arg(tableOf(kind)).arg(record->id()));
}

void LibraryMerge::checkManipulationRefs(const Manipulation& manipulation,
                                         QStringList* problems) const
{
    for (const ManipulationAction* action : manipulation.actions())
        if (action->kind() == ManipulationAction::Kind::Morphology)
            checkReference(ListKind::Morphologies, action->morphology(), problems);
}

void LibraryMerge::checkExperimentRefs(const Experiment& experiment, QStringList* problems) const
{
    checkReference(ListKind::Publications, experiment.publication(), problems);
    checkReference(ListKind::Species, experiment.species(), problems);
    for (const ExperimentTreatment* treatment : experiment.treatments())
        checkReference(ListKind::Treatments, treatment->treatment(), problems);
    checkReference(ListKind::Manipulations, experiment.manipulation(), problems);
    if (experiment.manipulation())
        checkManipulationRefs(*experiment.manipulation(), problems);
    for (const ResultSet* resultSet : experiment.resultSets())
        for (const ResultantMorphology* entry : resultSet->resultantMorphologies())
            checkReference(ListKind::Morphologies, entry->morphology(), problems);
}

// New rows are saved, and their new Ids mapped, before Modified rows are written; both loops
// advance progress for every row, ticked or not.
bool LibraryMerge::importKind(ListKind::Kind kind, TaskProgress* progress)
{
    // Graphs are loaded only where they are written: loadSource adds those
    // of the morphologies the destination lacks.
    const Morphology::GraphSkipping skipping(!mergeKind(kind).needsGraphs);
    const auto& lists = m_lists[kind];
    IdMap& idMap = m_idMaps[kind];
    // The source is read in chunks, in the order the loops below load it.
    std::optional<ReadAhead> sourceAhead;
    // The order lists ticked New rows, then ticked Modified rows, matching the two loops below.
    if (const auto readKind = ReadAhead::kindOfTable(tableOf(kind))) {
        QList<int> order;
        for (const auto list : {New, Modified})
            for (const Row& row : lists[list])
                if (row.ticked)
                    order.append(row.id);
        sourceAhead.emplace(m_source, *readKind, order);
    }
    for (const Row& row : lists[New]) {
        if (!advance(progress))
            return false;
        if (row.ticked) {
            std::unique_ptr<DBElement> record = loadSource(kind, row.id, row.key);
            // A null record was left out by loadSource and does not fail the import.
            if (record) {
                if (!fixReferences(kind, record.get()))
                    return false;
                const int id = saveChecked(kind, record.get(), row.key);
                if (id == 0)
                    return false;
                // Later kinds that refer to this source Id now resolve to the newly written
                // element.
                idMap.insert(row.id, id);
            }
        }
        if (progress)
            progress->setValue(++m_progress);
    }
    for (const Row& row : lists[Modified]) {
        if (!advance(progress))
            return false;
        if (row.ticked) {
            std::unique_ptr<DBElement> record = loadSource(kind, row.id, row.key);
            if (record) {
                if (!fixReferences(kind, record.get()))
                    return false;
                // compareKind mapped every Modified row, so idMap gives its destination Id; the
                // destination record takes over the source content and is saved back.
                std::unique_ptr<DBElement> target =
                    ListKind::at(kind).loadRecord(m_destination, idMap.value(row.id));
                mergeKind(kind).takeOver(*target, *record);
                if (saveChecked(kind, target.get(), row.key) == 0)
                    return false;
            }
        }
        if (progress)
            progress->setValue(++m_progress);
    }
    return true;
}

// Ticked rows that any inUseChecks table still refers to are skipped silently, but still count as
// a progress step.
bool LibraryMerge::deleteKind(ListKind::Kind kind, TaskProgress* progress)
{
    const ListKind& list = ListKind::at(kind);
    for (const Row& row : m_lists[kind][Deleted]) {
        if (!advance(progress))
            return false;
        // Short-circuits: once one check finds a referring row, the remaining tables are not
        // queried.
        bool inUse = false;
        for (const ListKind::InUseCheck& check : list.inUseChecks)
            inUse = inUse || m_destination->exists(QString::fromLatin1(check.table),
                                                   QString::fromLatin1(check.column), row.id);
        if (row.ticked && !inUse) {
            std::unique_ptr<DBElement> record = list.loadRecord(m_destination, row.id);
            // Returning false here makes importTicked roll back every write, including kinds
            // already imported.
            if (!record->remove() || m_destination->transactionDoomed()) {
                m_failure = tr("The %1 \"%2\" could not be deleted. Nothing was imported.")
                                .arg(QCoreApplication::translate("Tessora::ElementListWidget",
                                                                 list.singular),
                                     row.key);
                return false;
            }
        }
        if (progress)
            progress->setValue(++m_progress);
    }
    return true;
}

// Returns the saved Id, or 0 after setting m_failure when save yields no positive Id or the
// transaction is doomed.
int LibraryMerge::saveChecked(ListKind::Kind kind, DBElement* record, const QString& key)
{
    const int id = record->save(m_destination);
    if (id > 0 && !m_destination->transactionDoomed())
        return id;
    m_failure = tr("The %1 \"%2\" could not be written. Nothing was imported.")
                    .arg(QCoreApplication::translate("Tessora::ElementListWidget",
                                                     ListKind::at(kind).singular),
                         key);
    return 0;
}

bool LibraryMerge::fixReferences(ListKind::Kind kind, DBElement* record)
{
    if (kind == ListKind::Manipulations)
        return fixManipulationRefs(static_cast<Manipulation*>(record));
    if (kind == ListKind::Experiments)
        return fixExperimentRefs(static_cast<Experiment*>(record));
    return true;
}

// Redirects a reference to the destination's element when the Id map has a match; otherwise it
// writes the referenced source element now and maps its new Id. A second holder of the same
// reference therefore finds it mapped and does not write it again.
template <class Record> bool LibraryMerge::fixReference(ListKind::Kind kind, Record* record)
{
    // A reference a damaged file lacks was reported when the holder loaded.
    if (!record)
        return true;
    IdMap& idMap = m_idMaps[kind];
    const int sourceId = record->id();
    const int destinationId = idMap.value(sourceId);
    // 0 is the map's default for a source Id it does not hold.
    if (destinationId != 0) {
        // Only referred to: the holder's save leaves its rows as they are.
        const DBElementData::ReferenceLoading asReference;
        *record = Record(destinationId, m_destination);
        return true;
    }
    // A manipulation written here needs its own morphology references fixed before it is saved.
    if constexpr (std::is_same_v<Record, Manipulation>) {
        if (!fixManipulationRefs(record))
            return false;
    }
    const int id = saveChecked(kind, record, keyOf(*record));
    if (id == 0)
        return false;
    idMap.insert(sourceId, id);
    return true;
}

bool LibraryMerge::fixManipulationRefs(Manipulation* manipulation)
{
    for (ManipulationAction* action : manipulation->actions()) {
        if (action->kind() == ManipulationAction::Kind::Morphology &&
            !fixReference(ListKind::Morphologies, action->morphology()))
            return false;
    }
    return true;
}

// Stops at the first failure: once ok is false, each && skips the remaining fixReference calls.
bool LibraryMerge::fixExperimentRefs(Experiment* experiment)
{
    bool ok = fixReference(ListKind::Publications, experiment->publication()) &&
              fixReference(ListKind::Species, experiment->species());
    for (ExperimentTreatment* treatment : experiment->treatments())
        ok = ok && fixReference(ListKind::Treatments, treatment->treatment());
    ok = ok && fixReference(ListKind::Manipulations, experiment->manipulation());
    for (ResultSet* resultSet : experiment->resultSets())
        for (ResultantMorphology* entry : resultSet->resultantMorphologies())
            ok = ok && fixReference(ListKind::Morphologies, entry->morphology());
    return ok;
}

} // namespace Tessora
