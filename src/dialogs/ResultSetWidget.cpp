/*
 * Edits one result set in a group box whose count, period and aggregated-data controls write
 * straight into the ResultSet record. Each resultant morphology gets a ResultantMorphologyWidget
 * in a side frame, whose layout is rebuilt after every add or remove. Morphology changes are
 * relayed both ways, up from any child and down to all children, with m_passing stopping the echo.
 * Copy, Remove and New are only announced by signal for the enclosing list to handle, and validate
 * checks frequencies and stored morphologies.
 */
#include "ResultSetWidget.h"

#include "Category.h"
#include "DB.h"
#include "DatabaseMessages.h"
#include "Experiment.h"
#include "Morphology.h"
#include "Prompt.h"
#include "ResultSet.h"
#include "ResultSetRules.h"
#include "ResultantMorphology.h"
#include "ResultantMorphologyWidget.h"
#include "Species.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Tessora {

namespace {
// 0 is the least N and means unknown, so a count of 0 itself cannot be entered.
constexpr int UnknownNum = 0;
// -1 is the least period and means unknown; numChanged and regPeriodChanged map these least values
// back to an empty optional.
constexpr double UnknownPeriod = -1.0;
} // namespace

ResultSetWidget::ResultSetWidget(ResultSet* resultSet, int titleIndex, DB* db, QWidget* parent)
    : QGroupBox(parent), m_resultSet(resultSet), m_db(db),
      m_ambiguousBox(new QCheckBox(tr("Aggregated data"), this)),
      m_numBox(new SpinBoxNoWheel(this)), m_periodBox(new DoubleSpinBoxNoWheel(this)),
      m_morphologyFrame(new QFrame(this)), m_addButton(new QPushButton(tr("Add morph."), this)),
      m_removeButton(new QPushButton(tr("Remove"), this)),
      m_copyButton(new QPushButton(tr("Copy"), this)), m_newButton(new QPushButton(tr("New"), this))
{
    setTitleIndex(titleIndex);
    m_ambiguousBox->setToolTip(tr("Original paper reported aggregated data"));
    m_ambiguousBox->setChecked(resultSet->ambiguous());
    // The least value of each box stands for "unknown" and shows empty; a
    // stored unknown stays unknown unless the user sets a value.
    m_numBox->setRange(UnknownNum, 100000);
    m_numBox->setSpecialValueText(QStringLiteral(" "));
    // A new set holds N = 0: it starts at 1, and the record takes what the
    // user sees, or a save would store another N.
    if (resultSet->id() == 0 && resultSet->num() == 0)
        resultSet->setNum(1);
    // An unknown N is shown as 0, which displays as the blank special text.
    m_numBox->setValue(resultSet->num().value_or(UnknownNum));
    m_periodBox->setRange(UnknownPeriod, 100000.0);
    m_periodBox->setSpecialValueText(QStringLiteral(" "));
    m_periodBox->setValue(resultSet->regenPeriod().value_or(UnknownPeriod));
    m_morphologyFrame->setFrameShape(QFrame::NoFrame);
    auto* numLabel = new QLabel(tr("N:"), this);
    numLabel->setBuddy(m_numBox);
    auto* periodLabel = new QLabel(tr("Reg. period (d):"), this);
    periodLabel->setBuddy(m_periodBox);

    auto* column = new QVBoxLayout;
    column->addWidget(numLabel);
    column->addWidget(m_numBox);
    column->addSpacing(5);
    column->addWidget(periodLabel);
    column->addWidget(m_periodBox);
    column->addSpacing(5);
    column->addWidget(m_ambiguousBox);
    column->addSpacing(5);
    column->addWidget(m_addButton);
    column->addSpacing(5);
    column->addStretch();
    column->addWidget(m_removeButton);
    column->addWidget(m_copyButton);
    column->addWidget(m_newButton);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(column);
    layout->addWidget(m_morphologyFrame, 1);

    // Children are added in display order, so frequencies 0.2, 0.5, 0.3 show as 0.5, 0.3, 0.2.
    for (ResultantMorphology* entry :
         ResultSetRules::displayOrder(resultSet->resultantMorphologies()))
        addWidget(entry);
    layOutMorphologies();

    // Connected only after the boxes hold their stored values, so filling them in never writes
    // back into the record.
    connect(m_numBox, &QSpinBox::valueChanged, this, &ResultSetWidget::numChanged);
    connect(m_periodBox, &QDoubleSpinBox::valueChanged, this, &ResultSetWidget::regPeriodChanged);
    connect(m_ambiguousBox, &QCheckBox::stateChanged, this, &ResultSetWidget::ambiguousChanged);
    connect(m_addButton, &QPushButton::clicked, this, &ResultSetWidget::addResultantMorphology);
    connect(m_removeButton, &QPushButton::clicked, this, &ResultSetWidget::removeResultSet);
    connect(m_copyButton, &QPushButton::clicked, this, &ResultSetWidget::copyResultSet);
    // Clicking New emits this widget's own newResultSet signal, and the enclosing list creates the
    // set.
    connect(m_newButton, &QPushButton::clicked, this, &ResultSetWidget::newResultSet);
}

void ResultSetWidget::setTitleIndex(int titleIndex)
{
    QString title = tr("Result set");
    if (titleIndex >= 0)
        title += QLatin1Char(' ') + QChar(65 + titleIndex);
    setTitle(title);
}

