#include "DB.h"
#include "DamagedLibraries.h"
#include "SearchFixture.h"
#include "TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;

namespace {

// Deeper than any call stack: a walk that recurses once per level crashes.
constexpr int Depth = 200000;
constexpr int FirstId = 1000000;

// A morphology "Deep limb" whose one nerve is a chain of Depth points, and a
// manipulation "Deep chain" of Depth reverse actions on a selector of "ABC";
// neither is used by an experiment, so each is loaded once per pass.
QStringList deepParts()
{
    return QStringList{
               "PRAGMA foreign_keys = OFF",
               "INSERT INTO Morphology (Id, Category, Name) VALUES (900, 1, 'Deep limb')",
               "INSERT INTO Joint (Id, Morphology) VALUES (900, 900), (901, 900)",
               "INSERT INTO Link VALUES (900, 1, 900, 901, 10, 0, 0, 0, 0, 1)",
               "INSERT INTO NervePoint VALUES (900, NULL, 1, 0)",
               "INSERT INTO Nerve VALUES (900, 900, 900)",
               "INSERT INTO MorphologyAction (Id, Morphology) SELECT 900, Id FROM Morphology "
               "WHERE Name = 'ABC'",
               "INSERT INTO ManipulationAction (Id, MorphologyAction) VALUES (900, 900)",
               "INSERT INTO Manipulation (Id, Category, Name, RootAction) VALUES (900, 1, 'Deep "
               "chain', 900)"} +
           Test::DamagedLibraries::nerveChain(Depth, FirstId, 900) +
           Test::DamagedLibraries::actionChain(Depth, FirstId, 900);
}

// A manipulation 902 "Twelve relocates" on a selector of "Normal limb": each takes a
// square of 100 by 100 about the origin, mirrors it and puts it 30 units to
// the right and a little lower than the one before, so every graft overlaps
// the grafts before it.
QStringList relocateChain()
{
    QStringList statements{
        "PRAGMA foreign_keys = OFF",
        "INSERT INTO MorphologyAction (Id, Morphology) SELECT 902, Id FROM "
        "Morphology WHERE Name = 'Normal limb'",
        "INSERT INTO ManipulationAction (Id, MorphologyAction) VALUES (902, 902)"};
    int from = 902;
    for (int i = 0; i < 12; ++i) {
        const int id = 2000 + i;
        statements << QStringLiteral("INSERT INTO RelocateAction VALUES (%1, %2, 30, %3, 0, 1)")
                          .arg(id)
                          .arg(from)
                          .arg(10 * i)
                   << QStringLiteral("INSERT INTO ManipulationAction (Id, RelocateAction) VALUES "
                                     "(%1, %1)")
                          .arg(id);
        const QPointF corners[] = {{50, 50}, {-50, 50}, {-50, -50}, {50, -50}};
        for (int k = 0; k < 4; ++k)
            statements << QStringLiteral("INSERT INTO RelocateActionAreaPoint (RelocateAction, "
                                         "PointInd, PointX, PointY) VALUES (%1, %2, %3, %4)")
                              .arg(id)
                              .arg(k)
                              .arg(corners[k].x())
                              .arg(corners[k].y());
        from = id;
    }
    statements << QStringLiteral("INSERT INTO Manipulation (Id, Category, Name, RootAction) VALUES "
                                 "(902, 1, 'Twelve relocates', %1)")
                      .arg(from);
    return statements;
}

int scalar(const QString& path, const QString& sql)
{
    DB db;
    if (db.open(path) != DB::Opened)
        return -1;
    std::unique_ptr<QSqlQuery> query(db.exec(sql));
    return query->next() ? query->value(0).toInt() : -1;
}

} // namespace

// A library with chains some hundred thousand levels deep through every
// command of the tool: each reads them whole and says what a shallow library
// would make it say.
class DeepChainsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void info();
    void check();
    void exportJson();
    void lists();
    void treeSearches_data();
    void treeSearches();
    void productPicture();
    void relocateChainPicture();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_shallowCheck;
    int m_shallowCheckCode = -1;
};

void DeepChainsTest::initTestCase()
{
    const QString shallow = Test::createSearchLibrary(m_dir, "shallow.ldb");
    m_shallowCheckCode = Test::runCli({"check", shallow}, &m_shallowCheck);
    m_path = Test::createSearchLibrary(m_dir, "deep.ldb");
    QVERIFY(Test::execStatements(m_path, deepParts()));
}

void DeepChainsTest::info()
{
    QString out, err;
    QCOMPARE(Test::runCli({"info", m_path}, &out, &err), 0);
    const int points = scalar(m_path, "SELECT COUNT(*) FROM NervePoint");
    QVERIFY(points > Depth);
    QVERIFY(out.contains(QStringLiteral("\nNervePoint\t%1\n").arg(points)));
    QVERIFY(out.contains(QStringLiteral("\nReverseAction\t%1\n")
                             .arg(scalar(m_path, "SELECT COUNT(*) FROM ReverseAction"))));
}

void DeepChainsTest::check()
{
    // The chains are sound: they add no problem.
    QString out, err;
    QCOMPARE(Test::runCli({"check", m_path}, &out, &err), m_shallowCheckCode);
    QCOMPARE(out, m_shallowCheck);
    QCOMPARE(err, QString());
}

