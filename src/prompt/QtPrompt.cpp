/*
 * Implements Prompt with real Qt dialogs. Message boxes are built by hand so that the default
 * button can be set and two known button sets relabelled. The file, text, item and form calls pass
 * straight on to Qt's static dialogs and QDialog::exec. progress returns a DialogProgress that
 * owns a window-modal QProgressDialog, which appears only for a task still running after
 * ShowAfterMs and closes when the object is destroyed.
 */
#include "QtPrompt.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QProgressDialog>
#include <QPushButton>

namespace Tessora {

QMessageBox::StandardButton QtPrompt::message(QWidget* parent, Icon icon, const QString& title,
                                              const QString& text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    // Indexed by the value of Icon, so this order must stay the enum's: Information, Warning,
    // Critical, Question.
    static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical, QMessageBox::Question};
    QMessageBox box(icons[static_cast<int>(icon)], title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // Offered beside Discard, Cancel closes the question and not the editor.
    if (buttons == (QMessageBox::Discard | QMessageBox::Cancel))
        box.button(QMessageBox::Cancel)
            ->setText(QCoreApplication::translate("Tessora::QtPrompt", "Keep editing"));
    // The three ways out of a save someone else overtook.
    if (buttons == (QMessageBox::Reset | QMessageBox::Save | QMessageBox::Cancel)) {
        // Only this exact set of three is relabelled; any other set keeps Qt's labels. Each
        // button() here is non-null because all three were asked for.
        box.button(QMessageBox::Reset)
            ->setText(QCoreApplication::translate("Tessora::QtPrompt", "Reload"));
        box.button(QMessageBox::Save)
            ->setText(QCoreApplication::translate("Tessora::QtPrompt", "Save as copy"));
        box.button(QMessageBox::Cancel)
            ->setText(QCoreApplication::translate("Tessora::QtPrompt", "Keep editing"));
    }
    // The box has only standard buttons, so exec returns the value of the one chosen and the cast
    // holds.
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
    // ok is passed on: when the dialog is cancelled Qt sets it false and returns an empty string,
    // as the interface promises.
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, initial, ok);
}

QString QtPrompt::password(QWidget* parent, const QString& title, const QString& label, bool* ok)
{
    // Starts empty, with the typed characters masked; the text is returned and not kept here.
    return QInputDialog::getText(parent, title, label, QLineEdit::Password, QString(), ok);
}

QString QtPrompt::item(QWidget* parent, const QString& title, const QString& label,
                       const QStringList& items, int current, bool* ok)
{
    // false makes the list non-editable, so the answer can only be one of items.
    return QInputDialog::getItem(parent, title, label, items, current, false, ok);
}

int QtPrompt::exec(QDialog* dialog)
{
    return dialog->exec();
}

namespace {

// A task that ends sooner shows no dialog at all.
constexpr int ShowAfterMs = 500;

// Adapts QProgressDialog to TaskProgress. The dialog is held by value, so it lives exactly as long
// as this object, and destroying the unique_ptr closes it.
class DialogProgress : public Prompt::Progress
{
public:
    DialogProgress(QWidget* parent, const QString& title, const QString& label, int maximum)
        : dialog(label, QCoreApplication::translate("Tessora::QtPrompt", "Abort"), 0, maximum,
                 parent)
    {
        dialog.setWindowTitle(title);
        // Window-modal: only the parent's window is blocked while the task runs.
        dialog.setWindowModality(Qt::WindowModal);
        dialog.setMinimumDuration(ShowAfterMs);
        // Setting 0 starts the timing that minimumDuration measures from, so later setValue calls
        // can decide when to show the dialog.
        dialog.setValue(0);
    }
    void setValue(int value) override { dialog.setValue(value); }
    void setLabelText(const QString& text) override { dialog.setLabelText(text); }
    // Becomes true once Abort is pressed; nothing stops the task for it, so the task must poll
    // this and stop itself.
    bool wasCanceled() const override { return dialog.wasCanceled(); }

private:
    QProgressDialog dialog;
};

} // namespace

std::unique_ptr<Prompt::Progress> QtPrompt::progress(QWidget* parent, const QString& title,
                                                     const QString& label, int maximum)
{
    return std::make_unique<DialogProgress>(parent, title, label, maximum);
}

} // namespace Tessora
