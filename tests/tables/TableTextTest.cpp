#include "TableText.h"

#include "TestSupport.h"

#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

using namespace Tessora;

// Comma-separated values as RFC 4180 writes them: what spreadsheets and R
// read back cell for cell.
class TableTextTest : public QObject
{
    Q_OBJECT

private slots:
    void csvCells_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("cell");
        QTest::newRow("plain") << QVariant("Ambystoma mexicanum") << "Ambystoma mexicanum";
        QTest::newRow("comma") << QVariant("Bryant, Iten") << "\"Bryant, Iten\"";
        QTest::newRow("quotes doubled")
            << QVariant("the \"polar\" model") << "\"the \"\"polar\"\" model\"";
        QTest::newRow("line break") << QVariant("two\nlines") << "\"two\nlines\"";
        QTest::newRow("carriage return") << QVariant("a\rb") << "\"a\rb\"";
        QTest::newRow("tab kept") << QVariant("a\tb") << "a\tb";
        QTest::newRow("number") << QVariant(0.25) << "0.25";
        QTest::newRow("unknown") << QVariant() << "";
    }

    void csvCells()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, cell);
        QCOMPARE(TableText::cell(value, TableText::Format::Csv), cell);
    }

    void saveCsvWritesUtf8WithCrLf()
    {
        QStandardItemModel model(2, 3);
        model.setHorizontalHeaderLabels({"Id", "Title", "Year"});
        model.setItem(0, 1, new QStandardItem(QStringLiteral("Régénération, über alles")));
        model.setItem(0, 2, new QStandardItem(QStringLiteral("1976")));
        model.setItem(1, 1, new QStandardItem(QStringLiteral("Plain")));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        QString error;
        QVERIFY(TableText::saveCsv(path, &model, {2, 1}, &error));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Year,Title\r\n"
                                            "1976,\"R\xc3\xa9g\xc3\xa9n\xc3\xa9ration, "
                                            "\xc3\xbc"
                                            "ber alles\"\r\n"
                                            ",Plain\r\n"));
    }

    void saveCsvReportsWhatFails()
    {
        QStandardItemModel model(1, 1);
        QTemporaryDir dir;
        QString error;
        QVERIFY(!TableText::saveCsv(dir.filePath(QStringLiteral("no/such/dir/out.csv")), &model,
                                    {0}, &error));
        QVERIFY(!error.isEmpty());
    }
};

TESSORA_TEST_MAIN(TableTextTest)
#include "TableTextTest.moc"