void DeepChainsTest::exportJson()
{
    QString out, err;
    QCOMPARE(Test::runCli({"export-json", m_path}, &out, &err), 0);
    QCOMPARE(err, QString());
    // Every point once, the deepest last in its chain with no children.
    QCOMPARE(out.count("\"ParentPoint\":"), scalar(m_path, "SELECT COUNT(*) FROM NervePoint"));
    QVERIFY(out.contains(QStringLiteral("{\"Ang\":0.25,\"Dist\":1.5,\"Id\":%1,\"ParentPoint\":%2,"
                                        "\"children\":[]}")
                             .arg(FirstId + Depth - 1)
                             .arg(FirstId + Depth - 2)));
    // The manipulation's root is the last action of the chain; the selector
    // sits innermost, below the first.
    QCOMPARE(out.count("\"Kind\":\"ReverseAction\""),
             scalar(m_path, "SELECT COUNT(*) FROM ReverseAction"));
    QVERIFY(
        out.contains(QStringLiteral("\"Name\":\"Deep chain\",\"RootAction\":{\"FromAction\":{")));
    QVERIFY(out.contains(QStringLiteral("\"Id\":%1,\"Kind\":\"ReverseAction\",\"KindId\":%1}}")
                             .arg(FirstId + Depth - 1)));
    QVERIFY(out.contains(QStringLiteral("{\"FromAction\":{\"Id\":900,\"Kind\":\"MorphologyAction\","
                                        "\"KindId\":900,")));
}

void DeepChainsTest::lists()
{
    QString out, err;
    QCOMPARE(Test::runCli({"list", m_path, "manipulations"}, &out, &err), 0);
    QVERIFY(out.contains("\tDeep chain\n"));
    QCOMPARE(Test::runCli({"list", m_path, "morphologies"}, &out, &err), 0);
    QVERIFY(out.contains("\tDeep limb\n"));
}

void DeepChainsTest::treeSearches_data()
{
    QTest::addColumn<QStringList>("search");
    QTest::addColumn<QString>("row");
    QTest::newRow("walk down") << QStringList{"--type",  "Manipulations",
                                              "--field", "Using morphology name",
                                              "--op",    "equal to",
                                              "--text",  "ABC"}
                               << "900\tSalamander\tDeep chain\tABC";
    QTest::newRow("walk up") << QStringList{"--type",  "Morphologies",
                                            "--field", "Used in manipulation name",
                                            "--op",    "equal to",
                                            "--text",  "Deep chain"}
                             << "\tSalamander\tABC\tDeep chain";
}

void DeepChainsTest::treeSearches()
{
    QFETCH(QStringList, search);
    QFETCH(QString, row);
    QString out, err;
    QCOMPARE(Test::runCli(QStringList{"search", m_path} + search, &out, &err), 0);
    QCOMPARE(err, QString());
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(1).endsWith(row), qPrintable(out));
}

// The deep chain reverses its piece an even number of times: its picture is
// that of a chain of two.
void DeepChainsTest::productPicture()
{
    QVERIFY(Depth % 2 == 0);
    const QString shortPath = m_dir.filePath("short.ldb");
    QVERIFY(QFile::copy(m_path, shortPath));
    QVERIFY(Test::execStatements(
        shortPath, QStringList{"PRAGMA foreign_keys = OFF",
                               "INSERT INTO MorphologyAction (Id, Morphology) SELECT 901, "
                               "Morphology FROM MorphologyAction WHERE Id = 900",
                               "INSERT INTO ManipulationAction (Id, MorphologyAction) VALUES (901, "
                               "901)",
                               "INSERT INTO Manipulation (Id, Category, Name, RootAction) VALUES "
                               "(901, 1, 'Short chain', 901)"} +
                       Test::DamagedLibraries::actionChain(2, 2 * FirstId, 901)));
    const QString deep = m_dir.filePath("deep.png");
    const QString twice = m_dir.filePath("twice.png");
    QString err;
    QCOMPARE(
        Test::runCli({"render", m_path, "--manipulation", "900", "--product", deep}, nullptr, &err),
        0);
    QCOMPARE(err, QString());
    QCOMPARE(Test::runCli({"render", shortPath, "--manipulation", "901", "--product", twice}), 0);
    QVERIFY(!QImage(twice).isNull());
    QCOMPARE(QImage(deep), QImage(twice));
}

// Twelve relocates whose grafts overlap: a level drawn through both of its
// copies item by item would draw the first piece thousands of times.
void DeepChainsTest::relocateChainPicture()
{
    const QString path = Test::createSearchLibrary(m_dir, "relocates.ldb");
    QVERIFY(Test::execStatements(path, relocateChain()));
    const QString picture = m_dir.filePath("relocates.png");
    QString err;
    QCOMPARE(Test::runCli({"render", path, "--manipulation", "902", "--product", picture}, nullptr,
                          &err),
             0);
    QCOMPARE(err, QString());
    const QImage drawn(picture);
    QVERIFY(!drawn.isNull());
    // The limb's tissue and bones show where the grafts left them.
    qint64 coloured = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            coloured += pixel.alpha() > 128 && pixel != Qt::white;
        }
    QVERIFY2(coloured * 10 > qint64(drawn.width()) * drawn.height(),
             qPrintable(QString::number(coloured)));
}

TESSORA_TEST_MAIN(DeepChainsTest)
#include "DeepChainsTest.moc"
