#include "DB.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QApplication>

using namespace Tessora;

class DBTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void newLibraryHasSchema();
};

void DBTest::newLibraryHasSchema()
{
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir);
    QVERIFY(!path.isEmpty());
    DB db;
    QCOMPARE(db.open(path), 0);
    QCOMPARE(Schema::structureVersion(&db), 2);
    QCOMPARE(db.count("LinkType"), 43);
}

TESSORA_TEST_MAIN(DBTest)
#include "DBTest.moc"
