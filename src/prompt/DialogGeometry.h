#pragma once

#include <QSize>

class QWidget;

namespace Tessora {

// A dialog's size and maximized state kept in the application's settings,
// one group per dialog: restored when it is built, saved when it goes (the
// size only when not maximized, so that un-maximizing gives it back).
class DialogGeometry
{
public:
    DialogGeometry() = delete;

    static void restore(QWidget* dialog, const char* group, const QSize& defaultSize);
    static void save(const QWidget* dialog, const char* group);
};

} // namespace Tessora
