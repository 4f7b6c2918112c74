/*
 * Edits one resultant morphology through a combo box of the category's morphologies from a SQL
 * query model, a frequency box and a picture of the chosen morphology. Picking a row loads that
 * morphology into the record and the view. Edit, Copy and New open a morphology form; once it
 * saves, the widget refreshes the list, selects the saved row and announces its id through
 * morphologyChanged. m_updating marks the times the widget changes the list or its selection
 * itself, so the combo box signal and echoed change notices are ignored then.
 */
#include "ResultantMorphologyWidget.h"

#include "Category.h"
#include "DB.h"
#include "Experiment.h"
#include "FormSaver.h"
#include "ListKind.h"
#include "Morphology.h"
#include "MorphologyForm.h"
#include "MorphologyView.h"
#include "ResultSet.h"
#include "ResultantMorphology.h"
#include "Species.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QVBoxLayout>
#include <memory>

namespace Tessora {

namespace {

// The list model's column of the morphology's name.
constexpr int NameColumn = 2;

// Yields 0 when the experiment has no species or its species has no category.
int categoryOf(const ResultantMorphology* entry)
{
    const Species* species = entry->resultSet()->experiment()->species();
    return species && species->category() ? species->category()->id() : 0;
}

} // namespace

ResultantMorphologyWidget::ResultantMorphologyWidget(ResultantMorphology* resultantMorphology,
                                                     DB* db, QWidget* parent)
    : QGroupBox(parent), m_db(db), m_resultantMorphology(resultantMorphology),
      m_model(db->tableModelWhere(QStringLiteral("Morphology"), QStringLiteral("Category"),
                                  categoryOf(resultantMorphology))),
      m_morphologyBox(new ComboBoxNoWheel(this)), m_frequencyLabel(new QLabel(tr("Frequency:"))),
      m_frequencyBox(new DoubleSpinBoxNoWheel(this)), m_view(new MorphologyView(this)),
      m_editButton(new QPushButton(tr("Edit"), this)),
      m_copyButton(new QPushButton(tr("Copy"), this)),
      m_newButton(new QPushButton(tr("New"), this)),
      m_removeButton(new QPushButton(tr("Remove"), this))
{
    // Parented to the widget so the model is deleted along with it.
    m_model->setParent(this);
    m_view->setFillsView(true);
    m_morphologyBox->setModel(m_model);
    m_morphologyBox->setModelColumn(NameColumn);
    m_morphologyBox->setMinimumContentsLength(5);
    m_frequencyBox->setDecimals(3);
    // A frequency is a share between 0 and 1, set to three decimals in steps of 0.05.
    m_frequencyBox->setRange(0.0, 1.0);
    m_frequencyBox->setSingleStep(0.05);
    m_frequencyBox->setValue(resultantMorphology->frequency());
    m_frequencyLabel->setBuddy(m_frequencyBox);
    m_view->setMinimumHeight(100);
    // Selects the record's row before the signals are connected, so the combo box does not load
    // the morphology again now.
    selectRecordsRow();
    if (resultantMorphology->morphology())
        m_view->setMorphology(resultantMorphology->morphology());

    auto* column = new QVBoxLayout;
    column->addWidget(m_editButton);
    column->addWidget(m_copyButton);
    column->addWidget(m_newButton);
    column->addStretch();
    column->addWidget(m_frequencyLabel);
    column->addWidget(m_frequencyBox);
    column->addWidget(m_removeButton);
    auto* row = new QHBoxLayout;
    row->addWidget(m_view, 1);
    row->addLayout(column);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_morphologyBox);
    layout->addLayout(row);

    connect(m_morphologyBox, &QComboBox::currentIndexChanged, this,
            &ResultantMorphologyWidget::morphologyComboBoxChanged);
    connect(m_frequencyBox, &QDoubleSpinBox::valueChanged, this,
            &ResultantMorphologyWidget::freqChanged);
    connect(m_editButton, &QPushButton::clicked, this, &ResultantMorphologyWidget::editMorphology);
    connect(m_copyButton, &QPushButton::clicked, this, &ResultantMorphologyWidget::copyMorphology);
    connect(m_newButton, &QPushButton::clicked, this, &ResultantMorphologyWidget::newMorphology);
    connect(m_removeButton, &QPushButton::clicked, this,
            &ResultantMorphologyWidget::removeResultantMorphology);
}

