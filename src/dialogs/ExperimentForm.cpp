/*
 * Dialog that edits an experiment. Its name, publication, species and manipulation are chosen in
 * combo boxes backed by SQL table models, and its treatments and result sets come from two
 * embedded widgets. A copy taken on opening lets cancel tell whether anything changed. The
 * m_updating flag marks refills and selections made by code, so the combo slots ignore them. A
 * species of another category replaces the manipulation model and drops the manipulation and all
 * result sets. Edit and New buttons run sub-forms through FormSaver, then refill the box and
 * select the saved id. OK checks the required fields, name uniqueness and the result sets.
 */
#include "ExperimentForm.h"

#include "Catalogue.h"
#include "Category.h"
#include "DB.h"
#include "DatabaseMessages.h"
#include "DialogGeometry.h"
#include "Experiment.h"
#include "ExperimentTreatmentsWidget.h"
#include "FormSaver.h"
#include "ListKind.h"
#include "Manipulation.h"
#include "ManipulationForm.h"
#include "ManipulationView.h"
#include "Prompt.h"
#include "Publication.h"
#include "PublicationForm.h"
#include "ResultSetsWidget.h"
#include "Species.h"
#include "SpeciesForm.h"
#include "WebLink.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QVBoxLayout>
#include <memory>

namespace Tessora {

namespace {

// Group under which the dialog's geometry is saved and restored.
const char* const SettingsGroup = "ExperimentForm";
// The list models' columns shown in the boxes.
constexpr int TitleColumn = 1;
constexpr int NameColumn = 2;

// A null model gives an empty box; the manipulation box starts that way and then takes a
// placeholder item.
QComboBox* listBox(QSqlQueryModel* model, int column)
{
    auto* box = new QComboBox;
    if (model) {
        box->setModel(model);
        box->setModelColumn(column);
    }
    box->setMinimumContentsLength(5);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // A narrow box cuts long entries (a publication's authors and title): the
    // tooltip shows the whole.
    QObject::connect(box, &QComboBox::currentTextChanged, box, &QWidget::setToolTip);
    return box;
}

// Returns 0 when there is no species or it has no category; the result filters manipulations and
// compares the categories of two species.
int categoryId(const Species* species)
{
    return species && species->category() ? species->category()->id() : 0;
}

// Returns 0 for a null record, so "nothing set" compares unequal to any stored id taken from a
// model.
template <class Record> int idOf(const Record* record)
{
    return record ? record->id() : 0;
}

} // namespace

// The publication and species models come from the database and are parented to the dialog, so
// they are deleted with it.
ExperimentForm::ExperimentForm(Experiment* experiment, DB* db, QWidget* parent)
    : QDialog(parent), m_db(db),
      m_publicationModel(db->tableModel(QStringLiteral("Publication"), QStringLiteral("Title"))),
      m_speciesModel(db->tableModel(QStringLiteral("Species"), QStringLiteral("Name"))),
      m_experiment(experiment)
{
    setWindowFlags(windowFlags() | Qt::Window);
    // An id above 0 means the experiment is stored; 0 or less means it is new.
    setWindowTitle(experiment->id() > 0 ? tr("Edit experiment") : tr("New experiment"));
    m_publicationModel->setParent(this);
    m_speciesModel->setParent(this);
    // The stored name is kept only for stored experiments, so that formAccepted lets one keep its
    // own name.
    if (experiment->id() > 0)
        m_storedName = experiment->name();
    // The copy is taken before any edit; reject compares the experiment with it.
    m_opened = std::make_unique<Experiment>(*experiment, true);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_nameEdit = new QLineEdit(experiment->name());
    m_publicationLink = new QLabel;
    m_publicationLink->setTextFormat(Qt::RichText);
    m_publicationBox = listBox(m_publicationModel, TitleColumn);
    m_speciesBox = listBox(m_speciesModel, NameColumn);
    m_treatmentsWidget = new ExperimentTreatmentsWidget(experiment, db);
    m_manipulationGroup = new QGroupBox(tr("Manipulation"));
    // Manipulations exist only once a species is known, filtered by the species' category id.
    if (experiment->species())
        m_manipulationModel =
            db->tableModelWhere(QStringLiteral("Manipulation"), QStringLiteral("Category"),
                                categoryId(experiment->species()));
    m_manipulationBox = listBox(m_manipulationModel, NameColumn);
    if (m_manipulationModel)
        m_manipulationModel->setParent(this);
    m_manipulationView = new ManipulationView;
    m_manipulationView->setMinimumWidth(50);
    m_resultSetsWidget = new ResultSetsWidget(experiment, db);

    m_updating = true;
    // These selections are made before connectWidgets runs, so no change slot sees them.
    m_publicationBox->setCurrentIndex(
        DB::rowOfId(m_publicationModel, idOf(experiment->publication())));
    m_speciesBox->setCurrentIndex(DB::rowOfId(m_speciesModel, idOf(experiment->species())));
    if (m_manipulationModel) {
        m_manipulationBox->setCurrentIndex(
            DB::rowOfId(m_manipulationModel, idOf(experiment->manipulation())));
        if (experiment->manipulation())
            m_manipulationView->setManipulation(experiment->manipulation());
    } else {
        // Without a species, the box shows one placeholder item, and the manipulation group and
        // result sets stay disabled until applySpecies enables them.
        m_manipulationBox->addItem(tr("Select species first"));
        m_manipulationGroup->setEnabled(false);
        m_resultSetsWidget->setEnabled(false);
    }
    m_updating = false;
    showPublicationLink();

    // createLayout creates the Edit, Copy and New buttons, so connectWidgets must run after it.
    setLayout(createLayout());
    connectWidgets();
    DialogGeometry::restore(this, SettingsGroup, QSize(1000, 800));
}

ExperimentForm::~ExperimentForm()
{
    // Saved here, while the dialog's widgets still exist.
    DialogGeometry::save(this, SettingsGroup);
    // A dialog destroyed while shown hides in QDialog's destructor, after this
    // class's members are gone; the name field would then report its lost
    // focus to a half-destroyed form.
    m_nameEdit->disconnect(this);
}

QLayout* ExperimentForm::createLayout()
{
    const auto buttonRow = [](QComboBox* box, QPushButton* edit, QPushButton* add) {
        auto* row = new QHBoxLayout;
        row->addWidget(box, 1);
        row->addWidget(edit);
        row->addWidget(add);
        return row;
    };
    m_editPublicationButton = new QPushButton(tr("Edit"));
    m_newPublicationButton = new QPushButton(tr("New"));
    m_editSpeciesButton = new QPushButton(tr("Edit"));
    m_newSpeciesButton = new QPushButton(tr("New"));
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(tr("Name:"), m_nameEdit);
    // The publication row's label is the link label itself, so the row title opens the
    // publication's address.
    form->addRow(m_publicationLink,
                 buttonRow(m_publicationBox, m_editPublicationButton, m_newPublicationButton));
    form->addRow(tr("Species:"), buttonRow(m_speciesBox, m_editSpeciesButton, m_newSpeciesButton));
    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(m_treatmentsWidget, 1);

    m_editManipulationButton = new QPushButton(tr("Edit"));
    m_copyManipulationButton = new QPushButton(tr("Copy"));
    m_newManipulationButton = new QPushButton(tr("New"));
    auto* manipulationButtons = new QVBoxLayout;
    manipulationButtons->addStretch();
    manipulationButtons->addWidget(m_editManipulationButton);
    manipulationButtons->addWidget(m_copyManipulationButton);
    manipulationButtons->addWidget(m_newManipulationButton);
    auto* piece = new QHBoxLayout;
    piece->addWidget(m_manipulationView);
    piece->addLayout(manipulationButtons);
    auto* manipulation = new QVBoxLayout(m_manipulationGroup);
    manipulation->addWidget(m_manipulationBox);
    manipulation->addLayout(piece);

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(m_manipulationGroup);
    auto* layout = new QVBoxLayout;
    layout->addLayout(top, 1);
    // The stretch factors 1 and 10 give most of the height to the result sets.
    layout->addWidget(m_resultSetsWidget, 10);
    layout->addWidget(m_buttonBox);
    return layout;
}

void ExperimentForm::connectWidgets()
{
    // The name is copied into the experiment on editingFinished, not on every keystroke; reject
    // and formAccepted copy it as well for a name still being typed.
    connect(m_nameEdit, &QLineEdit::editingFinished, this, &ExperimentForm::nameChanged);
    // Addresses from a library file reach the desktop only as web addresses.
    connect(m_publicationLink, &QLabel::linkActivated, this,
            [](const QString& link) { WebLink::open(link); });
    connect(m_publicationBox, &QComboBox::currentIndexChanged, this,
            &ExperimentForm::publicationComboChanged);
    connect(m_speciesBox, &QComboBox::currentIndexChanged, this,
            &ExperimentForm::speciesComboChanged);
    connect(m_manipulationBox, &QComboBox::currentIndexChanged, this,
            &ExperimentForm::manipulationComboChanged);
    connect(m_editPublicationButton, &QPushButton::clicked, this, &ExperimentForm::editPublication);
    connect(m_newPublicationButton, &QPushButton::clicked, this, &ExperimentForm::newPublication);
    connect(m_editSpeciesButton, &QPushButton::clicked, this, &ExperimentForm::editSpecies);
    connect(m_newSpeciesButton, &QPushButton::clicked, this, &ExperimentForm::newSpecies);
    connect(m_editManipulationButton, &QPushButton::clicked, this,
            &ExperimentForm::editActionsManipulation);
    connect(m_copyManipulationButton, &QPushButton::clicked, this,
            &ExperimentForm::copyActionsManipulation);
    connect(m_newManipulationButton, &QPushButton::clicked, this,
            &ExperimentForm::newActionsManipulation);
    connect(m_resultSetsWidget, &ResultSetsWidget::morphologyChanged, this,
            &ExperimentForm::morphologyHasChanged);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &ExperimentForm::formAccepted);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &ExperimentForm::reject);
}

