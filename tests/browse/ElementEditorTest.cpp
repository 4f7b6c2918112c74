/*
 * Drives the browser's element tabs and forms through new, copy, edit and delete, answering every
 * dialog from a ScriptedPrompt queue, then checks the stored rows with direct SQL. init opens a
 * fresh library under a unique file name and fills it with ListFixture rows, whose Ids (limb1,
 * heat, retinoic, paper10, cut10, exp10, wildType) the tests refer to. cleanup closes the DB and
 * clears the Catalogue, so nothing read from one library carries into the next. Several tests make
 * the library fail mid-save by deleting a row, setting query_only, locking the file or renaming a
 * table. They check that the refused save reopens the dialog on the same edit and stores nothing
 * partial.
 */
#include "Catalogue.h"
#include "Category.h"
#include "DB.h"
#include "DataTableView.h"
#include "Experiment.h"
#include "ExperimentForm.h"
#include "ExperimentTreatment.h"
#include "ExperimentTreatmentsWidget.h"
#include "ExperimentsWidget.h"
#include "Joint.h"
#include "LinkType.h"
#include "ListFixture.h"
#include "ListModel.h"
#include "MGJoint.h"
#include "Manipulation.h"
#include "ManipulationForm.h"
#include "ManipulationGraphView.h"
#include "ManipulationsWidget.h"
#include "ModelFixture.h"
#include "MorphoGraphView.h"
#include "MorphologiesWidget.h"
#include "Morphology.h"
#include "MorphologyFixture.h"
#include "MorphologyForm.h"
#include "NaturalSortProxyModel.h"
#include "Publication.h"
#include "PublicationsWidget.h"
#include "ResultSet.h"
#include "ResultSetWidget.h"
#include "ResultSetsWidget.h"
#include "ResultantMorphology.h"
#include "ResultantMorphologyWidget.h"
#include "ScriptedPrompt.h"
#include "Species.h"
#include "SpeciesWidget.h"
#include "TestSupport.h"
#include "Treatment.h"
#include "TreatmentsWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <memory>

using namespace Tessora;
using Test::ScriptedPrompt;

namespace {

// Types a name into the form and presses Ok; the form's own result.
int nameAndOk(QDialog* dialog, const QString& name)
{
    // setText replaces the old name whole; the cast holds only for morphology dialogs.
    auto* form = static_cast<MorphologyForm*>(dialog);
    form->nameEdit()->setText(name);
    form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    return form->result();
}

QString nameOf(DB* db, const char* table, int id)
{
    // The Id is formatted into the SQL text. An Id with no row gives an empty string, which tests
    // use to see that nothing was stored: a cancelled new treatment leaves Id 0 and reads "".
    const std::unique_ptr<QSqlQuery> query(
        db->exec(QStringLiteral("SELECT Name FROM %1 WHERE Id = %2").arg(table).arg(id)));
    return query->next() ? query->value(0).toString() : QString();
}

int rows(DB* db, const char* table)
{
    // Counts every row of the table through DB::count.
    return db->count(QString::fromLatin1(table));
}

// The Id of the list's selected row, 0 when none.
int selectedId(const ElementListWidget& tab)
{
    // Exactly one selected row is required; none or several give 0.
    const QModelIndexList selected = tab.view()->selectionModel()->selectedRows();
    if (selected.size() != 1)
        return 0;
    // The view's index is mapped through its proxy model to the source row before the Id is read,
    // because the proxy can order rows differently.
    return DB::idAtRow(tab.listModel(),
                       tab.view()->proxyModel()->mapToSource(selected.first()).row());
}

void selectId(ElementListWidget& tab, int id)
{
    // Selects the row that holds this Id in the list model.
    tab.view()->selectRow(DB::rowOfId(tab.listModel(), id));
}

void choose(QComboBox* box, const QString& text)
{
    // findText gives -1 for a missing text, which leaves the box with no current item.
    box->setCurrentIndex(box->findText(text));
}

// What a biologist would read back from an experiment, line by line.
QStringList describe(const Experiment& experiment)
{
    // An unset time prints as "?", so a missing value reads differently from zero.
    const auto number = [](std::optional<double> value) {
        return value ? QString::number(*value) : QStringLiteral("?");
    };
    QStringList lines{experiment.name(), experiment.publication()->title(),
                      experiment.species()->name(), experiment.manipulation()->name()};
    for (const ExperimentTreatment* treatment : experiment.treatments())
        lines << QStringLiteral("%1 from %2 to %3")
                     .arg(treatment->treatment()->name(), number(treatment->startTime()),
                          number(treatment->endTime()));
    for (const ResultSet* set : experiment.resultSets()) {
        // A missing count or period prints as 0, and an ambiguous set adds ", aggregated". Each
        // entry then adds its name and frequency, so num 12 and period 21 give "N 12 after 21 d:
        // Wild Type 0.75 Limb 1 0.25".
        QString line = QStringLiteral("N %1 after %2 d%3:")
                           .arg(set->num().value_or(0))
                           .arg(set->regenPeriod().value_or(0))
                           .arg(set->ambiguous() ? QStringLiteral(", aggregated") : QString());
        for (const ResultantMorphology* entry : set->resultantMorphologies())
            line +=
                QStringLiteral(" %1 %2").arg(entry->morphology()->name()).arg(entry->frequency());
        lines << line;
    }
    return lines;
}

// The stored experiment's only result made whole, so that OK is accepted.
void completeResults(ExperimentForm* form)
{
    // The chain assumes at least one result set holding at least one resultant morphology, as the
    // stored fixture experiment has.
    form->resultSetsWidget()
        ->resultSetWidgets()
        .first()
        ->resultantMorphologyWidgets()
        .first()
        ->frequencyBox()
        ->setValue(1);
}

int pressOk(QDialog* dialog)
{
    // click() runs the Ok handling at once, so result() already holds its outcome.
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    return dialog->result();
}

} // namespace

class ElementEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newMorphologyAsksCategoryFirst();
    void cancelledCategoryCreatesNothing();
    void copyMorphologyStoresNewRecord();
    void doubleClickEditsAndReselects();
    void searchRequestsReachTheTab();
    void treatmentNamesAreUnique_data();
    void treatmentNamesAreUnique();
    void undoneDeletionSurvivesOk();
    void failedSaveReopensOnSameRecord();
    void failedSaveOfNewRecordIsRetried();
    void saveMeetingALockKeepsTheEdit();
    void unreadableRecordIsNotEdited();
    void unreadableListIsNotOfferedEmpty_data();
    void unreadableListIsNotOfferedEmpty();
    void unreadableManipulationsAreNotNone();
    void newSpeciesStartsInTheFirstCategory();
    void copyPublicationAppendsToItsTitle();
    void copyExperimentStoresAWholeNewOne();
    void editExperimentReselectsItsRow();
    void enterWholeExperiment();
    void manipulationRowNewCopyEdit();
    void failedManipulationSaveIsRetried();

private:
    QTemporaryDir m_dir;
    // One DB per test object, opened on a new file in each init and closed in cleanup.
    DB m_db;
    // Rows stored in init; their Ids name the records the tests edit.
    Test::ListFixture m_rows;
};

void ElementEditorTest::init()
{
    // A fresh UUID names each library, so no test opens another test's file.
    QVERIFY(Test::openLibrary(
        m_db, Test::createLibrary(m_dir, QUuid::createUuid().toString(QUuid::WithoutBraces))));
    QVERIFY(m_rows.fill(&m_db));
}

void ElementEditorTest::cleanup()
{
    m_db.close();
    Catalogue::clearCatalogue();
}

void ElementEditorTest::newMorphologyAsksCategoryFirst()
{
    ScriptedPrompt prompt;
    // Answers the category prompt that newMorphology shows before the form.
    prompt.stringAnswers << "Frog";
    Morphology* edited = nullptr;
    prompt.formAnswers << [&edited](QDialog* dialog) {
        // Keeps the morphology the form edits, to show that a form really opened on it.
        edited = static_cast<MorphologyForm*>(dialog)->graphView()->morphology();
        return nameAndOk(dialog, "Tadpole arm");
    };
    MorphologiesWidget tab(&m_db);
    tab.refreshList(0);
    const int before = rows(&m_db, "Morphology");

    tab.newMorphology();

    QCOMPARE(prompt.titles(), QStringList({"Select category", "New morphology"}));
    QCOMPARE(prompt.calls.first().text, QString("Category:"));
    // The registry's categories, in name order.
    QCOMPARE(prompt.calls.first().items,
             QStringList({"Arachnid", "Crustacean", "Frog", "Insect", "Salamander"}));
    // A form opened and handed over its morphology.
    QVERIFY(edited);
    QCOMPARE(rows(&m_db, "Morphology"), before + 1);
    // The new row is left selected, which is how its Id is found.
    const int id = selectedId(tab);
    QVERIFY(id > 0);
    QCOMPARE(nameOf(&m_db, "Morphology", id), QString("Tadpole arm"));
    // Reading the record back shows that the category chosen before the form was kept.
    QCOMPARE(Morphology(id, &m_db).category()->name(), QString("Frog"));
}

void ElementEditorTest::cancelledCategoryCreatesNothing()
{
    ScriptedPrompt prompt;
    // nullopt answers the category prompt as cancelled.
    prompt.stringAnswers << std::nullopt;
    MorphologiesWidget tab(&m_db);
    tab.refreshList(0);
    const int before = rows(&m_db, "Morphology");
    tab.newMorphology();
    // A cancelled category ends the command: no morphology form opens.
    QCOMPARE(prompt.titles(), QStringList{"Select category"});
    QCOMPARE(rows(&m_db, "Morphology"), before);
}

void ElementEditorTest::copyMorphologyStoresNewRecord()
{
    // A stored morphology with a graph, to see the copy take all of it.
    const std::unique_ptr<Morphology> original(Test::saveMorphology(&m_db, "Stylopod"));
    MorphologiesWidget tab(&m_db);
    tab.refreshList(0);
    const int before = rows(&m_db, "Morphology");

    // Cancelled: nothing stored.
    ScriptedPrompt prompt;
    // With no form answer queued, the dialog ends cancelled and copyMorphology returns 0.
    QCOMPARE(tab.copyMorphology(original->id()), 0);
    QCOMPARE(prompt.titles(), QStringList{"New morphology"});
    QCOMPARE(rows(&m_db, "Morphology"), before);

    // Accepted with the proposed name.
    QString proposed;
    prompt.formAnswers << [&proposed](QDialog* dialog) {
        proposed = static_cast<MorphologyForm*>(dialog)->nameEdit()->text();
        // Accepts the proposed name unchanged, so the stored copy shows what was offered.
        return nameAndOk(dialog, proposed);
    };
    selectId(tab, original->id());
    // This time through the Copy button, which copies the selected row.
    Test::childWithText<QPushButton>(&tab, "&Copy")->click();
    QCOMPARE(proposed, QString("Stylopod - copy"));
    const int id = selectedId(tab);
    QVERIFY(id > 0 && id != original->id());
    Morphology stored(id, &m_db);
    QCOMPARE(stored.name(), proposed);
    // With its name set back, the copy must equal the original in everything isEqual compares.
    stored.setName(original->name());
    QVERIFY(stored.isEqual(*original));
    // The copy's joints are new rows, not the original's.
    QVERIFY(stored.joints().first()->id() != original->joints().first()->id());
}

