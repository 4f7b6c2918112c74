#pragma once

#include <QObject>
#include <QSqlDriver>
#include <QTimer>

namespace Tessora {

class DB;

// Tells the window when someone else has changed the open library, so that
// the lists follow other users' saves. A server announces every commit on a
// channel (coalesced here to one refresh per CoalesceMs); a file is asked
// whether another program committed when the window becomes active again, as
// is a server that would not let the connection listen (a hot standby).
class LibraryWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int CoalesceMs = 200;

    LibraryWatcher(DB* db, QObject* parent);
    ~LibraryWatcher() override;

    // After a library was opened on the connection: start watching it.
    void watch();
    // The window became active again.
    void activated();

Q_SIGNALS:
    // The library holds what another connection saved.
    void changed();

private:
    void notified(const QString& name, QSqlDriver::NotificationSource source);

    DB* m_db;
    QTimer m_coalesce;
    bool m_listening = false;
};

} // namespace Tessora
