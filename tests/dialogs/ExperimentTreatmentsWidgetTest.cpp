/*
 * Qt Test cases that drive an ExperimentTreatmentsWidget over a filled library and check that its
 * table rows, its Add, Remove, Edit and New buttons and its prompts keep the experiment's
 * treatment records and the stored Treatment rows in step. Each test gets a fresh database from
 * init, which fills it through the ListFixture and opens experiment exp10 from it. cleanup tears
 * things down in a fixed order and clears the Catalogue, so no cached rows reach the next test.
 * Tests queue answers on a ScriptedPrompt in place of the user and then read back the titles,
 * texts and initial values of the prompts it recorded.
 */
#include "ExperimentTreatmentsWidget.h"

#include "Catalogue.h"
#include "DB.h"
#include "Experiment.h"
#include "ExperimentTreatment.h"
#include "ListFixture.h"
#include "ModelFixture.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"
#include "Treatment.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <memory>

using namespace Tessora;
using Test::ScriptedPrompt;

namespace {

// Column 0 of each row holds a QComboBox cell widget rather than a text item, so the row's
// treatment is read from that widget's current entry.
QString comboText(QTableWidget* table, int row)
{
    return static_cast<QComboBox*>(table->cellWidget(row, 0))->currentText();
}

// Reads the name straight from the Treatment table, so a check sees what is stored and not what
// any object holds; an id with no row gives an empty QString. The unique_ptr deletes the query
// that exec hands back.
QString treatmentName(DB* db, int id)
{
    const std::unique_ptr<QSqlQuery> query(
        db->exec(QStringLiteral("SELECT Name FROM Treatment WHERE Id = %1").arg(id)));
    return query->next() ? query->value(0).toString() : QString();
}

} // namespace

class ExperimentTreatmentsWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // openFilled opens m_db inside m_dir and fills it with the fixture rows whose ids m_rows
        // then holds, such as exp10, heat and retinoic.
        QVERIFY(m_rows.openFilled(m_db, m_dir));
        m_experiment = std::make_unique<Experiment>(m_rows.exp10, &m_db);
    }

    void cleanup()
    {
        // The experiment, built over m_db, is dropped before the database closes, and the
        // Catalogue is cleared last so its cached rows do not outlive the database.
        m_experiment.reset();
        m_db.close();
        Catalogue::clearCatalogue();
    }

    // The day columns are narrow, but their titles show whole.
    void dayTitlesAreNotCut()
    {
        ExperimentTreatmentsWidget widget(m_experiment.get(), &m_db);
        widget.show();
        // Section sizes are only final once the widget is laid out and shown, so the checks wait
        // for the window to be exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QHeaderView* header = widget.table()->horizontalHeader();
        // Columns 1 and 2 are the start and end day columns. Each must be at least as wide as its
        // size hint and wider than its title's text advance.
        for (const int column : {1, 2}) {
            const QString title = widget.table()->horizontalHeaderItem(column)->text();
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(title));
            QVERIFY(header->sectionSize(column) > header->fontMetrics().horizontalAdvance(title));
        }
    }

    // The stored row, then Add: the first treatment by name, at day 0.
    void rowsShowTheRecords()
    {
        ExperimentTreatmentsWidget widget(m_experiment.get(), &m_db);
        QTableWidget* table = widget.table();
        QCOMPARE(widget.title(), QStringLiteral("Treatments"));
        QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("Start (d)"));
        // exp10 starts with one record: Retinoic acid, whose end time in column 2 is day 3.
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(comboText(table, 0), QStringLiteral("Retinoic acid"));
        QCOMPARE(table->item(0, 2)->data(Qt::EditRole).toDouble(), 3.0);

        QVERIFY(Test::clickOwnButton(&widget, "Add"));
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(m_experiment->treatments().size(), 2);
        ExperimentTreatment* added = m_experiment->treatments().last();
        QCOMPARE(added->treatment()->name(), QStringLiteral("Cold"));
        // The added row becomes the table's current row, which the following edits use.
        QCOMPARE(comboText(table, table->currentRow()), QStringLiteral("Cold"));

        // Typing a time changes the record at once; a text that is no number is day 0.
        const int row = table->currentRow();
        // Column 1 is the start time and column 2 the end time; editing an item's data updates the
        // record without any save step.
        table->item(row, 1)->setData(Qt::EditRole, 4.5);
        QCOMPARE(added->startTime(), std::optional<double>(4.5));
        table->item(row, 2)->setData(Qt::EditRole, QStringLiteral("late"));
        QCOMPARE(added->endTime(), std::optional<double>(0.0));
        // The cell itself is rewritten to 0, so table and record agree.
        QCOMPARE(table->item(row, 2)->data(Qt::EditRole).toDouble(), 0.0);

        // Choosing another treatment in the row.
        auto* combo = static_cast<QComboBox*>(table->cellWidget(row, 0));
        combo->setCurrentIndex(combo->findText(QStringLiteral("Heat")));
        // Picking a combo entry sets the record's treatment to the row with that entry's id.
        QCOMPARE(added->treatment()->id(), m_rows.heat);

        // Remove takes the current row only.
        table->setCurrentCell(-1, -1);
        // With no current cell, Remove leaves both rows.
        QVERIFY(Test::clickOwnButton(&widget, "Remove"));
        QCOMPARE(table->rowCount(), 2);
        table->setCurrentCell(row, 0);
        QVERIFY(Test::clickOwnButton(&widget, "Remove"));
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(m_experiment->treatments().size(), 1);
        QCOMPARE(comboText(table, 0), QStringLiteral("Retinoic acid"));
    }

    void addWithoutCatalogueWarns()
    {
        // A newly created library has no treatments, and a default Experiment has no records.
        DB empty;
        QTemporaryDir dir;
        QVERIFY(Test::openLibrary(empty, Test::createLibrary(dir)));
        Experiment experiment;
        ExperimentTreatmentsWidget widget(&experiment, &empty);
        ScriptedPrompt prompt;
        QVERIFY(Test::clickOwnButton(&widget, "Add"));
        QCOMPARE(prompt.titles(), QStringList{"No treatments found in the database"});
        QCOMPARE(prompt.last().text, QStringLiteral("The database contains no treatments. "
                                                    "Please, create a new treatment first."));
        QCOMPARE(widget.table()->rowCount(), 0);
        QVERIFY(experiment.treatments().isEmpty());
    }

    // A name another treatment holds is refused and the dialog shows the
    // treatment's own name again; keeping that name is no conflict.
    void renameKeepsOwnName()
    {
        ExperimentTreatmentsWidget widget(m_experiment.get(), &m_db);
        ScriptedPrompt prompt;
        // "Heat" belongs to another treatment and is refused. "Retinoic acid" is the row's own
        // name, so it ends the loop without a second warning.
        prompt.stringAnswers << "Heat"
                             << "Retinoic acid";
        const int treatments = m_db.count("Treatment");
        QVERIFY(Test::clickOwnButton(&widget, "Edit"));
        QCOMPARE(prompt.titles(), QStringList({"Edit treatment", "Treatment with same name found",
                                               "Edit treatment"}));
        QCOMPARE(prompt.calls.at(0).text, QStringLiteral("Treatment name:"));
        // The repeated dialog offers the treatment's stored name, not the refused "Heat".
        QCOMPARE(prompt.calls.at(2).initial, QStringLiteral("Retinoic acid"));
        QCOMPARE(prompt.calls.size(), 3);
        QCOMPARE(treatmentName(&m_db, m_rows.retinoic), QStringLiteral("Retinoic acid"));
        // An edit renames in place: the row count of Treatment is unchanged.
        QCOMPARE(m_db.count("Treatment"), treatments);
    }

    // Two rows give the same treatment; renamed through one, both show the
    // new name, and saving the experiment keeps it.
    void renameReachesEveryRow()
    {
        // A second record that uses the same treatment id, so the table opens with two rows.
        m_experiment->addTreatment(new Treatment(m_rows.retinoic, &m_db));
        ExperimentTreatmentsWidget widget(m_experiment.get(), &m_db);
        QTableWidget* table = widget.table();
        ScriptedPrompt prompt;
        prompt.stringAnswers << "RA 100 ug/g";
        // Editing through row 1 renames the shared Treatment row, and row 0's combo must refresh
        // as well.
        table->setCurrentCell(1, 0);
        QVERIFY(Test::clickOwnButton(&widget, "Edit"));
        QCOMPARE(treatmentName(&m_db, m_rows.retinoic), QStringLiteral("RA 100 ug/g"));
        QCOMPARE(comboText(table, 0), QStringLiteral("RA 100 ug/g"));
        QCOMPARE(comboText(table, 1), QStringLiteral("RA 100 ug/g"));
        // Saving the experiment must not write an older copy of the name back over the rename.
        QVERIFY(m_experiment->save(&m_db) > 0);
        QCOMPARE(treatmentName(&m_db, m_rows.retinoic), QStringLiteral("RA 100 ug/g"));
    }

    // New: a refused name brings back an empty dialog; the stored treatment
    // gets a row of its own.
    void newTreatmentIsStoredAndAdded()
    {
        ExperimentTreatmentsWidget widget(m_experiment.get(), &m_db);
        ScriptedPrompt prompt;
        prompt.stringAnswers << "Cold"
                             << "Thyroxine";
        QVERIFY(Test::clickOwnButton(&widget, "New"));
        QCOMPARE(prompt.titles(),
                 QStringList({"New treatment", "Treatment with same name found", "New treatment"}));
        // Unlike Edit, the repeated New dialog starts empty instead of offering the refused
        // "Cold".
        QCOMPARE(prompt.calls.at(2).initial, QString());
        QVERIFY(m_db.exists("Treatment", "Name", "Thyroxine"));
        QCOMPARE(widget.table()->rowCount(), 2);
        QCOMPARE(comboText(widget.table(), widget.table()->currentRow()),
                 QStringLiteral("Thyroxine"));
        QCOMPARE(m_experiment->treatments().last()->treatment()->name(),
                 QStringLiteral("Thyroxine"));
    }

    // A rename the file refuses is reported and asked again with the new
    // name; cancelled then, the row keeps its treatment as it was.
    void failedRenameIsReported()
    {
        ExperimentTreatmentsWidget widget(m_experiment.get(), &m_db);
        ScriptedPrompt prompt;
        prompt.stringAnswers << "RA";
        // query_only makes SQLite refuse every write, so the rename fails. exec's query is deleted
        // at once, and writing is turned back on right after the click so that later checks and
        // cleanup can write.
        delete m_db.exec("PRAGMA query_only = ON");
        QVERIFY(Test::clickOwnButton(&widget, "Edit"));
        delete m_db.exec("PRAGMA query_only = OFF");
        QCOMPARE(prompt.titles(),
                 QStringList({"Edit treatment", "Cannot save treatment", "Edit treatment"}));
        // The repeated dialog offers the refused "RA". Only one answer is queued, so this third
        // prompt ends the loop as cancelled.
        QCOMPARE(prompt.calls.at(2).initial, QStringLiteral("RA"));
        // The stored row, the record's treatment object and the combo all keep the old name.
        QCOMPARE(treatmentName(&m_db, m_rows.retinoic), QStringLiteral("Retinoic acid"));
        QCOMPARE(m_experiment->treatments().first()->treatment()->name(),
                 QStringLiteral("Retinoic acid"));
        QCOMPARE(comboText(widget.table(), 0), QStringLiteral("Retinoic acid"));
    }

private:
    // Members are destroyed in reverse order: the experiment first, then the fixture and the
    // database, and the temporary directory last, after the database that lives in it.
    QTemporaryDir m_dir;
    DB m_db;
    Test::ListFixture m_rows;
    std::unique_ptr<Experiment> m_experiment;
};

// The Q_OBJECT class is declared in this source file, so the .moc include after this line compiles
// moc's output for it here.
TESSORA_TEST_MAIN(ExperimentTreatmentsWidgetTest)
#include "ExperimentTreatmentsWidgetTest.moc"