void ElementEditorTest::doubleClickEditsAndReselects()
{
    ScriptedPrompt prompt;
    prompt.formAnswers << [](QDialog* dialog) { return nameAndOk(dialog, "Limb one"); };
    prompt.formAnswers << [](QDialog*) { return int(QDialog::Rejected); };
    MorphologiesWidget tab(&m_db);
    tab.refreshList(0);
    // Two passes over one row: the first dialog renames and accepts, the second is rejected, so
    // the name reads "Limb one" both times.
    for (const char* expected : {"Limb one", "Limb one"}) {
        selectId(tab, m_rows.limb1);
        // The view's doubleClicked signal, emitted on the current row, opens the edit.
        emit tab.view()->doubleClicked(tab.view()->currentIndex());
        QCOMPARE(nameOf(&m_db, "Morphology", m_rows.limb1), QString(expected));
        // Accepted or not, the row is selected again.
        QCOMPARE(selectedId(tab), m_rows.limb1);
    }
    QCOMPARE(prompt.titles(), QStringList({"Edit morphology", "Edit morphology"}));
}

void ElementEditorTest::searchRequestsReachTheTab()
{
    // The search tab asks through the tab's named slots; the edit slot alone
    // leaves the list as it is.
    ScriptedPrompt prompt;
    prompt.stringAnswers << "Heat therapy";
    TreatmentsWidget tab(&m_db);
    // Called directly, as the search tab calls it, with no refreshList first.
    tab.editTreatment(m_rows.heat);
    QCOMPARE(nameOf(&m_db, "Treatment", m_rows.heat), QString("Heat therapy"));
    QCOMPARE(prompt.last().title, QString("Edit treatment"));
    // The text prompt opens on the stored name "Heat".
    QCOMPARE(prompt.last().initial, QString("Heat"));
}

void ElementEditorTest::treatmentNamesAreUnique_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("initials");
    QTest::addColumn<QString>("stored");

    // Every dialog is labelled "Treatment name:"; a refused name comes back
    // in the next dialog; Cancel (no answer left) abandons.
    QTest::newRow("new") << "new" << QStringList{"Cold", "Amputation"}
                         << QStringList{"New treatment", "Treatment with same name found",
                                        "New treatment"}
                         << QStringList{"", "Cold"} << "Amputation";
    // No answers queued: the first prompt is cancelled, nothing is stored, and the Id stays 0,
    // whose name reads as empty.
    QTest::newRow("new cancelled")
        << "new" << QStringList{} << QStringList{"New treatment"} << QStringList{""} << "";
    // The copy prompt offers the name with " - copy" added, and the answer keeps it.
    QTest::newRow("copy") << "copy" << QStringList{"Retinoic acid - copy"}
                          << QStringList{"Copy treatment"} << QStringList{"Retinoic acid - copy"}
                          << "Retinoic acid - copy";
    // Keeping its own name is no conflict; another's is.
    QTest::newRow("edit unchanged is kept")
        << "edit" << QStringList{"Retinoic acid"} << QStringList{"Edit treatment"}
        << QStringList{"Retinoic acid"} << "Retinoic acid";
    // Renaming Retinoic acid to "Heat" clashes with the Heat row; the next prompt opens on "Heat",
    // and answering "Retinoic acid" keeps its own name.
    QTest::newRow("edit to another's name")
        << "edit" << QStringList{"Heat", "Retinoic acid"}
        << QStringList{"Edit treatment", "Treatment with same name found", "Edit treatment"}
        << QStringList{"Retinoic acid", "Heat"} << "Retinoic acid";
    // A new name held by no other treatment is stored at once.
    QTest::newRow("edit") << "edit" << QStringList{"RA 100 ug/g"} << QStringList{"Edit treatment"}
                          << QStringList{"Retinoic acid"} << "RA 100 ug/g";
}

void ElementEditorTest::treatmentNamesAreUnique()
{
    QFETCH(QString, command);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, initials);
    QFETCH(QString, stored);
    ScriptedPrompt prompt;
    for (const QString& answer : answers)
        prompt.stringAnswers << answer;
    TreatmentsWidget tab(&m_db);
    tab.refreshList(0);
    const int before = rows(&m_db, "Treatment");

    int id = 0;
    // newTreatment leaves no row selected, so the new Id is read as the table's largest Id, and
    // only when a name was stored.
    if (command == "new") {
        tab.newTreatment();
        id = selectedId(tab);
        QCOMPARE(id, 0);
        const std::unique_ptr<QSqlQuery> query(m_db.exec("SELECT max(Id) FROM Treatment"));
        query->next();
        if (!stored.isEmpty())
            id = query->value(0).toInt();
    } else if (command == "copy") {
        id = tab.copyTreatment(m_rows.retinoic);
    } else {
        tab.editTreatment(m_rows.retinoic);
        id = m_rows.retinoic;
    }

    QCOMPARE(prompt.titles(), titles);
    QStringList shown;
    // Only text prompts ask for a treatment name; the conflict message is another kind and is
    // skipped.
    for (const ScriptedPrompt::Call& call : prompt.calls) {
        if (call.kind != ScriptedPrompt::Kind::Text)
            continue;
        QCOMPARE(call.text, QString("Treatment name:"));
        shown << call.initial;
    }
    QCOMPARE(shown, initials);
    // Where there is a conflict, its message is always the second call, between the refused name
    // and the next prompt.
    if (titles.contains("Treatment with same name found"))
        QVERIFY(prompt.calls.at(1).text.contains(
            "The database already contains a treatment with the same name. Please, specify a "
            "different name for this treatment."));
    QCOMPARE(nameOf(&m_db, "Treatment", id), stored);
    // Edits and cancelled new treatments add no row; a stored new treatment or copy adds one.
    const int added = command == "edit" || stored.isEmpty() ? 0 : 1;
    QCOMPARE(rows(&m_db, "Treatment"), before + added);
}