// With no publication or no address, the link's href is empty; escaping keeps quotes in an address
// from ending the attribute.
void ExperimentForm::showPublicationLink()
{
    const Publication* publication = m_experiment->publication();
    const QString url = publication ? publication->url().value_or(QString()) : QString();
    m_publicationLink->setText(tr("<a href=\"%1\">Publication</a>:").arg(url.toHtmlEscaped()));
}

// Refills a box and selects an id with m_updating set, so the combo slots do not run. The read
// failure is cleared first, so the failure reported afterwards comes from this refresh only.
void ExperimentForm::reselect(QComboBox* box, QSqlQueryModel* model, int id)
{
    m_updating = true;
    m_db->clearReadFailure();
    m_db->refreshModel(model);
    box->setCurrentIndex(DB::rowOfId(model, id));
    m_updating = false;
    if (m_db->readFailed())
        DatabaseMessages::reportFailedRead(this, m_db);
}

void ExperimentForm::reject()
{
    // A name typed but not yet confirmed is a change too.
    nameChanged();
    // Closes at once when the experiment equals the copy taken on opening; otherwise it closes
    // only if the user agrees to discard.
    if (m_experiment->isEqual(*m_opened) || Prompt::instance()->discardChanges(this, windowTitle()))
        QDialog::reject();
}

