#pragma once

#include <QString>

class QTemporaryDir;

namespace Tessora::Test {

// A small library in which every search form finds something, written with
// plain inserts in one transaction; returns its path, empty on failure.
//
// Categories: 1 Salamander, 2 Frog (seed rows).
// Morphologies (category 1 unless noted), with their parts:
//   "Normal limb"   3 joints, 2 segments, 2 digits, 1 nerve
//   "Limb, short"   2 joints, 1 segment, no digits
//   "Stage 5'"      no parts
//   "Double limb"   1 joint
//   "ABC", "xYz marker", "100% limb_x"   no parts
//   "Frog limb"     category 2
// Manipulations (category 1 unless noted), root first:
//   "Amputation"        Remove(Select Normal limb)
//   "Graft join"        Join(Select Normal limb, Irradiation(Select Stage 5'))
//   "Double graft"      Join(Crop(Select Normal limb), Reverse(Select Normal limb))
//   "Relocation"        Relocate(Select Limb, short)
//   "It's a graft"      Join(Select Stage 5', Select Limb, short)
//   "Frog cut"          Select Frog limb (category 2)
// Species: "Axolotl" (1), "Xenopus" (2), "Newt" (1, in no experiment).
// Publications: "Limb regeneration, revisited" 1998, "Frog study" 2005,
//   "Unused paper" 1985 (in no experiment).
// Treatments: "Retinoic acid", "Heat, mild", "Cold".
// Experiments (manipulation, publication, species; treatments; result sets):
//   "Exp A"   Amputation, Limb regeneration..., Axolotl; Retinoic acid, Heat, mild;
//             {Normal limb, Limb, short}, {Normal limb}
//   "Exp B"   Graft join, Limb regeneration..., Axolotl; Retinoic acid;
//             {Limb, short, xYz marker}
//   "exp c"   Frog cut, Frog study, Xenopus; Cold; {Frog limb}
//   "Exp 10"  Relocation, Frog study, Axolotl; none; {Double limb}
QString createSearchLibrary(const QTemporaryDir& dir,
                            const QString& name = QStringLiteral("search.ldb"));

} // namespace Tessora::Test
