#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace Tessora {

class DB;
class ListModel;

// An SQL statement of the search tab, or a piece of one, and whether it holds
// the one placeholder to which the search text must be bound.
struct SearchStatement
{
    QString text;
    bool bindsText = false;
};

// Operator indexes of the search tab.
enum SearchOperator
{
    Containing = 0,
    EqualTo = 1,
    LessThan = 2,
    GreaterThan = 3
};

// The condition that follows the filtered column: LIKE for the first two
// operators, a numeric comparison when the text is a plain decimal number and
// a string comparison with the bound text otherwise.
SearchStatement comparisonClause(int op, const QString& text);

// The statement of a search over element type, field and operator, or none
// when that field (or operator) has no statement. The two searches along the
// manipulations' action trees read the action tables of db while building.
std::optional<SearchStatement> buildSearchStatement(int type, int field, int op,
                                                    const QString& text, const DB* db);

// Runs a statement of buildSearchStatement with the search text bound when it
// holds the placeholder; a new, fully fetched model owned by the caller.
ListModel* runSearchStatement(const DB* db, const SearchStatement& statement, const QString& text);

// The labels of the search inputs in index order, untranslated (translation
// context "Tessora::SearchWidget").
QList<const char*> searchTypeLabels();
QList<const char*> searchFieldLabels(int type);
QList<const char*> searchOperatorLabels();

// The action kinds a search by action kind knows, in the order it lists them,
// and whether a field is such a search.
QStringList searchActionKinds();
bool searchesActionKind(int type, int field);

// The result column that holds the found element's name (title for
// publications).
int searchNameColumn(int type, int field);

} // namespace Tessora
