#include "MorphologyListLayout.h"

#include <QtTest>

using namespace Tessora;

// Two rows worked out by hand: a graph whose items lie off centre, a cartoon
// taller than its graph, and a caption wider than the pictures.
class MorphologyListLayoutTest : public QObject
{
    Q_OBJECT

private:
    MorphologyListLayout twoRows() const
    {
        MorphologyListLayout layout;
        layout.append(QRectF(-10, -20, 100, 50), QSizeF(60, 80), QSizeF(200, 30));
        layout.append(QRectF(0, 0, 30, 30), QSizeF(20, 10), QSizeF(50, 30));
        return layout;
    }

private slots:
    // Row 0 at y 0; row 1 the taller picture (80) plus 110 lower. The graph
    // moves so that it spans x 0 .. width and y base - height .. base; the
    // cartoon sits 40 right of the graph on the graph's middle line; the
    // caption hangs from 50 above the base line.
    void placesRowsOneBelowTheOther()
    {
        const MorphologyListLayout layout = twoRows();
        QCOMPARE(layout.count(), 2);
        QCOMPARE(layout.baseLine(0), 0.0);
        QCOMPARE(layout.baseLine(1), -190.0);
        QCOMPARE(layout.graphOffset(0), QPointF(10, -30));
        QCOMPARE(layout.graphOffset(1), QPointF(0, -220));
        QCOMPARE(layout.cartoonPos(0), QPointF(170, -25));
        QCOMPARE(layout.cartoonPos(1), QPointF(80, -205));
        QCOMPARE(layout.captionPos(0), QPointF(0, 50));
        QCOMPARE(layout.captionPos(1), QPointF(0, -140));
    }

    // A row reaches from the lowest of graph, cartoon and caption to the
    // highest, and as far right as the cartoon or the caption.
    void rowBoundsCoverEverythingDrawn()
    {
        const MorphologyListLayout layout = twoRows();
        QCOMPARE(layout.rowBounds(0), QRectF(0, -65, 200, 115));
        QCOMPARE(layout.rowBounds(1), QRectF(0, -220, 90, 80));
        QCOMPARE(layout.bounds(), QRectF(0, -220, 200, 270));
    }

    void rowsBetween_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("everything") << -1000.0 << 1000.0 << QList<int>{0, 1};
        QTest::newRow("second row only") << -150.0 << -100.0 << QList<int>{1};
        QTest::newRow("touching the first row's bottom") << -66.0 << -65.0 << QList<int>{0};
        QTest::newRow("the gap between rows") << -139.0 << -66.0 << QList<int>{};
        QTest::newRow("above the list") << 51.0 << 500.0 << QList<int>{};
        QTest::newRow("below the list") << -500.0 << -221.0 << QList<int>{};
    }
    void rowsBetween()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(QList<int>, rows);
        QCOMPARE(twoRows().rowsBetween(low, high), rows);
    }

    // A cartoon far taller than its graph reaches over the rows above; the
    // search for rows still finds it there.
    void tallCartoonFoundAboveItsBaseLine()
    {
        MorphologyListLayout layout;
        for (int i = 0; i < 5; ++i)
            layout.append(QRectF(0, 0, 10, 10), QSizeF(10, 10), QSizeF(10, 10));
        layout.append(QRectF(0, 0, 10, 10), QSizeF(10, 1000), QSizeF(10, 10));
        // Rows 0-4 are 120 apart; row 5's base line is at -600 and its cartoon
        // reaches up to -600 - 5 + 500 = -105.
        QCOMPARE(layout.baseLine(5), -600.0);
        // Between rows 1 (-130 .. -70) and 2 (-250 .. -190) only row 5 is drawn.
        QCOMPARE(layout.rowsBetween(-185, -135), QList<int>{5});
        QCOMPARE(layout.rowsBetween(-120, -120), (QList<int>{1, 5}));
        QCOMPARE(layout.rowsBetween(-100, -100), QList<int>{1});
    }
};

QTEST_APPLESS_MAIN(MorphologyListLayoutTest)
#include "MorphologyListLayoutTest.moc"
