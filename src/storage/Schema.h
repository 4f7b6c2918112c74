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

bool createSchema(DB* db);
int structureVersion(DB* db);
// Brings a version-1 file to version 2 in one transaction: on any failure
// nothing is kept. Any other version is left alone and reports success.
bool upgradeStructure(DB* db, int version);

} // namespace Schema
} // namespace Tessora
