#include "ActionAreaPoint.h"

#include "DB.h"
#include "TestSupport.h"

#include <QApplication>
#include <QSqlQuery>
#include <QUuid>
#include <memory>

using namespace Tessora;
using OwnerKind = ActionAreaPoint::OwnerKind;

Q_DECLARE_METATYPE(ActionAreaPoint::OwnerKind)

namespace {

// An area action reduced to what its points need: its row (taking its input
// from action 1) and its polygon.
class AreaOwner : public DBElement
{
public:
    explicit AreaOwner(OwnerKind kind) : m_kind(kind), m_data(ActionAreaPoint::ownerTable(kind)) {}
    AreaOwner(OwnerKind kind, int id, DB* db)
        : m_kind(kind), m_data(ActionAreaPoint::ownerTable(kind), id, db)
    {
        m_data.selectChildren(QString::fromLatin1(ActionAreaPoint::pointTable(kind)),
                              QStringLiteral("PointInd"));
        while (m_data.nextChild())
            points.append(new ActionAreaPoint(this, kind, m_data));
        m_data.releaseQueries();
    }
    ~AreaOwner() override { qDeleteAll(points); }

    int id() const override { return m_data.id(); }
    int save(DB* db) override
    {
        DB::Values values{{QStringLiteral("FromAction"), 1}};
        if (m_kind == OwnerKind::Relocate) {
            values.insert(QStringLiteral("VectX"), 0.0);
            values.insert(QStringLiteral("VectY"), 0.0);
            values.insert(QStringLiteral("Rot"), 0.0);
            values.insert(QStringLiteral("Reversed"), 0);
        }
        bool ok = m_data.beginSave(db);
        ok = m_data.saveRow(values) && ok;
        ok = m_data.saveAll(points) && ok;
        m_data.endSave(ok);
        return m_data.id();
    }
    bool remove() override { return false; }

    QList<ActionAreaPoint*> points;

private:
    OwnerKind m_kind;
    DBElementData m_data;
};

} // namespace

class ActionAreaPointTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void savedAndLoadedThroughOwner_data();
    void savedAndLoadedThroughOwner();
    void copies();
    void isEqual_data();
    void isEqual();

private:
    QTemporaryDir m_dir;
    DB m_db;
};

void ActionAreaPointTest::init()
{
    QVERIFY(m_dir.isValid());
    m_db.close();
    QCOMPARE(m_db.open(Test::createLibrary(m_dir, QUuid::createUuid().toString(QUuid::Id128))),
             int(DB::Opened));
    for (const char* statement :
         {"INSERT INTO Morphology VALUES(1, 1, 'M')", "INSERT INTO MorphologyAction VALUES(1, 1)",
          "INSERT INTO ManipulationAction (Id, MorphologyAction) VALUES(1, 1)"})
        std::unique_ptr<QSqlQuery>(m_db.exec(QString::fromLatin1(statement)));
    QCOMPARE(m_db.count(QStringLiteral("ManipulationAction")), 1);
}

void ActionAreaPointTest::savedAndLoadedThroughOwner_data()
{
    QTest::addColumn<OwnerKind>("kind");
    QTest::addColumn<QString>("table");
    QTest::newRow("remove") << OwnerKind::Remove << "RemoveActionAreaPoint";
    QTest::newRow("crop") << OwnerKind::Crop << "CropActionAreaPoint";
    QTest::newRow("irradiation") << OwnerKind::Irradiation << "IrradiationActionAreaPoint";
    QTest::newRow("relocate") << OwnerKind::Relocate << "RelocateActionAreaPoint";
}

