/*
 * Builds the morphology dialog: a RecordFormHeader with the category, the name and an undo
 * history, then a splitter with the graph editor and the cartoon view over the same Morphology,
 * then Ok and Cancel. The graph view's undo stack holds every edit. Its signMorphologyChanged
 * refreshes the cartoon and the name field, so an undone rename shows in the field. The typed name
 * reaches the morphology when editing finishes, or when reject or formAccepted force it, and each
 * rename is recorded on that stack. Ok accepts only once the header approves both the name and the
 * geometry. Sizes are restored on construction and saved on destruction.
 */
#include "MorphologyForm.h"

#include "DB.h"
#include "DialogGeometry.h"
#include "GeometryLimits.h"
#include "MorphoGraphView.h"
#include "Morphology.h"
#include "MorphologyView.h"
#include "Prompt.h"
#include "RecordFormHeader.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace Tessora {

namespace {

const char* const SettingsGroup = "MorphologyForm";

} // namespace

MorphologyForm::MorphologyForm(Morphology* morphology, DB* db, QWidget* parent)
    : QDialog(parent, Qt::Window), m_morphology(morphology), m_db(db)
{
    resize(800, 700);
    // Only a stored morphology (Id above 0) keeps its opening name. formAccepted uses that name to
    // let an unchanged name skip the duplicate check.
    if (m_morphology->id() > 0) {
        setWindowTitle(tr("Edit morphology"));
        m_openingName = m_morphology->name();
    } else {
        setWindowTitle(tr("New morphology"));
    }

    m_header =
        std::make_unique<RecordFormHeader>(this, m_morphology->category(), m_morphology->name());
    m_nameEdit = m_header->nameEdit();
    connect(m_nameEdit, &QLineEdit::editingFinished, this, &MorphologyForm::nameChanged);
    m_graphView = new MorphoGraphView(m_morphology, this);
    m_cartoonView = new MorphologyView(m_morphology, this);
    connect(m_graphView, &MorphoGraphView::signMorphologyChanged, m_cartoonView,
            &MorphologyView::morphologyChanged);
    connect(m_graphView, &MorphoGraphView::signMorphologyChanged, this, &MorphologyForm::showName);
    // The header's undo and redo buttons drive the graph view's stack, so a rename and a graph
    // edit share one history.
    m_header->addHistory(m_graphView->undoStack());

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    connect(buttons, &QDialogButtonBox::accepted, this, &MorphologyForm::formAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_splitter = new QSplitter(Qt::Horizontal);
    // With opaque resizing off, the panes resize only when the handle is released, so the graph
    // and the cartoon are not redrawn during the drag.
    m_splitter->setOpaqueResize(false);
    m_splitter->addWidget(m_graphView);
    m_splitter->addWidget(m_cartoonView);
    m_splitter->setSizes({100, 100});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_header->row());
    layout->addSpacing(10);
    layout->addWidget(m_splitter);
    layout->addSpacing(10);
    layout->addWidget(buttons);

    // This runs after the splitter exists, because the saved splitter sizes are restored too. The
    // 800x700 size is passed as the fallback.
    readSettings();
}

MorphologyForm::~MorphologyForm()
{
    // Sizes are saved while m_splitter still exists.
    writeSettings();
    // A dialog destroyed while shown hides in QDialog's destructor, after this
    // class's members are gone; the name field would then report its lost
    // focus to a half-destroyed form.
    m_nameEdit->disconnect(this);
}

QLineEdit* MorphologyForm::nameEdit() const
{
    return m_nameEdit;
}

QToolButton* MorphologyForm::undoButton() const
{
    return m_header->undoButton();
}

QToolButton* MorphologyForm::redoButton() const
{
    return m_header->redoButton();
}

void MorphologyForm::readSettings()
{
    DialogGeometry::restore(this, SettingsGroup, size(), m_splitter);
}

void MorphologyForm::writeSettings()
{
    DialogGeometry::save(this, SettingsGroup, m_splitter);
}

void MorphologyForm::reject()
{
    // A name typed but not yet confirmed is an edit too.
    nameChanged();
    if (m_header->mayClose())
        QDialog::reject();
}

void MorphologyForm::nameChanged()
{
    // An unchanged text returns early, so a focus loss without an edit, or the forced calls from
    // reject and formAccepted, put nothing on the undo stack.
    if (m_nameEdit->text() == m_morphology->name())
        return;
    m_morphology->setName(m_nameEdit->text());
    // The name is set first, so the recorded step captures the new name.
    m_graphView->recordEdit(tr("Rename"));
}

void MorphologyForm::showName()
{
    // Setting the text only when it differs leaves the field's cursor alone during ordinary graph
    // edits.
    if (m_nameEdit->text() != m_morphology->name())
        m_nameEdit->setText(m_morphology->name());
}

void MorphologyForm::formAccepted()
{
    // The edit reports its text when it loses focus; Ok may come first.
    nameChanged();
    const QString name = m_morphology->name();
    const RecordFormHeader::NameTexts texts{
        tr("The name of a morphology cannot be left blank. Please, specify a name for the "
           "morphology."),
        tr("Morphology with same name found"),
        tr("The database already contains a morphology with the same name in this category. "
           "Please, specify a different name for this morphology.")};
    // The fifth argument lets a stored morphology keep its opening name without being refused as a
    // duplicate of itself. The geometry is checked only once the name passes, because && stops at
    // the first refusal.
    if (m_header->acceptsName(m_db, "Morphology", m_morphology->category(), name,
                              m_morphology->id() > 0 && name == m_openingName, texts) &&
        m_header->acceptsGeometry(GeometryLimits::problems(*m_morphology)))
        accept();
}

void MorphologyForm::cancelForm()
{
    Prompt::instance()->message(this, Prompt::Icon::Warning,
                                tr("Edition of wildtype morphology  disabled"),
                                tr("The wildtype morphologies cannot be edited."), QMessageBox::Ok);
    close();
}

} // namespace Tessora