void ElementEditorTest::undoneDeletionSurvivesOk()
{
    const std::unique_ptr<Morphology> original(Test::saveMorphology(&m_db, "Stylopod"));
    // Dump of every morphology table before the edit, compared with the dump after Ok.
    const QString stored = Test::dumpTables(&m_db, Test::morphologyTables());
    ScriptedPrompt prompt;
    qsizetype jointsLeft = -1;
    // The shoulder goes, with the upper arm and the elbow; undone, Ok.
    prompt.formAnswers << [&jointsLeft](QDialog* dialog) {
        auto* form = static_cast<MorphologyForm*>(dialog);
        MorphoGraphView* graph = form->graphView();
        // Deleting the first joint takes every joint with it, which jointsLeft then shows as 0.
        graph->jointItem(graph->morphology()->joints().first())->setSelected(true);
        for (QAction* action : graph->fillContextMenu()->actions())
            if (action->text() == "Delete selection")
                action->trigger();
        jointsLeft = graph->morphology()->joints().size();
        // Undo restores the graph before Ok, so the save writes the same morphology back.
        form->undoButton()->click();
        return nameAndOk(dialog, form->nameEdit()->text());
    };
    MorphologiesWidget tab(&m_db);
    tab.editMorphology(original->id());
    QCOMPARE(prompt.titles(), QStringList{"Edit morphology"});
    QCOMPARE(jointsLeft, 0);
    // Equal dumps show that Ok after the undo left every stored row as it was.
    QCOMPARE(Test::dumpTables(&m_db, Test::morphologyTables()), stored);
}

void ElementEditorTest::failedSaveReopensOnSameRecord()
{
    ScriptedPrompt prompt;
    const std::unique_ptr<Morphology> original(Test::saveMorphology(&m_db, "Doomed"));
    const int id = original->id();
    QList<Morphology*> opened;
    // The first form draws a link and renames; meanwhile another program
    // deletes the morphology's row, so the save updates nothing.
    prompt.formAnswers << [&](QDialog* dialog) {
        auto* form = static_cast<MorphologyForm*>(dialog);
        Morphology* morphology = form->graphView()->morphology();
        opened << morphology;
        // Adds a joint and links the last joint to it: one new link and one new joint, which the
        // failed save must not leave stored.
        Joint* end = morphology->joints().last();
        end->connectTo(Catalogue::linkType(3), morphology->addJoint(), 100, 0, true, false, false,
                       0);
        // Deleted through the same connection, unchecked, while the dialog is open.
        Test::execUnchecked(&m_db,
                            {QStringLiteral("DELETE FROM Morphology WHERE Id = %1").arg(id)});
        return nameAndOk(dialog, "Renamed");
    };
    // The second finds the same object with everything drawn.
    int linksShown = 0;
    QString nameShown;
    prompt.formAnswers << [&](QDialog* dialog) {
        auto* form = static_cast<MorphologyForm*>(dialog);
        opened << form->graphView()->morphology();
        linksShown = int(form->graphView()->morphology()->links().size());
        nameShown = form->nameEdit()->text();
        return int(QDialog::Rejected);
    };
    MorphologiesWidget tab(&m_db);
    const int links = m_db.count("Link");
    tab.editMorphology(id);

    // The save finds the row gone before writing; Keep editing (the default)
    // opens the dialog again.
    QCOMPARE(prompt.titles(),
             QStringList({"Edit morphology", "Changed by someone else", "Edit morphology"}));
    const ScriptedPrompt::Call report = prompt.calls.at(1);
    // A Warning offering Reload (Reset), Save as copy (Save) and Keep editing (Cancel).
    QCOMPARE(report.icon, Prompt::Icon::Warning);
    QCOMPARE(report.buttons, QMessageBox::Reset | QMessageBox::Save | QMessageBox::Cancel);
    QVERIFY(report.text.contains("was changed by someone else since you opened it."));
    QCOMPARE(opened.size(), 2);
    // Both dialogs get the same Morphology object, so the drawn link and the new name reach the
    // reopened form.
    QCOMPARE(opened.at(0), opened.at(1));
    // The reopened graph holds both the stored link and the one drawn before the failed save.
    QCOMPARE(linksShown, 2);
    QCOMPARE(nameShown, QString("Renamed"));
    // The rollback left no row of the edit behind.
    QCOMPARE(m_db.count("Link"), links);
    const std::unique_ptr<QSqlQuery> query(
        m_db.exec("SELECT count(*) FROM Joint WHERE Morphology = " + QString::number(id)));
    query->next();
    QCOMPARE(query->value(0).toInt(), 2);
}

