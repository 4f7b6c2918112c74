#include "DialogGeometry.h"

#include <QSettings>
#include <QWidget>

namespace Tessora {

void DialogGeometry::restore(QWidget* dialog, const char* group, const QSize& defaultSize)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(group));
    dialog->resize(settings.value(QStringLiteral("size"), defaultSize).toSize());
    if (settings.value(QStringLiteral("maximized"), false).toBool())
        dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
}

void DialogGeometry::save(const QWidget* dialog, const char* group)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(group));
    settings.setValue(QStringLiteral("maximized"), dialog->isMaximized());
    if (!dialog->isMaximized())
        settings.setValue(QStringLiteral("size"), dialog->size());
}

} // namespace Tessora
