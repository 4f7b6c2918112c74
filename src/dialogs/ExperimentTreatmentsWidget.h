#pragma once

#include <QGroupBox>
#include <QHash>
#include <optional>

class QComboBox;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace Tessora {

class DB;
class Experiment;
class ExperimentTreatment;
class ListModel;
class Treatment;

// The "Treatments" box of the experiment dialog: one table row per treatment
// given during the experiment, with its start and end day. Rows edit the
// experiment's records in place; treatments renamed or created here are
// saved to the catalogue at once, whatever becomes of the experiment.
class ExperimentTreatmentsWidget : public QGroupBox
{
    Q_OBJECT

public:
    ExperimentTreatmentsWidget(Experiment* experiment, DB* db, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }

private slots:
    void addTreatment();
    void removeTreatment();
    void editTreatment();
    void newTreatment();
    void comboChanged(int index);
    void itemChanged(QTableWidgetItem* item);

private:
    void addRow(ExperimentTreatment* record);
    QTableWidgetItem* timeItem(ExperimentTreatment* record, std::optional<double> time);
    // Asks for a name no other treatment has and saves treatment under it,
    // until saved or cancelled; the saved Id, or 0.
    int saveNamed(Treatment* treatment, const QString& title, const QString& own);
    // Every row holding the treatment's row takes its state, so that saving
    // the experiment writes it back as it is now.
    void spread(const Treatment& treatment);
    // The combo boxes list the catalogue anew and show their rows' treatments.
    void refresh();

    Experiment* m_experiment;
    QHash<QComboBox*, ExperimentTreatment*> m_comboIndex;
    QHash<QTableWidgetItem*, ExperimentTreatment*> m_itemIndex;
    QTableWidget* m_table;
    QPushButton* m_addButton;
    QPushButton* m_removeButton;
    QPushButton* m_editButton;
    QPushButton* m_newButton;
    DB* m_db;
    ListModel* m_model;
    // True while the widget itself fills cells or moves the combo boxes.
    bool m_updating = false;
};

} // namespace Tessora
