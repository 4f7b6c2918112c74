/*
 * Tests NaturalSortProxyModel: the static naturalCompare on pairs of texts, and sorting through
 * the proxy. The data-driven rows fix how numbers are read (by value, with fractions, leading
 * zeros, other scripts and values too long for a double) and how letters compare (case folded, by
 * code point). Further tests check that proxy sorts are stable and match naturalCompare on random
 * texts, and that sortGrouped gives the same order as two stable sorts. They also check that
 * source edits, inserts and removals are filed by their new texts, and that vertical header
 * numbers count shown positions. Each test builds a two-column model whose second column tags the
 * rows.
 */
#include "NaturalSortProxyModel.h"

#include "ListModel.h"
#include "TestSupport.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <algorithm>

using namespace Tessora;

namespace {

int sign(int value)
{
    // naturalCompare may return any magnitude, so results are reduced to -1, 0 or 1 before
    // comparing.
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// A one-column model holding texts, with a second column telling rows apart.
QStandardItemModel* makeModel(const QStringList& texts, QObject* parent)
{
    // Column 1 holds each row's original index, so rows with equal names can still be told apart.
    auto* model = new QStandardItemModel(0, 2, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Tag")});
    for (int i = 0; i < texts.size(); ++i)
        model->appendRow({new QStandardItem(texts.at(i)), new QStandardItem(QString::number(i))});
    return model;
}

// Reads through the given model's index, so on the proxy the texts come back in the shown order.
QStringList column(const QAbstractItemModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    return texts;
}

} // namespace

class NaturalSortProxyModelTest : public QObject
{
    Q_OBJECT

private slots:
    void naturalCompare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<int>("expected");

        // A 1 followed by 400 zeros, a value beyond the range of a double.
        const QString fourHundredDigits = QStringLiteral("1") + QString(400, u'0');
        // Single digits from another script; they must compare as numbers, by value.
        const QString arabicThree = QString(QChar(0x0663));
        const QString arabicFour = QString(QChar(0x0664));
        // Fullwidth forms of 12 and 3, which must compare as twelve against three.
        const QString fullwidth12 = QStringLiteral("\uFF11\uFF12");
        const QString fullwidth3 = QStringLiteral("\uFF13");
        // MATHEMATICAL DOUBLE-STRUCK DIGIT ONE, outside the basic plane.
        const QString doubleStruckOne = QString::fromUcs4(U"\U0001D7D9");

        QTest::newRow("Limb 1 < limb 2") << "Limb 1"
                                         << "limb 2" << false << -1;
        QTest::newRow("limb 2 < Limb 10") << "limb 2"
                                          << "Limb 10" << false << -1;
        QTest::newRow("item2 < item10") << "item2"
                                        << "item10" << false << -1;
        // A dot and digits after a number make a fraction, so 1.10 is 1.1, which is below 1.5.
        QTest::newRow("1.10 is read as 1.1") << "a1.10"
                                             << "a1.5" << false << -1;
        // Leading zeros are ignored, so the two texts are equal.
        QTest::newRow("x01 equals x1") << "x01"
                                       << "x1" << false << 0;
        QTest::newRow("numbers before letters") << "10"
                                                << "a" << false << -1;
        QTest::newRow("empty first") << ""
                                     << "a" << false << -1;
        QTest::newRow("empty equals empty") << ""
                                            << "" << false << 0;
        QTest::newRow("prefix first") << "abc"
                                      << "abcd" << false << -1;
        QTest::newRow("letters without case") << "apple"
                                              << "Banana" << false << -1;
        QTest::newRow("leading zeros") << "007"
                                       << "7" << false << 0;
        QTest::newRow("leading zeros by value") << "007"
                                                << "8" << false << -1;
        // Leading zeros do not hide the value: 0 is below 1.
        QTest::newRow("zero before one") << "file0"
                                         << "file00001" << false << -1;
        // The first pair of numbers that differ decides: 2 < 10, whatever follows.
        QTest::newRow("several numbers, first decides") << "x2y1"
                                                        << "x10y0" << false << -1;
        QTest::newRow("several numbers, second decides") << "a2b10"
                                                         << "a2b9" << false << 1;
        // 1.2 is read as one number; the second dot starts new text, so 3 and 10 are compared
        // next.
        QTest::newRow("second dot starts a token") << "v1.2.3"
                                                   << "v1.2.10" << false << -1;
        // 1.2 is below 1.23 as numbers, so the text after them does not matter.
        QTest::newRow("dot text after number") << "1.2.3"
                                               << "1.23" << false << -1;
        // A dot with no digits after it belongs to the number, so "3." is just 3.
        QTest::newRow("trailing dot belongs to number") << "3."
                                                        << "3" << false << 0;
        QTest::newRow("trailing dot, then text") << "3.a"
                                                 << "3a" << false << 0;
        QTest::newRow("trailing dot below fraction") << "3."
                                                     << "3.5" << false << -1;
        // Short ASCII numbers take a quicker conversion than long ones; both
        // must give the same values.
        QTest::newRow("15 digits below 16 digits") << "n999999999999999"
                                                   << "n1000000000000000" << false << -1;
        // The two texts convert to different doubles, the short one lower.
        QTest::newRow("short fraction below its long neighbour")
            << "a0.3"
            << "a0.30000000000000004" << false << -1;
        QTest::newRow("short and long forms of a value are equal")
            << "a0.5"
            << "a0.50000000000000000" << false << 0;
        // A value too long for a double still compares above 20.
        QTest::newRow("number too long for a double") << fourHundredDigits << "20" << false << 1;
        QTest::newRow("other script digits") << arabicThree << arabicFour << false << -1;
        QTest::newRow("other script digits by value") << "a" + arabicThree << "a10" << false << -1;
        QTest::newRow("other script digits equal ASCII") << "x" + arabicThree << "x3" << false << 0;
        // A Western digit followed by a digit from another script reads as one two-digit number,
        // above 2.
        QTest::newRow("mixed scripts in one number") << "1" + arabicThree << "2" << false << 1;
        QTest::newRow("other script digits are numbers") << arabicThree << "b" << false << -1;
        QTest::newRow("fullwidth digits by value") << fullwidth12 << fullwidth3 << false << 1;
        QTest::newRow("digit outside the basic plane")
            << "x" + doubleStruckOne << "xa" << false << -1;
        // Accented capitals fold to their lower case before comparing.
        QTest::newRow("accented capital folds") << "Éclair"
                                                << "éclair" << false << 0;
        QTest::newRow("accented, shorter first") << "ÉCLAIR"
                                                 << "éclairs" << false << -1;
        QTest::newRow("Greek folds") << "Ωmega"
                                     << "ωmega" << false << 0;
        QTest::newRow("Cyrillic folds") << "Яблоко 2"
                                        << "яблоко 10" << false << -1;
        // ß is not expanded to "ss"; at the fifth character it compares by its code, above "s".
        QTest::newRow("sharp s is one character") << "straße"
                                                  << "STRASSE" << false << 1;
        // After folding, z is below á by code point, though a collation would put Ábaco first.
        QTest::newRow("by code, not by collation") << "zebra"
                                                   << "Ábaco" << false << -1;
        // Case-sensitive, capitals come first by code, so "apple" is after "Apple".
        QTest::newRow("case-sensitive: capitals first") << "apple"
                                                        << "Apple" << true << 1;
        // Leading zeros are still ignored when case counts.
        QTest::newRow("case-sensitive: equal") << "Limb 01"
                                               << "Limb 1" << true << 0;
    }

    void naturalCompare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, caseSensitive);
        QFETCH(int, expected);
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        // Swapping the arguments must flip the sign, so each row checks both directions.
        QCOMPARE(sign(NaturalSortProxyModel::naturalCompare(a, b, cs)), expected);
        QCOMPARE(sign(NaturalSortProxyModel::naturalCompare(b, a, cs)), -expected);
    }

    void sortsNaturallyAndStably()
    {
        NaturalSortProxyModel proxy;
        QStandardItemModel* model =
            makeModel({"Limb 10", "x1", "limb 2", "x01", "Limb 1", "", "10"}, &proxy);
        proxy.setSourceModel(model);
        proxy.sort(0, Qt::AscendingOrder);
        // Numbers come before letters and the empty text before all; x1 and x01 compare equal and
        // keep their source order.
        QCOMPARE(column(proxy, 0),
                 QStringList({"", "10", "Limb 1", "limb 2", "Limb 10", "x1", "x01"}));

        // Sorting by the tag puts x01 (tag 3) before x1 (tag 1) when
        // descending; the equal names must keep that order afterwards.
        proxy.sort(1, Qt::DescendingOrder);
        proxy.sort(0, Qt::AscendingOrder);
        QCOMPARE(column(proxy, 0),
                 QStringList({"", "10", "Limb 1", "limb 2", "Limb 10", "x01", "x1"}));

        // Descending keeps equal names in the order they already had, so x01 leads; the empty text
        // goes last.
        proxy.sort(0, Qt::DescendingOrder);
        QCOMPARE(column(proxy, 0).first(), QStringLiteral("x01"));
        QCOMPARE(column(proxy, 0).last(), QString());
    }

    // The cached keys must give exactly the order of naturalCompare.
    void sortMatchesNaturalCompare()
    {
        // Letters of both cases, accented forms, punctuation, numbers with leading zeros,
        // fractions, a trailing dot, ß and a digit from another script.
        const QStringList pieces = {"a",  "A", "b",  "É",   "é",    " ",  ".", "-", "0", "1",
                                    "01", "2", "10", "1.5", "1.10", "3.", "x", "X", "ß", "\u0663"};
        // A fixed seed gives the same texts on every run.
        QRandomGenerator random(20240611);
        QStringList texts;
        for (int i = 0; i < 3000; ++i) {
            QString text;
            // Zero to four pieces, so empty texts and many equal texts occur.
            const int count = int(random.bounded(5));
            for (int p = 0; p < count; ++p)
                text += pieces.at(int(random.bounded(qsizetype(pieces.size()))));
            texts.append(text);
        }
        NaturalSortProxyModel proxy;
        proxy.setSourceModel(makeModel(texts, &proxy));
        proxy.sort(0, Qt::AscendingOrder);

        QStringList expected = texts;
        // stable_sort over the source order, so ties must come out exactly as the proxy files
        // them.
        std::stable_sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            return NaturalSortProxyModel::naturalCompare(a, b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(column(proxy, 0), expected);
    }

    void groupedSortEqualsTwoStableSorts_data()
    {
        QTest::addColumn<Qt::SortOrder>("order");
        QTest::addColumn<bool>("alreadyByGroup");
        QTest::addColumn<bool>("listModel");
        QTest::newRow("ascending") << Qt::AscendingOrder << false << false;
        QTest::newRow("descending") << Qt::DescendingOrder << false << false;
        QTest::newRow("already sorted by the group") << Qt::AscendingOrder << true << false;
        // Only the list model gets NULL groups; the item model draws from the first five groups
        // only.
        QTest::newRow("list rows, NULL groups") << Qt::AscendingOrder << false << true;
        QTest::newRow("list rows, descending") << Qt::DescendingOrder << false << true;
    }

    // One grouped sort must give the rows exactly the order of a sort by name
    // followed by a stable sort by group, ties included (groups that differ
    // only by case, and the empty text and NULL, are one group), and a later
    // sort by another column must start from that order.
    void groupedSortEqualsTwoStableSorts()
    {
        QFETCH(Qt::SortOrder, order);
        QFETCH(bool, alreadyByGroup);
        QFETCH(bool, listModel);
        const QVariantList groups = {"Frog", "frog", "Salamander", "Insect", "", QVariant()};
        const QStringList names = {"Limb 1", "limb 01", "Limb 10", "limb 2", "x", "X", ""};
        QRandomGenerator random(20261216);
        QAbstractItemModel* model = nullptr;
        if (listModel) {
            // Cells are laid out row by row, three per row: category, name, tag.
            QList<QVariant> cells;
            for (int i = 0; i < 400; ++i)
                cells << groups.at(int(random.bounded(6))) << names.at(int(random.bounded(7)))
                      << QString::number(i);
            // Parented to the test object and deleted at the end of this test.
            auto* rows = new ListModel(this);
            rows->setRows({"Category", "Name", "Tag"}, cells);
            model = rows;
        } else {
            auto* items = new QStandardItemModel(0, 3, this);
            for (int i = 0; i < 400; ++i)
                items->appendRow({new QStandardItem(groups.at(int(random.bounded(5))).toString()),
                                  new QStandardItem(names.at(int(random.bounded(7)))),
                                  new QStandardItem(QString::number(i))});
            model = items;
        }
        NaturalSortProxyModel twoSorts;
        NaturalSortProxyModel grouped;
        twoSorts.setSourceModel(model);
        grouped.setSourceModel(model);
        // Both proxies start from the same order, sorted by group first.
        if (alreadyByGroup) {
            twoSorts.sort(0, order);
            grouped.sort(0, order);
        }
        // Name first, then group, each sort stable.
        twoSorts.sort(1, order);
        twoSorts.sort(0, order);
        // Group column 0 and name column 1 in one call.
        grouped.sortGrouped(0, 1, order);
        // The tag column identifies rows, so tied rows must land in the same places.
        QCOMPARE(column(grouped, 2), column(twoSorts, 2));
        // After a grouped sort, the proxy reports the group column as its sort column.
        QCOMPARE(grouped.sortColumn(), 0);

        // A later sort starts from the order each proxy already has, so both must still agree.
        twoSorts.sort(1, Qt::DescendingOrder);
        grouped.sort(1, Qt::DescendingOrder);
        QCOMPARE(column(grouped, 2), column(twoSorts, 2));
        delete model;
    }

    // Rows changed, added or removed after sorting are filed by their new
    // texts, not by keys remembered from before.
    void keepsOrderWhenSourceChanges()
    {
        NaturalSortProxyModel proxy;
        QStandardItemModel* model = makeModel({"item 3", "item 20", "item 100"}, &proxy);
        proxy.setSourceModel(model);
        proxy.sort(0, Qt::AscendingOrder);

        // Renaming "item 100" to "item 1" moves it to the top.
        model->item(2, 0)->setText(QStringLiteral("item 1"));
        QCOMPARE(column(proxy, 0), QStringList({"item 1", "item 3", "item 20"}));

        // One row inserted at source row 0 and one appended; both are filed by their text.
        model->insertRow(0, {new QStandardItem(QStringLiteral("item 4")), new QStandardItem});
        model->appendRow({new QStandardItem(QStringLiteral("item 0")), new QStandardItem});
        QCOMPARE(column(proxy, 0),
                 QStringList({"item 0", "item 1", "item 3", "item 4", "item 20"}));

        // Source rows 0 and 1 are item 4 and item 3 after the inserts, and row 0 is then item 20.
        model->removeRows(0, 2); // item 4 and item 3
        model->item(0, 0)->setText(QStringLiteral("item 30"));
        QCOMPARE(column(proxy, 0), QStringList({"item 0", "item 1", "item 30"}));

        // A new source is sorted with the same settings; "B 1" leads because case is ignored and 1
        // < 2.
        proxy.setSourceModel(makeModel({"b 2", "B 1"}, &proxy));
        QCOMPARE(column(proxy, 0), QStringList({"B 1", "b 2"}));
    }

    // Many edits in a row: the proxy re-files each one, and the keys it keeps
    // for the others must stay right throughout.
    void keepsOrderThroughManyEdits()
    {
        QStringList texts;
        for (int row = 0; row < 60; ++row)
            texts.append(QStringLiteral("row %1").arg(row));
        NaturalSortProxyModel proxy;
        QStandardItemModel* model = makeModel(texts, &proxy);
        proxy.setSourceModel(model);
        proxy.sort(0, Qt::AscendingOrder);

        QRandomGenerator random(7);
        for (int edit = 0; edit < 3000; ++edit) {
            const int row = int(random.bounded(60));
            // The edit counter makes every new text distinct, so no two texts compare equal and
            // the unstable std::sort below gives the only possible order.
            texts[row] = QStringLiteral("Row %1 v%2").arg(random.bounded(100)).arg(edit);
            model->item(row, 0)->setText(texts.at(row));
        }
        std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
            return NaturalSortProxyModel::naturalCompare(a, b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(column(proxy, 0), texts);
    }

    void headerData()
    {
        NaturalSortProxyModel proxy;
        proxy.setSourceModel(makeModel({"c", "a", "b"}, &proxy));
        proxy.sort(0, Qt::DescendingOrder);
        // Descending, the vertical header still numbers the shown rows 1 to 3.
        for (int row = 0; row < 3; ++row)
            QCOMPARE(proxy.headerData(row, Qt::Vertical).toInt(), row + 1);
        proxy.sort(0, Qt::AscendingOrder);
        QCOMPARE(column(proxy, 0), QStringList({"a", "b", "c"}));
        QCOMPARE(proxy.headerData(0, Qt::Vertical).toInt(), 1);
        QCOMPARE(proxy.headerData(2, Qt::Vertical).toInt(), 3);
        // Horizontal header text passes through from the source model.
        QCOMPARE(proxy.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Tag"));
        // Other roles give no value, on either orientation.
        QVERIFY(!proxy.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QVERIFY(!proxy.headerData(0, Qt::Vertical, Qt::TextAlignmentRole).isValid());
    }
};

TESSORA_TEST_MAIN(NaturalSortProxyModelTest)
#include "NaturalSortProxyModelTest.moc"
