/*
 * Builds the dialog that edits a species' category and name and checks the input on OK. The
 * constructor fills the category box from the catalogue, disables it for a species that has an id
 * and a name, and restores the dialog's geometry, which the destructor saves under the same
 * settings group. formAccepted validates the name and, through refuse, warns and returns to the
 * name field; only once both checks pass does it write category and name into the record and
 * accept.
 */
#include "SpeciesForm.h"

#include "Catalogue.h"
#include "Category.h"
#include "DB.h"
#include "DialogGeometry.h"
#include "Prompt.h"
#include "Species.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>

namespace Tessora {

namespace {

const char* const SettingsGroup = "SpeciesForm";

} // namespace

SpeciesForm::SpeciesForm(Species* species, DB* db, QWidget* parent)
    : QDialog(parent), m_species(species), m_db(db)
{
    // An id above zero marks a species already in the database; zero or below is a new one, as
    // formAccepted also assumes.
    setWindowTitle(species->id() > 0 ? tr("Edit species") : tr("New species"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_categoryBox = new QComboBox(this);
    // Each item's data is the category id, which formAccepted turns back into a category through
    // Catalogue::category.
    for (const Category* category : Catalogue::categories())
        m_categoryBox->addItem(category->name(), category->id());
    // No item is current for a category the registry does not hold.
    m_categoryBox->setCurrentIndex(
        species->category() ? m_categoryBox->findData(species->category()->id()) : -1);
    m_nameEdit = new QLineEdit(species->name(), this);
    // m_storedName stays empty for a new species, so the category box is disabled only when an
    // existing species has a non-empty name.
    if (species->id() > 0)
        m_storedName = species->name();
    // A species keeps its category.
    m_categoryBox->setEnabled(m_storedName.isEmpty());

    auto* layout = new QFormLayout(this);
    layout->addRow(tr("C&ategory:"), m_categoryBox);
    layout->addRow(tr("&Name:"), m_nameEdit);
    layout->addRow(m_buttonBox);

    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &SpeciesForm::formAccepted);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &SpeciesForm::reject);
    DialogGeometry::restore(this, SettingsGroup, sizeHint());
}

SpeciesForm::~SpeciesForm()
{
    DialogGeometry::save(this, SettingsGroup);
}

void SpeciesForm::formAccepted()
{
    // The category is read before the checks but written only after both pass, so a refused OK
    // leaves the record unchanged.
    Category* category = Catalogue::category(m_categoryBox->currentData().toInt());
    const QString name = m_nameEdit->text();
    if (name.isEmpty()) {
        refuse(tr("Name is empty"), tr("The name of a species cannot be left blank. Please, "
                                       "specify a name for the species."));
        return;
    }
    // Only a new species is looked up; the lookup covers the whole Species table, whatever
    // category is chosen.
    if (m_species->id() <= 0 &&
        m_db->exists(QStringLiteral("Species"), QStringLiteral("Name"), name)) {
        refuse(tr("Species with same name found"),
               tr("The database already contains a species with the same name. Please, specify "
                  "a different name for this species."));
        return;
    }
    m_species->setCategory(category);
    m_species->setName(name);
    // Nothing is saved here; accept() only closes the dialog with an accepted result.
    accept();
}

void SpeciesForm::refuse(const QString& title, const QString& text)
{
    Prompt::instance()->message(this, Prompt::Icon::Warning, title, text, QMessageBox::Ok);
    // Focus goes back to the name, the only field either check refuses.
    m_nameEdit->setFocus();
}

} // namespace Tessora
