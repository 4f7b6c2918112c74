/*
 * Keeps the recent list both in memory and in QSettings under DB/recent, each entry reduced to its
 * shown form by LibraryAddress. The constructor and add both drop duplicates and cut the list to
 * MaxEntries, and each change rebuilds the menu, whose actions emit chosen with their entry.
 */
#include "RecentLibraries.h"

#include "LibraryAddress.h"

#include <QMenu>
#include <QSettings>

namespace Tessora {

namespace {

const QString SettingsKey = QStringLiteral("DB/recent");

} // namespace

RecentLibraries::RecentLibraries(QWidget* window) : QObject(window), m_menu(new QMenu(window))
{
    m_menu->setObjectName(QStringLiteral("recentMenu"));
    m_menu->setTitle(tr("Open &recent"));
    // Written by earlier versions or by hand: nothing with a password is shown.
    for (const QString& entry : QSettings().value(SettingsKey).toStringList())
        if (!entry.isEmpty() && !m_entries.contains(LibraryAddress(entry).shown()))
            m_entries.append(LibraryAddress(entry).shown());
    // Cut after removing duplicates, so up to MaxEntries distinct entries survive from a longer
    // stored list.
    m_entries = m_entries.mid(0, MaxEntries);
    fillMenu();
}

QString RecentLibraries::lastServer() const
{
    for (const QString& entry : m_entries)
        if (LibraryAddress::isServerAddress(entry))
            return entry;
    return QString();
}

void RecentLibraries::add(const QString& location)
{
    const QString shown = LibraryAddress(location).shown();
    m_entries.removeAll(shown);
    // removeAll then prepend moves an existing entry to the front instead of adding it twice; e.g.
    // A, B, C with B added becomes B, A, C.
    m_entries.prepend(shown);
    m_entries = m_entries.mid(0, MaxEntries);
    save();
    fillMenu();
}

void RecentLibraries::fillMenu()
{
    m_menu->clear();
    for (int i = 0; i < m_entries.size(); ++i) {
        const QString location = m_entries.at(i);
        // An ampersand of a path is shown, not taken for a shortcut key.
        QString shown = location;
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The & before the number makes keys 1 to 8 pick an entry.
        QAction* action = m_menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        // location is captured by value, so each action keeps its own entry after m_entries
        // changes.
        connect(action, &QAction::triggered, this, [this, location] { emit chosen(location); });
    }
    // An empty list greys out the whole submenu.
    m_menu->setEnabled(!m_entries.isEmpty());
}

void RecentLibraries::save() const
{
    QSettings().setValue(SettingsKey, m_entries);
}

} // namespace Tessora