void ElementEditorTest::failedSaveOfNewRecordIsRetried()
{
    ScriptedPrompt prompt;
    prompt.stringAnswers << "Salamander";
    // The first form draws a link; the file refuses every write meanwhile.
    prompt.formAnswers << [this](QDialog* dialog) {
        MorphoGraphView* graph = static_cast<MorphologyForm*>(dialog)->graphView();
        // Triggers the first action of each submenu in the context menu, which draws the one link
        // checked below.
        for (QAction* action : graph->fillContextMenu()->actions())
            if (QMenu* create = action->menu<QMenu*>())
                create->actions().first()->trigger();
        // query_only makes the connection refuse writes, so this Ok's save fails; the returned
        // query is deleted at once.
        delete m_db.exec("PRAGMA query_only = ON");
        return nameAndOk(dialog, "Regenerate");
    };
    // The second finds the record new again; the file takes writes again.
    QString title;
    qsizetype links = 0;
    prompt.formAnswers << [this, &title, &links](QDialog* dialog) {
        title = dialog->windowTitle();
        links = static_cast<MorphologyForm*>(dialog)->graphView()->morphology()->links().size();
        // Writes are allowed again before this Ok, so the retried save succeeds.
        delete m_db.exec("PRAGMA query_only = OFF");
        return nameAndOk(dialog, "Regenerate");
    };
    MorphologiesWidget tab(&m_db);
    tab.refreshList(0);
    tab.newMorphology();

    // The failed save is reported, then the form reopens still titled "New morphology", on a
    // record that is new again.
    QCOMPARE(prompt.titles(), QStringList({"Select category", "New morphology",
                                           "Cannot save morphology", "New morphology"}));
    QVERIFY(prompt.calls.at(2).text.startsWith("The library file could not be written."));
    QCOMPARE(title, QString("New morphology"));
    QCOMPARE(links, 1);
    const std::unique_ptr<QSqlQuery> query(
        m_db.exec("SELECT Id FROM Morphology WHERE Name = 'Regenerate'"));
    QVERIFY(query->next());
    const Morphology stored(query->value(0).toInt(), &m_db);
    // Exactly one row is named "Regenerate": the failed attempt left none.
    QVERIFY(!query->next());
    QCOMPARE(stored.joints().size(), 2);
    QCOMPARE(stored.links().size(), 1);
    // The retried save's row is the one left selected.
    QCOMPARE(selectedId(tab), stored.id());
}

// Fills the dialog's first line edit and presses Ok; the dialog's result.
static int typeAndOk(QDialog* dialog, const QString& text)
{
    dialog->findChild<QLineEdit*>()->setText(text);
    // setText does not emit editingFinished, so it is emitted here so that the dialog's handling
    // of a finished edit runs before Ok.
    emit dialog->findChild<QLineEdit*>()->editingFinished();
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    return dialog->result();
}

void ElementEditorTest::newSpeciesStartsInTheFirstCategory()
{
    SpeciesWidget tab(&m_db);
    tab.refreshList(0);
    ScriptedPrompt prompt;
    QString offered;
    prompt.formAnswers << [&offered](QDialog* dialog) {
        offered = dialog->findChild<QComboBox*>()->currentText();
        return typeAndOk(dialog, QStringLiteral("Pleurodeles waltl"));
    };
    const int before = rows(&m_db, "Species");
    tab.newSpecies();
    // The category box opens on the first entry of Catalogue::categories().
    QCOMPARE(offered, Catalogue::categories().first()->name());
    QCOMPARE(rows(&m_db, "Species"), before + 1);
    QVERIFY(m_db.exists(QStringLiteral("Species"), QStringLiteral("Name"),
                        QStringLiteral("Pleurodeles waltl")));
    // Stored, then the list reloaded with no row selected.
    QCOMPARE(tab.listModel()->rowCount(), before + 1);
    // After a new species the list is reloaded with no row selected.
    QCOMPARE(selectedId(tab), 0);
}

void ElementEditorTest::copyPublicationAppendsToItsTitle()
{
    PublicationsWidget tab(&m_db);
    tab.refreshList(0);
    ScriptedPrompt prompt;
    QString offered;
    prompt.formAnswers << [&offered](QDialog* dialog) {
        offered = dialog->findChild<QLineEdit*>()->text();
        return int(QDialog::Rejected);
    };
    const int before = rows(&m_db, "Publication");
    // Rejecting the copy dialog stores nothing and returns 0.
    QCOMPARE(tab.copyPublication(m_rows.paper10), 0);
    QCOMPARE(offered, QStringLiteral("Paper 10 - copy"));
    QCOMPARE(rows(&m_db, "Publication"), before);

    prompt.formAnswers << [](QDialog* dialog) { return typeAndOk(dialog, "Paper 10, again"); };
    const int copy = tab.copyPublication(m_rows.paper10);
    QVERIFY(copy > 0 && copy != m_rows.paper10);
    QCOMPARE(rows(&m_db, "Publication"), before + 1);
    const std::unique_ptr<QSqlQuery> query(m_db.exec(
        QStringLiteral("SELECT Title, Year, URL FROM Publication WHERE Id = %1").arg(copy)));
    QVERIFY(query->next());
    QCOMPARE(query->value(0).toString(), QStringLiteral("Paper 10, again"));
    // Year and URL come from the original; only the title was changed.
    QCOMPARE(query->value(1).toInt(), 2001);
    QCOMPARE(query->value(2).toString(), QStringLiteral("https://example.org/paper10"));
}

// Types a manipulation's name and presses Ok; the dialog's result.
static int nameManipulationAndOk(QDialog* dialog, const QString& name)
{
    // The cast holds only for manipulation dialogs.
    auto* form = static_cast<ManipulationForm*>(dialog);
    form->nameEdit()->setText(name);
    form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    return form->result();
}

