#include "SearchFixture.h"

#include "DB.h"
#include "RowWriter.h"
#include "TestSupport.h"

namespace Tessora::Test {

namespace {
constexpr int Salamander = 1;
constexpr int Frog = 2;
} // namespace

QString createSearchLibrary(const QTemporaryDir& dir, const QString& name)
{
    const QString path = createLibrary(dir, name);
    DB db;
    if (path.isEmpty() || db.open(path) != DB::Opened)
        return {};
    RowWriter rows(&db);
    db.beginTransaction();

    const int axolotl = rows.species(Salamander, QStringLiteral("Axolotl"));
    const int xenopus = rows.species(Frog, QStringLiteral("Xenopus"));
    rows.species(Salamander, QStringLiteral("Newt"));
    const int revisited = rows.publication(QStringLiteral("Limb regeneration, revisited"), 1998);
    const int frogStudy = rows.publication(QStringLiteral("Frog study"), 2005);
    rows.publication(QStringLiteral("Unused paper"), 1985);
    const int retinoic = rows.treatment(QStringLiteral("Retinoic acid"));
    const int heat = rows.treatment(QStringLiteral("Heat, mild"));
    const int cold = rows.treatment(QStringLiteral("Cold"));

    const int normal = rows.morphology(Salamander, QStringLiteral("Normal limb"));
    rows.limb(normal, 3, 2, 1);
    const int shortLimb = rows.morphology(Salamander, QStringLiteral("Limb, short"));
    rows.limb(shortLimb, 2, 0, 0);
    const int stage5 = rows.morphology(Salamander, QStringLiteral("Stage 5'"));
    const int doubleLimb = rows.morphology(Salamander, QStringLiteral("Double limb"));
    rows.limb(doubleLimb, 1, 0, 0);
    rows.morphology(Salamander, QStringLiteral("ABC"));
    const int marker = rows.morphology(Salamander, QStringLiteral("xYz marker"));
    rows.morphology(Salamander, QStringLiteral("100% limb_x"));
    const int frogLimb = rows.morphology(Frog, QStringLiteral("Frog limb"));

    // One statement per action: the Ids follow the order written here.
    const int amputationSelect = rows.select(normal);
    const int amputationRemove = rows.apply(QStringLiteral("RemoveAction"), amputationSelect);
    const int amputation =
        rows.manipulation(Salamander, QStringLiteral("Amputation"), amputationRemove);
    const int graftSelect = rows.select(normal);
    const int graftStage = rows.select(stage5);
    const int graftIrradiation = rows.apply(QStringLiteral("IrradiationAction"), graftStage);
    const int graftRoot = rows.join(graftSelect, graftIrradiation);
    const int graftJoin = rows.manipulation(Salamander, QStringLiteral("Graft join"), graftRoot);
    const int doubleFirst = rows.select(normal);
    const int doubleCrop = rows.apply(QStringLiteral("CropAction"), doubleFirst);
    const int doubleSecond = rows.select(normal);
    const int doubleReverse = rows.apply(QStringLiteral("ReverseAction"), doubleSecond);
    const int doubleRoot = rows.join(doubleCrop, doubleReverse);
    rows.manipulation(Salamander, QStringLiteral("Double graft"), doubleRoot);
    const int relocationSelect = rows.select(shortLimb);
    const int relocationRoot = rows.apply(QStringLiteral("RelocateAction"), relocationSelect);
    const int relocation =
        rows.manipulation(Salamander, QStringLiteral("Relocation"), relocationRoot);
    const int graftStageFirst = rows.select(stage5);
    const int graftShortSecond = rows.select(shortLimb);
    const int itsRoot = rows.join(graftStageFirst, graftShortSecond);
    rows.manipulation(Salamander, QStringLiteral("It's a graft"), itsRoot);
    const int frogCut = rows.manipulation(Frog, QStringLiteral("Frog cut"), rows.select(frogLimb));

    const int expA = rows.experiment(QStringLiteral("Exp A"), amputation, revisited, axolotl);
    rows.treat(expA, retinoic);
    rows.treat(expA, heat);
    rows.resultSet(expA, {normal, shortLimb});
    rows.resultSet(expA, {normal});
    const int expB = rows.experiment(QStringLiteral("Exp B"), graftJoin, revisited, axolotl);
    rows.treat(expB, retinoic);
    rows.resultSet(expB, {shortLimb, marker});
    const int expC = rows.experiment(QStringLiteral("exp c"), frogCut, frogStudy, xenopus);
    rows.treat(expC, cold);
    rows.resultSet(expC, {frogLimb});
    const int exp10 = rows.experiment(QStringLiteral("Exp 10"), relocation, frogStudy, axolotl);
    rows.resultSet(exp10, {doubleLimb});

    const bool committed = db.commitTransaction();
    return rows.ok() && committed ? path : QString();
}

} // namespace Tessora::Test
