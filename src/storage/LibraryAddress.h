#pragma once

#include <QList>
#include <QPair>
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
    using Options = QList<QPair<QString, QString>>;

    // An address of the server parts; empty parts are left out, so libpq's
    // defaults (PGHOST, the local socket, PGSERVICE) still apply. options
    // become the address's query (sslmode=require, service=lab, ...).
    static QString compose(const QString& host, int port, const QString& database,
                           const QString& user, const Options& options = {});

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
    // The libpq options written after "?", in their order.
    Options options() const;
    // Sets a server connection's host, port, user, database and libpq
    // options (sslmode, service, ...) from the address. Parts the address
    // leaves out stay libpq's defaults (PGHOST, PGSERVICE, ~/.pgpass).
    void applyTo(QSqlDatabase& connection) const;

private:
    QString m_location;
    bool m_server = false;
};

} // namespace Tessora
