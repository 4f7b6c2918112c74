#include "ElementEditor.h"

#include "Morphology.h"
#include "MorphologyForm.h"
#include "Prompt.h"
#include "Treatment.h"
#include "UniqueNamePrompt.h"

#include <QCoreApplication>

namespace Tessora {

namespace {

const QString CopySuffix = QStringLiteral(" - copy");

template <class Record> std::unique_ptr<DBElement> copyNamed(const DBElement& record)
{
    auto copy = std::make_unique<Record>(static_cast<const Record&>(record), false);
    copy->setName(copy->name() + CopySuffix);
    return copy;
}

template <class Record, class Form>
bool runForm(DBElement* record, DB* db, QWidget* tab, ElementEditor::Mode)
{
    Form form(static_cast<Record*>(record), db, tab);
    return Prompt::instance()->exec(&form) == QDialog::Accepted;
}

std::unique_ptr<DBElement> newMorphology(Category* category)
{
    return std::make_unique<Morphology>(category);
}

std::unique_ptr<DBElement> newTreatment(Category*)
{
    return std::make_unique<Treatment>();
}

// Treatments have no form: their name is all there is to edit.
bool editTreatmentName(DBElement* record, DB* db, QWidget* tab, ElementEditor::Mode mode)
{
    static const char* const titles[] = {
        QT_TRANSLATE_NOOP("Tessora::ElementListWidget", "New treatment"),
        QT_TRANSLATE_NOOP("Tessora::ElementListWidget", "Copy treatment"),
        QT_TRANSLATE_NOOP("Tessora::ElementListWidget", "Edit treatment")};
    auto* treatment = static_cast<Treatment*>(record);
    const QString name = UniqueNamePrompt::ask(
        db, tab->parentWidget() ? tab->parentWidget() : tab,
        QCoreApplication::translate("Tessora::ElementListWidget", titles[int(mode)]),
        QStringLiteral("Treatment"), QStringLiteral("Name"), treatment->name());
    if (name.isEmpty())
        return false;
    treatment->setName(name);
    return true;
}

const ElementEditor Editors[] = {
    {ListKind::Morphologies, QT_TRANSLATE_NOOP("Tessora::ElementListWidget", "morphology"), true,
     true, newMorphology, copyNamed<Morphology>, runForm<Morphology, MorphologyForm>},
    {ListKind::Treatments, QT_TRANSLATE_NOOP("Tessora::ElementListWidget", "treatment"), false,
     false, newTreatment, copyNamed<Treatment>, editTreatmentName},
};

} // namespace

const ElementEditor* ElementEditor::of(ListKind::Kind kind)
{
    for (const ElementEditor& editor : Editors)
        if (editor.kind == kind)
            return &editor;
    return nullptr;
}

} // namespace Tessora
