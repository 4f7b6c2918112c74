#include "Catalogue.h"
#include "DB.h"
#include "DBElementData.h"
#include "Joint.h"
#include "JointParam.h"
#include "Link.h"
#include "LinkSubJoint.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "MorphologyFixture.h"
#include "Nerve.h"
#include "NervePoint.h"
#include "TestSupport.h"

#include <QApplication>
#include <memory>

using namespace Tessora;

class DamagedMorphologyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void loadsWithNullReferences();
    void nervePointLoopIsCut();
    void editingIsSafe_data();
    void editingIsSafe();
    void saveFailsAndLeavesFileAsItWas();

private:
    QTemporaryDir m_dir;
    DB m_db;
    QStringList m_problems;
    std::unique_ptr<Morphology> m_dangling;
    std::unique_ptr<Morphology> m_lost;
    std::unique_ptr<Morphology> m_short;
};

void DamagedMorphologyTest::initTestCase()
{
    QVERIFY(Test::openLibrary(m_db, Test::createLibrary(m_dir)));
    QVERIFY(Test::writeDamagedMorphologies(&m_db));
}

void DamagedMorphologyTest::init()
{
    m_problems.clear();
    DBElementData::setProblemSink(&m_problems);
    m_dangling = std::make_unique<Morphology>(1, &m_db);
    m_lost = std::make_unique<Morphology>(2, &m_db);
    m_short = std::make_unique<Morphology>(3, &m_db);
}

void DamagedMorphologyTest::cleanup()
{
    DBElementData::setProblemSink(nullptr);
    m_dangling.reset();
    m_lost.reset();
    m_short.reset();
}

void DamagedMorphologyTest::cleanupTestCase()
{
    Catalogue::clearCatalogue();
}

void DamagedMorphologyTest::loadsWithNullReferences()
{
    QCOMPARE(m_problems, Test::damagedMorphologyProblems());

    QCOMPARE(m_dangling->category(), Catalogue::category(1));
    QCOMPARE(m_dangling->joints().size(), 2);
    QCOMPARE(m_dangling->links().size(), 2);
    Joint* first = m_dangling->joints()[0];
    Joint* second = m_dangling->joints()[1];
    Link* broken = m_dangling->links()[0];
    Link* whole = m_dangling->links()[1];
    QCOMPARE(broken->linkType(), nullptr);
    QCOMPARE(broken->fromJoint(), first);
    QCOMPARE(broken->toJoint(), nullptr);
    QCOMPARE(broken->otherJoint(first), nullptr);
    QCOMPARE(whole->fromJoint(), second);
    QCOMPARE(whole->toJoint(), first);
    // At the first joint the whole link points at 4.0 - pi, before the broken one.
    QCOMPARE(first->links(), QList<Link*>({whole, broken}));
    QCOMPARE(second->links(), QList<Link*>({whole}));
    QCOMPARE(whole->nerves().size(), 2);
    QCOMPARE(whole->nerves()[0]->rootPoint(), nullptr);
    QCOMPARE(whole->subJoints().size(), 1);
    QCOMPARE(whole->subJoints()[0]->joint(), nullptr);
    QCOMPARE(first->subJoint(), nullptr);
    QCOMPARE(second->subJoint(), nullptr);

    QCOMPARE(m_lost->category(), nullptr);
    QCOMPARE(m_lost->name(), QStringLiteral("Lost category"));
    QVERIFY(m_short->joints()[0]->params().isEmpty());
    QCOMPARE(m_short->joints()[0]->links().size(), 2);
}

void DamagedMorphologyTest::nervePointLoopIsCut()
{
    const NervePoint* root = m_dangling->links()[1]->nerves()[1]->rootPoint();
    QVERIFY(root);
    QCOMPARE(root->id(), 10);
    QCOMPARE(root->parentPoint(), nullptr);
    QCOMPARE(root->children().size(), 1);
    const NervePoint* middle = root->children()[0];
    QCOMPARE(middle->id(), 11);
    QCOMPARE(middle->children().size(), 1);
    QCOMPARE(middle->children()[0]->id(), 12);
    QVERIFY(middle->children()[0]->children().isEmpty());
}

void DamagedMorphologyTest::editingIsSafe_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("dangling references") << 0;
    QTest::newRow("unknown category") << 1;
    QTest::newRow("too few parameters") << 2;
}

void DamagedMorphologyTest::editingIsSafe()
{
    QFETCH(int, which);
    Morphology* morphology =
        QList<Morphology*>{m_dangling.get(), m_lost.get(), m_short.get()}[which];

    Morphology same(*morphology, true);
    Morphology fresh(*morphology, false);
    QVERIFY(same.isEqual(*morphology));
    QVERIFY(fresh.isEqual(*morphology));
    Morphology assigned;
    assigned = *morphology;
    QVERIFY(assigned.isEqual(*morphology));
    QCOMPARE(fresh.category(), morphology->category());

    for (Link* link : morphology->links()) {
        link->setAng(link->ang() + 2);
        link->reverse(true);
        link->addDigit(1, 1, 1);
        const QList<Nerve*> nerves = link->nerves();
        for (Nerve* nerve : nerves)
            if (nerve->rootPoint())
                nerve->rootPoint()->removePoint();
    }
    for (Link* link : fresh.links()) {
        const QList<LinkSubJoint*> subJoints = link->subJoints();
        for (LinkSubJoint* subJoint : subJoints)
            link->removeSubJoint(subJoint);
    }
    if (!morphology->joints().isEmpty())
        QVERIFY(morphology->removeJoint(morphology->joints()[0]));
    morphology->clearContent();
    QVERIFY(morphology->joints().isEmpty());
    QVERIFY(morphology->links().isEmpty());
    fresh.clearContent();
    same.replaceContent(assigned);
}

void DamagedMorphologyTest::saveFailsAndLeavesFileAsItWas()
{
    const QString rows = Test::dumpTables(&m_db, Test::morphologyTables());
    for (Morphology* morphology : {m_dangling.get(), m_lost.get()}) {
        QVERIFY(morphology->save(&m_db) > 0);
        QVERIFY(m_db.lastTransactionFailed());
        QCOMPARE(Test::dumpTables(&m_db, Test::morphologyTables()), rows);
    }
    // Nothing refuses a joint without parameters: the short one saves.
    m_short->links()[0]->setDist(11);
    QCOMPARE(m_short->save(&m_db), 3);
    QVERIFY(!m_db.lastTransactionFailed());
}

TESSORA_TEST_MAIN(DamagedMorphologyTest)
#include "DamagedMorphologyTest.moc"
