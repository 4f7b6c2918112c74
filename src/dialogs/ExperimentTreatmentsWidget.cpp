/*
 * Fills the Treatments box from the experiment's records and keeps the two in step. Each row pairs
 * a combo box over the catalogue model with a start cell and an end cell, and two hashes lead from
 * the combo box and from each time item back to the row's record. Edits in a row write straight
 * into that record. m_updating is raised around every change the widget makes itself, so the combo
 * and item slots act only on what the user does. Renamed and new treatments are saved through
 * FormSaver, then copied into the matching rows, and the combo boxes are refilled.
 */
#include "ExperimentTreatmentsWidget.h"

#include "DB.h"
#include "Experiment.h"
#include "ExperimentTreatment.h"
#include "FormSaver.h"
#include "ListModel.h"
#include "Prompt.h"
#include "Treatment.h"
#include "UniqueNamePrompt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace Tessora {

namespace {

// The list model's column of the treatment's name.
constexpr int NameColumn = 1;
constexpr int StartColumn = 1;
constexpr int EndColumn = 2;

} // namespace

ExperimentTreatmentsWidget::ExperimentTreatmentsWidget(Experiment* experiment, DB* db,
                                                       QWidget* parent)
    : QGroupBox(tr("Treatments"), parent), m_experiment(experiment),
      m_table(new QTableWidget(0, 3, this)), m_addButton(new QPushButton(tr("Add"), this)),
      m_removeButton(new QPushButton(tr("Remove"), this)),
      m_editButton(new QPushButton(tr("Edit"), this)),
      m_newButton(new QPushButton(tr("New"), this)), m_db(db),
      m_model(db->tableModel(QStringLiteral("Treatment"), QStringLiteral("Name")))
{
    // The model becomes a child of the widget, so it is deleted along with it.
    m_model->setParent(this);
    m_table->setHorizontalHeaderLabels({tr("Name"), tr("Start (d)"), tr("End (d)")});
    connect(m_table, &QTableWidget::itemChanged, this, &ExperimentTreatmentsWidget::itemChanged);
    // Rows are added while sorting is still off, so each lands at the row where it is inserted.
    for (ExperimentTreatment* record : experiment->treatments())
        addRow(record);
    m_table->setSortingEnabled(true);
    m_table->resizeColumnsToContents();
    m_table->setColumnWidth(0, 250);
    // Narrow columns for the days, but never narrower than their titles.
    for (const int column : {StartColumn, EndColumn})
        m_table->setColumnWidth(column,
                                qMax(50, m_table->horizontalHeader()->sectionSizeHint(column)));
    m_table->setMinimumSize(50, 100);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_addButton, m_removeButton, m_editButton, m_newButton})
        buttons->addWidget(button);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    connect(m_addButton, &QPushButton::clicked, this, &ExperimentTreatmentsWidget::addTreatment);
    connect(m_removeButton, &QPushButton::clicked, this,
            &ExperimentTreatmentsWidget::removeTreatment);
    connect(m_editButton, &QPushButton::clicked, this, &ExperimentTreatmentsWidget::editTreatment);
    connect(m_newButton, &QPushButton::clicked, this, &ExperimentTreatmentsWidget::newTreatment);
}

QTableWidgetItem* ExperimentTreatmentsWidget::timeItem(ExperimentTreatment* record,
                                                       std::optional<double> time)
{
    // An unknown time is an empty cell.
    auto* item = new QTableWidgetItem;
    if (time)
        item->setData(Qt::EditRole, *time);
    // Both time items of a row map to the same record; itemChanged finds the record through this
    // hash.
    m_itemIndex.insert(item, record);
    return item;
}

void ExperimentTreatmentsWidget::addRow(ExperimentTreatment* record)
{
    auto* combo = new QComboBox;
    combo->setModel(m_model);
    combo->setModelColumn(NameColumn);
    // The row's treatment is selected before the signal is connected, so this first choice reaches
    // no slot.
    combo->setCurrentIndex(DB::rowOfId(m_model, record->treatment()->id()));
    m_comboIndex.insert(combo, record);
    connect(combo, &QComboBox::currentIndexChanged, this,
            &ExperimentTreatmentsWidget::comboChanged);

    // A sorted table would move the row while its cells are set.
    const bool sorted = m_table->isSortingEnabled();
    m_table->setSortingEnabled(false);
    // With the flag up, itemChanged ignores the cells set below instead of taking them for user
    // edits.
    m_updating = true;
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    QTableWidgetItem* start = timeItem(record, record->startTime());
    m_table->setItem(row, StartColumn, start);
    m_table->setItem(row, EndColumn, timeItem(record, record->endTime()));
    m_table->setCellWidget(row, 0, combo);
    m_updating = false;
    m_table->setSortingEnabled(sorted);
    // Once sorting is back on, the row may have moved; row(start) finds where it landed, and that
    // row becomes the current one.
    m_table->setCurrentCell(m_table->row(start), 0);
}

