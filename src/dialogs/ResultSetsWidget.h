#pragma once

#include <QList>
#include <QScrollArea>

namespace Tessora {

class DB;
class Experiment;
class ResultSet;
class ResultSetWidget;

// The results of an experiment: a scrolling column of result sets, ordered
// by regeneration period, always at least one. Result sets are added, copied
// and removed here, and all of them are checked before the experiment
// dialog accepts.
class ResultSetsWidget : public QScrollArea
{
    Q_OBJECT

public:
    ResultSetsWidget(Experiment* experiment, DB* db, QWidget* parent = nullptr);

    const QList<ResultSetWidget*>& resultSetWidgets() const { return m_widgets; }
    // Each set valid and no regeneration period twice; warns at the first
    // failure.
    bool validate();
    // Used when the experiment changes category: one new empty result set
    // is left.
    void removeAllResultSets();

signals:
    void morphologyChanged(int morphologyId);

public slots:
    void morphologyHasChanged(int morphologyId);

private slots:
    void newResultSet();
    void copyResultSet(Tessora::ResultSetWidget* resultSetWidget);
    void removeResultSet(Tessora::ResultSetWidget* resultSetWidget);
    void updateResultsWidgets();
    void scrollToBottom();

private:
    ResultSetWidget* addWidget(ResultSet* resultSet);
    // Appends the new set's widget and shows it.
    void appendResultSet(ResultSet* resultSet);
    void dropWidget(ResultSetWidget* widget);

    DB* m_db;
    Experiment* m_experiment;
    QList<ResultSetWidget*> m_widgets;
    QWidget* m_inner;
    // True while a morphology change is passed on, so that it goes round once.
    bool m_passing = false;
};

} // namespace Tessora
