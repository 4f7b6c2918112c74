#include "ScriptedPrompt.h"

#include <QDialog>
#include <QTest>

namespace Tessora::Test {

ScriptedPrompt::ScriptedPrompt()
{
    Prompt::setInstance(this);
}

ScriptedPrompt::~ScriptedPrompt()
{
    if (Prompt::instance() == this)
        Prompt::setInstance(nullptr);
}

QStringList ScriptedPrompt::titles() const
{
    QStringList result;
    for (const Call& call : calls)
        result.append(call.title);
    return result;
}

ScriptedPrompt::Call ScriptedPrompt::last() const
{
    if (calls.isEmpty()) {
        QTest::qFail("ScriptedPrompt::last(): no call was made", __FILE__, __LINE__);
        return {};
    }
    return calls.last();
}

void ScriptedPrompt::clear()
{
    calls.clear();
    buttonAnswers.clear();
    stringAnswers.clear();
    formAnswers.clear();
    progressValues.clear();
    abortAtProgress = -1;
}

QString ScriptedPrompt::nextString(bool* ok)
{
    std::optional<QString> answer;
    if (!stringAnswers.isEmpty())
        answer = stringAnswers.takeFirst();
    if (ok)
        *ok = answer.has_value();
    return answer.value_or(QString());
}

QMessageBox::StandardButton ScriptedPrompt::message(QWidget*, Icon icon, const QString& title,
                                                    const QString& text,
                                                    QMessageBox::StandardButtons buttons,
                                                    QMessageBox::StandardButton defaultButton)
{
    Call call;
    call.kind = Kind::Message;
    call.icon = icon;
    call.title = title;
    call.text = text;
    call.buttons = buttons;
    call.defaultButton = defaultButton;
    calls.append(call);
    return buttonAnswers.isEmpty() ? defaultButton : buttonAnswers.takeFirst();
}

void ScriptedPrompt::about(QWidget*, const QString& title, const QString& text)
{
    Call call;
    call.kind = Kind::About;
    call.title = title;
    call.text = text;
    calls.append(call);
}

QString ScriptedPrompt::saveFileName(QWidget*, const QString& title, const QString& dir,
                                     const QString& filter)
{
    Call call;
    call.kind = Kind::SaveFile;
    call.title = title;
    call.dir = dir;
    call.filter = filter;
    calls.append(call);
    return nextString(nullptr);
}

QString ScriptedPrompt::openFileName(QWidget*, const QString& title, const QString& dir,
                                     const QString& filter)
{
    Call call;
    call.kind = Kind::OpenFile;
    call.title = title;
    call.dir = dir;
    call.filter = filter;
    calls.append(call);
    return nextString(nullptr);
}

QString ScriptedPrompt::existingDirectory(QWidget*, const QString& title, const QString& dir)
{
    Call call;
    call.kind = Kind::Directory;
    call.title = title;
    call.dir = dir;
    calls.append(call);
    return nextString(nullptr);
}

QString ScriptedPrompt::text(QWidget*, const QString& title, const QString& label,
                             const QString& initial, bool* ok)
{
    Call call;
    call.kind = Kind::Text;
    call.title = title;
    call.text = label;
    call.initial = initial;
    calls.append(call);
    return nextString(ok);
}

QString ScriptedPrompt::password(QWidget*, const QString& title, const QString& label, bool* ok)
{
    Call call;
    call.kind = Kind::Password;
    call.title = title;
    call.text = label;
    calls.append(call);
    return nextString(ok);
}

QString ScriptedPrompt::item(QWidget*, const QString& title, const QString& label,
                             const QStringList& items, int current, bool* ok)
{
    Call call;
    call.kind = Kind::Item;
    call.title = title;
    call.text = label;
    call.items = items;
    call.current = current;
    calls.append(call);
    return nextString(ok);
}

int ScriptedPrompt::exec(QDialog* dialog)
{
    Call call;
    call.kind = Kind::Form;
    call.title = dialog->windowTitle();
    calls.append(call);
    if (formAnswers.isEmpty())
        return QDialog::Rejected;
    const int result = formAnswers.takeFirst()(dialog);
    dialog->setResult(result);
    return result;
}

namespace {

class ScriptedProgress : public Prompt::Progress
{
public:
    explicit ScriptedProgress(ScriptedPrompt& prompt) : prompt(prompt) {}
    void setValue(int value) override
    {
        prompt.progressValues.append(value);
        if (prompt.abortAtProgress >= 0 && value >= prompt.abortAtProgress)
            canceled = true;
    }
    void setLabelText(const QString&) override {}
    bool wasCanceled() const override { return canceled; }

private:
    ScriptedPrompt& prompt;
    bool canceled = false;
};

} // namespace

std::unique_ptr<Prompt::Progress> ScriptedPrompt::progress(QWidget*, const QString& title,
                                                           const QString& label, int maximum)
{
    Call call;
    call.kind = Kind::Progress;
    call.title = title;
    call.text = label;
    call.maximum = maximum;
    calls.append(call);
    return std::make_unique<ScriptedProgress>(*this);
}

} // namespace Tessora::Test
