/*
 * Implements Prompt with the standard Qt dialogs: each method passes its arguments straight to
 * QMessageBox, QFileDialog or QInputDialog and returns the user's answer unchanged.
 */
#include "QtPrompt.h"

#include <QFileDialog>
#include <QInputDialog>

namespace Tessora {

QMessageBox::StandardButton QtPrompt::message(QWidget* parent, Icon icon, const QString& title,
                                              const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    // Indexed by the Prompt::Icon value, so this array must stay in the enum's order: Information,
    // Warning, Critical, Question.
    static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical, QMessageBox::Question};
    QMessageBox box(icons[static_cast<int>(icon)], title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // For a box built from standard buttons, exec returns the clicked button's value, which is why
    // it can be cast back to StandardButton.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void QtPrompt::about(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::about(parent, title, text);
}

QString QtPrompt::saveFileName(QWidget* parent, const QString& title, const QString& dir,
                               const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, dir, filter);
}

QString QtPrompt::openFileName(QWidget* parent, const QString& title, const QString& dir,
                               const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QString QtPrompt::existingDirectory(QWidget* parent, const QString& title, const QString& dir)
{
    return QFileDialog::getExistingDirectory(parent, title, dir);
}

QString QtPrompt::text(QWidget* parent, const QString& title, const QString& label,
                       const QString& initial, bool* ok)
{
    // Normal echo mode shows the text as typed.
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, ok);
}

QString QtPrompt::item(QWidget* parent, const QString& title, const QString& label,
                       const QStringList& items, int current, bool* ok)
{
    // The false argument makes the list non-editable, so an accepted answer is one of items.
    return QInputDialog::getItem(parent, title, label, items, current, false, ok);
}

} // namespace Tessora
