#pragma once

#include <QString>
#include <QStringList>

namespace Tessora {
class DB;
class Morphology;
} // namespace Tessora

// Morphologies that the model and command-line suites build in their libraries.
namespace Tessora::Test {

// A new salamander morphology with every kind of part: four joints in a
// chain with distinct parameter values, three links (one inverted, one
// reversed), three digits on the hand, a nerve with a branching point tree
// and a plain one on the fore arm, and a sub joint with its branch on the
// upper arm. Links are created in the order of their from-joints. The
// catalogue must be loaded; the caller owns the morphology.
Morphology* richMorphology(const QString& name);

// Writes, with foreign keys off, three damaged morphologies: "Dangling"
// (Id 1: unknown link type, missing to-joint, nerve without root point, sub
// joint without joint, nerve point loop), Id 2 of unknown category 9, and
// "Short" (Id 3: a joint with two links and no parameters).
bool writeDamagedMorphologies(DB* db);
// The problems loading those three morphologies reports, in load order.
QStringList damagedMorphologyProblems();

// The tables of morphologies and their parts.
QStringList morphologyTables();

} // namespace Tessora::Test
