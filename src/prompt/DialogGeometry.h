#pragma once

#include <QSize>

class QSplitter;
class QWidget;

namespace Tessora {

// A dialog's size and maximized state kept in the application's settings,
// one group per dialog: restored when it is built, saved when it goes (the
// size only when not maximized, so that un-maximizing gives it back), and the
// shares of its splitter when it has one.
class DialogGeometry
{
public:
    DialogGeometry() = delete;

    static void restore(QWidget* dialog, const char* group, const QSize& defaultSize,
                        QSplitter* splitter = nullptr);
    static void save(const QWidget* dialog, const char* group, const QSplitter* splitter = nullptr);
};

} // namespace Tessora