void ExperimentTreatmentsWidget::addTreatment()
{
    if (m_model->rowCount() == 0) {
        Prompt::instance()->message(
            this, Prompt::Icon::Warning, tr("No treatments found in the database"),
            tr("The database contains no treatments. Please, create a new treatment first."),
            QMessageBox::Ok);
        return;
    }
    // A new record starts with the catalogue's first listed treatment; its combo box then offers
    // the others.
    addRow(m_experiment->addTreatment(new Treatment(DB::idAtRow(m_model, 0), m_db)));
}

void ExperimentTreatmentsWidget::removeTreatment()
{
    const int row = m_table->currentRow();
    if (row < 0)
        return;
    // The row's keys leave both hashes before removeRow destroys its items and its combo box, so
    // neither hash keeps pointers to them.
    ExperimentTreatment* record = m_itemIndex.take(m_table->item(row, StartColumn));
    m_itemIndex.remove(m_table->item(row, EndColumn));
    m_comboIndex.remove(static_cast<QComboBox*>(m_table->cellWidget(row, 0)));
    m_table->removeRow(row);
    m_experiment->removeTreatment(record);
}

void ExperimentTreatmentsWidget::comboChanged(int index)
{
    // A negative index comes while a box is emptied or refilled, and refresh raises m_updating
    // while it moves the boxes.
    if (index < 0 || m_updating)
        return;
    ExperimentTreatment* record = m_comboIndex.value(static_cast<QComboBox*>(sender()));
    const int id = DB::idAtRow(m_model, index);
    // Only a real change of Id replaces the record's treatment; picking the row the box already
    // shows changes nothing.
    if (record && id != record->treatment()->id())
        record->setTreatment(new Treatment(id, m_db));
}

void ExperimentTreatmentsWidget::itemChanged(QTableWidgetItem* item)
{
    ExperimentTreatment* record = m_itemIndex.value(item);
    if (m_updating || !record)
        return;
    // A text that is no number counts as day 0, and the cell says so.
    const double time = item->data(Qt::EditRole).toDouble();
    if (item->column() == StartColumn)
        record->setStartTime(time);
    else
        record->setEndTime(time);
    // Writing the number back fires itemChanged again, and the flag stops that second pass.
    // Example: typing abc stores 0 and the cell then shows 0; a cleared cell also gives day 0, not
    // an unknown time.
    m_updating = true;
    item->setData(Qt::EditRole, time);
    m_updating = false;
}

int ExperimentTreatmentsWidget::saveNamed(Treatment* treatment, const QString& title,
                                          const QString& own)
{
    // After a failed save the dialog opens again with the name given.
    return FormSaver::saveEdited(treatment, m_db, this, "treatment", "Treatment", [&] {
        // own is the current name on Edit and empty on New. An empty answer means the prompt was
        // cancelled: the lambda returns false and saveEdited ends with 0.
        const QString name = UniqueNamePrompt::ask(m_db, this, title, QStringLiteral("Treatment"),
                                                   QStringLiteral("Name"), treatment->name(), own,
                                                   UniqueNamePrompt::Retry::StartValue);
        if (name.isEmpty())
            return false;
        treatment->setName(name);
        return true;
    });
}

void ExperimentTreatmentsWidget::editTreatment()
{
    const int row = m_table->currentRow();
    ExperimentTreatment* record =
        row < 0 ? nullptr : m_itemIndex.value(m_table->item(row, StartColumn));
    if (!record)
        return;
    // Renamed on a copy: a cancelled or failed rename leaves the row as it was.
    Treatment renamed(*record->treatment(), true);
    // Only a rename that was saved, with a non-zero Id, goes on to the rows.
    if (saveNamed(&renamed, tr("Edit treatment"), record->treatment()->name()) == 0)
        return;
    // Every record holding this treatment takes the renamed state, then the combo boxes are
    // refilled to show the new name.
    spread(renamed);
    refresh();
}

void ExperimentTreatmentsWidget::newTreatment()
{
    // The unique_ptr frees a cancelled new treatment here; release hands a saved one to the
    // experiment.
    auto created = std::make_unique<Treatment>();
    if (saveNamed(created.get(), tr("New treatment"), QString()) == 0)
        return;
    // The catalogue is reread first, so addRow finds the new treatment's row in the model.
    refresh();
    addRow(m_experiment->addTreatment(created.release()));
}

void ExperimentTreatmentsWidget::spread(const Treatment& treatment)
{
    // Records are matched by Id, because several rows may hold the same treatment.
    for (ExperimentTreatment* record : m_experiment->treatments())
        if (record->treatment()->id() == treatment.id())
            *record->treatment() = treatment;
}

void ExperimentTreatmentsWidget::refresh()
{
    // Refreshing the model resets each combo box's row. With the flag up, comboChanged ignores
    // those moves and the records keep their treatments.
    m_updating = true;
    m_db->refreshModel(m_model);
    for (auto it = m_comboIndex.cbegin(); it != m_comboIndex.cend(); ++it)
        it.key()->setCurrentIndex(DB::rowOfId(m_model, it.value()->treatment()->id()));
    m_updating = false;
}

} // namespace Tessora
