#pragma once

#include "NoWheel.h"

#include <QGroupBox>

class QLabel;
class QPushButton;

namespace Tessora {

class DB;
class ListModel;
class Morphology;
class MorphologyView;
class ResultantMorphology;

// One morphology of a result set: chosen among the morphologies of the
// experiment's category and drawn as a cartoon, with its frequency. Edit, Copy
// and New open the morphology dialog; a morphology accepted there is saved at
// once, and morphologyChanged tells every other widget of the results.
class ResultantMorphologyWidget : public QGroupBox
{
    Q_OBJECT

public:
    ResultantMorphologyWidget(ResultantMorphology* resultantMorphology, DB* db,
                              QWidget* parent = nullptr);

    ResultantMorphology* resultantMorphology() const { return m_resultantMorphology; }
    ComboBoxNoWheel* morphologyBox() const { return m_morphologyBox; }
    DoubleSpinBoxNoWheel* frequencyBox() const { return m_frequencyBox; }
    MorphologyView* view() const { return m_view; }

signals:
    void morphologyChanged(int morphologyId);
    void removeMe(Tessora::ResultantMorphologyWidget* widget);

public slots:
    void morphologyHasChanged(int morphologyId);

private slots:
    void freqChanged(double value);
    void editMorphology();
    void copyMorphology();
    void newMorphology();
    void morphologyComboBoxChanged(int index);
    void removeResultantMorphology();

private:
    // The morphology of the box's current row, loaded; null when none.
    Morphology* loadCurrent() const;
    // Runs the morphology dialog on morphology (owned from here on); when it
    // is accepted and saved, the record takes it and the others are told.
    void runDialog(Morphology* morphology);
    // The record takes morphology (owned), and the view shows it.
    void showMorphology(Morphology* morphology);
    void selectRecordsRow();

    DB* m_db;
    ResultantMorphology* m_resultantMorphology;
    ListModel* m_model;
    ComboBoxNoWheel* m_morphologyBox;
    QLabel* m_frequencyLabel;
    DoubleSpinBoxNoWheel* m_frequencyBox;
    MorphologyView* m_view;
    QPushButton* m_editButton;
    QPushButton* m_copyButton;
    QPushButton* m_newButton;
    QPushButton* m_removeButton;
    // True while the widget itself moves the box or tells the others.
    bool m_updating = false;
};

} // namespace Tessora
