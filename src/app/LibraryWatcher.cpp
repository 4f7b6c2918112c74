#include "LibraryWatcher.h"

#include "DB.h"

namespace Tessora {

LibraryWatcher::LibraryWatcher(DB* db, QObject* parent) : QObject(parent), m_db(db)
{
    m_coalesce.setSingleShot(true);
    m_coalesce.setInterval(CoalesceMs);
    connect(&m_coalesce, &QTimer::timeout, this, &LibraryWatcher::changed);
    // A connection made again after it was lost listens to nothing, and
    // what others saved meanwhile went unheard.
    m_db->setReconnected([this] {
        watch();
        emit changed();
    });
}

LibraryWatcher::~LibraryWatcher()
{
    m_db->setReconnected({});
}

void LibraryWatcher::watch()
{
    m_coalesce.stop();
    m_listening = false;
    if (!m_db->isOpen())
        return;
    if (!m_db->isServer()) {
        // The first look only notes where the file stands.
        m_db->changedElsewhere();
        return;
    }
    m_listening = m_db->subscribeToChanges();
    if (m_listening)
        // The driver goes with the connection, and the connection with it.
        connect(m_db->connection().driver(),
                qOverload<const QString&, QSqlDriver::NotificationSource, const QVariant&>(
                    &QSqlDriver::notification),
                this, [this](const QString& name, QSqlDriver::NotificationSource source) {
                    notified(name, source);
                });
}

void LibraryWatcher::activated()
{
    if (!m_db->isOpen())
        return;
    if (m_db->isServer() ? !m_listening : m_db->changedElsewhere())
        emit changed();
}

void LibraryWatcher::notified(const QString& name, QSqlDriver::NotificationSource source)
{
    // This window's own commits are on the lists already.
    if (name != QLatin1String(DB::ChangesChannel) || source != QSqlDriver::OtherSource)
        return;
    if (!m_coalesce.isActive())
        m_coalesce.start();
}

} // namespace Tessora
