#include "PublicationForm.h"

#include "DB.h"
#include "DialogGeometry.h"
#include "Prompt.h"
#include "Publication.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

namespace Tessora {

namespace {

const char* const SettingsGroup = "PublicationForm";
// The year box shows this, with an empty text, for a year not known.
constexpr int UnknownYear = 0;

} // namespace

PublicationForm::PublicationForm(Publication* publication, DB* db, QWidget* parent)
    : QDialog(parent), m_publication(publication), m_db(db)
{
    setWindowTitle(publication->id() > 0 ? tr("Edit publication") : tr("New publication"));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_titleEdit = new QLineEdit(publication->title(), this);
    if (publication->id() > 0)
        m_storedTitle = publication->title();
    m_urlEdit = new QLineEdit(publication->url().value_or(QString()), this);
    m_yearBox = new QSpinBox(this);
    m_yearBox->setRange(UnknownYear, 9999);
    m_yearBox->setSpecialValueText(QStringLiteral(" "));
    connect(m_yearBox, &QSpinBox::valueChanged, this, &PublicationForm::yearChanged);
    {
        // Showing the year (or its nearest bound) is not an edit of it.
        const QSignalBlocker quiet(m_yearBox);
        m_yearBox->setValue(publication->year().value_or(UnknownYear));
    }

    auto* layout = new QFormLayout(this);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    layout->addRow(tr("&Title:"), m_titleEdit);
    layout->addRow(tr("&URL:"), m_urlEdit);
    layout->addRow(tr("&Year:"), m_yearBox);
    layout->addRow(m_buttonBox);

    connect(m_titleEdit, &QLineEdit::editingFinished, this, &PublicationForm::titleChanged);
    connect(m_urlEdit, &QLineEdit::editingFinished, this, &PublicationForm::urlChanged);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &PublicationForm::formAccepted);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &PublicationForm::reject);
    DialogGeometry::restore(this, SettingsGroup, QSize(300, 128));
}

PublicationForm::~PublicationForm()
{
    DialogGeometry::save(this, SettingsGroup);
    // A dialog destroyed while shown hides in QDialog's destructor, after this
    // class's members are gone; the fields would then report their lost focus
    // to a half-destroyed form.
    m_titleEdit->disconnect(this);
    m_urlEdit->disconnect(this);
}

void PublicationForm::titleChanged()
{
    m_publication->setTitle(m_titleEdit->text());
}

void PublicationForm::urlChanged()
{
    // Leaving the field of an unknown address untouched keeps it unknown.
    if (m_urlEdit->text() != m_publication->url().value_or(QString()))
        m_publication->setUrl(m_urlEdit->text());
}

void PublicationForm::yearChanged(int year)
{
    m_publication->setYear(year == UnknownYear ? std::nullopt : std::optional<int>(year));
}

void PublicationForm::formAccepted()
{
    // OK may be pressed while a field still has the focus.
    titleChanged();
    urlChanged();
    const QString title = m_publication->title();
    if (title.isEmpty()) {
        refuse(tr("Title is empty"), tr("The title of a publication cannot be left blank. Please, "
                                        "specify a title for the publication."));
        return;
    }
    if (m_publication->id() > 0 && title == m_storedTitle) {
        accept();
        return;
    }
    if (m_db->exists(QStringLiteral("Publication"), QStringLiteral("Title"), title)) {
        refuse(tr("Publication with same title found"),
               tr("The database already contains a publication with the same title. Please, "
                  "specify a different title for this publication."));
        return;
    }
    accept();
}

void PublicationForm::refuse(const QString& title, const QString& text)
{
    Prompt::instance()->message(this, Prompt::Icon::Warning, title, text, QMessageBox::Ok);
    m_titleEdit->setFocus();
}

} // namespace Tessora
