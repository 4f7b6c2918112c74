/*
 * Lets a morphology selector choose its morphology from a model of the Morphology rows of one
 * category, shown in a combo box, and opens the morphology dialog to edit, copy or create one.
 * setMorphologyAction binds the selector and moves the combo box to it. A choice in the combo box
 * replaces the selector's morphology. A morphology saved from the dialog refreshes the model
 * before it is handed to the selector. m_updating silences the combo box's handler while the
 * designer moves the box itself. The view and the Edit and Copy buttons follow selectedId, so they
 * act only on a morphology the list holds.
 */
#include "MorphologyActionDesigner.h"

#include "Category.h"
#include "DB.h"
#include "FormSaver.h"
#include "ListKind.h"
#include "Morphology.h"
#include "MorphologyAction.h"
#include "MorphologyForm.h"
#include "MorphologyView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QVBoxLayout>
#include <memory>

namespace Tessora {

namespace {

// The list model's column of the morphology's name.
constexpr int NameColumn = 2;

} // namespace

MorphologyActionDesigner::MorphologyActionDesigner(DB* db, Category* category, QWidget* parent)
    : QWidget(parent), m_db(db), m_category(category),
      m_model(db->tableModelWhere(QStringLiteral("Morphology"), QStringLiteral("Category"),
                                  category ? category->id() : 0))
{
    // Parenting the model to the designer ties the model's lifetime to the designer's.
    m_model->setParent(this);
    m_comboBox = new QComboBox(this);
    m_comboBox->setModel(m_model);
    m_comboBox->setModelColumn(NameColumn);
    m_comboBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_view = new MorphologyView(this);
    m_editButton = new QPushButton(tr("Edit"), this);
    m_copyButton = new QPushButton(tr("Copy"), this);
    m_newButton = new QPushButton(tr("New"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_editButton);
    buttons->addWidget(m_copyButton);
    buttons->addWidget(m_newButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_comboBox);
    layout->addLayout(buttons);
    layout->addWidget(m_view);

    connect(m_editButton, &QPushButton::clicked, this, &MorphologyActionDesigner::editMorphology);
    connect(m_copyButton, &QPushButton::clicked, this, &MorphologyActionDesigner::copyMorphology);
    connect(m_newButton, &QPushButton::clicked, this, &MorphologyActionDesigner::newMorphology);
    connect(m_comboBox, &QComboBox::currentIndexChanged, this,
            &MorphologyActionDesigner::morphologyComboBoxChanged);
}

void MorphologyActionDesigner::setMorphologyAction(MorphologyAction* morphologyAction)
{
    m_action = morphologyAction;
    // A null selector only unbinds: the view keeps what it shows until clear() is called.
    if (!morphologyAction)
        return;
    // Without the flag, morphologyComboBoxChanged would take this move as a user's choice and
    // replace the selector's morphology with a fresh copy.
    m_updating = true;
    m_comboBox->setCurrentIndex(DB::rowOfId(m_model, selectedId()));
    m_updating = false;
    showSelected();
}

void MorphologyActionDesigner::clear()
{
    m_view->clear();
}

// A damaged library may hold a selector without a morphology, or with one
// whose row is missing: only a morphology the list holds counts.
int MorphologyActionDesigner::selectedId() const
{
    const Morphology* morphology = m_action ? m_action->morphology() : nullptr;
    if (!morphology || DB::rowOfId(m_model, morphology->id()) < 0)
        return 0;
    return morphology->id();
}

void MorphologyActionDesigner::showSelected()
{
    const bool stored = selectedId() > 0;
    if (stored)
        m_view->setMorphology(m_action->morphology());
    else
        m_view->clear();
    // Only a stored morphology can be edited or copied.
    m_editButton->setEnabled(stored);
    m_copyButton->setEnabled(stored);
}

void MorphologyActionDesigner::morphologyComboBoxChanged(int newIndex)
{
    if (!m_action || newIndex < 0 || m_updating)
        return;
    const int id = DB::idAtRow(m_model, newIndex);
    // Picking the entry already in use does nothing, so the selector keeps its object and no
    // change is signalled.
    if (id == selectedId())
        return;
    m_action->setMorphology(new Morphology(id, m_db));
    showSelected();
    emit morphologySelectedChanged();
}

void MorphologyActionDesigner::editMorphology()
{
    // The dialog works on a separate object built from the selector's morphology. A cancelled
    // dialog therefore leaves the selector's morphology as it was.
    if (selectedId() > 0)
        runDialog(new Morphology(*m_action->morphology(), true));
}

void MorphologyActionDesigner::copyMorphology()
{
    if (selectedId() <= 0)
        return;
    // Named as the list's Copy names it.
    runDialog(static_cast<Morphology*>(
        ListKind::at(ListKind::Morphologies).copyRecord(*m_action->morphology()).release()));
}

void MorphologyActionDesigner::newMorphology()
{
    // A new morphology belongs to the designer's category. It needs a bound selector, because
    // runDialog hands the result to m_action.
    if (m_action)
        runDialog(new Morphology(m_category));
}

void MorphologyActionDesigner::runDialog(Morphology* morphology)
{
    // If the dialog is cancelled or the save fails (id 0), the unique_ptr deletes the object here.
    std::unique_ptr<Morphology> edited(morphology);
    const int id =
        FormSaver::saveFromForm<MorphologyForm>(edited, m_db, this, "morphology", "Morphology");
    if (id == 0)
        return;
    m_updating = true;
    // The model is refreshed first, so a new or renamed row is listed before its row is looked up.
    m_db->refreshModel(m_model);
    m_comboBox->setCurrentIndex(DB::rowOfId(m_model, id));
    m_updating = false;
    // Only a saved morphology reaches the selector.
    m_action->setMorphology(edited.release());
    showSelected();
    // Listeners receive the saved Id, for example so that other selectors holding an older copy
    // can read it again.
    emit morphologyChanged(id);
}

} // namespace Tessora
