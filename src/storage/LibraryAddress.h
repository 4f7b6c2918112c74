#pragma once

#include <QString>

class QSqlDatabase;

namespace Tessora {

// Where a library lives: a file path, or a PostgreSQL database named by an
// address in libpq's syntax ("postgresql://user@host:port/dbname?sslmode=...").
// A password never belongs to an address Tessora keeps or shows: it is asked
// for at connection, or libpq finds it in ~/.pgpass or a service file.
class LibraryAddress
{
public:
    explicit LibraryAddress(const QString& location);

    static bool isServerAddress(const QString& location);
    // An address of the server parts; empty parts are left out, so libpq's
    // defaults (PGHOST, the local socket, PGSERVICE) still apply.
    static QString compose(const QString& host, int port, const QString& database,
                           const QString& user);

    bool isServer() const { return m_server; }
    QString location() const { return m_location; }
    // The location as shown and remembered: without a password, when one was
    // written into the address.
    QString shown() const;
    QString host() const;
    int port() const;
    QString database() const;
    QString user() const;
    bool hasPassword() const;
    // Sets a server connection's host, port, user, database and libpq
    // options (sslmode, service, ...) from the address. Parts the address
    // leaves out stay libpq's defaults (PGHOST, PGSERVICE, ~/.pgpass).
    void applyTo(QSqlDatabase& connection) const;

private:
    QString m_location;
    bool m_server = false;
};

} // namespace Tessora
