#include "SearchStatement.h"

#include "ActionTreeWalk.h"
#include "DB.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

namespace Tessora {

namespace {

// How a field's statement is shaped.
enum class Form
{
    Direct,             // a filter on the element's own column
    Joined,             // a filter on a related table, with extra columns
    Aggregated,         // one row per element with the list of matching related values
    Count,              // morphologies by the number of their parts
    OwnCategory,        // species by their own category
    UsingMorphology,    // manipulations by the morphologies their trees select
    UsedInManipulation, // morphologies by the manipulations that select them
    ActionKind          // by the kinds of action in a manipulation's tree
};

// The tables an experiment relates to.
enum Related
{
    ToExperiment,
    ToManipulation,
    ToMorphology,
    ToTreatment,
    ToSpecies,
    ToCategory,
    ToPublication
};

// From an experiment to each related table, by Related.
const char* const FromExperiment[] = {
    "",
    "INNER JOIN Manipulation ON Manipulation.Id = Experiment.Manipulation ",
    "INNER JOIN ResultSet ON ResultSet.Experiment = Experiment.Id INNER JOIN ResultantMorphology "
    "ON "
    "ResultantMorphology.ResultSet = ResultSet.Id INNER JOIN Morphology ON "
    "ResultantMorphology.Morphology = Morphology.Id ",
    "INNER JOIN ExperimentTreatment ON ExperimentTreatment.Experiment = Experiment.Id INNER JOIN "
    "Treatment ON ExperimentTreatment.Treatment = Treatment.Id ",
    "INNER JOIN Species ON Experiment.Species = Species.Id ",
    "INNER JOIN Species ON Experiment.Species = Species.Id INNER JOIN Category ON Species.Category "
    "= "
    "Category.Id ",
    "INNER JOIN Publication ON Experiment.Publication = Publication.Id ",
};
const char* const ManipulationFromExperimentBase =
    "INNER JOIN Manipulation ON Experiment.Manipulation = Manipulation.Id ";

enum Value
{
    ExperimentName,
    ManipulationName,
    MorphologyName,
    TreatmentName,
    SpeciesName,
    CategoryName,
    PublicationTitle,
    PublicationYear
};

struct RelatedValue
{
    Related table;
    const char* column; // C
    const char* alias;  // V
    const char* header; // H
};

const RelatedValue Values[] = {
    {ToExperiment, "Experiment.Name", "ExperimentName", "Experiment names"},
    {ToManipulation, "Manipulation.Name", "ManipulationName", "Manipulation names"},
    {ToMorphology, "Morphology.Name", "MorphologyName", "Morphology names"},
    {ToTreatment, "Treatment.Name", "TreatmentName", "Treatment names"},
    {ToSpecies, "Species.Name", "SpeciesName", "Species names"},
    {ToCategory, "Category.Name", "CategoryName", "Category names"},
    {ToPublication, "Publication.Title", "PublicationTitle", "Publication titles"},
    {ToPublication, "Publication.Year", "PublicationYear", "Publication years"},
};

struct Field
{
    const char* label;
    Form form;
    // Direct: the element's own column; joined and aggregated: the related
    // value; tree forms: the value listed beside each element.
    Value value;
    // Joined: the extra columns; count: the path to the parts; action kind:
    // the columns of the manipulation when it is not the element itself.
    const char* text = nullptr;
    // Count: the count's header; aggregated: replaces the value's header.
    const char* header = nullptr;
};

#define LABEL(text) QT_TRANSLATE_NOOP("Tessora::SearchWidget", text)

const Field ExperimentFields[] = {
    {LABEL("Name"), Form::Direct, ExperimentName},
    {LABEL("Manipulation name"), Form::Joined, ManipulationName,
     ", Manipulation.Name AS 'Manipulation'"},
    {LABEL("Resulting morphology name"), Form::Aggregated, MorphologyName},
    {LABEL("Treatment name"), Form::Aggregated, TreatmentName},
    {LABEL("Species name"), Form::Joined, SpeciesName, ", Species.Name AS 'Species'"},
    {LABEL("Category name"), Form::Joined, CategoryName, ", Category.Name AS 'Category'"},
    {LABEL("Publication title"), Form::Joined, PublicationTitle,
     ", Publication.Title AS 'Publication title', Publication.Year AS 'Publication year'"},
    {LABEL("Publication year"), Form::Joined, PublicationYear,
     ", Publication.Year AS 'Publication year', Publication.Title AS 'Publication title'"},
    {LABEL("Manipulation action kind"), Form::ActionKind, ManipulationName,
     ", Manipulation.Name AS 'Manipulation'"},
};

const Field ManipulationFields[] = {
    {LABEL("Name"), Form::Direct, ManipulationName},
    {LABEL("Experiment name"), Form::Joined, ExperimentName, ", Experiment.Name AS 'Experiment'"},
    {LABEL("Resulting morphology name"), Form::Aggregated, MorphologyName},
    {LABEL("Using morphology name"), Form::UsingMorphology, MorphologyName},
    {LABEL("Treatment name"), Form::Aggregated, TreatmentName},
    {LABEL("Species name"), Form::Aggregated, SpeciesName},
    {LABEL("Category name"), Form::Aggregated, CategoryName},
    {LABEL("Publication title"), Form::Aggregated, PublicationTitle},
    {LABEL("Publication year"), Form::Aggregated, PublicationYear},
    {LABEL("Action kind"), Form::ActionKind, ManipulationName, ""},
};

const Field MorphologyFields[] = {
    {LABEL("Name"), Form::Direct, MorphologyName},
    {LABEL("Num. segments"), Form::Count, MorphologyName,
     "INNER JOIN Joint ON Joint.Morphology = Morphology.Id INNER JOIN Link ON Link.FromJoint = "
     "Joint.Id ",
     "Num segments"},
    {LABEL("Num. joints"), Form::Count, MorphologyName,
     "INNER JOIN Joint ON Joint.Morphology = Morphology.Id ", "Num joints"},
    {LABEL("Num. digits"), Form::Count, MorphologyName,
     "INNER JOIN Joint ON Joint.Morphology = Morphology.Id INNER JOIN Link ON Link.FromJoint = "
     "Joint.Id INNER JOIN Digit ON Digit.Link = Link.Id ",
     "Num digits"},
    {LABEL("Num. nerves"), Form::Count, MorphologyName,
     "INNER JOIN Joint ON Joint.Morphology = Morphology.Id INNER JOIN Link ON Link.FromJoint = "
     "Joint.Id INNER JOIN Nerve ON Nerve.Link = Link.Id ",
     "Num nerves"},
    {LABEL("Experiment name"), Form::Aggregated, ExperimentName},
    {LABEL("Result from manipul. name"), Form::Aggregated, ManipulationName},
    {LABEL("Used in manipulation name"), Form::UsedInManipulation, ManipulationName},
    {LABEL("Treatment name"), Form::Aggregated, TreatmentName},
    {LABEL("Species name"), Form::Aggregated, SpeciesName},
    {LABEL("Category name"), Form::Aggregated, CategoryName},
    {LABEL("Publication title"), Form::Aggregated, PublicationTitle},
    {LABEL("Publication year"), Form::Aggregated, PublicationYear},
};

const Field TreatmentFields[] = {
    {LABEL("Name"), Form::Direct, TreatmentName},
    {LABEL("Experiment name"), Form::Aggregated, ExperimentName},
    {LABEL("Manipulation name"), Form::Aggregated, ManipulationName},
    {LABEL("Morphology name"), Form::Aggregated, MorphologyName},
    {LABEL("Species name"), Form::Aggregated, SpeciesName},
    {LABEL("Category name"), Form::Aggregated, CategoryName, nullptr, "Caegory names"},
    {LABEL("Publication title"), Form::Aggregated, PublicationTitle},
    {LABEL("Publication year"), Form::Aggregated, PublicationYear},
};

const Field SpeciesFields[] = {
    {LABEL("Name"), Form::Direct, SpeciesName},
    {LABEL("Experiment name"), Form::Aggregated, ExperimentName},
    {LABEL("Manipulation name"), Form::Aggregated, ManipulationName},
    {LABEL("Morphology name"), Form::Aggregated, MorphologyName},
    {LABEL("Treatment name"), Form::Aggregated, TreatmentName},
    {LABEL("Category name"), Form::OwnCategory, CategoryName},
    {LABEL("Publication title"), Form::Aggregated, PublicationTitle},
    {LABEL("Publication year"), Form::Aggregated, PublicationYear},
};

const Field PublicationFields[] = {
    {LABEL("Title"), Form::Direct, PublicationTitle},
    {LABEL("Year"), Form::Direct, PublicationYear},
    {LABEL("Experiment name"), Form::Aggregated, ExperimentName},
    {LABEL("Manipulation name"), Form::Aggregated, ManipulationName},
    {LABEL("Morphology name"), Form::Aggregated, MorphologyName},
    {LABEL("Treatment name"), Form::Aggregated, TreatmentName},
    {LABEL("Species name"), Form::Aggregated, SpeciesName},
    {LABEL("Category name"), Form::Aggregated, CategoryName},
};

struct Type
{
    const char* label;
    const char* table;      // B, which is also K
    const char* nameColumn; // Nm
    bool hasCategory;
    const char* defaultSelect; // D
    const char* tailStart;     // S
    const char* toExperiment;
    std::span<const Field> fields;
};

const Type Types[] = {
    {LABEL("Experiments"), "Experiment", "Name", false,
     "Experiment.Id, Experiment.Name AS Experiment", "", "", ExperimentFields},
    {LABEL("Manipulations"), "Manipulation", "Name", true,
     "Manipulation.Id, Category.Name AS Category, Manipulation.Name AS Manipulation",
     "INNER JOIN Category ON Manipulation.Category = Category.Id ",
     "INNER JOIN Experiment ON Experiment.Manipulation = Manipulation.Id ", ManipulationFields},
    {LABEL("Morphologies"), "Morphology", "Name", true,
     "Morphology.Id, Category.Name AS Category, Morphology.Name AS Morphology",
     "INNER JOIN Category ON Morphology.Category = Category.Id ",
     "INNER JOIN ResultantMorphology ON ResultantMorphology.Morphology = Morphology.Id INNER JOIN "
     "ResultSet ON ResultantMorphology.ResultSet = ResultSet.Id INNER JOIN Experiment ON "
     "ResultSet.Experiment = Experiment.Id ",
     MorphologyFields},
    {LABEL("Treatments"), "Treatment", "Name", false, "Treatment.Id, Treatment.Name AS Treatment",
     "",
     "INNER JOIN ExperimentTreatment ON ExperimentTreatment.Treatment = Treatment.Id INNER JOIN "
     "Experiment ON Experiment.Id = ExperimentTreatment.Experiment ",
     TreatmentFields},
    {LABEL("Species"), "Species", "Name", true,
     "Species.Id, Category.Name AS Category, Species.Name AS Species",
     "INNER JOIN Category ON Species.Category = Category.Id ",
     "INNER JOIN Experiment ON Experiment.Species = Species.Id ", SpeciesFields},
    {LABEL("Publications"), "Publication", "Title", false,
     "Publication.Id, Publication.Title AS Publication, Publication.Year AS Year", "",
     "INNER JOIN Experiment ON Experiment.Publication = Publication.Id ", PublicationFields},
};

// The kinds of action a search by action kind names, in the order its lists
// show them. The names are what the user types, and stay untranslated so
// that a search reads the same everywhere.
struct ActionKindName
{
    ActionTreeWalk::Kind kind;
    const char* name;
};
const ActionKindName ActionKindNames[] = {
    {ActionTreeWalk::Crop, "crop"},
    {ActionTreeWalk::Remove, "remove"},
    {ActionTreeWalk::Irradiation, "irradiation"},
    {ActionTreeWalk::Relocate, "relocate"},
    {ActionTreeWalk::Join, "join"},
    {ActionTreeWalk::Reverse, "reverse"},
};

const char* const OperatorLabels[] = {LABEL("containing"), LABEL("equal to"), LABEL("less than"),
                                      LABEL("greater than")};

#undef LABEL

const Field* fieldOf(int type, int field)
{
    if (type < 0 || type >= int(std::size(Types)))
        return nullptr;
    const std::span<const Field> fields = Types[type].fields;
    if (field < 0 || field >= int(fields.size()))
        return nullptr;
    return &fields[field];
}

// The columns of a select list without their aliases: what a grouping must
// name, since a server refuses to pick any row's value of a column it does
// not group by.
QString groupedBy(const QString& select)
{
    QStringList columns;
    for (const QString& item : select.split(QStringLiteral(", ")))
        columns.append(item.section(QStringLiteral(" AS "), 0, 0));
    return columns.join(QStringLiteral(", "));
}

// The joins from the base table to the table of a related value.
QString path(int type, Related to)
{
    const Type& base = Types[type];
    const bool fromExperiment = QLatin1String(base.table) == QLatin1String("Experiment");
    QString text = QString::fromLatin1(base.toExperiment);
    if (fromExperiment && to == ToManipulation)
        return text + QLatin1String(ManipulationFromExperimentBase);
    return text + QLatin1String(FromExperiment[to]);
}

// The value bound to a placeholder: never NULL, which LIKE and the
// comparisons would match with nothing, not even for an empty text.
QVariant boundText(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

bool isPlainNumber(const QString& text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?\\s*$"));
    if (!number.match(text).hasMatch())
        return false;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

QString quoted(const QString& text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

// The elements (Id -> name) of a table whose name passes the clause: the same
// test the walks apply to each name they meet.
// source is what the rows are read from when it is not the table itself;
// among, when given, a condition that narrows the rows before their names
// are tested.
QHash<int, QString> matchingNames(const DB* db, const QString& table, const SearchStatement& clause,
                                  const QString& text, const QString& source = QString(),
                                  const QString& among = QString())
{
    const QString sql = QStringLiteral("SELECT %1.Id, %1.Name FROM %2 WHERE %3%1.Name ")
                            .arg(table, source.isEmpty() ? table : source,
                                 among.isEmpty() ? QString() : among + QStringLiteral(" AND ")) +
                        clause.text;
    std::unique_ptr<QSqlQuery> query(clause.bindsText ? db->execBound(sql, boundText(text))
                                                      : db->exec(sql));
    QHash<int, QString> names;
    while (db->next(*query))
        names.insert(query->value(0).toInt(), query->value(1).toString());
    return names;
}

// The action kinds (ActionTreeWalk::Kind -> name) whose name passes the
// clause, tested in SQL like every other name.
QHash<int, QString> matchingKinds(const DB* db, const SearchStatement& clause, const QString& text)
{
    QStringList rows;
    for (const ActionKindName& kind : ActionKindNames)
        rows.append(QStringLiteral("SELECT %1 AS Id, '%2' AS Name").arg(kind.kind).arg(kind.name));
    return matchingNames(db, QStringLiteral("Kind"), clause, text,
                         QLatin1Char('(') + rows.join(QStringLiteral(" UNION ALL ")) +
                             QStringLiteral(") AS Kind"));
}

// Each manipulation's matching kinds in the order of ActionKindNames.
ActionTreeWalk::NameLists kindLists(const DB* db, const SearchStatement& clause,
                                    const QString& text)
{
    ActionTreeWalk::NameLists lists =
        ActionTreeWalk(db).containingKinds(matchingKinds(db, clause, text));
    const auto rank = [](const QString& name) {
        const auto* found = std::find_if(
            std::begin(ActionKindNames), std::end(ActionKindNames),
            [&](const ActionKindName& kind) { return name == QLatin1String(kind.name); });
        return found - std::begin(ActionKindNames);
    };
    for (QStringList& names : lists)
        std::sort(names.begin(), names.end(),
                  [&](const QString& a, const QString& b) { return rank(a) < rank(b); });
    return lists;
}

// SQLite refuses compound selects of more than 500 terms; larger inline
// tables are written as one VALUES list instead.
constexpr int MaxUnionTerms = 500;

// What a tree form lists beside each element: the walk found Ids of table
// `listed` (the element's own table, or one joined to it by `via`), each with
// its list of names.
struct Listing
{
    QString listed;
    QString names;  // the inline table's column of names
    QString header; // its column title
    QString via = QString();
    QString viaColumns = QString();
};

// The statement of a tree form: the elements of the walk's lists, each with
// its list, or none at all.
SearchStatement treeStatement(const Type& type, const ActionTreeWalk::NameLists& lists,
                              const Listing& listing)
{
    const QString base = QString::fromLatin1(type.table);
    const QString columns = QString::fromLatin1(type.defaultSelect) + listing.viaColumns;
    QString select = columns;
    QString tail = QString::fromLatin1(type.tailStart) + listing.via;
    if (lists.isEmpty())
        return {QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + base +
                    QLatin1Char(' ') + tail + QStringLiteral("WHERE 1 = 0"),
                false};

    const QString idAlias = listing.listed + QStringLiteral("Id");
    select += QStringLiteral(", T.") + listing.names + QStringLiteral(" AS '") + listing.header +
              QLatin1Char('\'');
    QString table;
    if (lists.size() <= MaxUnionTerms) {
        for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
            const QString names = quoted(it.value().join(QStringLiteral("; ")));
            if (it == lists.cbegin())
                table = QStringLiteral("SELECT %1 AS %2, %3 AS %4")
                            .arg(QString::number(it.key()), idAlias, names, listing.names);
            else
                table +=
                    QStringLiteral(" UNION SELECT %1, %2").arg(QString::number(it.key()), names);
        }
    } else {
        QStringList rows;
        for (auto it = lists.cbegin(); it != lists.cend(); ++it)
            rows.append(
                QStringLiteral("(%1, %2)")
                    .arg(QString::number(it.key()), quoted(it.value().join(QStringLiteral("; ")))));
        table = QStringLiteral("SELECT column1 AS %1, column2 AS %2 FROM (VALUES %3) AS V")
                    .arg(idAlias, listing.names, rows.join(QStringLiteral(", ")));
    }
    tail += QStringLiteral("INNER JOIN (") + table + QStringLiteral(") AS T ON ") + listing.listed +
            QStringLiteral(".Id = T.") + idAlias + QStringLiteral(" GROUP BY ") +
            groupedBy(columns) + QStringLiteral(", T.") + listing.names;
    return {QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + base +
                QLatin1Char(' ') + tail,
            false};
}

} // namespace

SearchStatement comparisonClause(int op, const QString& text)
{
    switch (op) {
    case Containing:
        return {QStringLiteral("LIKE '%' || ? || '%'"), true};
    case EqualTo:
        return {QStringLiteral("LIKE ?"), true};
    case LessThan:
    case GreaterThan: {
        const QString sign = op == LessThan ? QStringLiteral("< ") : QStringLiteral("> ");
        // Only a plain number is written into the statement; anything else is
        // bound, so no text of the user's ever becomes SQL.
        if (isPlainNumber(text))
            return {sign + text, false};
        return {sign + QLatin1Char('?'), true};
    }
    default:
        return {};
    }
}

std::optional<SearchStatement> buildSearchStatement(int typeIndex, int fieldIndex, int op,
                                                    const QString& text, const DB* db)
{
    const Field* field = fieldOf(typeIndex, fieldIndex);
    const SearchStatement clause = comparisonClause(op, text);
    if (!field || clause.text.isEmpty())
        return std::nullopt;

    const Type& type = Types[typeIndex];
    const RelatedValue& value = Values[field->value];
    const QString base = QString::fromLatin1(type.table);
    const QString column = QString::fromLatin1(value.column);
    const QString tailStart = QString::fromLatin1(type.tailStart);
    const QString filter = QStringLiteral("WHERE ") + column + QLatin1Char(' ') + clause.text;
    QString select = QString::fromLatin1(type.defaultSelect);
    QString tail;

    switch (field->form) {
    case Form::Direct:
        tail = tailStart + filter;
        break;
    case Form::Joined:
        select += QLatin1String(field->text);
        tail = tailStart + path(typeIndex, value.table) + filter;
        break;
    case Form::Aggregated: {
        // The category search joins Category on the way to the experiments'
        // species, so the element's own category cannot be joined as well.
        const bool byCategory = field->value == CategoryName;
        const bool withCategory = type.hasCategory && !byCategory;
        const QString name = QString::fromLatin1(type.nameColumn);
        const QString alias = QString::fromLatin1(value.alias);
        const QString header = QString::fromLatin1(field->header ? field->header : value.header);
        select = base + QStringLiteral("Id, ") +
                 (withCategory ? base + QStringLiteral("Category AS Category, ") : QString()) +
                 base + name + QStringLiteral(" AS ") + base +
                 QStringLiteral(", REPLACE(REPLACE(GROUP_CONCAT(DISTINCT REPLACE(") + alias +
                 QStringLiteral(", ',', 'xYz')), ',', '; '), 'xYz', ',') AS '") + header +
                 QStringLiteral("' FROM( SELECT ") + base + QStringLiteral(".Id AS ") + base +
                 QStringLiteral("Id, ") +
                 (withCategory
                      ? QStringLiteral("Category.Name AS ") + base + QStringLiteral("Category, ")
                      : QString()) +
                 base + QLatin1Char('.') + name + QStringLiteral(" AS ") + base + name +
                 QStringLiteral(", ") + column + QStringLiteral(" AS ") + alias;
        tail = (byCategory ? QString() : tailStart) + path(typeIndex, value.table) + filter +
               QStringLiteral(" ORDER BY ") + column + QStringLiteral(") AS Found GROUP BY ") +
               base + QStringLiteral("Id, ") +
               (withCategory ? base + QStringLiteral("Category, ") : QString()) + base + name;
        break;
    }
    case Form::Count:
        select += QStringLiteral(", COUNT(Morphology.Id) AS '") + QLatin1String(field->header) +
                  QLatin1Char('\'');
        tail = tailStart + QLatin1String(field->text) + QStringLiteral("GROUP BY ") +
               groupedBy(QString::fromLatin1(type.defaultSelect)) +
               QStringLiteral(" HAVING COUNT(Morphology.Id) ") + clause.text;
        break;
    case Form::OwnCategory:
        select =
            QStringLiteral("Species.Id, Species.Name AS Species, Category.Name AS 'Category name'");
        tail = tailStart + filter + QStringLiteral(" ORDER BY Category.Name");
        break;
    case Form::UsingMorphology:
        if (!db)
            return std::nullopt;
        return treeStatement(
            type,
            ActionTreeWalk(db).usingMorphologies(matchingNames(
                db, QStringLiteral("Morphology"), clause, text, QString(),
                // Only a selected morphology can be met; most of a library's
                // are results of experiments that no tree starts from.
                // DISTINCT lets SQLite read the selectors' index in order
                // instead of collecting every selector first.
                QStringLiteral("Morphology.Id IN (SELECT DISTINCT MorphologyAction.Morphology "
                               "FROM MorphologyAction)"))),
            {base, QStringLiteral("MorphologyName"), QStringLiteral("Morphology")});
    case Form::UsedInManipulation:
        if (!db)
            return std::nullopt;
        return treeStatement(
            type,
            ActionTreeWalk(db).usedInManipulations(
                matchingNames(db, QStringLiteral("Manipulation"), clause, text)),
            {base, QStringLiteral("ManipulationName"), QStringLiteral("Manipulation")});
    case Form::ActionKind: {
        if (!db)
            return std::nullopt;
        const bool ownTree = base == QLatin1String("Manipulation");
        return treeStatement(type, kindLists(db, clause, text),
                             {QStringLiteral("Manipulation"), QStringLiteral("ActionKinds"),
                              QStringLiteral("Action kinds"),
                              ownTree ? QString() : path(typeIndex, ToManipulation),
                              QString::fromLatin1(field->text)});
    }
    }
    return SearchStatement{QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + base +
                               QLatin1Char(' ') + tail,
                           clause.bindsText};
}

ListModel* runSearchStatement(const DB* db, const SearchStatement& statement, const QString& text)
{
    return statement.bindsText ? db->queryModel(statement.text, boundText(text))
                               : db->queryModel(statement.text);
}

QList<const char*> searchTypeLabels()
{
    QList<const char*> labels;
    for (const Type& type : Types)
        labels.append(type.label);
    return labels;
}

QList<const char*> searchFieldLabels(int type)
{
    QList<const char*> labels;
    if (type >= 0 && type < int(std::size(Types)))
        for (const Field& field : Types[type].fields)
            labels.append(field.label);
    return labels;
}

QStringList searchActionKinds()
{
    QStringList names;
    for (const ActionKindName& kind : ActionKindNames)
        names.append(QLatin1String(kind.name));
    return names;
}

bool searchesActionKind(int type, int field)
{
    const Field* found = fieldOf(type, field);
    return found && found->form == Form::ActionKind;
}

QList<const char*> searchOperatorLabels()
{
    return QList<const char*>(std::begin(OperatorLabels), std::end(OperatorLabels));
}

int searchNameColumn(int type, int field)
{
    const Field* found = fieldOf(type, field);
    if (!found)
        return 1;
    // Results of the types with categories hold the category before the
    // name, except those of the category searches.
    return Types[type].hasCategory && found->value != CategoryName ? 2 : 1;
}

} // namespace Tessora
