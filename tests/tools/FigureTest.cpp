/*
 * Checks the last tab-separated field of a benchmark figure's line against the expected verdict
 * for each kind of target. verdict_data lists value, reference, whether the rows matched and the
 * verdict, and verdict builds one Figure per row from them.
 */
#include "Figure.h"

#include "TestSupport.h"

using Tessora::Bench::Figure;
using Target = Figure::Target;
// QTest::addColumn and QFETCH keep each cell in a QVariant, so the enum has to be a registered
// metatype.
Q_DECLARE_METATYPE(Target)

// A benchmark figure's verdict: a fast figure whose rows differ from its
// reference's is a failure, not a pass.
class FigureTest : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data()
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("reference");
        QTest::addColumn<bool>("identical");
        QTest::addColumn<QString>("verdict");

        // At most 3: 30 ms against 10 is exactly the limit.
        QTest::newRow("at most, within") << Target::RatioAtMost << 30.0 << 10.0 << true << "PASS";
        // 31 ms against 10 is a ratio of 3.1, just over the limit of 3.
        QTest::newRow("at most, over") << Target::RatioAtMost << 31.0 << 10.0 << true << "FAIL";
        QTest::newRow("at most, rows differ")
            << Target::RatioAtMost << 5.0 << 10.0 << false << "FAIL";
        // At least 10 times faster: 10 ms against 100 is exactly 10x.
        QTest::newRow("at least, fast enough")
            << Target::RatioAtLeast << 10.0 << 100.0 << true << "PASS";
        // 100 against 11 is about 9.09 times faster, short of 10.
        QTest::newRow("at least, too slow")
            << Target::RatioAtLeast << 11.0 << 100.0 << true << "FAIL";
        QTest::newRow("at least, rows differ")
            << Target::RatioAtLeast << 1.0 << 100.0 << false << "FAIL";
        QTest::newRow("same rows") << Target::Identical << 50.0 << 1.0 << true << "PASS";
        QTest::newRow("other rows") << Target::Identical << 1.0 << 50.0 << false << "FAIL";
        // With no target the verdict field is "-" whatever the numbers and rows.
        QTest::newRow("no target") << Target::None << 50.0 << 1.0 << false << "-";
    }

    void verdict()
    {
        QFETCH(Target, target);
        QFETCH(double, value);
        QFETCH(double, reference);
        QFETCH(bool, identical);
        QFETCH(QString, verdict);
        Figure figure{QStringLiteral("figure"),
                      value,
                      QStringLiteral("ms"),
                      reference,
                      target,
                      target == Target::RatioAtMost ? 3.0 : 10.0};
        figure.identical = identical;
        // section with index -1 keeps only the text after the last tab.
        QCOMPARE(figure.line().section(QLatin1Char('\t'), -1), verdict);
    }
};

TESSORA_TEST_MAIN(FigureTest)
#include "FigureTest.moc"
