/*
 * Keeps a dialog's window state in a QSettings group named by the caller; restore and save must be
 * given the same group string to meet.
 */
#include "DialogGeometry.h"

#include <QSettings>
#include <QSplitter>
#include <QWidget>

namespace Tessora {

void DialogGeometry::restore(QWidget* dialog, const char* group, const QSize& defaultSize,
                             QSplitter* splitter)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(group));
    // With nothing stored the default size is used; the stored size is the last un-maximized one,
    // so the maximize flag is applied over it.
    dialog->resize(settings.value(QStringLiteral("size"), defaultSize).toSize());
    if (settings.value(QStringLiteral("maximized"), false).toBool())
        dialog->setWindowState(dialog->windowState() | Qt::WindowMaximized);
    const QByteArray shares = settings.value(QStringLiteral("splitter")).toByteArray();
    // An empty stored state, as on first use, leaves the splitter's own shares.
    if (splitter && !shares.isEmpty())
        splitter->restoreState(shares);
}

void DialogGeometry::save(const QWidget* dialog, const char* group, const QSplitter* splitter)
{
    QSettings settings;
    settings.beginGroup(QLatin1String(group));
    settings.setValue(QStringLiteral("maximized"), dialog->isMaximized());
    if (!dialog->isMaximized())
        settings.setValue(QStringLiteral("size"), dialog->size());
    if (splitter)
        settings.setValue(QStringLiteral("splitter"), splitter->saveState());
}

} // namespace Tessora
