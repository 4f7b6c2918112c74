#pragma once

#include "DB.h"

#include <QList>
#include <QString>
#include <memory>

namespace Tessora {

class DBElement;
class ListModel;
class NaturalSortProxyModel;

// What differs between the six element lists: the statement, which columns
// show and in what order, how the rows are ordered, the names in the status
// text, what protects an element from deletion and the cross searches offered.
// The list tabs and the command-line listing both work from this table.
//
// Texts are untranslated; the list tabs translate them in the context
// "Tessora::ElementListWidget".
struct ListKind
{
    // The kinds in tab order, which is also the search tab's type order.
    enum Kind
    {
        Experiments,
        Manipulations,
        Morphologies,
        Treatments,
        Species,
        Publications
    };
    enum class Sizing
    {
        Stretch,
        Contents
    };

    // An element found by exists(table, column, Id) is in use and stays; the
    // message is before + name + after under the title.
    struct InUseCheck
    {
        const char* table;
        const char* column;
        const char* title;
        const char* before;
        const char* after;
    };

    // A context-menu action asking the search tab for the elements of type
    // typeIndex whose field fieldIndex equals this row's name. The list tabs
    // and the search tab's result menus both offer these; the search tab words
    // one of them differently (searchTabText, null when the same).
    struct CrossSearch
    {
        const char* text;
        int typeIndex;
        int fieldIndex;
        const char* searchTabText = nullptr;

        const char* resultMenuText() const { return searchTabText ? searchTabText : text; }
    };

    Kind index;
    // The command-line name and the tab title.
    const char* key;
    const char* tabTitle;
    const char* table;
    // Referenced table (also the foreign-key column) and the column shown
    // instead of the raw Id; none for lists of the plain table.
    QList<QPair<const char*, const char*>> joins;
    // Hidden besides the Id column 0.
    QList<int> hiddenColumns;
    // The name (title) column: the initial sort column and the text handed to
    // cross searches.
    int nameColumn;
    // The joined category column, shown left of the name column, by which the
    // rows are grouped; -1 when the list is not grouped.
    int groupColumn;
    Sizing sizing;
    // The column holding web addresses, -1 when none.
    int urlColumn;
    const char* singular;
    const char* plural;
    QList<InUseCheck> inUseChecks;
    const char* confirmation;
    QList<CrossSearch> crossSearches;

    // The record of this kind with that Id, read from db.
    std::unique_ptr<DBElement> (*loadRecord)(DB* db, int id);
    // Its name (the title of a publication).
    QString (*recordName)(const DBElement& record);
    // Whether two records of this kind hold the same content (Ids aside).
    bool (*sameContent)(const DBElement& one, const DBElement& other);
    // A copy as a new record, its name (title) ending in " - copy".
    std::unique_ptr<DBElement> (*copyRecord)(const DBElement& record);

    // The six kinds in tab order.
    static const QList<ListKind>& all();
    static const ListKind& at(Kind index);
    // Null when key names no kind.
    static const ListKind* byKey(const QString& key);

    // A new, fully fetched model of the list, owned by the caller; null when
    // the statement fails (the file is not a sound library).
    ListModel* createModel(DB* db) const;
    // The list statement: the plain table, or the table joined with the names
    // it refers to.
    QString statement() const;
    // All columns of a list of columnCount columns in on-screen order, hidden
    // ones included: the group column takes the name column's place and the
    // name column moves to the group column's.
    QList<int> columnOrder(int columnCount) const;
    // The visible columns, left to right.
    QList<int> visibleColumns(int columnCount) const;
    // The list's first order, from rows in the list model's order: by name,
    // ascending; grouped lists by category and by name within a category
    // (the order a sort by name followed by a stable sort by category gives).
    void applyInitialOrder(NaturalSortProxyModel* proxy) const;
    // The order of a fresh list after a click on the header of column: the
    // first order, then a stable sort by that column, so that rows equal in
    // it keep the first order.
    void applyOrder(NaturalSortProxyModel* proxy, int column, Qt::SortOrder order) const;
};

} // namespace Tessora
