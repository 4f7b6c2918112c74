#pragma once

#include "TaskProgress.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <memory>

class QDialog;
class QWidget;

namespace Tessora {

// Every message box, file dialog, input dialog, progress dialog and modal form
// of the application goes through this interface, so that tests can script the
// answers and read back exactly what the user would have been shown.
class Prompt
{
public:
    enum class Icon
    {
        Information,
        Warning,
        Critical,
        Question
    };

    // A long task's progress dialog with an "Abort" button. The task calls
    // setValue as it goes and stops when wasCanceled() says so; the dialog
    // closes when the object is destroyed.
    class Progress : public TaskProgress
    {
    };

    virtual ~Prompt() = default;

    // The prompt in use: the real dialogs unless a test installed another.
    static Prompt* instance();
    // Installs a prompt (not owned); nullptr goes back to the real dialogs.
    static void setInstance(Prompt* prompt);

    virtual QMessageBox::StandardButton
    message(QWidget* parent, Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    virtual void about(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString existingDirectory(QWidget* parent, const QString& title,
                                      const QString& dir) = 0;
    // Empty result and *ok false when cancelled.
    virtual QString text(QWidget* parent, const QString& title, const QString& label,
                         const QString& initial, bool* ok) = 0;
    virtual QString item(QWidget* parent, const QString& title, const QString& label,
                         const QStringList& items, int current, bool* ok) = 0;
    // A password: typed hidden, never kept. Empty and *ok false when cancelled.
    virtual QString password(QWidget* parent, const QString& title, const QString& label,
                             bool* ok) = 0;
    // Runs a modal form (QDialog::exec for real) and returns its result code.
    virtual int exec(QDialog* dialog) = 0;
    // Opens a progress dialog with values 0 to maximum.
    virtual std::unique_ptr<Progress> progress(QWidget* parent, const QString& title,
                                               const QString& label, int maximum) = 0;

    // The house styles of the application's boxes.
    // An error: critical box with one "Cancel" button.
    void critical(QWidget* parent, const QString& title, const QString& text);
    // A confirmation before deleting: warning with Yes and Cancel, default Cancel.
    bool confirm(QWidget* parent, const QString& title, const QString& text);
    // Before an editor with unsaved changes closes: "Discard the changes?",
    // answered Discard or Keep editing (the default). True for Discard.
    bool discardChanges(QWidget* parent, const QString& title);
    // When the element an editor saves was changed or deleted by someone else
    // since it was opened: Reload (losing this edit), Save as copy, or Keep
    // editing (the default).
    enum class ConflictChoice
    {
        Reload,
        SaveAsCopy,
        KeepEditing
    };
    ConflictChoice changedElsewhere(QWidget* parent, const QString& title, const QString& text);
};

} // namespace Tessora
