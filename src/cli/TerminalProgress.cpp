/*
 * Shows progress as one stderr line. The line is redrawn with a carriage return and cleared to its
 * end only when the whole percentage or the label changes. The destructor ends the line if
 * anything was shown.
 */
#include "TerminalProgress.h"

#include <QtGlobal>

namespace Tessora::Cli {

TerminalProgress::TerminalProgress(int maximum) : m_maximum(qMax(1, maximum)) {}

TerminalProgress::~TerminalProgress()
{
    if (m_shown)
        m_err << '\n';
}

void TerminalProgress::setValue(int value)
{
    // The divisor is at least 1; value 3 of 7 gives 300 / 7 = 42.
    const int percent = value * 100 / m_maximum;
    if (percent != m_percent) {
        m_percent = percent;
        show();
    }
}

void TerminalProgress::setLabelText(const QString& text)
{
    m_label = text;
    show();
}

void TerminalProgress::restart(int maximum)
{
    m_maximum = qMax(1, maximum);
    m_percent = 0;
}

void TerminalProgress::show()
{
    m_err << '\r' << m_label << ' ' << m_percent << "%\x1b[K";
    m_err.flush();
    m_shown = true;
}

} // namespace Tessora::Cli