void ElementEditorTest::manipulationRowNewCopyEdit()
{
    ManipulationsWidget tab(&m_db);
    tab.refreshList(0);
    ScriptedPrompt prompt;
    // Category chosen before the manipulation form opens.
    prompt.stringAnswers << "Salamander";
    prompt.formAnswers << [](QDialog* dialog) { return nameManipulationAndOk(dialog, "Graft"); };
    const int before = rows(&m_db, "Manipulation");
    tab.newManipulation();
    QCOMPARE(prompt.titles(), QStringList({"Select category", "New manipulation"}));
    QCOMPARE(rows(&m_db, "Manipulation"), before + 1);
    const int id = selectedId(tab);
    QCOMPARE(nameOf(&m_db, "Manipulation", id), QString("Graft"));
    const Manipulation stored(id, &m_db);
    QCOMPARE(stored.category()->name(), QString("Salamander"));
    // A new manipulation starts from the category's "Wild Type" morphology.
    QCOMPARE(stored.rootAction()->morphology()->id(), m_rows.wildType);

    QString offered;
    prompt.formAnswers << [&offered](QDialog* dialog) {
        offered = static_cast<ManipulationForm*>(dialog)->nameEdit()->text();
        return nameManipulationAndOk(dialog, offered);
    };
    const int copy = tab.copyManipulation(id);
    QCOMPARE(offered, QString("Graft - copy"));
    QVERIFY(copy > 0 && copy != id);
    Manipulation copied(copy, &m_db);
    copied.setName("Graft");
    // Renamed back, the copy equals the original in everything isEqual compares.
    QVERIFY(copied.isEqual(stored));

    prompt.formAnswers << [](QDialog* dialog) { return nameManipulationAndOk(dialog, "Cut ten"); };
    tab.editManipulation(m_rows.cut10);
    QCOMPARE(prompt.last().title, QString("Edit manipulation"));
    QCOMPARE(nameOf(&m_db, "Manipulation", m_rows.cut10), QString("Cut ten"));
    // Two more than before: the new manipulation and its copy; the edit adds none.
    QCOMPARE(rows(&m_db, "Manipulation"), before + 2);
}

void ElementEditorTest::failedManipulationSaveIsRetried()
{
    ScriptedPrompt prompt;
    prompt.stringAnswers << "Salamander";
    // The first dialog grows the tree; the file refuses every write meanwhile.
    prompt.formAnswers << [this](QDialog* dialog) {
        auto* form = static_cast<ManipulationForm*>(dialog);
        // Selecting the root action makes "Add reverse action" add to it, so the tree holds 2
        // actions.
        form->graphView()->selectAction(form->graphView()->manipulation()->rootAction());
        Test::childWithText<QAction>(form->graphView(), "Add reverse action")->trigger();
        // From here the connection refuses writes, so this Ok's save fails.
        delete m_db.exec("PRAGMA query_only = ON");
        return nameManipulationAndOk(dialog, "Reversed");
    };
    // The second finds the same tree, new again; the file takes writes again.
    QString title;
    qsizetype actions = 0;
    prompt.formAnswers << [this, &title, &actions](QDialog* dialog) {
        auto* form = static_cast<ManipulationForm*>(dialog);
        title = form->windowTitle();
        actions = form->graphView()->manipulation()->actions().size();
        delete m_db.exec("PRAGMA query_only = OFF");
        return nameManipulationAndOk(dialog, "Reversed");
    };
    ManipulationsWidget tab(&m_db);
    tab.refreshList(0);
    const int before = rows(&m_db, "ReverseAction");
    tab.newManipulation();

    QCOMPARE(prompt.titles(), QStringList({"Select category", "New manipulation",
                                           "Cannot save manipulation", "New manipulation"}));
    QVERIFY(prompt.calls.at(2).text.startsWith("The library file could not be written."));
    QCOMPARE(title, QString("New manipulation"));
    // The reopened form keeps both actions of the failed attempt.
    QCOMPARE(actions, 2);
    QCOMPARE(nameOf(&m_db, "Manipulation", selectedId(tab)), QString("Reversed"));
    // Only the retried save stored its one ReverseAction row.
    QCOMPARE(rows(&m_db, "ReverseAction"), before + 1);
}

void ElementEditorTest::copyExperimentStoresAWholeNewOne()
{
    ExperimentsWidget tab(&m_db);
    tab.refreshList(0);
    const int experiments = rows(&m_db, "Experiment");
    const int resultSets = rows(&m_db, "ResultSet");
    ScriptedPrompt prompt;
    QString proposed;
    prompt.formAnswers << [&proposed](QDialog* dialog) {
        proposed = static_cast<ExperimentForm*>(dialog)->nameEdit()->text();
        return int(QDialog::Rejected);
    };
    // Rejecting the copy dialog stores nothing and returns 0.
    QCOMPARE(tab.copyExperiment(m_rows.exp10), 0);
    QCOMPARE(proposed, QStringLiteral("Exp 10 - copy"));
    QCOMPARE(prompt.titles(), QStringList{"New experiment"});
    QCOMPARE(rows(&m_db, "Experiment"), experiments);

    prompt.formAnswers << [](QDialog* dialog) {
        // The copied result needs a frequency before Ok is accepted.
        completeResults(static_cast<ExperimentForm*>(dialog));
        return pressOk(dialog);
    };
    selectId(tab, m_rows.exp10);
    Test::childWithText<QPushButton>(&tab, "&Copy")->click();
    const int id = selectedId(tab);
    QVERIFY(id > 0 && id != m_rows.exp10);
    QCOMPARE(rows(&m_db, "Experiment"), experiments + 1);
    // One more result set: the copy stores the result set of exp10 as new rows.
    QCOMPARE(rows(&m_db, "ResultSet"), resultSets + 1);
    Experiment original(m_rows.exp10, &m_db);
    // The original's frequency is set to 1 in memory, as completeResults set it in the copy, so
    // that only the name differs.
    original.resultSets().first()->resultantMorphologies().first()->setFrequency(1);
    QStringList expected = describe(original);
    expected[0] = QStringLiteral("Exp 10 - copy");
    QCOMPARE(describe(Experiment(id, &m_db)), expected);
}