ResultantMorphologyWidget* ResultSetWidget::addWidget(ResultantMorphology* entry)
{
    // The widget is created in the frame but not laid out; callers then run layOutMorphologies.
    auto* widget = new ResultantMorphologyWidget(entry, m_db, m_morphologyFrame);
    // Connected both ways, so changes from the set reach this child and the child's own changes
    // come up to the set.
    connect(this, &ResultSetWidget::morphologyChanged, widget,
            &ResultantMorphologyWidget::morphologyHasChanged);
    connect(widget, &ResultantMorphologyWidget::morphologyChanged, this,
            &ResultSetWidget::morphologyHasChanged);
    connect(widget, &ResultantMorphologyWidget::removeMe, this,
            &ResultSetWidget::removeResultantMorphology);
    m_morphologyWidgets.append(widget);
    return widget;
}

void ResultSetWidget::layOutMorphologies()
{
    // Deleting the old layout leaves its widgets alive in the frame. A widget can hold only one
    // layout, so the new one can be installed only after this deletion.
    delete m_morphologyFrame->layout();
    auto* layout = new QHBoxLayout(m_morphologyFrame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    for (ResultantMorphologyWidget* widget : std::as_const(m_morphologyWidgets))
        layout->addWidget(widget);
    // A trailing stretch keeps the entries packed at the left.
    layout->addStretch(1);
}

void ResultSetWidget::morphologyHasChanged(int morphologyId)
{
    if (m_passing)
        return;
    // A change from a child goes up to the list of sets, which sends it back to every set, this
    // one included. m_passing stops that return trip here, because the first emit has already
    // reached this set's children.
    m_passing = true;
    emit morphologyChanged(morphologyId);
    m_passing = false;
}

void ResultSetWidget::numChanged(int value)
{
    // 0 stores unknown, and any other value is stored as it is.
    m_resultSet->setNum(value == UnknownNum ? std::nullopt : std::optional<int>(value));
}

void ResultSetWidget::regPeriodChanged(double value)
{
    // The bottom of the range, -1, stores unknown.
    m_resultSet->setRegenPeriod(value <= UnknownPeriod ? std::nullopt
                                                       : std::optional<double>(value));
}

void ResultSetWidget::ambiguousChanged(int value)
{
    // stateChanged gives 0 for unchecked and a nonzero state otherwise.
    m_resultSet->setAmbiguous(value != 0);
}

void ResultSetWidget::copyResultSet()
{
    emit copyMe(this);
}

void ResultSetWidget::removeResultSet()
{
    emit removeMe(this);
}

void ResultSetWidget::addResultantMorphology()
{
    const Species* species = m_resultSet->experiment()->species();
    // Cleared first so that readFailed below reports only this call's reads: the default
    // morphology and the new widget's list of morphologies.
    m_db->clearReadFailure();
    Morphology* morphology = defaultMorphology(species ? species->category() : nullptr, m_db);
    // The entry joins the record before the read check, so a failure is undone through
    // removeResultantMorphology, which also lays out the frame again.
    ResultantMorphologyWidget* widget = addWidget(m_resultSet->addResultantMorphology(morphology));
    // An entry whose morphologies could not be read would offer none to pick.
    if (m_db->readFailed()) {
        DatabaseMessages::reportFailedRead(this, m_db);
        removeResultantMorphology(widget);
        return;
    }
    layOutMorphologies();
}

void ResultSetWidget::removeResultantMorphology(ResultantMorphologyWidget* resMorWidget)
{
    // The record's entry is removed while the widget that refers to it is still alive.
    m_resultSet->removeResultantMorphology(resMorWidget->resultantMorphology());
    m_morphologyWidgets.removeOne(resMorWidget);
    // Its own Remove button is still being clicked.
    resMorWidget->hide();
    // The widget is hidden at once but deleted only when control returns to the event loop.
    resMorWidget->deleteLater();
    layOutMorphologies();
}

// In a category without a "Wild Type" morphology a resultant morphology starts
// from a new, nameless one, which would be stored as such.
bool ResultSetWidget::allMorphologiesStored()
{
    for (const ResultantMorphologyWidget* widget : std::as_const(m_morphologyWidgets)) {
        // A morphology counts as stored only if it has a positive id; a missing morphology fails
        // as well.
        const Morphology* morphology = widget->resultantMorphology()->morphology();
        if (morphology && morphology->id() > 0)
            continue;
        Prompt::instance()->message(
            this, Prompt::Icon::Warning, tr("Morphology not stored"),
            tr("A resultant morphology of this result set has no stored morphology. Please, "
               "choose a morphology of the category for it, or create one with New."),
            QMessageBox::Ok);
        // Only the first unstored entry is reported, and its list takes focus.
        widget->morphologyBox()->setFocus();
        return false;
    }
    return true;
}

bool ResultSetWidget::validate()
{
    QList<double> frequencies;
    // Frequencies are taken in the displayed order.
    for (const ResultantMorphologyWidget* widget : std::as_const(m_morphologyWidgets))
        frequencies.append(widget->resultantMorphology()->frequency());
    const ResultSetRules::Fault fault = ResultSetRules::check(frequencies);
    if (fault == ResultSetRules::Fault::None)
        return allMorphologiesStored();
    if (fault == ResultSetRules::Fault::NoMorphology)
        Prompt::instance()->message(
            this, Prompt::Icon::Warning, tr("No morphology defined"),
            tr("The resultant  morphologies of a result set cannot be left blank. Please, "
               "specify the resultant morphologies for the result set."),
            QMessageBox::Ok);
    else
        Prompt::instance()->message(
            this, Prompt::Icon::Warning, tr("Wrong frequencies"),
            tr("The frequencies of the resultant morphologies of a result set should sum 1. "
               "Please, adjust the frequencies to sum 1."),
            QMessageBox::Ok);
    // Both faults leave the focus on Add morph., the button that supplies entries.
    m_addButton->setFocus();
    return false;
}

} // namespace Tessora
