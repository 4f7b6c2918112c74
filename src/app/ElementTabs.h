#pragma once

#include <QList>
#include <QMessageBox>
#include <QTabWidget>

namespace Tessora {

class DB;
class ElementListWidget;
class ExperimentsWidget;
class ManipulationsWidget;
class MorphologiesWidget;
class PublicationsWidget;
class SearchWidget;
class SpeciesWidget;
class TreatmentsWidget;

// The window's seven tabs, the six element lists and the search tab, wired
// to each other: a list's cross search runs in the search tab, the search
// tab's new, copy, edit and delete go to the list of the kind. Also the
// delete-all commands, which empty whole groups of lists at once.
class ElementTabs : public QTabWidget
{
    Q_OBJECT

public:
    ElementTabs(DB* db, QWidget* parent);

    // The six list tabs in tab order.
    QList<ElementListWidget*> listTabs() const;
    MorphologiesWidget* morphologiesWidget() const { return m_morphologiesWidget; }
    SearchWidget* searchWidget() const { return m_searchWidget; }

    // Enables the tabs and shows the current one's rows when a library is
    // open; otherwise every tab forgets its rows.
    void setLibraryOpen(bool open);
    // The current tab reloads its list (and reports its count).
    void refreshCurrent();
    // The current tab reloads its list and selects again the row that was
    // current: the library changed under it.
    void refreshCurrentKeepingRow();
    // A library this connection may only read: no command that writes.
    void setWritable(bool writable);

public Q_SLOTS:
    // Writes the current tab's list, as shown, to a CSV file.
    void exportCurrentList();
    void deleteAllExperiments();
    void deleteAllExpAndManipulations();
    void deleteAll();

Q_SIGNALS:
    // The element count of the tab shown; an empty eleName clears the text.
    void numEleChanged(int numEle, const QString& eleName, const QString& eleNamePlural);
    void databaseCorrupted();

private:
    void createListTabs();
    void clearAll() const;
    void createSearchTab();
    void connectSearchToLists();
    // The delete-all commands: ask, and on proceedOn delete the first groups
    // of the table groups (experiments, manipulations, morphologies,
    // catalogue) and refresh the first tabs list tabs.
    void deleteAllGroups(const QString& question, QMessageBox::StandardButton proceedOn, int groups,
                         int tabs);
    void deleteExperimentsData();
    void deleteManipulationsData();
    void deleteMorphologiesData();
    void deleteCatalogueData();

    DB* m_db;
    bool m_libraryOpen = false;
    ExperimentsWidget* m_experimentsWidget = nullptr;
    ManipulationsWidget* m_manipulationsWidget = nullptr;
    MorphologiesWidget* m_morphologiesWidget = nullptr;
    TreatmentsWidget* m_treatmentsWidget = nullptr;
    SpeciesWidget* m_speciesWidget = nullptr;
    PublicationsWidget* m_publicationsWidget = nullptr;
    SearchWidget* m_searchWidget = nullptr;
};

} // namespace Tessora
