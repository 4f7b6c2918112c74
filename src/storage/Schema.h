#pragma once

#include <QStringList>

namespace Tessora {

class DB;

// The library file's structure: creation, version detection and upgrade.
namespace Schema {

constexpr int CurrentVersion = 2;

// Every statement of the creation script, in the order it runs.
QStringList creationStatements();
// The tables a new library has, in the order the script creates them.
QStringList tableNames();

// Writes the structure, the seed rows and the lookup indexes.
bool createSchema(DB* db);
// The indexes on the columns by which rows are found from their parents and
// referrers. They are not part of the structure version: older files gain
// them when opened writable, and files without them still work, only slower.
QStringList indexStatements();
bool ensureIndexes(DB* db);
int structureVersion(DB* db);
// Brings a version-1 file to version 2 in one transaction: on any failure
// nothing is kept. Any other version is left alone and reports success.
bool upgradeStructure(DB* db, int version);

} // namespace Schema
} // namespace Tessora