void ExperimentForm::nameChanged()
{
    m_experiment->setName(m_nameEdit->text());
}

void ExperimentForm::publicationComboChanged(int index)
{
    // Index -1 comes from an emptied or reset box.
    if (index < 0 || m_updating)
        return;
    const int id = DB::idAtRow(m_publicationModel, index);
    // Choosing the publication already set creates no new object.
    if (idOf(m_experiment->publication()) == id)
        return;
    m_experiment->setPublication(new Publication(id, m_db));
    showPublicationLink();
}

void ExperimentForm::editPublication()
{
    // Row -1 means nothing is selected, and then there is nothing to edit.
    const int row = m_publicationBox->currentIndex();
    if (row >= 0)
        runPublicationDialog(new Publication(DB::idAtRow(m_publicationModel, row), m_db));
}

void ExperimentForm::newPublication()
{
    runPublicationDialog(new Publication);
}

// Takes ownership of the publication; the unique_ptr frees it unless it is released into the
// experiment. A zero id means nothing was saved.
void ExperimentForm::runPublicationDialog(Publication* publication)
{
    std::unique_ptr<Publication> edited(publication);
    const int id =
        FormSaver::saveFromForm<PublicationForm>(edited, m_db, this, "publication", "Publication");
    if (id == 0) {
        // Someone else may have changed the publications meanwhile (a
        // reload showed it): the box shows what is stored now.
        reselect(m_publicationBox, m_publicationModel, idOf(m_experiment->publication()));
        return;
    }
    // The refill selects the saved row under m_updating, so the experiment gets the edited object
    // directly and not a reloaded one.
    reselect(m_publicationBox, m_publicationModel, id);
    m_experiment->setPublication(edited.release());
    showPublicationLink();
}

