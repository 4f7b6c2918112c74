#pragma once

#include <QString>
#include <QStringList>

namespace Tessora {
class DB;
class Experiment;
class Manipulation;
class Morphology;
} // namespace Tessora

// Record graphs and damaged rows that several suites build in their libraries.
namespace Tessora::Test {

// Opens the library at path and fills the catalogue from it.
bool openLibrary(DB& db, const QString& path);

// Saves a salamander morphology with two joints and one link; the caller owns it.
Morphology* saveMorphology(DB* db, const QString& name);

// A new salamander manipulation using every action kind, with a join nested in
// each branch of the root join and a relocate at the root; its selectors hold
// morphologies saved in db. Not saved itself; the caller owns it.
// Tree order of the kinds, from the root:
//   Relocate, Join, Join, Crop, Remove, Morphology, Reverse, Irradiation,
//   Morphology, Join, Morphology, Morphology
Manipulation* everyKindManipulation(DB* db, const QString& name);

// A new experiment whose manipulation, publication, species and two treatments
// were saved in db and loaded back, as the experiment dialog finds them; with
// two result sets holding three resultant morphologies (saved in db) in all.
// All names start with name. Not saved itself; the caller owns it.
Experiment* sampleExperiment(DB* db, const QString& name);

// Runs the statements with foreign keys switched off, the way a damaged file
// comes about; false as soon as one fails.
bool execUnchecked(DB* db, const QStringList& statements);

// Every row of the tables, in Id order, as text.
QString dumpTables(DB* db, const QStringList& tables);
// The tables of manipulations and their actions.
QStringList manipulationTables();

} // namespace Tessora::Test
