/*
 * Holds the single table of per-kind editors that ElementListWidget looks up by list kind. Each
 * row pairs a factory for a fresh record with a function that lets the user edit that record. Five
 * kinds share runForm, which casts the record to its concrete type and lets FormSaver run the
 * kind's form; treatments use a name prompt instead. A kind with no row gets null from of, and its
 * tab then does nothing on New, Copy or Edit.
 */
#include "ElementEditor.h"

#include "Catalogue.h"
#include "DB.h"
#include "Experiment.h"
#include "ExperimentForm.h"
#include "FormSaver.h"
#include "Manipulation.h"
#include "ManipulationForm.h"
#include "Morphology.h"
#include "MorphologyForm.h"
#include "Prompt.h"
#include "Publication.h"
#include "PublicationForm.h"
#include "Species.h"
#include "SpeciesForm.h"
#include "Treatment.h"
#include "UniqueNamePrompt.h"

#include <QCoreApplication>

namespace Tessora {

namespace {

// The mode is ignored, so New, Copy and Edit show the same form. The cast is only correct because
// the table pairs each kind with its own Record type.
template <class Record, class Form>
bool runForm(DBElement* record, DB* db, QWidget* tab, ElementEditor::Mode)
{
    return FormSaver::accepted<Form>(static_cast<Record*>(record), db, tab);
}

std::unique_ptr<DBElement> newExperiment(Category*, DB*)
{
    return std::make_unique<Experiment>();
}

std::unique_ptr<DBElement> newManipulation(Category* category, DB* db)
{
    return std::make_unique<Manipulation>(db, category);
}

std::unique_ptr<DBElement> newMorphology(Category* category, DB*)
{
    return std::make_unique<Morphology>(category);
}

// A new species starts in the first category by name.
std::unique_ptr<DBElement> newSpecies(Category*, DB*)
{
    // value(0) yields a default value instead of failing when there are no categories.
    return std::make_unique<Species>(Catalogue::categories().value(0));
}

std::unique_ptr<DBElement> newPublication(Category*, DB*)
{
    return std::make_unique<Publication>();
}

std::unique_ptr<DBElement> newTreatment(Category*, DB*)
{
    return std::make_unique<Treatment>();
}

// Treatments have no form: their name is all there is to edit.
bool editTreatmentName(DBElement* record, DB* db, QWidget* tab, ElementEditor::Mode mode)
{
    // Indexed by int(mode), so the order must stay New, Copy, Edit as in Mode.
    static const char* const titles[] = {
        QT_TRANSLATE_NOOP("Tessora::ElementListWidget", "New treatment"),
        QT_TRANSLATE_NOOP("Tessora::ElementListWidget", "Copy treatment"),
        QT_TRANSLATE_NOOP("Tessora::ElementListWidget", "Edit treatment")};
    auto* treatment = static_cast<Treatment*>(record);
    // The tab's parent, when there is one, parents the prompt. The record's current name fills it
    // in every mode, and only Edit passes the name a second time.
    const QString name = UniqueNamePrompt::ask(
        db, tab->parentWidget() ? tab->parentWidget() : tab,
        QCoreApplication::translate("Tessora::ElementListWidget", titles[int(mode)]),
        QStringLiteral("Treatment"), QStringLiteral("Name"), treatment->name(),
        mode == ElementEditor::Mode::Edit ? treatment->name() : QString());
    // An empty answer counts as giving up, and the record keeps its old name.
    if (name.isEmpty())
        return false;
    treatment->setName(name);
    return true;
}

// Fields follow the struct's order: kind, word, asksCategory, selectsNew, create, edit. Only
// manipulations and morphologies ask for a category, and only treatments and species are reloaded
// without selecting the new row.
const ElementEditor Editors[] = {
    {ListKind::Experiments, QT_TRANSLATE_NOOP("Tessora::ElementListWidget", "experiment"), false,
     true, newExperiment, runForm<Experiment, ExperimentForm>},
    {ListKind::Manipulations, QT_TRANSLATE_NOOP("Tessora::ElementListWidget", "manipulation"), true,
     true, newManipulation, runForm<Manipulation, ManipulationForm>},
    {ListKind::Morphologies, QT_TRANSLATE_NOOP("Tessora::ElementListWidget", "morphology"), true,
     true, newMorphology, runForm<Morphology, MorphologyForm>},
    {ListKind::Treatments, QT_TRANSLATE_NOOP("Tessora::ElementListWidget", "treatment"), false,
     false, newTreatment, editTreatmentName},
    {ListKind::Species, QT_TRANSLATE_NOOP("Tessora::ElementListWidget", "species"), false, false,
     newSpecies, runForm<Species, SpeciesForm>},
    {ListKind::Publications, QT_TRANSLATE_NOOP("Tessora::ElementListWidget", "publication"), false,
     true, newPublication, runForm<Publication, PublicationForm>},
};

} // namespace

const ElementEditor* ElementEditor::of(ListKind::Kind kind)
{
    // A linear search over the rows, returning the first one whose kind matches.
    for (const ElementEditor& editor : Editors)
        if (editor.kind == kind)
            return &editor;
    return nullptr;
}

} // namespace Tessora