void ExperimentForm::speciesComboChanged(int index)
{
    if (index < 0 || m_updating)
        return;
    const int id = DB::idAtRow(m_speciesModel, index);
    if (idOf(m_experiment->species()) != id)
        applySpecies(new Species(id, m_db));
}

void ExperimentForm::editSpecies()
{
    const int row = m_speciesBox->currentIndex();
    if (row >= 0)
        runSpeciesDialog(new Species(DB::idAtRow(m_speciesModel, row), m_db));
}

void ExperimentForm::newSpecies()
{
    // A new species starts in the catalogue's first category, or with none when there are no
    // categories.
    runSpeciesDialog(new Species(Catalogue::categories().value(0)));
}

void ExperimentForm::runSpeciesDialog(Species* species)
{
    std::unique_ptr<Species> edited(species);
    const int id = FormSaver::saveFromForm<SpeciesForm>(edited, m_db, this, "species", "Species");
    if (id == 0) {
        // As for publications: the box shows what is stored now.
        reselect(m_speciesBox, m_speciesModel, idOf(m_experiment->species()));
        return;
    }
    // Refilling the box passes through other rows, maybe of other
    // categories: only the species the user accepted counts.
    reselect(m_speciesBox, m_speciesModel, id);
    applySpecies(edited.release());
}

void ExperimentForm::applySpecies(Species* species)
{
    // The manipulation list changes only when there was no species or the category differs.
    // Species of category 3 replacing one of category 3 keeps the manipulation and result sets;
    // one of category 5 gets a new model.
    if (!m_experiment->species() || categoryId(species) != categoryId(m_experiment->species())) {
        // The old model is deleted only after the box has switched to the new one, since the box
        // still uses it until then.
        QSqlQueryModel* previous = m_manipulationModel;
        m_db->clearReadFailure();
        m_manipulationModel = m_db->tableModelWhere(
            QStringLiteral("Manipulation"), QStringLiteral("Category"), categoryId(species));
        m_manipulationModel->setParent(this);
        m_updating = true;
        m_manipulationBox->setModel(m_manipulationModel);
        m_manipulationBox->setModelColumn(NameColumn);
        m_manipulationBox->setCurrentIndex(-1);
        m_updating = false;
        delete previous;
        m_manipulationView->clear();
        // The manipulation belonged to the old category, so it is dropped together with the result
        // sets.
        m_experiment->setManipulation(nullptr);
        m_resultSetsWidget->removeAllResultSets();
    }
    m_experiment->setSpecies(species);
    // Manipulations that could not be read are not "none of this category".
    const bool readable = !m_db->readFailed();
    if (!readable)
        DatabaseMessages::reportFailedRead(this, m_db);
    // This is also what first enables the group and result sets that the constructor disabled when
    // there was no species.
    m_manipulationGroup->setEnabled(readable);
    m_resultSetsWidget->setEnabled(readable);
}

void ExperimentForm::manipulationComboChanged(int index)
{
    if (index < 0 || m_updating)
        return;
    const int id = DB::idAtRow(m_manipulationModel, index);
    if (idOf(m_experiment->manipulation()) != id)
        showManipulation(new Manipulation(id, m_db));
}

void ExperimentForm::showManipulation(Manipulation* manipulation)
{
    // The view is cleared before the new manipulation is set and shown.
    m_manipulationView->clear();
    m_experiment->setManipulation(manipulation);
    m_manipulationView->setManipulation(manipulation);
}

void ExperimentForm::editActionsManipulation()
{
    const int row = m_manipulationBox->currentIndex();
    if (m_manipulationModel && row >= 0)
        runManipulationDialog(new Manipulation(DB::idAtRow(m_manipulationModel, row), m_db));
}

