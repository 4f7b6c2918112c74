#pragma once

#include <QString>

class QTemporaryDir;

namespace Tessora {
class DB;
}

namespace Tessora::Test {

// A library for the element lists, written with plain inserts in one
// transaction: names that only sort right naturally, two categories, elements
// in use next to free ones, and publication addresses of every sort.
//
// Morphologies: Salamander "Limb 10", "limb 2", "Limb 1" (free), "Wild Type"
//   (selected by the salamander manipulations), "Resulting" (a result of
//   "Exp 10"); Frog "Frog limb" (selected by "Frog cut").
// Manipulations: Salamander "Cut 10" (free), "cut 2"; Frog "Frog cut".
// Species: Salamander "Axolotl", "Newt" (free); Frog "Xenopus".
// Publications: "Paper 10" https://example.org/paper10 2001 (used),
//   "paper 2" file:///etc/passwd 1999, "Paper 1" with an empty URL 2010.
// Treatments: "Retinoic acid" (given in "Exp 10"), "Heat", "Cold".
// Experiments (species, manipulation, publication): "Exp 10" (Axolotl, cut 2,
//   Paper 10), "exp 2" (Xenopus, Frog cut, Paper 10), "Exp 1" (Axolotl,
//   cut 2, Paper 10).
struct ListFixture
{
    int limb10 = 0, limb2 = 0, limb1 = 0, wildType = 0, resulting = 0, frogLimb = 0;
    int cut10 = 0, cut2 = 0, frogCut = 0;
    int axolotl = 0, newt = 0, xenopus = 0;
    int paper10 = 0, paper2 = 0, paper1 = 0;
    int retinoic = 0, heat = 0, cold = 0;
    int exp10 = 0, exp2 = 0, exp1 = 0;

    // Writes the rows into db (open, with the schema); false on any failure.
    bool fill(DB* db);
    // Opens db on a new library in dir, with the catalogue, and fills it.
    bool openFilled(DB& db, const QTemporaryDir& dir);
};

} // namespace Tessora::Test
