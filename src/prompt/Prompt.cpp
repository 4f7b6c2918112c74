/*
 * Holds the Prompt in use and the house-style boxes built on its message method. instance returns
 * the one a test installed with setInstance, or else one QtPrompt made on first need. The helpers
 * only choose icon, buttons and default and map the button clicked to their answer, so a scripted
 * prompt receives the same message calls the real dialogs do.
 */
#include "Prompt.h"

#include "QtPrompt.h"

#include <QCoreApplication>

namespace Tessora {

namespace {
Prompt* installed = nullptr;
}

Prompt* Prompt::instance()
{
    if (installed)
        return installed;
    // A function-local static: built once, on the first call with nothing installed, and kept for
    // the program's life.
    static QtPrompt real;
    return &real;
}

void Prompt::setInstance(Prompt* prompt)
{
    // Not owned: the caller must set it back to nullptr before the prompt it installed is
    // destroyed.
    installed = prompt;
}

void Prompt::critical(QWidget* parent, const QString& title, const QString& text)
{
    message(parent, Icon::Critical, title, text, QMessageBox::Cancel, QMessageBox::Cancel);
}

bool Prompt::confirm(QWidget* parent, const QString& title, const QString& text)
{
    return message(parent, Icon::Warning, title, text, QMessageBox::Yes | QMessageBox::Cancel,
                   QMessageBox::Cancel) == QMessageBox::Yes;
}

bool Prompt::discardChanges(QWidget* parent, const QString& title)
{
    return message(parent, Icon::Question, title,
                   QCoreApplication::translate("Tessora::Prompt", "Discard the changes?"),
                   QMessageBox::Discard | QMessageBox::Cancel,
                   QMessageBox::Cancel) == QMessageBox::Discard;
}

Prompt::ConflictChoice Prompt::changedElsewhere(QWidget* parent, const QString& title,
                                                const QString& text)
{
    // Reset and Save stand for Reload and Save as copy, which QtPrompt puts on them for exactly
    // this set of buttons; any other answer counts as Keep editing.
    switch (message(parent, Icon::Warning, title, text,
                    QMessageBox::Reset | QMessageBox::Save | QMessageBox::Cancel,
                    QMessageBox::Cancel)) {
    case QMessageBox::Reset:
        return ConflictChoice::Reload;
    case QMessageBox::Save:
        return ConflictChoice::SaveAsCopy;
    default:
        return ConflictChoice::KeepEditing;
    }
}

} // namespace Tessora
