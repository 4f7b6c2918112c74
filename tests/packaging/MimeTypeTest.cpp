#include "DB.h"
#include "Schema.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

using namespace Tessora;

namespace {

const QString LibraryType = QStringLiteral("application/x-tessora-library");
const QString SqliteType = QStringLiteral("application/vnd.sqlite3");

} // namespace

// The MIME type the package installs, compiled by shared-mime-info's own
// update-mime-database into the test's data folder and read back by Qt's
// MIME database, as a file manager reads it: a library is known by its
// content, under any name.
class MimeTypeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void knownByContent_data();
    void knownByContent();
    void knownByName();

private:
    QTemporaryDir m_dir;
};

void MimeTypeTest::initTestCase()
{
    const QString compiler = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    const QString systemTypes = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
    if (compiler.isEmpty() || !QFile::exists(systemTypes))
        QSKIP("shared-mime-info (update-mime-database and its types) is not installed");
    // An installed package is compiled with the system's types into one
    // database, in which the priorities of the magic rules decide: the same
    // here, in the test's own data folder (see isolateEnvironment), with the
    // system's folders out of sight.
    const QString mime = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/mime");
    QVERIFY(QDir().mkpath(mime + QStringLiteral("/packages")));
    QVERIFY(QFile::copy(systemTypes, mime + QStringLiteral("/packages/freedesktop.org.xml")));
    QVERIFY(QFile::copy(QStringLiteral(TESSORA_PACKAGING "/org.harnwick.tessora.xml"),
                        mime + QStringLiteral("/packages/org.harnwick.tessora.xml")));
    qputenv("XDG_DATA_DIRS", m_dir.path().toUtf8());
    QProcess process;
    process.start(compiler, {mime});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    // A faulty rule is reported here (and left out of the database).
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), QString());
}

void MimeTypeTest::knownByContent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("type");
    QTest::newRow("new library") << "new" << LibraryType;
    QTest::newRow("upgraded library") << "upgraded" << LibraryType;
    // An earlier program's library, left as it was: an SQLite file, no more.
    QTest::newRow("library without the id") << "no id" << SqliteType;
    // A GeoPackage: SQLite with another program's id.
    QTest::newRow("another program's id") << "GPKG" << SqliteType;
}

void MimeTypeTest::knownByContent()
{
    QFETCH(QString, kind);
    QFETCH(QString, type);
    QTemporaryDir dir;
    const QString path = kind == QLatin1String("upgraded")
                             ? Test::createVersion1Library(dir, QStringLiteral("lab-notes"))
                             : Test::createLibrary(dir, QStringLiteral("lab-notes"));
    QVERIFY(!path.isEmpty());
    if (kind == QLatin1String("upgraded")) {
        DB db;
        QCOMPARE(db.open(path), int(DB::Opened));
        QVERIFY(Schema::upgradeStructure(&db, 1));
    } else if (kind == QLatin1String("no id")) {
        QVERIFY(Test::execStatements(path, {QStringLiteral("PRAGMA application_id=0")}));
    } else if (kind == QLatin1String("GPKG")) {
        QVERIFY(Test::execStatements(path, {QStringLiteral("PRAGMA application_id=1196444487")}));
    }
    QCOMPARE(QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent).name(), type);
}

void MimeTypeTest::knownByName()
{
    // Any file named *.ldb is taken for a library, whatever its header says.
    QTemporaryDir dir;
    const QString path = Test::createLibrary(dir, QStringLiteral("lab.ldb"));
    QVERIFY(Test::execStatements(path, {QStringLiteral("PRAGMA application_id=0")}));
    QCOMPARE(QMimeDatabase().mimeTypeForFile(path).name(), LibraryType);
    QVERIFY(QMimeDatabase().mimeTypeForName(LibraryType).inherits(SqliteType));
}

TESSORA_TEST_MAIN(MimeTypeTest)
#include "MimeTypeTest.moc"