void ElementEditorTest::editExperimentReselectsItsRow()
{
    ScriptedPrompt prompt;
    prompt.formAnswers << [](QDialog* dialog) {
        auto* form = static_cast<ExperimentForm*>(dialog);
        form->nameEdit()->setText(QStringLiteral("Exp 10, wrist"));
        completeResults(form);
        return pressOk(dialog);
    };
    prompt.formAnswers << [](QDialog*) { return int(QDialog::Rejected); };
    ExperimentsWidget tab(&m_db);
    tab.refreshList(0);
    // Two passes as with morphologies: the first renames and accepts, the second rejects, and the
    // row is selected again each time.
    for (const char* expected : {"Exp 10, wrist", "Exp 10, wrist"}) {
        selectId(tab, m_rows.exp10);
        emit tab.view()->doubleClicked(tab.view()->currentIndex());
        QCOMPARE(nameOf(&m_db, "Experiment", m_rows.exp10), QString(expected));
        QCOMPARE(selectedId(tab), m_rows.exp10);
    }
    QCOMPARE(prompt.titles(), QStringList({"Edit experiment", "Edit experiment"}));
}

// A whole experiment entered in the dialog, stored by the tab and read back.
void ElementEditorTest::enterWholeExperiment()
{
    ScriptedPrompt prompt;
    prompt.formAnswers << [](QDialog* dialog) {
        auto* form = static_cast<ExperimentForm*>(dialog);
        form->nameEdit()->setText(QStringLiteral("Forearm amputation"));
        // Emitted by hand because setText does not emit it.
        emit form->nameEdit()->editingFinished();
        choose(form->publicationBox(), "Paper 1");
        choose(form->speciesBox(), "Axolotl");

        ExperimentTreatmentsWidget* treatments = form->treatmentsWidget();
        QTableWidget* table = treatments->table();
        // For each treatment, Add makes a row that becomes the current row; column 0 holds a combo
        // box, and columns 1 and 2 hold start and end times.
        const QList<std::tuple<QString, double, double>> given{{"Cold", 1, 5},
                                                               {"Retinoic acid", 2, 9.5}};
        for (const auto& [name, start, end] : given) {
            Test::clickOwnButton(treatments, "Add");
            const int row = table->currentRow();
            choose(static_cast<QComboBox*>(table->cellWidget(row, 0)), name);
            table->item(row, 1)->setData(Qt::EditRole, start);
            table->item(row, 2)->setData(Qt::EditRole, end);
        }
        choose(form->manipulationBox(), "Cut 10");

        ResultSetsWidget* results = form->resultSetsWidget();
        ResultSetWidget* first = results->resultSetWidgets().first();
        first->numBox()->setValue(12);
        first->periodBox()->setValue(21);
        // Two resultant morphologies: the first keeps its box's default, read back as Wild Type,
        // and the second is set to Limb 1.
        Test::clickOwnButton(first, "Add morph.");
        Test::clickOwnButton(first, "Add morph.");
        const QList<ResultantMorphologyWidget*> entries = first->resultantMorphologyWidgets();
        entries.at(0)->frequencyBox()->setValue(0.75);
        choose(entries.at(1)->morphologyBox(), "Limb 1");
        entries.at(1)->frequencyBox()->setValue(0.25);
        // New adds a second result set, the last in the list.
        Test::clickOwnButton(first, "New");
        ResultSetWidget* second = results->resultSetWidgets().last();
        second->numBox()->setValue(8);
        second->periodBox()->setValue(35);
        // An ambiguous set reads back with ", aggregated".
        second->ambiguousBox()->setChecked(true);
        Test::clickOwnButton(second, "Add morph.");
        second->resultantMorphologyWidgets().first()->frequencyBox()->setValue(1);
        return pressOk(dialog);
    };
    ExperimentsWidget tab(&m_db);
    tab.refreshList(0);
    tab.newExperiment();

    QCOMPARE(prompt.titles(), QStringList{"New experiment"});
    const int id = selectedId(tab);
    QVERIFY(id > 0);
    QCOMPARE(
        describe(Experiment(id, &m_db)),
        QStringList({"Forearm amputation", "Paper 1", "Axolotl", "Cut 10", "Cold from 1 to 5",
                     "Retinoic acid from 2 to 9.5", "N 12 after 21 d: Wild Type 0.75 Limb 1 0.25",
                     "N 8 after 35 d, aggregated: Wild Type 1"}));
    // The catalogue rows are referred to, not written anew.
    QCOMPARE(rows(&m_db, "Manipulation"), 3);
    // The counts stay at the fixture's three manipulations and three treatments.
    QCOMPARE(rows(&m_db, "Treatment"), 3);
}