void ResultantMorphologyWidget::selectRecordsRow()
{
    const Morphology* morphology = m_resultantMorphology->morphology();
    // Saves and restores the flag instead of clearing it, so an outer m_updating section stays in
    // force while the index change would otherwise run morphologyComboBoxChanged.
    const bool updating = std::exchange(m_updating, true);
    m_morphologyBox->setCurrentIndex(morphology ? DB::rowOfId(m_model, morphology->id()) : -1);
    m_updating = updating;
}

void ResultantMorphologyWidget::showMorphology(Morphology* morphology)
{
    m_view->clear();
    m_resultantMorphology->setMorphology(morphology);
    m_view->setMorphology(morphology);
}

void ResultantMorphologyWidget::morphologyHasChanged(int morphologyId)
{
    if (m_updating)
        return;
    // Refreshing the model can move the combo box's index, and the flag keeps that move from
    // loading a morphology.
    m_updating = true;
    m_db->refreshModel(m_model);
    m_updating = false;
    // The record's row is then selected again in the refreshed list.
    selectRecordsRow();
    const Morphology* current = m_resultantMorphology->morphology();
    // The morphology is read again only when the changed one is this entry's own. For example, if
    // id 12 is edited elsewhere while this entry shows 12, the picture then shows the stored
    // version.
    if (current && current->id() == morphologyId)
        showMorphology(new Morphology(morphologyId, m_db));
}

void ResultantMorphologyWidget::morphologyComboBoxChanged(int index)
{
    // An index of -1 arrives when the list is emptied or reset.
    if (index < 0 || m_updating)
        return;
    const int id = DB::idAtRow(m_model, index);
    const Morphology* current = m_resultantMorphology->morphology();
    // Reselecting the morphology the record already holds loads nothing.
    if (!current || current->id() != id)
        showMorphology(new Morphology(id, m_db));
}

void ResultantMorphologyWidget::freqChanged(double value)
{
    m_resultantMorphology->setFrequency(value);
}

Morphology* ResultantMorphologyWidget::loadCurrent() const
{
    const int row = m_morphologyBox->currentIndex();
    // Returns a new morphology that the caller owns, or null when no row is selected.
    return row < 0 ? nullptr : new Morphology(DB::idAtRow(m_model, row), m_db);
}

void ResultantMorphologyWidget::editMorphology()
{
    if (Morphology* morphology = loadCurrent())
        runDialog(morphology);
}

void ResultantMorphologyWidget::copyMorphology()
{
    const std::unique_ptr<Morphology> loaded(loadCurrent());
    if (!loaded)
        return;
    // Named as the list's Copy names it.
    runDialog(static_cast<Morphology*>(
        ListKind::at(ListKind::Morphologies).copyRecord(*loaded).release()));
}

void ResultantMorphologyWidget::newMorphology()
{
    const Morphology* current = m_resultantMorphology->morphology();
    // The new morphology takes the category of the entry's current morphology, or none when the
    // entry has no morphology.
    runDialog(new Morphology(current ? current->category() : nullptr));
}

void ResultantMorphologyWidget::runDialog(Morphology* morphology)
{
    // Takes ownership, so the morphology is freed here unless the form saves it.
    std::unique_ptr<Morphology> edited(morphology);
    const int id =
        FormSaver::saveFromForm<MorphologyForm>(edited, m_db, this, "morphology", "Morphology");
    // An id of 0 means the form stored nothing.
    if (id == 0)
        return;
    // The saved morphology goes into the record and the view.
    showMorphology(edited.release());
    m_updating = true;
    m_db->refreshModel(m_model);
    m_morphologyBox->setCurrentIndex(DB::rowOfId(m_model, id));
    // Emitted while m_updating is still set, so when the set relays the change back down to this
    // widget, its morphologyHasChanged returns at once.
    emit morphologyChanged(id);
    m_updating = false;
}

void ResultantMorphologyWidget::removeResultantMorphology()
{
    // The enclosing set removes both the entry and this widget.
    emit removeMe(this);
}

} // namespace Tessora
