/*
 * Shows an experiment's result sets as a column of ResultSetWidgets inside a resizable scroll
 * area. The constructor adds the sets in display order, while sets from New or Copy are appended
 * at the end and scrolled to after a short delay. Every add or remove rebuilds the column layout
 * and the titles, and if the list is empty at that point it gets a fresh set from the experiment.
 * Morphology changes from any set are passed to all sets, guarded by m_passing, and validate
 * checks each set before comparing their periods.
 */
#include "ResultSetsWidget.h"

#include "Experiment.h"
#include "Prompt.h"
#include "ResultSet.h"
#include "ResultSetRules.h"
#include "ResultSetWidget.h"

#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace Tessora {

namespace {

// Time for the new set's layout to settle before the scroll bar knows its end.
constexpr int ScrollDelayMs = 100;

} // namespace

ResultSetsWidget::ResultSetsWidget(Experiment* experiment, DB* db, QWidget* parent)
    : QScrollArea(parent), m_db(db), m_experiment(experiment), m_inner(new QWidget(this))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    for (ResultSet* resultSet : ResultSetRules::displayOrder(experiment->resultSets()))
        addWidget(resultSet);
    // Builds the layout and titles before the inner widget is handed to the scroll area.
    updateResultsWidgets();
    setWidget(m_inner);
}

ResultSetWidget* ResultSetsWidget::addWidget(ResultSet* resultSet)
{
    // Starts untitled; updateResultsWidgets assigns the letters.
    auto* widget = new ResultSetWidget(resultSet, -1, m_db, m_inner);
    connect(this, &ResultSetsWidget::morphologyChanged, widget,
            &ResultSetWidget::morphologyHasChanged);
    connect(widget, &ResultSetWidget::morphologyChanged, this,
            &ResultSetsWidget::morphologyHasChanged);
    connect(widget, &ResultSetWidget::copyMe, this, &ResultSetsWidget::copyResultSet);
    connect(widget, &ResultSetWidget::removeMe, this, &ResultSetsWidget::removeResultSet);
    connect(widget, &ResultSetWidget::newResultSet, this, &ResultSetsWidget::newResultSet);
    m_widgets.append(widget);
    return widget;
}

void ResultSetsWidget::updateResultsWidgets()
{
    delete m_inner->layout();
    if (m_widgets.isEmpty()) {
        // With no set left, a new one is added. appendResultSet calls back here with one widget,
        // so this recursion ends after one step.
        appendResultSet(m_experiment->addResultSet());
        return;
    }
    auto* layout = new QVBoxLayout(m_inner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    for (ResultSetWidget* widget : std::as_const(m_widgets)) {
        // A single set gets the plain title; with more, each is lettered by position, so after
        // removing B from A, B, C the rest become A and B.
        widget->setTitleIndex(m_widgets.size() == 1 ? -1 : int(m_widgets.indexOf(widget)));
        layout->addWidget(widget);
    }
}

void ResultSetsWidget::appendResultSet(ResultSet* resultSet)
{
    addWidget(resultSet);
    updateResultsWidgets();
    // New sets always go to the end rather than into period order, so the view is scrolled there.
    QTimer::singleShot(ScrollDelayMs, this, &ResultSetsWidget::scrollToBottom);
}

void ResultSetsWidget::newResultSet()
{
    appendResultSet(m_experiment->addResultSet());
}

void ResultSetsWidget::copyResultSet(ResultSetWidget* resultSetWidget)
{
    // The experiment copies the set's record, and the copy is appended like a new set.
    appendResultSet(m_experiment->addResultSetCopy(*resultSetWidget->resultSet()));
}

void ResultSetsWidget::dropWidget(ResultSetWidget* widget)
{
    // Removes the record from the experiment first, while the widget still refers to it.
    m_experiment->removeResultSet(widget->resultSet());
    m_widgets.removeOne(widget);
    // Its own Remove button may still be being clicked.
    widget->hide();
    widget->deleteLater();
}

void ResultSetsWidget::removeResultSet(ResultSetWidget* resultSetWidget)
{
    dropWidget(resultSetWidget);
    updateResultsWidgets();
}

void ResultSetsWidget::removeAllResultSets()
{
    // Drops sets from the end until none is left, and the rebuild then adds one empty set.
    while (!m_widgets.isEmpty())
        dropWidget(m_widgets.last());
    updateResultsWidgets();
}

void ResultSetsWidget::scrollToBottom()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void ResultSetsWidget::morphologyHasChanged(int morphologyId)
{
    if (m_passing)
        return;
    m_passing = true;
    // The first emit reaches every set. Each set that is not already passing the change on sends
    // it back up, and those echoes stop here.
    emit morphologyChanged(morphologyId);
    m_passing = false;
}

bool ResultSetsWidget::validate()
{
    if (m_widgets.isEmpty()) {
        Prompt::instance()->message(this, Prompt::Icon::Warning, tr("No results defined"),
                                    tr("The results of an experiment cannot be left blank. "
                                       "Please, specify the results for the experiment."),
                                    QMessageBox::Ok);
        return false;
    }
    QList<double> periods;
    for (ResultSetWidget* widget : std::as_const(m_widgets)) {
        // Each set's own checks come first, so its frequency or morphology warning comes before
        // any period warning.
        if (!widget->validate())
            return false;
        // Two unknown periods are not known to be the same.
        if (const std::optional<double> period = widget->resultSet()->regenPeriod())
            periods.append(*period);
        // The check runs after each append, so only the set just added can be the duplicate:
        // periods 7, unknown, 7 fail at the third set.
        if (ResultSetRules::firstDuplicatedPeriod(periods) >= 0) {
            Prompt::instance()->message(
                this, Prompt::Icon::Warning, tr("Regeneration period duplicated"),
                tr("Two result sets cannot have the same regeneration period. Please, specify "
                   "different regeneration periods for every  result set."),
                QMessageBox::Ok);
            return false;
        }
    }
    return true;
}

} // namespace Tessora
