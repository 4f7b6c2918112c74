#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Tessora {

class DB;
class Experiment;
class ExperimentTreatmentsWidget;
class ListModel;
class Manipulation;
class ManipulationView;
class Publication;
class ResultSetsWidget;
class Species;

// The dialog in which an experiment is entered: its name, publication,
// species, treatments, the manipulation performed (one of the species'
// category) and its result sets. It edits the experiment in place and never
// saves it; the caller does once it is accepted. Publications, species,
// manipulations, treatments and morphologies accepted in the dialogs opened
// from here are saved at once, whatever becomes of the experiment.
class ExperimentForm : public QDialog
{
    Q_OBJECT

public:
    ExperimentForm(Experiment* experiment, DB* db, QWidget* parent);
    ~ExperimentForm() override;

    // Cancel and the window's close button: when the experiment differs from
    // what was opened, only once the user agrees to discard the changes.
    void reject() override;

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QLabel* publicationLink() const { return m_publicationLink; }
    QComboBox* publicationBox() const { return m_publicationBox; }
    QComboBox* speciesBox() const { return m_speciesBox; }
    ExperimentTreatmentsWidget* treatmentsWidget() const { return m_treatmentsWidget; }
    QGroupBox* manipulationGroup() const { return m_manipulationGroup; }
    QComboBox* manipulationBox() const { return m_manipulationBox; }
    ManipulationView* manipulationView() const { return m_manipulationView; }
    ResultSetsWidget* resultSetsWidget() const { return m_resultSetsWidget; }

public slots:
    // A morphology was saved somewhere in the dialog: the piece is drawn anew.
    void morphologyHasChanged(int morphologyId);

private slots:
    void nameChanged();
    void publicationComboChanged(int index);
    void editPublication();
    void newPublication();
    void speciesComboChanged(int index);
    void editSpecies();
    void newSpecies();
    void manipulationComboChanged(int index);
    void editActionsManipulation();
    void copyActionsManipulation();
    void newActionsManipulation();
    void formAccepted();

protected:
    // Escape does not close the dialog: too much typing would go with it.
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLayout* createLayout();
    void connectWidgets();
    void showPublicationLink();
    // The box lists its model anew and shows the row of id; its slot stays out.
    void reselect(QComboBox* box, ListModel* model, int id);
    // Each runs its dialog on the record (owned from here on) until it is
    // saved or cancelled; a saved one becomes the experiment's.
    void runPublicationDialog(Publication* publication);
    void runSpeciesDialog(Species* species);
    void runManipulationDialog(Manipulation* manipulation);
    // The experiment takes species (owned); another category lists its
    // manipulations and drops the manipulation and the results.
    void applySpecies(Species* species);
    // The experiment takes manipulation (owned) and the view shows it.
    void showManipulation(Manipulation* manipulation);
    void refuse(QWidget* field, const QString& title, const QString& text);

    QDialogButtonBox* m_buttonBox;
    QLineEdit* m_nameEdit;
    QString m_storedName;
    // The experiment as it was opened, to tell whether Cancel loses anything.
    std::unique_ptr<Experiment> m_opened;
    QLabel* m_publicationLink;
    QComboBox* m_publicationBox;
    QPushButton* m_editPublicationButton;
    QPushButton* m_newPublicationButton;
    QComboBox* m_speciesBox;
    QPushButton* m_editSpeciesButton;
    QPushButton* m_newSpeciesButton;
    ExperimentTreatmentsWidget* m_treatmentsWidget;
    QGroupBox* m_manipulationGroup;
    QComboBox* m_manipulationBox;
    ManipulationView* m_manipulationView;
    QPushButton* m_editManipulationButton;
    QPushButton* m_copyManipulationButton;
    QPushButton* m_newManipulationButton;
    ResultSetsWidget* m_resultSetsWidget;
    DB* m_db;
    ListModel* m_publicationModel;
    ListModel* m_speciesModel;
    // None while the experiment has no species.
    ListModel* m_manipulationModel = nullptr;
    Experiment* m_experiment;
    // True while the dialog itself refills or moves a box: the box's own
    // slot must not take the row it passes through for the user's choice.
    bool m_updating = false;
};

} // namespace Tessora
