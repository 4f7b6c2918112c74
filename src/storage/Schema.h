#pragma once

#include <QStringList>

namespace Tessora {

class DB;

// The library file's structure: creation, version detection and upgrade.
namespace Schema {

constexpr int CurrentVersion = 2;
// Tessora's own SQLite application id ("Tess" in ASCII), which SQLite keeps
// at offset 68 of the file's header: desktops know a library by its content
// (the MIME type's magic), not only by its name. New and upgraded library
// files carry it; other files are not written to just for it. A library on
// a server has no file and no id.
constexpr int ApplicationId = 0x54657373;
// A Meta table whose content is not exactly one integer row: nothing can be
// said about the structure of such a file.
constexpr int UnknownVersion = -2;

// Every statement of the creation script, in the order it runs.
QStringList creationStatements();
// The tables a new library has, in the order the script creates them.
QStringList tableNames();

// Writes the structure, the seed rows and the lookup indexes; marks a file
// with the application id.
bool createSchema(DB* db);
// The indexes on the columns by which rows are found from their parents and
// referrers. They are not part of the structure version: older files gain
// them when opened writable, and files without them still work, only slower.
QStringList indexStatements();
bool ensureIndexes(DB* db);
// For a pass over a whole library that must not write to its file: each table
// that lacks one of the lookup indexes (a library copied table by table by
// another tool) is read once into a temporary table of the same name, with
// the indexes. SQLite looks temporary tables up first, so the pass reads the
// copies and stays linear instead of scanning a table once per parent row.
// The file is not touched; a table that cannot be copied (a damaged one) is
// read in place. Returns the number of tables copied.
int indexTemporaryCopies(DB* db);
// 1 for a file without Meta, -1 for an empty Meta (or one SQLite cannot
// read), the stored number when Meta holds exactly one integer row,
// UnknownVersion for any other content.
int structureVersion(DB* db);
// The columns of a table in the current structure, in their order.
QStringList columnNames(const QString& table);
// Why db cannot be read as a library, as one line naming the first table or
// column that is missing or out of place; empty when it can. Every table of
// the structure must be there with its columns in their order (tables and
// columns beyond those are fine). A file without Meta counts as version 1
// only with the tables of a version-1 library; otherwise it is no library.
QString structureProblem(DB* db);
// "unknown structure version" for UnknownVersion, else empty.
QString versionProblem(int version);
// False when SQLite's integrity check finds the file damaged or cannot run.
bool isIntact(DB* db);
// The references of table's row with the Id that point at rows missing from
// the file, each as "<table> <id>: <column> <value> not found"; none on a
// server, which keeps its references whole.
QStringList danglingReferences(DB* db, const QString& table, int id);
// Brings a version-1 file to version 2 in one transaction, marking it with
// the application id: on any failure nothing is kept. Any other version is left alone and reports
// success. Callers first make sure the file isIntact(): upgrading a damaged file only adds to the
// damage.
bool upgradeStructure(DB* db, int version);

} // namespace Schema
} // namespace Tessora
