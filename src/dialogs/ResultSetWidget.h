#pragma once

#include "NoWheel.h"

#include <QGroupBox>
#include <QList>

class QCheckBox;
class QFrame;
class QPushButton;

namespace Tessora {

class DB;
class ResultSet;
class ResultantMorphology;
class ResultantMorphologyWidget;

// One result set of an experiment: its count, its regeneration period, the
// aggregated-data flag and a row of its resultant morphologies, listed by
// decreasing frequency. Every change goes into the record at once.
class ResultSetWidget : public QGroupBox
{
    Q_OBJECT

public:
    // titleIndex < 0 gives the plain title, 0, 1, ... the letters A, B, ...
    ResultSetWidget(ResultSet* resultSet, int titleIndex, DB* db, QWidget* parent = nullptr);

    ResultSet* resultSet() const { return m_resultSet; }
    const QList<ResultantMorphologyWidget*>& resultantMorphologyWidgets() const
    {
        return m_morphologyWidgets;
    }
    SpinBoxNoWheel* numBox() const { return m_numBox; }
    DoubleSpinBoxNoWheel* periodBox() const { return m_periodBox; }
    QCheckBox* ambiguousBox() const { return m_ambiguousBox; }
    QPushButton* addMorphologyButton() const { return m_addButton; }

    void setTitleIndex(int titleIndex);
    // Warns and focuses "Add morph." when the set has no resultant morphology
    // or its frequencies do not sum to 1.
    bool validate();

signals:
    void morphologyChanged(int morphologyId);
    void copyMe(Tessora::ResultSetWidget* widget);
    void removeMe(Tessora::ResultSetWidget* widget);
    void newResultSet();

public slots:
    void morphologyHasChanged(int morphologyId);

private slots:
    void numChanged(int value);
    void regPeriodChanged(double value);
    void ambiguousChanged(int value);
    void copyResultSet();
    void removeResultSet();
    void addResultantMorphology();
    void removeResultantMorphology(Tessora::ResultantMorphologyWidget* resMorWidget);

private:
    ResultantMorphologyWidget* addWidget(ResultantMorphology* entry);
    void layOutMorphologies();
    bool allMorphologiesStored();

    ResultSet* m_resultSet;
    DB* m_db;
    QCheckBox* m_ambiguousBox;
    SpinBoxNoWheel* m_numBox;
    DoubleSpinBoxNoWheel* m_periodBox;
    QFrame* m_morphologyFrame;
    QPushButton* m_addButton;
    QPushButton* m_removeButton;
    QPushButton* m_copyButton;
    QPushButton* m_newButton;
    QList<ResultantMorphologyWidget*> m_morphologyWidgets;
    // True while a morphology change is passed on, so that it goes round once.
    bool m_passing = false;
};

} // namespace Tessora
