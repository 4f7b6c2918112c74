#include "MorphologyFixture.h"

#include "Catalogue.h"
#include "Joint.h"
#include "JointParam.h"
#include "Link.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "Nerve.h"
#include "NervePoint.h"

namespace Tessora::Test {

Morphology* richMorphology(const QString& name)
{
    auto* morphology = new Morphology(Catalogue::category(1));
    morphology->setName(name);
    QList<Joint*> joints;
    for (int i = 0; i < 4; ++i)
        joints.append(morphology->addJoint());
    Link* upperArm =
        joints[0]->connectTo(Catalogue::linkType(1), joints[1], 100, 1.2, true, false, false, 1);
    Link* foreArm =
        joints[1]->connectTo(Catalogue::linkType(2), joints[2], 80, 1.0, true, false, true, 2);
    Link* hand =
        joints[2]->connectTo(Catalogue::linkType(3), joints[3], 50, 0.8, false, true, false, 8);
    for (int i = 0; i < joints.size(); ++i)
        for (int p = 0; p < joints[i]->params().size(); ++p)
            joints[i]->params()[p]->setValue(10 * i + p + 0.5);

    hand->addDigit(40, 0.5, 3);
    hand->addDigit(45, 0.9, 4);
    hand->addDigit(42, 0.7, 2);

    NervePoint* root = foreArm->addNerve(10, 0.3)->rootPoint();
    NervePoint* branch = root->addChild(20, 0.1);
    branch->addChild(5, 0.2);
    branch->addChild(6, -0.2)->addChild(3, 0.4);
    root->addChild(15, 1.0);
    foreArm->addNerve(5, 2.0);

    upperArm->addSubJoint(50, 1.2, Catalogue::linkType(19), 30, 2.5, false, false, false, 0);
    return morphology;
}

bool writeDamagedMorphologies(DB* db)
{
    return execUnchecked(
        db, {
                QStringLiteral("INSERT INTO Morphology VALUES(1, 1, 'Dangling')"),
                QStringLiteral("INSERT INTO Joint VALUES(1, 1)"),
                QStringLiteral("INSERT INTO Joint VALUES(2, 1)"),
                QStringLiteral("INSERT INTO JointParam VALUES(1, 1, 0, 40)"),
                QStringLiteral("INSERT INTO JointParam VALUES(2, 1, 1, 41)"),
                QStringLiteral("INSERT INTO JointParam VALUES(3, 2, 0, 42)"),
                QStringLiteral("INSERT INTO JointParam VALUES(4, 2, 1, 43)"),
                QStringLiteral("INSERT INTO JointParam VALUES(5, 2, 2, 44)"),
                // Unknown type, to-joint gone.
                QStringLiteral("INSERT INTO Link VALUES(1, 999, 1, 77, 100, 1.0, 1, 0, 0, 1)"),
                QStringLiteral("INSERT INTO Link VALUES(2, 1, 2, 1, 90, 4.0, 0, 0, 0, 1)"),
                QStringLiteral("INSERT INTO NervePoint VALUES(10, 12, 1, 0.1)"),
                QStringLiteral("INSERT INTO NervePoint VALUES(11, 10, 2, 0.2)"),
                QStringLiteral("INSERT INTO NervePoint VALUES(12, 11, 3, 0.3)"),
                QStringLiteral("INSERT INTO Nerve VALUES(1, 2, 500)"),
                QStringLiteral("INSERT INTO Nerve VALUES(2, 2, 10)"),
                QStringLiteral("INSERT INTO LinkSubJoint VALUES(1, 2, 88, 5, 0.5)"),
                QStringLiteral("INSERT INTO Morphology VALUES(2, 9, 'Lost category')"),
                QStringLiteral("INSERT INTO Morphology VALUES(3, 1, 'Short')"),
                QStringLiteral("INSERT INTO Joint VALUES(5, 3)"),
                QStringLiteral("INSERT INTO Joint VALUES(6, 3)"),
                QStringLiteral("INSERT INTO Joint VALUES(7, 3)"),
                QStringLiteral("INSERT INTO Link VALUES(5, 1, 5, 6, 10, 0.5, 0, 0, 0, 1)"),
                QStringLiteral("INSERT INTO Link VALUES(6, 1, 5, 7, 10, 2.5, 0, 0, 0, 1)"),
            });
}

QStringList damagedMorphologyProblems()
{
    return {
        QStringLiteral("Link 1: Type 999 not found"),
        QStringLiteral("Link 1: ToJoint 77 not found"),
        QStringLiteral("Nerve 1: RootPoint 500 not found"),
        QStringLiteral("NervePoint 10: ParentPoint chain forms a loop"),
        QStringLiteral("LinkSubJoint 1: Joint 88 not found"),
        QStringLiteral("Morphology 2: Category 9 not found"),
    };
}

QStringList morphologyTables()
{
    return {QStringLiteral("Morphology"),   QStringLiteral("Joint"),
            QStringLiteral("JointParam"),   QStringLiteral("Link"),
            QStringLiteral("LinkSubJoint"), QStringLiteral("Digit"),
            QStringLiteral("Nerve"),        QStringLiteral("NervePoint")};
}

} // namespace Tessora::Test
