/*
 * Builds the window's tab widget from six element list tabs and a search tab after them, all
 * sharing one DB, and routes signals between them. The constructor wires everything once. After
 * that, setLibraryOpen gates every refresh through m_libraryOpen. Refreshes reach a tab's
 * refreshList slot by name, with the id of the row to select again, or 0 for none. The list tabs'
 * element counts reach the window only from the tab being shown. The delete-all commands run a
 * prefix of four fixed table groups and then reload a prefix of listTabs, so the order of the
 * groups and of the tabs must stay aligned.
 */
#include "ElementTabs.h"

#include "DB.h"
#include "DataTableView.h"
#include "ExperimentsWidget.h"
#include "ManipulationsWidget.h"
#include "MorphologiesWidget.h"
#include "NaturalSortProxyModel.h"
#include "Prompt.h"
#include "PublicationsWidget.h"
#include "SearchWidget.h"
#include "SpeciesWidget.h"
#include "TreatmentsWidget.h"

#include <functional>

namespace Tessora {

ElementTabs::ElementTabs(DB* db, QWidget* parent) : QTabWidget(parent), m_db(db)
{
    setObjectName(QStringLiteral("tabWidget"));
    // Runs before createSearchTab and connectSearchToLists, which both use the list widgets'
    // pointers; adding the list tabs first also makes the search tab the last tab.
    createListTabs();
    createSearchTab();
    connectSearchToLists();
    // Each tab change reloads the tab that becomes current; refreshCurrent returns at once while
    // no library is open.
    connect(this, &QTabWidget::currentChanged, this, &ElementTabs::refreshCurrent);
    // The widget stays disabled until setLibraryOpen(true) enables it.
    setEnabled(false);
}

void ElementTabs::createListTabs()
{
    m_experimentsWidget = new ExperimentsWidget(m_db, this);
    m_manipulationsWidget = new ManipulationsWidget(m_db, this);
    m_morphologiesWidget = new MorphologiesWidget(m_db, this);
    m_treatmentsWidget = new TreatmentsWidget(m_db, this);
    m_speciesWidget = new SpeciesWidget(m_db, this);
    m_publicationsWidget = new PublicationsWidget(m_db, this);
    // Tabs are added in listTabs' order, so tab positions and listTabs indexes agree;
    // deleteAllGroups relies on this when it refreshes the first few list tabs.
    for (ElementListWidget* tab : listTabs()) {
        connect(tab, &ElementListWidget::databaseCorrupted, this, &ElementTabs::databaseCorrupted);
        // Tabs also reload while hidden (after a delete-all, or when the search
        // tab works on their elements); the status bar speaks for the one shown.
        connect(tab, &ElementListWidget::numEleChanged, this,
                [this, tab](int num, const QString& eleName, const QString& eleNameP) {
                    // A hidden tab's count is dropped here; the tab reports again through this
                    // connection when it becomes current and refreshCurrent reloads it.
                    if (currentWidget() == tab)
                        emit numEleChanged(num, eleName, eleNameP);
                });
        // The title comes from the tab's kind and is translated at this point.
        addTab(tab, tr(tab->kind().tabTitle));
    }
}

void ElementTabs::createSearchTab()
{
    m_searchWidget = new SearchWidget(m_db, this);
    addTab(m_searchWidget, tr("Search"));
    connect(m_searchWidget, &SearchWidget::databaseCorrupted, this,
            &ElementTabs::databaseCorrupted);
    connect(m_searchWidget, &SearchWidget::numEleChanged, this, &ElementTabs::numEleChanged);
    // The search tab becomes current (and re-runs its last search) before the
    // requested search runs.
    for (ElementListWidget* tab : listTabs()) {
        // Qt calls the slots of one signal in the order they were connected, so this tab switch
        // (with the refresh that currentChanged triggers) runs before the connection below starts
        // the requested search; swapping the two connect calls would reverse that.
        connect(tab, &ElementListWidget::search, this,
                [this] { setCurrentWidget(m_searchWidget); });
        // SearchWidget::search is overloaded; qOverload selects the one that takes three ints and
        // a string.
        connect(tab, &ElementListWidget::search, m_searchWidget,
                qOverload<int, int, int, const QString&>(&SearchWidget::search));
    }
}

// The search tab's commands on its results go to the list tab of the kind,
// through signals named like that tab's slots.
void ElementTabs::connectSearchToLists()
{
    auto* s = m_searchWidget;
    connect(s, &SearchWidget::newExperiment, m_experimentsWidget,
            &ExperimentsWidget::newExperiment);
    connect(s, &SearchWidget::copyExperiment, m_experimentsWidget,
            &ExperimentsWidget::copyExperiment);
    connect(s, &SearchWidget::editExperiment, m_experimentsWidget,
            &ExperimentsWidget::editExperiment);
    connect(s, &SearchWidget::deleteExperiment, m_experimentsWidget,
            &ExperimentsWidget::deleteExperiment);
    connect(s, &SearchWidget::newManipulation, m_manipulationsWidget,
            &ManipulationsWidget::newManipulation);
    connect(s, &SearchWidget::copyManipulation, m_manipulationsWidget,
            &ManipulationsWidget::copyManipulation);
    connect(s, &SearchWidget::editManipulation, m_manipulationsWidget,
            &ManipulationsWidget::editManipulation);
    connect(s, &SearchWidget::deleteManipulation, m_manipulationsWidget,
            &ManipulationsWidget::deleteManipulation);
    connect(s, &SearchWidget::newMorphology, m_morphologiesWidget,
            &MorphologiesWidget::newMorphology);
    connect(s, &SearchWidget::copyMorphology, m_morphologiesWidget,
            &MorphologiesWidget::copyMorphology);
    connect(s, &SearchWidget::editMorphology, m_morphologiesWidget,
            &MorphologiesWidget::editMorphology);
    connect(s, &SearchWidget::deleteMorphology, m_morphologiesWidget,
            &MorphologiesWidget::deleteMorphology);
    connect(s, &SearchWidget::newTreatment, m_treatmentsWidget, &TreatmentsWidget::newTreatment);
    connect(s, &SearchWidget::copyTreatment, m_treatmentsWidget, &TreatmentsWidget::copyTreatment);
    connect(s, &SearchWidget::editTreatment, m_treatmentsWidget, &TreatmentsWidget::editTreatment);
    connect(s, &SearchWidget::deleteTreatment, m_treatmentsWidget,
            &TreatmentsWidget::deleteTreatment);
    connect(s, &SearchWidget::newSpecies, m_speciesWidget, &SpeciesWidget::newSpecies);
    connect(s, &SearchWidget::copySpecies, m_speciesWidget, &SpeciesWidget::copySpecies);
    connect(s, &SearchWidget::editSpecies, m_speciesWidget, &SpeciesWidget::editSpecies);
    connect(s, &SearchWidget::deleteSpecies, m_speciesWidget, &SpeciesWidget::deleteSpecies);
    connect(s, &SearchWidget::newPublication, m_publicationsWidget,
            &PublicationsWidget::newPublication);
    connect(s, &SearchWidget::copyPublication, m_publicationsWidget,
            &PublicationsWidget::copyPublication);
    connect(s, &SearchWidget::editPublication, m_publicationsWidget,
            &PublicationsWidget::editPublication);
    connect(s, &SearchWidget::deletePublication, m_publicationsWidget,
            &PublicationsWidget::deletePublication);
}

// The order here must match the addTab order in createListTabs. For example, deleteAllGroups with
// tabs = 2 takes mid(0, 2), which is the experiments and manipulations tabs.
QList<ElementListWidget*> ElementTabs::listTabs() const
{
    return {m_experimentsWidget, m_manipulationsWidget, m_morphologiesWidget,
            m_treatmentsWidget,  m_speciesWidget,       m_publicationsWidget};
}

void ElementTabs::setLibraryOpen(bool open)
{
    // Stored before refreshCurrent is called, so that call and every later tab change see the new
    // state.
    m_libraryOpen = open;
    setEnabled(open);
    if (open)
        refreshCurrent();
    else
        clearAll();
}

void ElementTabs::refreshCurrent()
{
    // Also reached through currentChanged while no library is open, and nothing is reloaded then.
    if (!m_libraryOpen)
        return;
    // Every tab, the search tab included, offers refreshList as a slot.
    if (QWidget* tab = currentWidget())
        QMetaObject::invokeMethod(tab, "refreshList", Q_ARG(int, 0));
}

void ElementTabs::refreshCurrentKeepingRow()
{
    if (!m_libraryOpen)
        return;
    QWidget* tab = currentWidget();
    // The search tab is the only tab that is not an ElementListWidget, so any other current tab is
    // cast and its view is used.
    const DataTableView* view = tab == m_searchWidget
                                    ? m_searchWidget->resultView()
                                    : qobject_cast<ElementListWidget*>(tab)->view();
    // The view shows a proxy model, so the row on screen can differ from the model's row; for
    // example, screen row 0 may be source row 5 after sorting. Mapping to the source gives the row
    // that DB::idAtRow reads.
    const QModelIndex current = view->proxyModel()->mapToSource(view->currentIndex());
    // With no current row the id is 0, the same value that refreshCurrent passes.
    const int id = current.isValid() ? DB::idAtRow(current.model(), current.row()) : 0;
    QMetaObject::invokeMethod(tab, "refreshList", Q_ARG(int, id));
}

void ElementTabs::setWritable(bool writable)
{
    for (ElementListWidget* tab : listTabs())
        tab->setWritable(writable);
    // The search tab is not in listTabs, so it is set separately here, and in the same way in
    // clearAll.
    m_searchWidget->setWritable(writable);
}

void ElementTabs::clearAll() const
{
    for (ElementListWidget* tab : listTabs())
        tab->clearList();
    m_searchWidget->clearList();
}

void ElementTabs::exportCurrentList()
{
    QWidget* tab = currentWidget();
    // On the search tab, the search results are exported.
    if (tab == m_searchWidget) {
        m_searchWidget->resultView()->exportCsv();
        return;
    }
    // The cast fails only for a widget that is not a list tab; nothing is exported then.
    if (auto* list = qobject_cast<ElementListWidget*>(tab))
        list->view()->exportCsv();
}

void ElementTabs::deleteAllExperiments()
{
    // Runs one group and refreshes one tab: the experiment tables and the experiments list. The Ok
    // button confirms.
    deleteAllGroups(tr("This action will delete ALL the experiments stored in the database! Are "
                       "you sure?"),
                    QMessageBox::Ok, 1, 1);
}

void ElementTabs::deleteAllExpAndManipulations()
{
    // Runs two groups (experiments, manipulations) and refreshes the first two list tabs. The Yes
    // button confirms.
    deleteAllGroups(tr("This action will delete ALL the experiments and ALL the manipulations "
                       "stored in the database! Are you sure?"),
                    QMessageBox::Yes, 2, 2);
}

void ElementTabs::deleteAll()
{
    // Runs all four groups. The catalogue group holds the treatment, species and publication
    // tables, so all six list tabs are refreshed.
    deleteAllGroups(tr("This action will delete ALL data stored in the database! Are you sure?"),
                    QMessageBox::Yes, 4, 6);
}

void ElementTabs::deleteAllGroups(const QString& question, QMessageBox::StandardButton proceedOn,
                                  int groups, int tabs)
{
    // Cancel is the default button. Any answer other than proceedOn, including closing the box,
    // leaves the data untouched.
    if (Prompt::instance()->message(window(), Prompt::Icon::Warning, tr("Danger!"), question,
                                    proceedOn | QMessageBox::Cancel,
                                    QMessageBox::Cancel) != proceedOn)
        return;
    // The search results go before the rows they show.
    m_searchWidget->clearList();
    // The groups in fixed order. groups chooses a prefix and must not exceed these four entries.
    const std::function<void()> inOrder[] = {
        [this] { deleteExperimentsData(); }, [this] { deleteManipulationsData(); },
        [this] { deleteMorphologiesData(); }, [this] { deleteCatalogueData(); }};
    for (int group = 0; group < groups; ++group)
        inOrder[group]();
    // mid stops at the end of the list. Each refreshList(0) reloads a tab even when it is hidden;
    // its count is forwarded only if it is the current tab.
    const QList<ElementListWidget*> refreshed = listTabs().mid(0, tabs);
    for (ElementListWidget* tab : refreshed)
        tab->refreshList(0);
}

void ElementTabs::deleteExperimentsData()
{
    // Uses the checked delete, unlike the action tables below, with the link tables listed before
    // Experiment.
    m_db->deleteAllRows({QStringLiteral("ExperimentTreatment"),
                         QStringLiteral("ResultantMorphology"), QStringLiteral("ResultSet"),
                         QStringLiteral("Experiment")});
}

void ElementTabs::deleteManipulationsData()
{
    m_db->deleteAllRows({QStringLiteral("Manipulation"), QStringLiteral("RemoveActionAreaPoint"),
                         QStringLiteral("CropActionAreaPoint"),
                         QStringLiteral("RelocateActionAreaPoint"),
                         QStringLiteral("IrradiationActionAreaPoint")});
    // The actions refer to each other in every direction; no order of
    // deletion satisfies the keys, so they go with the checks off.
    m_db->deleteAllRowsUnchecked(
        {QStringLiteral("ManipulationAction"), QStringLiteral("MorphologyAction"),
         QStringLiteral("RemoveAction"), QStringLiteral("CropAction"), QStringLiteral("JoinAction"),
         QStringLiteral("IrradiationAction"), QStringLiteral("ReverseAction"),
         QStringLiteral("RelocateAction")});
}

void ElementTabs::deleteMorphologiesData()
{
    // Every morphology table is emptied with the checks off, so the keys between these tables put
    // no constraint on this list's order.
    m_db->deleteAllRowsUnchecked({QStringLiteral("NervePoint"), QStringLiteral("Nerve"),
                                  QStringLiteral("Digit"), QStringLiteral("LinkSubJoint"),
                                  QStringLiteral("Link"), QStringLiteral("JointParam"),
                                  QStringLiteral("Joint"), QStringLiteral("Morphology")});
}

void ElementTabs::deleteCatalogueData()
{
    // Only deleteAll reaches this group, and it runs after the other three groups.
    m_db->deleteAllRows(
        {QStringLiteral("Treatment"), QStringLiteral("Species"), QStringLiteral("Publication")});
}

} // namespace Tessora
