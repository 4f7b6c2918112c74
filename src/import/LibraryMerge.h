#pragma once

#include "ListKind.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>

namespace Tessora {

class DB;
class DBElement;
class Experiment;
class Manipulation;
class Morphology;
class TaskProgress;

// Merges the elements of one library (the source) into another (the
// destination), without any widget: the import dialog shows its lists and
// progress, tessora-cli prints them.
//
// compare() lists, per kind, the elements whose key is known in both files
// but whose content differs (Modified), those only in the source (New) and
// those only in the destination (Deleted). importTicked() then writes the
// ticked rows into the destination in one transaction: new elements are
// inserted, modified ones take over the source's content under their own Id,
// ticked deleted ones are removed unless something still refers to them.
// References between elements are carried over through maps from source Ids
// to destination Ids; an element a ticked one needs is brought over with it.
//
// The source is only read; open it with DB::openReadOnly.
class LibraryMerge
{
public:
    enum List
    {
        Modified,
        New,
        Deleted
    };
    static constexpr int ListCount = 3;
    static constexpr int KindCount = 6;

    struct Row
    {
        QString key;
        // The Id in the source (Modified and New) or the destination (Deleted).
        int id = 0;
        bool ticked = false;
        // What check would report about the source element (its graph in
        // several parts, a row loading drops); such rows start unticked, as
        // importing them adds problems to a sound destination.
        QString damage;
    };

    LibraryMerge(DB* source, DB* destination);

    // Empty when the two files can be merged; otherwise why not, for the user.
    // Keys and stored references take categories and link types by Id, which
    // only holds when both files carry the same catalogue.
    QString refusal() const;

    // Fills the lists; false when the user aborted or a file could not be
    // read (the lists are then not to be used; failure() says what could not
    // be read, empty after an abort). Each source row advances the progress
    // by one.
    bool compare(TaskProgress* progress);
    const QList<Row>& rows(ListKind::Kind kind, List list) const;
    void setTicked(ListKind::Kind kind, List list, int row, bool ticked);
    // The rows of the three lists of one kind, and of every kind.
    int count(ListKind::Kind kind) const;
    int total() const;
    // The rows compare() reads from the source: the comparison's progress
    // maximum.
    int sourceCount() const;

    // Writes the ticked rows into the destination. True when committed; false
    // when aborted or failed, and then the destination is exactly as before
    // and failure() says what failed (empty after an abort). May be run again.
    bool importTicked(TaskProgress* progress);
    QString failure() const { return m_failure; }
    // Source elements that could not be loaded whole (a damaged file) and were
    // left out of the last run, one line each.
    QStringList leftOut() const { return m_leftOut; }

    // The key of an element: its name (a publication's title), followed by
    // " C" and the category Id for kinds that are unique per category.
    static bool hasCategoryPart(ListKind::Kind kind);
    // Whether two records of a kind have the same content: the isEqual of
    // their class.
    static bool sameContent(ListKind::Kind kind, const DBElement& a, const DBElement& b);

private:
    using IdMap = QHash<int, int>;

    int compareKind(ListKind::Kind kind, TaskProgress* progress);
    // Loads a source record, noting in *damage what loading reports about it.
    std::unique_ptr<DBElement> loadExamined(ListKind::Kind kind, int id, QString* damage) const;
    bool importKind(ListKind::Kind kind, TaskProgress* progress);
    bool deleteKind(ListKind::Kind kind, TaskProgress* progress);
    bool advance(TaskProgress* progress);
    // Why a file could not be read since the reads began, for the user;
    // empty when every read succeeded.
    QString readFailure() const;
    // Notes the read failure as the failure; true when there is one.
    bool readsFailed();

    // Loads a source record; null (and noted in leftOut) when it is damaged.
    std::unique_ptr<DBElement> loadSource(ListKind::Kind kind, int id, const QString& key);
    // Records of kinds that refer to morphologies load without graphs; these
    // load the whole graphs of the referenced morphologies that the
    // destination lacks, which are written with their holder.
    void loadGraphsToWrite(ListKind::Kind kind, DBElement* record);
    void loadGraphsToWrite(Manipulation* manipulation);
    void loadGraphToWrite(Morphology* morphology);
    // Notes the references of a loaded source record to rows the source lacks.
    void checkReference(ListKind::Kind kind, const DBElement* record, QStringList* problems) const;
    void checkManipulationRefs(const Manipulation& manipulation, QStringList* problems) const;
    void checkExperimentRefs(const Experiment& experiment, QStringList* problems) const;
    bool fixReferences(ListKind::Kind kind, DBElement* record);
    bool fixManipulationRefs(Manipulation* manipulation);
    bool fixExperimentRefs(Experiment* experiment);
    // Points a referenced record at its destination row, saving it there first
    // when the destination has none yet.
    template <class Record> bool fixReference(ListKind::Kind kind, Record* record);
    // Saves a record into the destination; on failure notes why and returns 0.
    int saveChecked(ListKind::Kind kind, DBElement* record, const QString& key);

    DB* m_source;
    DB* m_destination;
    std::array<std::array<QList<Row>, ListCount>, KindCount> m_lists;
    std::array<IdMap, KindCount> m_idMaps;
    // The maps as the comparison left them: every run starts from these, as
    // the Ids an aborted or failed run recorded were rolled back with it.
    std::array<IdMap, KindCount> m_comparedIdMaps;
    // The Ids of every row of each kind in the source, as the comparison read
    // them: the source is only read, so references are checked against these.
    std::array<QSet<int>, KindCount> m_sourceIds;
    int m_progress = 0;
    bool m_aborted = false;
    bool m_sourceIndexed = false;
    QString m_failure;
    QStringList m_leftOut;
};

} // namespace Tessora
