#include "ListFixture.h"

#include "DB.h"
#include "ModelFixture.h"
#include "RowWriter.h"
#include "TestSupport.h"

#include <QUuid>

namespace Tessora::Test {

namespace {
constexpr int Salamander = 1;
constexpr int Frog = 2;
} // namespace

bool ListFixture::fill(DB* db)
{
    RowWriter rows(db);
    db->beginTransaction();
    limb10 = rows.morphology(Salamander, QStringLiteral("Limb 10"));
    limb2 = rows.morphology(Salamander, QStringLiteral("limb 2"));
    limb1 = rows.morphology(Salamander, QStringLiteral("Limb 1"));
    wildType = rows.morphology(Salamander, QStringLiteral("Wild Type"));
    resulting = rows.morphology(Salamander, QStringLiteral("Resulting"));
    frogLimb = rows.morphology(Frog, QStringLiteral("Frog limb"));

    cut10 = rows.manipulation(Salamander, QStringLiteral("Cut 10"),
                              rows.apply(QStringLiteral("RemoveAction"), rows.select(wildType)));
    cut2 = rows.manipulation(Salamander, QStringLiteral("cut 2"), rows.select(wildType));
    frogCut = rows.manipulation(Frog, QStringLiteral("Frog cut"), rows.select(frogLimb));

    axolotl = rows.species(Salamander, QStringLiteral("Axolotl"));
    newt = rows.species(Salamander, QStringLiteral("Newt"));
    xenopus = rows.species(Frog, QStringLiteral("Xenopus"));

    paper10 = rows.publication(QStringLiteral("Paper 10"), 2001);
    paper2 = rows.publication(QStringLiteral("paper 2"), 1999);
    paper1 = rows.publication(QStringLiteral("Paper 1"), 2010);
    bool ok =
        db->update(QStringLiteral("Publication"), paper10,
                   {{QStringLiteral("URL"), QStringLiteral("https://example.org/paper10")}}) &&
        db->update(QStringLiteral("Publication"), paper2,
                   {{QStringLiteral("URL"), QStringLiteral("file:///etc/passwd")}}) &&
        db->update(QStringLiteral("Publication"), paper1,
                   {{QStringLiteral("URL"), QString(QLatin1String(""))}});

    retinoic = rows.treatment(QStringLiteral("Retinoic acid"));
    heat = rows.treatment(QStringLiteral("Heat"));
    cold = rows.treatment(QStringLiteral("Cold"));

    exp10 = rows.experiment(QStringLiteral("Exp 10"), cut2, paper10, axolotl);
    rows.treat(exp10, retinoic);
    rows.resultSet(exp10, {resulting});
    exp2 = rows.experiment(QStringLiteral("exp 2"), frogCut, paper10, xenopus);
    exp1 = rows.experiment(QStringLiteral("Exp 1"), cut2, paper10, axolotl);
    ok = db->commitTransaction() && ok;
    return ok && rows.ok();
}

bool ListFixture::openFilled(DB& db, const QTemporaryDir& dir)
{
    return openLibrary(db,
                       createLibrary(dir, QUuid::createUuid().toString(QUuid::WithoutBraces))) &&
           fill(&db);
}

} // namespace Tessora::Test
