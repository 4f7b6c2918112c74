#include "Catalogue.h"

#include "Category.h"
#include "DB.h"
#include "LinkType.h"
#include "TestSupport.h"

#include <QApplication>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;

class CatalogueTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void categoriesInNameOrder();
    void linkTypesInIdOrder();
    void missingIdsGiveNull();
    void boneCounts_data();
    void boneCounts();
    void entriesAreReadOnly();
    void reloadingReplacesEntries();

private:
    QTemporaryDir m_dir;
    DB m_db;
};

void CatalogueTest::initTestCase()
{
    QCOMPARE(m_db.open(Test::createLibrary(m_dir)), int(DB::Opened));
    Catalogue::loadCatalogue(&m_db);
}

void CatalogueTest::cleanupTestCase()
{
    Catalogue::clearCatalogue();
}

void CatalogueTest::categoriesInNameOrder()
{
    QStringList names;
    QList<int> ids;
    for (const Category* category : Catalogue::categories()) {
        names.append(category->name());
        ids.append(category->id());
    }
    QCOMPARE(names, QStringList({"Arachnid", "Crustacean", "Frog", "Insect", "Salamander"}));
    QCOMPARE(ids, QList<int>({5, 3, 2, 4, 1}));
    QCOMPARE(Catalogue::category(2), Catalogue::categories().at(2));
}

void CatalogueTest::linkTypesInIdOrder()
{
    const QList<LinkType*>& types = Catalogue::linkTypes();
    QCOMPARE(types.size(), 43);
    for (int i = 1; i < types.size(); ++i)
        QVERIFY(types[i - 1]->id() < types[i]->id());
    QCOMPARE(types[24]->id(), 27);
    QCOMPARE(types[24]->name(), QStringLiteral("Coxa"));
    QCOMPARE(types[24]->category(), Catalogue::category(4));
    QCOMPARE(Catalogue::linkType(12)->name(), QStringLiteral("Foot"));
    QCOMPARE(Catalogue::linkType(12)->category()->name(), QStringLiteral("Frog"));
}

void CatalogueTest::missingIdsGiveNull()
{
    QCOMPARE(Catalogue::category(6), nullptr);
    QCOMPARE(Catalogue::category(0), nullptr);
    QCOMPARE(Catalogue::linkType(25), nullptr);
    QCOMPARE(Catalogue::linkType(46), nullptr);
    QVERIFY(Catalogue::sameEntry(nullptr, nullptr));
    QVERIFY(!Catalogue::sameEntry(Catalogue::category(1), nullptr));
}

void CatalogueTest::boneCounts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("defaultCount");
    QTest::addColumn<int>("maxCount");
    QTest::newRow("salamander upper arm") << 1 << 1 << 1;
    QTest::newRow("salamander fore arm") << 2 << 2 << 2;
    QTest::newRow("salamander hand") << 3 << 8 << 10;
    QTest::newRow("salamander foot") << 6 << 8 << 10;
    QTest::newRow("frog fore arm") << 8 << 1 << 2;
    QTest::newRow("frog hand") << 9 << 6 << 10;
    QTest::newRow("frog shank") << 11 << 1 << 2;
    QTest::newRow("frog foot") << 12 << 5 << 5;
    QTest::newRow("crustacean coxa") << 13 << 0 << 0;
    QTest::newRow("salamander trunk") << 19 << 0 << 0;
    QTest::newRow("no type") << 0 << 0 << 0;
    QTest::newRow("negative") << -1 << 0 << 0;
    QTest::newRow("beyond the seeds") << 46 << 0 << 0;
}

void CatalogueTest::boneCounts()
{
    QFETCH(int, type);
    QFETCH(int, defaultCount);
    QFETCH(int, maxCount);
    QCOMPARE(Catalogue::defaultNumBones(type), defaultCount);
    QCOMPARE(Catalogue::maxNumBones(type), maxCount);
}

void CatalogueTest::entriesAreReadOnly()
{
    QTemporaryDir dir;
    DB other;
    QCOMPARE(other.open(Test::createLibrary(dir, QStringLiteral("other.ldb"))), int(DB::Opened));
    QStringList trace;
    other.setTrace(&trace);
    Category* frog = Catalogue::category(2);
    LinkType* hand = Catalogue::linkType(9);
    QCOMPARE(frog->save(&other), 2);
    QCOMPARE(hand->save(&other), 9);
    QVERIFY(!frog->remove());
    QVERIFY(!hand->remove());
    other.setTrace(nullptr);
    QVERIFY(trace.isEmpty());
    QCOMPARE(m_db.count(QStringLiteral("Category")), 5);
    QCOMPARE(m_db.count(QStringLiteral("LinkType")), 43);
}

void CatalogueTest::reloadingReplacesEntries()
{
    QTemporaryDir dir;
    DB other;
    QCOMPARE(other.open(Test::createLibrary(dir, QStringLiteral("other.ldb"))), int(DB::Opened));
    std::unique_ptr<QSqlQuery>(
        other.exec(QStringLiteral("UPDATE Category SET Name = 'Axolotl' WHERE Id = 1")));
    Catalogue::loadCatalogue(&other);
    QCOMPARE(Catalogue::categories().size(), 5);
    QCOMPARE(Catalogue::categories().first()->name(), QStringLiteral("Arachnid"));
    QCOMPARE(Catalogue::categories().at(1)->name(), QStringLiteral("Axolotl"));
    QCOMPARE(Catalogue::linkType(1)->category()->name(), QStringLiteral("Axolotl"));

    Catalogue::clearCatalogue();
    QVERIFY(Catalogue::categories().isEmpty());
    QVERIFY(Catalogue::linkTypes().isEmpty());
    QCOMPARE(Catalogue::category(1), nullptr);
    QCOMPARE(Catalogue::linkType(1), nullptr);
    Catalogue::loadCatalogue(&m_db);
    QCOMPARE(Catalogue::category(1)->name(), QStringLiteral("Salamander"));
}

TESSORA_TEST_MAIN(CatalogueTest)
#include "CatalogueTest.moc"
