#include "ChildRows.h"

#include "DB.h"
#include "TestSupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

using namespace Tessora;

namespace {

// Every row of the statement with the value bound, as Qt's driver makes
// it; a failure is noted as every read's.
ChildRows::Rows readByDriver(DB& db, const QString& sql, const QVariant& value)
{
    const std::unique_ptr<QSqlQuery> query(db.execBound(sql, value));
    ChildRows::Rows rows;
    while (db.next(*query))
        rows.append(ChildRows::currentRow(*query, query->record().count()));
    return rows;
}

// A cell told apart by its type, its nullness and its value.
QString described(const QVariant& cell)
{
    return QString::fromLatin1(cell.metaType().name()) + (cell.isNull() ? " null " : " ") +
           cell.toString();
}

QList<QStringList> described(const ChildRows::Rows& rows)
{
    QList<QStringList> result;
    for (const QVariantList& row : rows) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells.append(described(cell));
        result.append(cells);
    }
    return result;
}

} // namespace

class ChildRowsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cellsAsTheDriverMakesThem();
    void failedStepNotedAsTheDriverNotesIt();
};

void ChildRowsTest::cellsAsTheDriverMakesThem()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    QSqlQuery create(db.connection());
    QVERIFY(create.exec("CREATE TABLE Cells (Id INTEGER PRIMARY KEY, Parent INTEGER, Num REAL, "
                        "Note VARCHAR, Raw)"));
    QVERIFY(create.exec(QString::fromUtf8(
        "INSERT INTO Cells VALUES (1, 5, 1.5, 'Fémur', x'00ff'), (2, 5, NULL, '', NULL), "
        "(3, 5, 2, NULL, 7), (4, 5, 0.1, '12', 'text'), (5, 6, 1e300, 'x', 2.5), "
        "(9223372036854775807, 5, -0.0, 'ü', '')")));
    const QString sql = "SELECT * FROM Cells WHERE Parent = ?";
    const ChildRows::Rows expected = readByDriver(db, sql, 5);
    QCOMPARE(expected.size(), 5);
    // Twice: the second read reuses the pooled statement.
    QCOMPARE(described(ChildRows::read(&db, sql, 5)), described(expected));
    QCOMPARE(described(ChildRows::read(&db, sql, 5)), described(expected));
    QCOMPARE(ChildRows::read(&db, sql, 5), expected);
    QVERIFY(ChildRows::read(&db, sql, 7).isEmpty());
    QVERIFY(!db.readFailed());
}

// A statement that fails after some rows: no half list is taken for the
// whole, and the failure is noted as the driver's walk notes it.
void ChildRowsTest::failedStepNotedAsTheDriverNotesIt()
{
    QTemporaryDir dir;
    DB db;
    QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
    // abs() of the smallest integer overflows, on the third row only.
    const QString sql = "SELECT Wanted.value, CASE WHEN Wanted.value < 3 THEN 1 ELSE "
                        "abs(-9223372036854775807 - 1) END FROM json_each(?) AS Wanted";
    const ChildRows::Rows expected = readByDriver(db, sql, "[1,2,3,4]");
    QVERIFY(db.readFailed());
    const QString failure = db.readFailure();
    db.clearReadFailure();
    const ChildRows::Rows rows = ChildRows::read(&db, sql, "[1,2,3,4]");
    QCOMPARE(rows, expected);
    QVERIFY(rows.size() < 4);
    QVERIFY(db.readFailed());
    QCOMPARE(db.readFailure(), failure);
    // The pooled statement reads sound rows afterwards.
    db.clearReadFailure();
    QCOMPARE(ChildRows::read(&db, sql, "[2,1]").size(), 2);
    QVERIFY(!db.readFailed());
}

TESSORA_TEST_MAIN(ChildRowsTest)
#include "ChildRowsTest.moc"
