#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace Tessora {

// Every message box, file dialog and input dialog of the application goes
// through this interface, so that tests can script the answers and read back
// exactly what the user would have been shown.
class Prompt
{
public:
    enum class Icon { Information, Warning, Critical, Question };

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

    // The house styles of the application's boxes.
    // An error: critical box with one "Cancel" button.
    void critical(QWidget* parent, const QString& title, const QString& text);
    // A confirmation before deleting: warning with Yes and Cancel, default Cancel.
    bool confirm(QWidget* parent, const QString& title, const QString& text);
};

} // namespace Tessora
