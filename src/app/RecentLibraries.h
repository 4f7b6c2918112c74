#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMenu;

namespace Tessora {

// The libraries opened last, files and server addresses alike, newest first:
// a File submenu that opens one again, kept in the settings ("DB"/"recent").
// Server addresses are kept as shown, never with a password.
class RecentLibraries : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxEntries = 8;

    // window: the parent of the menu.
    explicit RecentLibraries(QWidget* window);

    QMenu* menu() const { return m_menu; }
    QStringList entries() const { return m_entries; }
    // The newest server address in the list; empty when there is none.
    QString lastServer() const;
    // Puts location first (once), dropping the oldest beyond MaxEntries.
    void add(const QString& location);

Q_SIGNALS:
    void chosen(const QString& location);

private:
    void fillMenu();
    void save() const;

    QMenu* m_menu;
    QStringList m_entries;
};

} // namespace Tessora
