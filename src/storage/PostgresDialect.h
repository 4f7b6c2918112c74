#pragma once

#include <QString>
#include <QStringList>

namespace Tessora {

// The few places where PostgreSQL's SQL differs from the SQLite SQL the rest
// of Tessora writes. Everything above the access layer writes SQLite's SQL;
// the access layer passes each statement through translate() on a server, so
// that nothing above it knows the engine.
//
// Identifiers are left unquoted on the server, where they fold to lower case:
// the tables "Morphology" and "morphology" are one, whichever way a statement
// spells them. Column aliases are quoted, so that list headers keep their case.
namespace PostgresDialect {

// One statement, as the server takes it: [Name], 'Table' and "Table"
// identifiers unquoted, AS 'Header' aliases quoted with double quotes, LIKE case-blind
// over the text of its left side (as SQLite compares), INSERT OR IGNORE as
// ON CONFLICT DO NOTHING, group_concat as string_agg, json_each over a bound
// array of Ids as json_array_elements_text.
QString translate(const QString& sql);

// The creation script's statements rewritten for the server: sequences for the
// Ids, double precision for REAL, smallint for BOOL, and the references added
// once every table exists (PostgreSQL checks that a referenced table exists).
QStringList creationStatements(const QStringList& sqliteStatements);

} // namespace PostgresDialect
} // namespace Tessora
