#pragma once

#include "Prompt.h"

#include <QList>
#include <functional>
#include <optional>

namespace Tessora::Test {

// The prompt of the tests: it shows nothing, records every call and answers
// from two queues. It is installed as Prompt::instance() while it exists.
//
//     ScriptedPrompt prompt;
//     prompt.stringAnswers << path;              // the next file or input dialog returns path
//     prompt.buttonAnswers << QMessageBox::Yes;  // the next message box is answered Yes
//     window.fileCommands()->openDB();
//     QCOMPARE(prompt.titles(), QStringList{"Open database", "DB version old"});
//
// When a queue is empty, a message box returns its default button, and a file
// or input dialog is cancelled (empty string, *ok false). std::nullopt in
// stringAnswers cancels one dialog on purpose.
//
// A modal form is answered by the next function of formAnswers, which may fill
// in the form and returns its result code; with none left it is rejected.
//     prompt.formAnswers << [](QDialog* form) { fill(form); return QDialog::Accepted; };
// A progress dialog reports Abort once a value of at least abortAtProgress
// has been set (never while it is negative).
class ScriptedPrompt : public Prompt
{
public:
    // One value per virtual function of Prompt.
    enum class Kind
    {
        Message,
        About,
        SaveFile,
        OpenFile,
        Directory,
        Text,
        Password,
        Item,
        Form,
        Progress
    };

    struct Call
    {
        Kind kind = Kind::Message;
        QString title;
        // Message and About: the text shown; Text and Item: the label.
        QString text;
        // Message only.
        Icon icon = Icon::Information;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        // SaveFile, OpenFile and Directory: the start directory; SaveFile and
        // OpenFile: the filter.
        QString dir;
        QString filter;
        // Text: the initial text. Item: the items and the current index.
        QString initial;
        QStringList items;
        int current = -1;
        // Progress: the label and the maximum (the label is also in text).
        int maximum = 0;
    };

    ScriptedPrompt();
    ~ScriptedPrompt() override;

    // Every call, oldest first.
    QList<Call> calls;
    // Answers to message(), taken from the front.
    QList<QMessageBox::StandardButton> buttonAnswers;
    // Answers to the file and input dialogs, taken from the front.
    QList<std::optional<QString>> stringAnswers;
    // Answers to exec(), taken from the front.
    QList<std::function<int(QDialog*)>> formAnswers;
    // The value from which every progress dialog reports Abort; -1: never.
    int abortAtProgress = -1;
    // Every value set on a progress dialog, oldest first.
    QList<int> progressValues;

    // The titles of all calls, oldest first.
    QStringList titles() const;
    // The most recent call; fails the running test when there is none.
    Call last() const;
    // Forgets the calls and the unused answers.
    void clear();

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
    // Answered from the same queue as text().
    QString password(QWidget* parent, const QString& title, const QString& label,
                     bool* ok) override;
    int exec(QDialog* dialog) override;
    std::unique_ptr<Prompt::Progress> progress(QWidget* parent, const QString& title,
                                               const QString& label, int maximum) override;

private:
    // The next string answer: *ok false and an empty string when cancelled.
    QString nextString(bool* ok);
};

} // namespace Tessora::Test