void ActionAreaPointTest::savedAndLoadedThroughOwner()
{
    QFETCH(OwnerKind, kind);
    QFETCH(QString, table);
    QCOMPARE(QString::fromLatin1(ActionAreaPoint::pointTable(kind)), table);

    AreaOwner owner(kind);
    const QList<QPointF> polygon{{0, 0}, {10.5, -2}, {3, 7.25}};
    for (const QPointF& vertex : polygon) {
        auto* point = new ActionAreaPoint(&owner, kind, int(owner.points.size()));
        QCOMPARE(point->point(), QPointF());
        point->setPoint(vertex);
        owner.points.append(point);
    }
    QVERIFY(owner.save(&m_db) > 0);
    QVERIFY(!m_db.lastTransactionFailed());
    QCOMPARE(m_db.count(table), 3);
    // The parent column bears the owner's table name.
    const QString ownerColumn = table.chopped(9);
    std::unique_ptr<QSqlQuery> rows(
        m_db.exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3")
                      .arg(table, ownerColumn)
                      .arg(owner.id())));
    QVERIFY(rows->next());
    QCOMPARE(rows->value(0).toInt(), 3);

    AreaOwner loaded(kind, owner.id(), &m_db);
    QCOMPARE(loaded.points.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(loaded.points[i]->pointInd(), i);
        QCOMPARE(loaded.points[i]->point(), polygon[i]);
        QCOMPARE(loaded.points[i]->id(), owner.points[i]->id());
        QCOMPARE(loaded.points[i]->owner(), &loaded);
        QVERIFY(loaded.points[i]->isEqual(*owner.points[i]));
    }
}

void ActionAreaPointTest::copies()
{
    AreaOwner owner(OwnerKind::Crop);
    auto* point = new ActionAreaPoint(&owner, OwnerKind::Crop, 0);
    point->setPoint({4, 5});
    owner.points.append(point);
    QVERIFY(owner.save(&m_db) > 0);

    AreaOwner other(OwnerKind::Crop);
    QVERIFY(other.save(&m_db) > 0);
    auto* fresh = new ActionAreaPoint(*point, &other, false);
    auto* same = new ActionAreaPoint(*point, &owner, true);
    other.points.append(fresh);
    QCOMPARE(fresh->id(), 0);
    QCOMPARE(fresh->owner(), &other);
    QCOMPARE(same->id(), point->id());
    QVERIFY(fresh->isEqual(*point));

    QVERIFY(other.save(&m_db) > 0);
    QVERIFY(fresh->id() > point->id());
    QCOMPARE(m_db.count(QStringLiteral("CropActionAreaPoint")), 2);
    same->setPoint({8, 9});
    same->setPointInd(3);
    QCOMPARE(same->save(&m_db), point->id());
    QCOMPARE(m_db.count(QStringLiteral("CropActionAreaPoint")), 2);
    AreaOwner reloaded(OwnerKind::Crop, owner.id(), &m_db);
    QCOMPARE(reloaded.points.first()->point(), QPointF(8, 9));
    QCOMPARE(reloaded.points.first()->pointInd(), 3);
    delete same;
}

void ActionAreaPointTest::isEqual_data()
{
    QTest::addColumn<int>("index1");
    QTest::addColumn<QPointF>("point1");
    QTest::addColumn<int>("index2");
    QTest::addColumn<QPointF>("point2");
    QTest::addColumn<bool>("equal");
    QTest::newRow("within 1e-12") << 2 << QPointF(1, 2) << 2 << QPointF(1 + 1e-13, 2) << true;
    QTest::newRow("y within 1e-12") << 2 << QPointF(1, 2) << 2 << QPointF(1, 2 - 1e-13) << true;
    QTest::newRow("other index") << 2 << QPointF(1, 2) << 3 << QPointF(1 + 1e-13, 2) << false;
    QTest::newRow("beyond 1e-12") << 2 << QPointF(1, 2) << 2 << QPointF(1 + 1e-11, 2) << false;
    QTest::newRow("other y") << 0 << QPointF(1, 2) << 0 << QPointF(1, 3) << false;
}

void ActionAreaPointTest::isEqual()
{
    QFETCH(int, index1);
    QFETCH(QPointF, point1);
    QFETCH(int, index2);
    QFETCH(QPointF, point2);
    QFETCH(bool, equal);
    AreaOwner owner(OwnerKind::Remove);
    ActionAreaPoint a(&owner, OwnerKind::Remove, index1);
    ActionAreaPoint b(&owner, OwnerKind::Remove, index2);
    a.setPoint(point1);
    b.setPoint(point2);
    QCOMPARE(a.isEqual(b), equal);
    QCOMPARE(b.isEqual(a), equal);
}

TESSORA_TEST_MAIN(ActionAreaPointTest)
#include "ActionAreaPointTest.moc"
