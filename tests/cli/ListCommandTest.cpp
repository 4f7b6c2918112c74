/*
 * Checks that the list command prints what the application's list tab shows. For each list kind,
 * the tab is built in this process on the same library, and its visible columns are read in
 * on-screen order into tab-separated lines. The command's output must match those lines one for
 * one. initTestCase makes one library shared by every test, filled by the fixture, plus a
 * treatment whose name holds a tab and a newline. Other tests pin the row order, --ids, --csv,
 * --sort and the one-line error messages.
 */
#include "DB.h"
#include "DataTableView.h"
#include "ElementListWidget.h"
#include "ListFixture.h"
#include "TestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QSqlQuery>

using namespace Tessora;

// The list command prints what the tab shows, and the tab is the reference:
// both go through the same list table, model and proxy.
class ListCommandTest : public QObject
{
    Q_OBJECT

private:
    // Holds the shared library for the whole run and removes it when the test object goes.
    QTemporaryDir m_dir;
    QString m_path;
    // Filled in initTestCase; its Ids are what --ids must print.
    Test::ListFixture m_ids;

    // The tab's visible rows (header line first), cells joined by tabs.
    QStringList tabLines(const ListKind& kind)
    {
        DB db;
        // An unopened library gives no lines, so the comparison fails unless the command also
        // printed nothing.
        if (db.open(m_path) != DB::Opened)
            return {};
        ElementListWidget tab(kind, &db);
        // Fills the model before it is read.
        tab.refreshList(0);
        const QAbstractItemModel* model = tab.view()->model();
        const QHeaderView* header = tab.view()->horizontalHeader();
        QList<int> columns;
        // Walks sections in visual order and maps each to its logical column, skipping hidden
        // ones. A moved or hidden column therefore appears exactly as the user sees it.
        for (int visual = 0; visual < header->count(); ++visual)
            if (!header->isSectionHidden(header->logicalIndex(visual)))
                columns.append(header->logicalIndex(visual));
        QStringList lines;
        QStringList cells;
        for (int column : columns)
            cells.append(model->headerData(column, Qt::Horizontal).toString());
        lines.append(cells.join(u'\t'));
        for (int row = 0; row < model->rowCount(); ++row) {
            cells.clear();
            for (int column : columns)
                cells.append(model->index(row, column).data().toString());
            lines.append(cells.join(u'\t'));
        }
        return lines;
    }

