/*
 * Describes each element list in one fixed table of ListKind entries. Each entry ties a kind to
 * its database table and to the joins that bring in columns of related tables. It also holds the
 * columns it hides, names and groups by, its translatable texts, the tables whose references block
 * a deletion, its searches into other kinds, and four functions that load, name, compare and copy
 * its records through the DBElement base. all builds the table once and the lookups read it;
 * statement turns an entry into the SQL a ListModel runs, and the column and order functions
 * arrange that model's columns and a NaturalSortProxyModel's rows.
 */
#include "ListKind.h"

#include "Experiment.h"
#include "ListModel.h"
#include "Manipulation.h"
#include "Morphology.h"
#include "NaturalSortProxyModel.h"
#include "Publication.h"
#include "Schema.h"
#include "Species.h"
#include "Treatment.h"

#include <QSqlError>

// Only marks the text for translation under the list widget's context; the entries keep the
// untranslated literal, to be translated where it is shown.
#define LIST_TEXT(text) QT_TRANSLATE_NOOP("Tessora::ElementListWidget", text)

namespace Tessora {

namespace {

// Each kind's functions are instances of these templates, so the table's four function fields
// share one signature across all record types.
template <class Record> std::unique_ptr<DBElement> load(DB* db, int id)
{
    return std::make_unique<Record>(id, db);
}

// The cast relies on the entry pairing each template with its own record type, which buildKinds
// does entry by entry.
template <class Record> QString nameOf(const DBElement& record)
{
    return static_cast<const Record&>(record).name();
}

template <class Record> bool sameContent(const DBElement& one, const DBElement& other)
{
    return static_cast<const Record&>(one).isEqual(static_cast<const Record&>(other));
}

// A publication is named by its title.
template <> QString nameOf<Publication>(const DBElement& record)
{
    return static_cast<const Publication&>(record).title();
}

const QString CopySuffix = QStringLiteral(" - copy");

// The copy takes the record's name plus CopySuffix, so "Leaf" becomes "Leaf - copy" and the copy
// can be told apart from its source in the list.
template <class Record> std::unique_ptr<DBElement> copyNamed(const DBElement& record)
{
    auto copy = std::make_unique<Record>(static_cast<const Record&>(record), false);
    copy->setName(copy->name() + CopySuffix);
    return copy;
}

// Publications carry the suffix on their title, as nameOf reads it.
template <> std::unique_ptr<DBElement> copyNamed<Publication>(const DBElement& record)
{
    auto copy = std::make_unique<Publication>(static_cast<const Publication&>(record), false);
    copy->setTitle(copy->title() + CopySuffix);
    return copy;
}

QList<ListKind> buildKinds()
{
    using Sizing = ListKind::Sizing;
    // Shared tail of several deletion messages; each entry's opening text ends in a quote, so the
    // record's name goes between the two parts.
    const char* const inExperiment =
        LIST_TEXT("\" cannot be deleted because it is part of an experiment.");
    // The entries are positional aggregates: each value must sit in the place of its ListKind
    // field, and the entries must follow the Kind values, since at() indexes this list by them.
    // The first number after each search text runs over the other entries' positions, 0 to 5.
    return {
        {ListKind::Experiments,
         "experiments",
         LIST_TEXT("Experiments"),
         "Experiment",
         {{"Species", "Name"}, {"Manipulation", "Name"}, {"Publication", "Title"}},
         {2, 3, 4},
         1,
         -1,
         Sizing::Stretch,
         -1,
         LIST_TEXT("experiment"),
         LIST_TEXT("experiments"),
         {},
         LIST_TEXT("This action will completely delete the selected experiments from the database! "
                   "Are you sure?"),
         {{LIST_TEXT("Search manipulation used in experiment"), 1, 1},
          {LIST_TEXT("Search morphologies resulting in experiment"), 2, 5},
          {LIST_TEXT("Search treatments applied in experiment"), 3, 1},
          {LIST_TEXT("Search species used in experiment"), 4, 1},
          {LIST_TEXT("Search publication of experiment"), 5, 2}},
         load<Experiment>,
         nameOf<Experiment>,
         sameContent<Experiment>,
         copyNamed<Experiment>},
        {ListKind::Manipulations,
         "manipulations",
         LIST_TEXT("Manipulations"),
         "Manipulation",
         {{"Category", "Name"}},
         {1, 3},
         2,
         4,
         Sizing::Contents,
         -1,
         LIST_TEXT("manipulation"),
         LIST_TEXT("manipulations"),
         {{"Experiment", "Manipulation", LIST_TEXT("Manipulation in use"),
           LIST_TEXT("The manipulation \""), inExperiment}},
         // The misspelling is the text users have always been shown.
         LIST_TEXT("This action will completely delete the selected menipulations from the "
                   "database! Are you sure?"),
         {{LIST_TEXT("Search experiments using manipulation"), 0, 1},
          {LIST_TEXT("Search morphologies resulting from manipulation"), 2, 6},
          {LIST_TEXT("Search morphologies used in manipulation"), 2, 7},
          {LIST_TEXT("Search treatments applied with manipulation"), 3, 2},
          {LIST_TEXT("Search species used in manipulation"), 4, 2},
          {LIST_TEXT("Search publications using manipulation"), 5, 3}},
         load<Manipulation>,
         nameOf<Manipulation>,
         sameContent<Manipulation>,
         copyNamed<Manipulation>},
        {ListKind::Morphologies,
         "morphologies",
         LIST_TEXT("Morphologies"),
         "Morphology",
         {{"Category", "Name"}},
         {1},
         2,
         3,
         Sizing::Contents,
         -1,
         LIST_TEXT("morphology"),
         LIST_TEXT("morphologies"),
         {{"MorphologyAction", "Morphology", LIST_TEXT("Morphology in use"),
           LIST_TEXT("The morphology \""),
           LIST_TEXT("\" cannot be deleted because it is part of an experiment manipulation.")},
          {"ResultantMorphology", "Morphology", LIST_TEXT("Morphology in use"),
           LIST_TEXT("The morphology \""), inExperiment}},
         LIST_TEXT("This action will completely delete the selected morphologies from the "
                   "database! Are you sure?"),
         {{LIST_TEXT("Search experiments resulting in morphology"), 0, 2},
          {LIST_TEXT("Search manipulations resulting in morphology"), 1, 2},
          {LIST_TEXT("Search manipulations applied to morphology"), 1, 3},
          {LIST_TEXT("Search treatments resulting in morphology"), 3, 3},
          {LIST_TEXT("Search species with morphology"), 4, 3},
          {LIST_TEXT("Search publications with morphology"), 5, 4}},
         load<Morphology>,
         nameOf<Morphology>,
         sameContent<Morphology>,
         copyNamed<Morphology>},
        {ListKind::Treatments,
         "treatments",
         LIST_TEXT("Treatments"),
         "Treatment",
         {},
         {},
         1,
         -1,
         Sizing::Stretch,
         -1,
         LIST_TEXT("treatment"),
         LIST_TEXT("treatments"),
         {{"ExperimentTreatment", "Treatment", LIST_TEXT("Treatment in use"),
           LIST_TEXT("The treatment \""), inExperiment}},
         LIST_TEXT("This action will completely delete the selected treatments from the database! "
                   "Are you sure?"),
         {{LIST_TEXT("Search experiments using treatment"), 0, 3},
          {LIST_TEXT("Search manipulations applied with treatment"), 1, 4},
          {LIST_TEXT("Search morphologies resulting from treatment"), 2, 8},
          {LIST_TEXT("Search species used in treatment"), 4, 4},
          {LIST_TEXT("Search publications using treatment"), 5, 5}},
         load<Treatment>,
         nameOf<Treatment>,
         sameContent<Treatment>,
         copyNamed<Treatment>},
        {ListKind::Species,
         "species",
         LIST_TEXT("Species"),
         "Species",
         {{"Category", "Name"}},
         {1},
         2,
         3,
         Sizing::Contents,
         -1,
         LIST_TEXT("Species"),
         LIST_TEXT("Species"),
         {{"Experiment", "Species", LIST_TEXT("Species in use"), LIST_TEXT("The species \""),
           LIST_TEXT("\" cannot be deleted because it is used in experiments included in the "
                     "database.")}},
         LIST_TEXT("This action will completely delete the selected species from the database! "
                   "Are you sure?"),
         {{LIST_TEXT("Search experiments using species"), 0, 4},
          {LIST_TEXT("Search manipulations using species"), 1, 5},
          {LIST_TEXT("Search morphologies of species"), 2, 9},
          {LIST_TEXT("Search treatments to species"), 3, 4},
          {LIST_TEXT("Search publications with species"), 5, 6}},
         load<Species>,
         nameOf<Species>,
         sameContent<Species>,
         copyNamed<Species>},
        {ListKind::Publications,
         "publications",
         LIST_TEXT("Publications"),
         "Publication",
         {},
         {},
         1,
         -1,
         Sizing::Stretch,
         2,
         LIST_TEXT("publication"),
         LIST_TEXT("publications"),
         {{"Experiment", "Publication", LIST_TEXT("Publication in use"),
           LIST_TEXT("The publication \""),
           LIST_TEXT("\" cannot be deleted because it contains experiments included in the "
                     "database.")}},
         LIST_TEXT("This action will completely delete the selected publications from the "
                   "database! Are you sure?"),
         {{LIST_TEXT("Search experiments in publication"), 0, 6},
          {LIST_TEXT("Search manipulations in publication"), 1, 7},
          {LIST_TEXT("Search morphologies in publication"), 2, 11},
          {LIST_TEXT("Search treatments in publication"), 3, 6},
          {LIST_TEXT("Search species in publication"), 4, 6,
           LIST_TEXT("Search species  in publication")}},
         load<Publication>,
         nameOf<Publication>,
         sameContent<Publication>,
         copyNamed<Publication>},
    };
}

} // namespace

const QList<ListKind>& ListKind::all()
{
    // A function-local static, built once on first use. Every later call returns the same list, so
    // pointers from byKey stay valid.
    static const QList<ListKind> kinds = buildKinds();
    return kinds;
}

const ListKind& ListKind::at(Kind index)
{
    // QList::at does not check its index in release builds; a Kind outside the six entries reads
    // outside the list.
    return all().at(index);
}

// Linear search over the six keys, comparing the key as Latin-1. Returns null for an unknown key.
const ListKind* ListKind::byKey(const QString& key)
{
    for (const ListKind& kind : all())
        if (key == QLatin1String(kind.key))
            return &kind;
    return nullptr;
}

QString ListKind::statement() const
{
    const QString name = QString::fromLatin1(table);
    // The table's own columns by name: columns a file has beyond them must
    // not shift the joined ones, which the list finds by position. Each is
    // named as written, which a server would otherwise fold to lower case in
    // the list's headers.
    QStringList columns;
    // Example: a table Species with columns Id and Name gives "SELECT Species.Id AS 'Id',
    // Species.Name AS 'Name'".
    for (const QString& column : Schema::columnNames(name))
        columns.append(name + QLatin1Char('.') + column + QStringLiteral(" AS '") + column +
                       QLatin1Char('\''));
    const QString select = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "));
    // With no joins, the entry's own columns are the whole select.
    if (joins.isEmpty())
        return select + QStringLiteral(" FROM ") + name;
    DB::Joins named;
    for (const auto& [joined, column] : joins)
        named.append({QString::fromLatin1(joined), QString::fromLatin1(column)});
    // The joined statement is taken to begin with "SELECT <table>.*"; exactly that many leading
    // characters are replaced by the explicit list. The joined columns after it keep their
    // positions.
    QString statement = DB::joinedSelect(name, named);
    return statement.replace(0, QStringLiteral("SELECT %1.*").arg(name).size(), select);
}

ListModel* ListKind::createModel(DB* db) const
{
    // The model is handed to the caller; a model whose query failed is deleted here and null is
    // returned instead.
    ListModel* model = db->queryModel(statement());
    if (model->lastError().isValid()) {
        delete model;
        return nullptr;
    }
    return model;
}

// Starts from the identity order and, for a grouped list, swaps the name and group columns.
// Example: with six columns, nameColumn 2 and groupColumn 4, the order is 0, 1, 4, 3, 2, 5. A
// group column outside the count leaves the identity order.
QList<int> ListKind::columnOrder(int columnCount) const
{
    QList<int> order;
    for (int column = 0; column < columnCount; ++column)
        order.append(column);
    if (groupColumn >= 0 && groupColumn < columnCount && nameColumn < columnCount)
        order.swapItemsAt(nameColumn, groupColumn);
    return order;
}

QList<int> ListKind::visibleColumns(int columnCount) const
{
    QList<int> order = columnOrder(columnCount);
    // Column 0 is dropped on top of the entry's hidden columns; the rest keep columnOrder's order.
    order.removeIf([this](int column) { return column == 0 || hiddenColumns.contains(column); });
    return order;
}

// Grouped lists sort by name within each group; the others sort by name alone, always ascending.
void ListKind::applyInitialOrder(NaturalSortProxyModel* proxy) const
{
    if (groupColumn >= 0)
        proxy->sortGrouped(groupColumn, nameColumn, Qt::AscendingOrder);
    else
        proxy->sort(nameColumn, Qt::AscendingOrder);
}

void ListKind::applyOrder(NaturalSortProxyModel* proxy, int column, Qt::SortOrder order) const
{
    // The initial order is set first, so column's sort starts from it rather than from whatever
    // order the proxy held.
    applyInitialOrder(proxy);
    proxy->sort(column, order);
}

} // namespace Tessora
