#pragma once

#include "prompt/TaskProgress.h"

#include <QString>
#include <QTextStream>

namespace Tessora::Cli {

// One line on stderr, rewritten in place as the work goes on.
class TerminalProgress : public TaskProgress
{
public:
    explicit TerminalProgress(int maximum);
    ~TerminalProgress() override;

    void setValue(int value) override;
    void setLabelText(const QString& text) override;
    bool wasCanceled() const override { return false; }
    void restart(int maximum);

private:
    void show();

    QTextStream m_err{stderr};
    QString m_label;
    int m_maximum;
    int m_percent = 0;
    bool m_shown = false;
};

} // namespace Tessora::Cli
