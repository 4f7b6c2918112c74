#include "LibraryAddress.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QUrl>
#include <QUrlQuery>

namespace Tessora {

LibraryAddress::LibraryAddress(const QString& location)
    : m_location(location), m_server(isServerAddress(location))
{
}

bool LibraryAddress::isServerAddress(const QString& location)
{
    return location.startsWith(QLatin1String("postgresql://")) ||
           location.startsWith(QLatin1String("postgres://"));
}

QString LibraryAddress::compose(const QString& host, int port, const QString& database,
                                const QString& user, const Options& options)
{
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setHost(host);
    if (!user.isEmpty())
        url.setUserName(user);
    if (port > 0)
        url.setPort(port);
    url.setPath(QLatin1Char('/') + database);
    if (!options.isEmpty()) {
        QUrlQuery query;
        query.setQueryItems(options);
        url.setQuery(query);
    }
    return url.toString(QUrl::FullyEncoded);
}

QString LibraryAddress::shown() const
{
    if (!m_server || !hasPassword())
        return m_location;
    QUrl url(m_location);
    url.setPassword(QString());
    QString text = url.toString(QUrl::FullyEncoded);
    // QUrl keeps an empty password as a bare colon.
    return text.replace(QStringLiteral(":@"), QStringLiteral("@"));
}

QString LibraryAddress::host() const
{
    return m_server ? QUrl(m_location).host() : QString();
}

int LibraryAddress::port() const
{
    return m_server ? QUrl(m_location).port(5432) : 0;
}

QString LibraryAddress::database() const
{
    if (!m_server)
        return QString();
    QString path = QUrl(m_location).path();
    return path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
}

QString LibraryAddress::user() const
{
    return m_server ? QUrl(m_location).userName() : QString();
}

void LibraryAddress::applyTo(QSqlDatabase& connection) const
{
    const QUrl url(m_location);
    if (!url.host().isEmpty())
        connection.setHostName(url.host());
    if (url.port() > 0)
        connection.setPort(url.port());
    if (!url.userName().isEmpty())
        connection.setUserName(url.userName());
    if (!url.password().isEmpty())
        connection.setPassword(url.password());
    connection.setDatabaseName(database());
    QStringList driverOptions{QStringLiteral("connect_timeout=10")};
    for (const auto& [key, value] : options()) {
        // A socket folder given as host=/path in the query.
        if (key == QLatin1String("host"))
            connection.setHostName(value);
        else if (key == QLatin1String("port"))
            connection.setPort(value.toInt());
        else if (key == QLatin1String("user"))
            connection.setUserName(value);
        else if (key == QLatin1String("dbname"))
            connection.setDatabaseName(value);
        // Only word-like options: the driver splits its option string at
        // semicolons and hands it on unquoted.
        else if (key.contains(QRegularExpression(QStringLiteral("^\\w+$"))) &&
                 value.contains(QRegularExpression(QStringLiteral("^[\\w./:@-]*$"))))
            driverOptions.append(key + QLatin1Char('=') + value);
    }
    connection.setConnectOptions(driverOptions.join(QLatin1Char(';')));
}

LibraryAddress::Options LibraryAddress::options() const
{
    return m_server ? QUrlQuery(QUrl(m_location)).queryItems(QUrl::FullyDecoded) : Options();
}

bool LibraryAddress::hasPassword() const
{
    return m_server && !QUrl(m_location).password().isEmpty();
}

} // namespace Tessora
