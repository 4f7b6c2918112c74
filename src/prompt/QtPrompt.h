#pragma once

#include "Prompt.h"

namespace Tessora {

// The real prompt: Qt's modal message boxes, file dialogs and input dialogs.
class QtPrompt : public Prompt
{
public:
    QMessageBox::StandardButton message(QWidget* parent, Icon icon, const QString& title,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    void about(QWidget* parent, const QString& title, const QString& text) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                         const QString& filter) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                         const QString& filter) override;
    QString existingDirectory(QWidget* parent, const QString& title, const QString& dir) override;
    QString text(QWidget* parent, const QString& title, const QString& label,
                 const QString& initial, bool* ok) override;
    QString item(QWidget* parent, const QString& title, const QString& label,
                 const QStringList& items, int current, bool* ok) override;
    QString password(QWidget* parent, const QString& title, const QString& label,
                     bool* ok) override;
    int exec(QDialog* dialog) override;
    std::unique_ptr<Progress> progress(QWidget* parent, const QString& title, const QString& label,
                                       int maximum) override;
};

} // namespace Tessora