TESSORA_TEST_MAIN(ElementEditorTest)
void ElementEditorTest::saveMeetingALockKeepsTheEdit()
{
    ScriptedPrompt prompt;
    const std::unique_ptr<Morphology> original(Test::saveMorphology(&m_db, "Busy"));
    // Another program's hold on the same library file.
    Test::OtherProgram other(m_db.fileName());
    // The first form renames while another program writes to the file.
    prompt.formAnswers << [&](QDialog* dialog) {
        // The lock is taken inside the dialog, so only this Ok's save meets it.
        other.lock();
        return nameAndOk(dialog, "Renamed");
    };
    // The second finds the edit; the other program is done.
    QString nameShown;
    prompt.formAnswers << [&](QDialog* dialog) {
        nameShown = static_cast<MorphologyForm*>(dialog)->nameEdit()->text();
        // The lock is released before this dialog returns Accepted, so the retried save succeeds
        // and stores "Renamed".
        other.unlock();
        return int(QDialog::Accepted);
    };
    MorphologiesWidget tab(&m_db);
    tab.editMorphology(original->id());

    QCOMPARE(prompt.titles(),
             QStringList({"Edit morphology", "Cannot save morphology", "Edit morphology"}));
    QVERIFY2(prompt.calls.at(1).text.startsWith(
                 "The library file is in use by another program (locked); try again when it is "
                 "closed. Nothing was saved."),
             qPrintable(prompt.calls.at(1).text));
    QCOMPARE(nameShown, QString("Renamed"));
    const std::unique_ptr<QSqlQuery> query(
        m_db.exec("SELECT Name FROM Morphology WHERE Id = " + QString::number(original->id())));
    QVERIFY(query->next());
    QCOMPARE(query->value(0).toString(), QString("Renamed"));
}

// Part of a record is not the record: a table that cannot be read stops the
// edit before any dialog opens, and the copy and the deletion likewise.
void ElementEditorTest::unreadableRecordIsNotEdited()
{
    ScriptedPrompt prompt;
    const std::unique_ptr<Morphology> original(Test::saveMorphology(&m_db, "Partial"));
    const int links = m_db.count("Link");
    const int morphologies = m_db.count("Morphology");
    // Renaming Link makes it unreadable to every command below; it is renamed back before the
    // counts are compared.
    QVERIFY(Test::execUnchecked(&m_db, {"ALTER TABLE Link RENAME TO Kept"}));
    MorphologiesWidget tab(&m_db);
    tab.editMorphology(original->id());
    QCOMPARE(tab.copyMorphology(original->id()), 0);
    tab.deleteMorphology(original->id());
    // One refusal each for edit, copy and delete, and no form opened.
    QCOMPARE(prompt.titles(),
             QStringList({"Cannot read database", "Cannot read database", "Cannot read database"}));
    QCOMPARE(prompt.last().text,
             QString("The database could not be read: table Link could not be read. Nothing "
                     "was changed."));
    QVERIFY(Test::execUnchecked(&m_db, {"ALTER TABLE Kept RENAME TO Link"}));
    // Nothing was deleted or copied while the table could not be read.
    QCOMPARE(m_db.count("Morphology"), morphologies);
    QCOMPARE(m_db.count("Link"), links);
}

// The experiment dialog's boxes list whole tables: one that cannot be read
// must not open the dialog offering none of its rows.
void ElementEditorTest::unreadableListIsNotOfferedEmpty_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("publications") << "Publication";
    QTest::newRow("species") << "Species";
    QTest::newRow("treatments") << "Treatment";
}

void ElementEditorTest::unreadableListIsNotOfferedEmpty()
{
    QFETCH(QString, table);
    ScriptedPrompt prompt;
    // Would cancel the form if it opened; the titles show it never does.
    prompt.formAnswers << [](QDialog*) { return int(QDialog::Rejected); };
    const int experiments = m_db.count("Experiment");
    // The table is renamed through the same connection the tab then reads.
    QVERIFY(Test::execUnchecked(&m_db, {"ALTER TABLE " + table + " RENAME TO Kept"}));
    ExperimentsWidget tab(&m_db);
    tab.newExperiment();
    QCOMPARE(prompt.titles(), QStringList{"Cannot read database"});
    QCOMPARE(prompt.last().text, "The database could not be read: table " + table +
                                     " could not be read. Nothing was changed.");
    QVERIFY(Test::execUnchecked(&m_db, {"ALTER TABLE Kept RENAME TO " + table}));
    QCOMPARE(m_db.count("Experiment"), experiments);
}

// Choosing a species lists its category's manipulations; when they cannot be
// read the user is told, and nothing can be picked from an empty box.
void ElementEditorTest::unreadableManipulationsAreNotNone()
{
    ScriptedPrompt prompt;
    bool pickable = true;
    prompt.formAnswers << [&pickable](QDialog* dialog) {
        auto* form = static_cast<ExperimentForm*>(dialog);
        // Choosing a species reads its category's manipulations, which fails on the renamed table.
        choose(form->speciesBox(), "Axolotl");
        // The manipulation choice is disabled, so nothing can be picked from the empty box.
        pickable = form->manipulationGroup()->isEnabled();
        return int(QDialog::Rejected);
    };
    QVERIFY(Test::execUnchecked(&m_db, {"ALTER TABLE Manipulation RENAME TO Kept"}));
    ExperimentsWidget tab(&m_db);
    tab.newExperiment();
    // Renamed back before the checks so the library is whole again.
    QVERIFY(Test::execUnchecked(&m_db, {"ALTER TABLE Kept RENAME TO Manipulation"}));
    // The form opens first, because manipulations are read only once a species is chosen; the read
    // error follows.
    QCOMPARE(prompt.titles(), QStringList({"New experiment", "Cannot read database"}));
    QCOMPARE(prompt.last().text, QString("The database could not be read: table Manipulation "
                                         "could not be read. Nothing was changed."));
    QVERIFY(!pickable);
}

#include "ElementEditorTest.moc"