void ExperimentForm::copyActionsManipulation()
{
    const int row = m_manipulationBox->currentIndex();
    if (!m_manipulationModel || row < 0)
        return;
    // copyRecord returns an owning pointer to a general record, cast to Manipulation; release
    // hands ownership to runManipulationDialog.
    const Manipulation loaded(DB::idAtRow(m_manipulationModel, row), m_db);
    // Named as the list's Copy names it.
    runManipulationDialog(static_cast<Manipulation*>(
        ListKind::at(ListKind::Manipulations).copyRecord(loaded).release()));
}

void ExperimentForm::newActionsManipulation()
{
    // New needs a species, whose category goes to the new manipulation; without one the button
    // does nothing.
    if (const Species* species = m_experiment->species())
        runManipulationDialog(new Manipulation(m_db, species->category()));
}

void ExperimentForm::runManipulationDialog(Manipulation* manipulation)
{
    std::unique_ptr<Manipulation> edited(manipulation);
    // The hook forwards morphology edits made inside the manipulation form to the result sets
    // while the form is open.
    const int id = FormSaver::saveFromForm<ManipulationForm>(
        edited, m_db, this, "manipulation", "Manipulation", [this](ManipulationForm* form) {
            connect(form, &ManipulationForm::morphologyChanged, m_resultSetsWidget,
                    &ResultSetsWidget::morphologyHasChanged);
        });
    // Unlike the publication and species dialogs, a form that saved nothing leaves the box as it
    // is.
    if (id == 0)
        return;
    reselect(m_manipulationBox, m_manipulationModel, id);
    showManipulation(edited.release());
}

void ExperimentForm::morphologyHasChanged(int)
{
    const Manipulation* current = m_experiment->manipulation();
    if (m_manipulationBox->currentIndex() < 0 || !current)
        return;
    // A morphology change may alter the shown manipulation, so it is reloaded by id and shown
    // afresh; the signal's argument is not needed.
    showManipulation(new Manipulation(current->id(), m_db));
}

void ExperimentForm::keyPressEvent(QKeyEvent* e)
{
    // Escape is accepted and dropped, so that key never closes the form.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Shows the warning and then puts the focus on the field to correct.
void ExperimentForm::refuse(QWidget* field, const QString& title, const QString& text)
{
    Prompt::instance()->message(this, Prompt::Icon::Warning, title, text, QMessageBox::Ok);
    field->setFocus();
}

void ExperimentForm::formAccepted()
{
    // OK may be pressed while the name field still has the focus.
    nameChanged();
    const QString name = m_experiment->name();
    // The checks run in order (manipulation, publication, species, empty name, duplicate name,
    // result sets), and only the first failure is shown. A stored experiment keeping its stored
    // name skips the lookup, which would find the experiment itself. A new or renamed experiment
    // must not match any stored name. The dialog accepts only when the result sets validate.
    if (!m_experiment->manipulation())
        refuse(m_manipulationBox, tr("Manipulation is empty"),
               tr("The manipulation of an experiment cannot be left blank. Please, specify a "
                  "manipulation for the experiment."));
    else if (!m_experiment->publication())
        refuse(m_publicationBox, tr("Publication is empty"),
               tr("The publication of an experiment cannot be left blank. Please, specify a "
                  "publication for the experiment."));
    else if (!m_experiment->species())
        refuse(m_speciesBox, tr("Species is empty"),
               tr("The species of an experiment cannot be left blank. Please, specify a species "
                  "for the experiment."));
    else if (name.isEmpty())
        refuse(m_nameEdit, tr("Name is empty"),
               tr("The name of an experiment cannot be left blank. Please, specify a name for "
                  "this experiment."));
    else if (!(m_experiment->id() > 0 && name == m_storedName) &&
             m_db->exists(QStringLiteral("Experiment"), QStringLiteral("Name"), name))
        refuse(m_nameEdit, tr("Experiment with same name found"),
               tr("The database already contains an experiment with the same name. Please, "
                  "specify a different name for this experiment."));
    else if (m_resultSetsWidget->validate())
        accept();
}

} // namespace Tessora