    // Drops only the empty piece after the trailing newline, so "a\nb\n" gives {"a", "b"} while an
    // empty line inside the output still counts.
    static QStringList lines(const QString& out)
    {
        QStringList result = out.split(u'\n');
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

private slots:
    void initTestCase()
    {
        m_path = Test::createLibrary(m_dir, QStringLiteral("lists.ldb"));
        DB db;
        QCOMPARE(db.open(m_path), int(DB::Opened));
        QVERIFY(m_ids.fill(&db));
        // A tab and a newline inside a cell test how each output form escapes them.
        QVERIFY(db.insert(QStringLiteral("Treatment"),
                          {{QStringLiteral("Name"), QStringLiteral("Two\tparts\nof it")}}) > 0);
    }

    void printsWhatTheTabShows_data()
    {
        QTest::addColumn<QString>("key");
        for (const ListKind& kind : ListKind::all())
            QTest::newRow(kind.key) << QString::fromLatin1(kind.key);
    }

    void printsWhatTheTabShows()
    {
        QFETCH(QString, key);
        QString out;
        QString err;
        QCOMPARE(Test::runCli({QStringLiteral("list"), m_path, key}, &out, &err), 0);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // The tab shows the raw name, while the command turns its tab and newline into spaces, so
        // the expected lines are changed the same way.
        QStringList expected = tabLines(*ListKind::byKey(key));
        expected.replaceInStrings(QStringLiteral("Two\tparts\nof it"),
                                  QStringLiteral("Two parts of it"));
        QCOMPARE(lines(out), expected);
    }

    void outputOfTwoLists()
    {
        QString out;
        QCOMPARE(
            Test::runCli({QStringLiteral("list"), m_path, QStringLiteral("manipulations")}, &out),
            0);
        // Rows follow category, then name; names compare without case and by number value, so "cut
        // 2" comes before "Cut 10".
        QCOMPARE(lines(out), QStringList({"Category\tName", "Frog\tFrog cut", "Salamander\tcut 2",
                                          "Salamander\tCut 10"}));
        QCOMPARE(Test::runCli({QStringLiteral("list"), m_path, QStringLiteral("treatments")}, &out),
                 0);
        QCOMPARE(lines(out),
                 QStringList({"Name", "Cold", "Heat", "Retinoic acid", "Two parts of it"}));
    }

    // --ids: each element's Id (the one export-json gives it) before the
    // columns the tab shows, rows in the tab's order.
    void idsComeFirst()
    {
        QString out;
        QCOMPARE(Test::runCli({QStringLiteral("list"), m_path, QStringLiteral("manipulations"),
                               QStringLiteral("--ids")},
                              &out),
                 0);
        QCOMPARE(lines(out), QStringList({"Id\tCategory\tName",
                                          QString("%1\tFrog\tFrog cut").arg(m_ids.frogCut),
                                          QString("%1\tSalamander\tcut 2").arg(m_ids.cut2),
                                          QString("%1\tSalamander\tCut 10").arg(m_ids.cut10)}));
    }

    // --csv: the same rows as comma-separated values, quoted where needed.
    void listsAsCsv()
    {
        QString out;
        QCOMPARE(Test::runCli({QStringLiteral("list"), m_path, QStringLiteral("treatments"),
                               QStringLiteral("--csv")},
                              &out),
                 0);
        // CSV rows end in CRLF. The cell with a tab and a newline is kept as it is inside quotes
        // rather than flattened.
        QCOMPARE(out, QStringLiteral("Name\r\nCold\r\nHeat\r\nRetinoic acid\r\n"
                                     "\"Two\tparts\nof it\"\r\n"));
    }

    // A sort is a visible column name with an optional ":asc" or ":desc", and the column name's
    // case does not matter ("category:DESC"). Rows that tie keep ascending order on the other
    // columns.
    void sortsLikeAHeaderClick_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QStringList>("rows");

        QTest::newRow("name descending, ties by category")
            << "manipulations"
            << "Name:desc"
            << QStringList{"Frog\tFrog cut", "Salamander\tCut 10", "Salamander\tcut 2"};
        QTest::newRow("category descending, names stay ascending")
            << "species"
            << "category:DESC"
            << QStringList{"Salamander\tAxolotl", "Salamander\tNewt", "Frog\tXenopus"};
        QTest::newRow("joined column, ties by name")
            << "experiments"
            << "Species"
            << QStringList{"Exp 1\tAxolotl\tcut 2\tPaper 10", "Exp 10\tAxolotl\tcut 2\tPaper 10",
                           "exp 2\tXenopus\tFrog cut\tPaper 10"};
        // Year sorts as a number; the link texts are only cell contents.
        QTest::newRow("numbers") << "publications"
                                 << "Year:asc"
                                 << QStringList{"paper 2\tfile:///etc/passwd\t1999",
                                                "Paper 10\thttps://example.org/paper10\t2001",
                                                "Paper 1\t\t2010"};
    }

    void sortsLikeAHeaderClick()
    {
        QFETCH(QString, key);
        QFETCH(QString, sort);
        QFETCH(QStringList, rows);
        QString out;
        QCOMPARE(Test::runCli({QStringLiteral("list"), m_path, key, QStringLiteral("--sort"), sort},
                              &out),
                 0);
        // mid(1) skips the header line, which sorting does not move.
        QCOMPARE(lines(out).mid(1), rows);
    }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        // The missing file is never created. damaged is its own file with Species dropped, so the
        // shared library stays whole for the other tests.
        const QString missing = m_dir.filePath(QStringLiteral("missing.ldb"));
        const QString damaged = Test::createLibrary(m_dir, QStringLiteral("damaged.ldb"));
        {
            DB db;
            QCOMPARE(db.open(damaged), int(DB::Opened));
            delete db.exec(QStringLiteral("DROP TABLE Species"));
        }

        QTest::newRow("unknown kind")
            << QStringList{"list", m_path, "joints"} << "unknown kind 'joints'";
        QTest::newRow("missing file") << QStringList{"list", missing, "species"} << "no such file";
        QTest::newRow("not a library")
            << QStringList{"list", damaged, "species"} << "the library lacks table Species";
        QTest::newRow("hidden column")
            << QStringList{"list", m_path, "manipulations", "--sort", "RootAction"}
            << "no visible column 'RootAction'";
        // Id is not a visible column of species either, and the message lists the columns that
        // are.
        QTest::newRow("Id is hidden too")
            << QStringList{"list", m_path, "species", "--sort", "Id"} << "(one of Category, Name)";
        QTest::newRow("kind missing") << QStringList{"list", m_path} << "list expects FILE KIND";
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QString out;
        QString err;
        // Every failure exits 1, prints nothing on stdout, and prints exactly one stderr line
        // containing the message.
        QCOMPARE(Test::runCli(arguments, &out, &err), 1);
        QVERIFY(out.isEmpty());
        QCOMPARE(err.count(u'\n'), 1);
        QVERIFY2(err.contains(message), qPrintable(err));
    }
};

TESSORA_TEST_MAIN(ListCommandTest)
#include "ListCommandTest.moc"
