/*
 * Checks the ordering and validation rules of ResultSetRules with no widget or database. It covers
 * the display order of result sets and of resultant morphologies, the check that frequencies sum
 * to one, and the search for a repeated regeneration period. Each data-driven slot reads its rows
 * through QFETCH, so one test body runs every case.
 */
#include "ResultSetRules.h"

#include "Experiment.h"
#include "Morphology.h"
#include "ResultSet.h"
#include "ResultantMorphology.h"
#include "TestSupport.h"

#include <QTest>

using namespace Tessora;
using Fault = ResultSetRules::Fault;

// Registers Fault as a metatype so QTest can hold it in a data column and QFETCH can read it back.
Q_DECLARE_METATYPE(ResultSetRules::Fault)

class ResultSetRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // Periods 30, 10, 30, 20: by period, the two 30s in reverse.
    void resultSetsByPeriod()
    {
        Experiment experiment;
        QList<ResultSet*> sets;
        // The position of each set in the sets list is the order it was added, and the expected
        // lists index into it: 10 at 1, 20 at 3, then the later 30 at 2 before the earlier one at
        // 0.
        for (double period : {30.0, 10.0, 30.0, 20.0}) {
            sets.append(experiment.addResultSet());
            sets.last()->setRegenPeriod(period);
        }
        QCOMPARE(ResultSetRules::displayOrder(experiment.resultSets()),
                 QList<ResultSet*>({sets[1], sets[3], sets[2], sets[0]}));
    }

    // Frequencies 0.2, 0.5, 0.2, 0.1: highest first, the two 0.2s in reverse.
    void morphologiesByDecreasingFrequency()
    {
        Experiment experiment;
        ResultSet* set = experiment.addResultSet();
        QList<ResultantMorphology*> entries;
        for (double frequency : {0.2, 0.5, 0.2, 0.1}) {
            entries.append(set->addResultantMorphology(new Morphology(nullptr)));
            entries.last()->setFrequency(frequency);
        }
        QCOMPARE(ResultSetRules::displayOrder(set->resultantMorphologies()),
                 QList<ResultantMorphology*>({entries[1], entries[2], entries[0], entries[3]}));
    }

    void frequenciesSumToOne_data()
    {
        QTest::addColumn<QList<double>>("frequencies");
        QTest::addColumn<Fault>("fault");
        // The rows bound the accepted band: sums of 0.999 and 1.0005 pass, while 0.9, 1.002 and 0
        // fail. An empty list is reported as its own fault, not as a wrong sum.
        QTest::newRow("none") << QList<double>{} << Fault::NoMorphology;
        QTest::newRow("one") << QList<double>{1.0} << Fault::None;
        QTest::newRow("thirds, 0.999") << QList<double>{0.333, 0.333, 0.333} << Fault::None;
        QTest::newRow("1.0005") << QList<double>{0.6, 0.4005} << Fault::None;
        QTest::newRow("0.9") << QList<double>{0.5, 0.4} << Fault::WrongFrequencies;
        QTest::newRow("1.002") << QList<double>{0.6, 0.402} << Fault::WrongFrequencies;
        QTest::newRow("zero") << QList<double>{0.0} << Fault::WrongFrequencies;
    }

    void frequenciesSumToOne()
    {
        QFETCH(QList<double>, frequencies);
        QFETCH(Fault, fault);
        QCOMPARE(ResultSetRules::check(frequencies), fault);
    }

    void duplicatedPeriods_data()
    {
        QTest::addColumn<QList<double>>("periods");
        QTest::addColumn<qsizetype>("first");
        // first is the index of the first value equal to an earlier one, or -1 when none repeats.
        // 30 and 30.0 are the same double, while 30.001 differs. In 10, 20, 10, 20, index 2
        // repeats index 0 before index 3 repeats index 1.
        QTest::newRow("30 and 30.0") << QList<double>{30, 30.0} << qsizetype(1);
        QTest::newRow("30 and 30.001") << QList<double>{30, 30.001} << qsizetype(-1);
        QTest::newRow("third repeats first") << QList<double>{10, 20, 10, 20} << qsizetype(2);
        QTest::newRow("one") << QList<double>{0} << qsizetype(-1);
    }

    void duplicatedPeriods()
    {
        QFETCH(QList<double>, periods);
        QFETCH(qsizetype, first);
        QCOMPARE(ResultSetRules::firstDuplicatedPeriod(periods), first);
    }
};

TESSORA_TEST_MAIN(ResultSetRulesTest)
#include "ResultSetRulesTest.moc"
