/*
 * Drives ResultSetsWidget over an experiment loaded from a database that ListFixture fills. It
 * checks how the widget titles and orders result sets, keeps at least one, validates them through
 * prompts, passes morphology edits on, copies morphologies, routes wheel events and keeps unknown
 * values unknown. Each slot builds an Experiment from fixture rows, wraps it in the widget and
 * presses buttons found by their text. ScriptedPrompt records every prompt and answers form
 * dialogs from queued lambdas. init refills the database before every slot and cleanup closes it
 * and clears the Catalogue, so no slot sees another's edits.
 */
#include "ResultSetsWidget.h"

#include "Catalogue.h"
#include "DB.h"
#include "Experiment.h"
#include "ListFixture.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "MorphologyForm.h"
#include "MorphologyView.h"
#include "NoWheel.h"
#include "ResultSet.h"
#include "ResultSetWidget.h"
#include "ResultantMorphology.h"
#include "ResultantMorphologyWidget.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;
using Test::ScriptedPrompt;

namespace {

// Clicks one of the widget's own buttons, not those of the widgets inside it.

QStringList titles(const ResultSetsWidget& widget)
{
    // Titles are collected in the widget's own order, so one comparison checks both the naming and
    // the display order.
    QStringList shown;
    for (const ResultSetWidget* set : widget.resultSetWidgets())
        shown << set->title();
    return shown;
}

QStringList shownMorphologies(const ResultSetWidget* set)
{
    QStringList shown;
    // Reads the text each combo box shows rather than the model's name, so the check matches what
    // the user sees.
    for (const ResultantMorphologyWidget* entry : set->resultantMorphologyWidgets())
        shown << entry->morphologyBox()->currentText();
    return shown;
}

} // namespace

namespace Tessora::Test {

// Turns the wheel one notch down over target, delivering the event as the
// window system does: up the parents until one takes it. True when target
// itself took it.
bool turnWheel(QWidget* target)
{
    // The event aims at the middle of target. Every receiver up the chain gets the same local
    // point and global position.
    const QPointF at(target->width() / 2, target->height() / 2);
    for (QWidget* widget = target; widget; widget = widget->parentWidget()) {
        // A new event is built for each widget, so acceptance left by an earlier receiver does not
        // carry over. An angle delta of -120 on y is one notch down.
        QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // The loop stops at the first widget that both handles and accepts the event. The result
        // is true only when that widget is target, so a box that ignores the wheel gives false
        // while an ancestor scrolls.
        if (QApplication::sendEvent(widget, &wheel) && wheel.isAccepted())
            return widget == target;
    }
    // No widget on the chain accepted the event.
    return false;
}

} // namespace Tessora::Test

class ResultSetsWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    // Creates the database in m_dir and fills the fixture rows before every slot. A failure aborts
    // that slot.
    void init() { QVERIFY(m_rows.openFilled(m_db, m_dir)); }

    void cleanup()
    {
        m_db.close();
        // Catalogue is static and outlives the database, so it is cleared before the next init
        // reopens a fresh one.
        Catalogue::clearCatalogue();
    }

    // An experiment without results shows one "Result set"; a second makes
    // them A and B; removing back to none leaves a new empty one.
    void alwaysOneResultSet()
    {
        Experiment experiment(m_rows.exp1, &m_db);
        QVERIFY(experiment.resultSets().isEmpty());
        // Building the widget adds the single result set: the experiment was empty just before and
        // holds one set after.
        ResultSetsWidget widget(&experiment, &m_db);
        QCOMPARE(titles(widget), QStringList{"Result set"});
        QCOMPARE(experiment.resultSets().size(), 1);
        // The record holds the N its box shows, the box's least value.
        QCOMPARE(widget.resultSetWidgets().first()->numBox()->value(), 1);
        QCOMPARE(experiment.resultSets().first()->num(), std::optional<int>(1));

        QVERIFY(Test::clickOwnButton(widget.resultSetWidgets().first(), "New"));
        QCOMPARE(titles(widget), QStringList({"Result set A", "Result set B"}));
        QCOMPARE(experiment.resultSets().size(), 2);

        for (int i = 0; i < 2; ++i)
            QVERIFY(Test::clickOwnButton(widget.resultSetWidgets().first(), "Remove"));
        QCOMPARE(titles(widget), QStringList{"Result set"});
        QCOMPARE(experiment.resultSets().size(), 1);
        QCOMPARE(widget.resultSetWidgets().first()->resultSet(), experiment.resultSets().first());
    }

    // Stored result sets by period; their morphologies by decreasing frequency.
    void storedResultsAreOrdered()
    {
        Experiment experiment(m_rows.exp10, &m_db);
        // The stored set has period 30 and N 10. Its Resulting entry drops to 0.25 and two limbs
        // are added at 0.5 and 0.25. Sorting by decreasing frequency then gives Limb 1 first, and
        // of the two 0.25 entries the later-added limb 2 comes before Resulting.
        ResultSet* later = experiment.resultSets().first();
        later->resultantMorphologies().first()->setFrequency(0.25);
        for (const auto& [id, frequency] : {std::pair{m_rows.limb1, 0.5}, {m_rows.limb2, 0.25}})
            later->addResultantMorphology(new Morphology(id, &m_db))->setFrequency(frequency);
        // Period 7 is below the stored 30, so this set comes first although it was added last.
        ResultSet* earlier = experiment.addResultSet();
        earlier->setRegenPeriod(7);
        earlier->addResultantMorphology(new Morphology(m_rows.wildType, &m_db))->setFrequency(1);

        ResultSetsWidget widget(&experiment, &m_db);
        const QList<ResultSetWidget*> sets = widget.resultSetWidgets();
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets.at(0)->resultSet(), earlier);
        QCOMPARE(sets.at(1)->periodBox()->value(), 30.0);
        QCOMPARE(sets.at(1)->numBox()->value(), 10);
        QCOMPARE(shownMorphologies(sets.at(1)), QStringList({"Limb 1", "limb 2", "Resulting"}));
        QCOMPARE(titles(widget), QStringList({"Result set A", "Result set B"}));
    }

    // The first failure in display order is reported, with its own text.
    void validationStopsAtFirstFault()
    {
        Experiment experiment(m_rows.exp10, &m_db);
        ResultSetsWidget widget(&experiment, &m_db);
        ResultSetWidget* stored = widget.resultSetWidgets().first();
        ScriptedPrompt prompt;

        // Resulting 0.5 and Wild Type 0 (added).
        QVERIFY(Test::clickOwnButton(stored, "Add morph."));
        // The frequencies now sum to 0.5 and fail. Setting Wild Type to 0.4 gives 0.9, which still
        // fails, and 0.5 gives 1.0, which passes.
        QCOMPARE(shownMorphologies(stored), QStringList({"Resulting", "Wild Type"}));
        QVERIFY(!widget.validate());
        QCOMPARE(prompt.last().title, QStringLiteral("Wrong frequencies"));
        QCOMPARE(prompt.last().text,
                 QStringLiteral("The frequencies of the resultant morphologies of a result set "
                                "should sum 1. Please, adjust the frequencies to sum 1."));
        stored->resultantMorphologyWidgets().last()->frequencyBox()->setValue(0.4);
        QVERIFY(!widget.validate());
        QCOMPARE(prompt.last().title, QStringLiteral("Wrong frequencies"));
        stored->resultantMorphologyWidgets().last()->frequencyBox()->setValue(0.5);
        // Clearing the records makes the next emptiness check see only prompts raised by this
        // validate call.
        prompt.clear();
        QVERIFY(widget.validate());
        QVERIFY(prompt.calls.isEmpty());

        // A copy has the same period.
        QVERIFY(Test::clickOwnButton(stored, "Copy"));
        // The copy shares the stored period of 30, so validate reports a duplicate although each
        // set's frequencies are right.
        QCOMPARE(experiment.resultSets().size(), 2);
        QVERIFY(!widget.validate());
        QCOMPARE(prompt.last().title, QStringLiteral("Regeneration period duplicated"));
        QCOMPARE(prompt.last().text,
                 QStringLiteral("Two result sets cannot have the same regeneration period. "
                                "Please, specify different regeneration periods for every  "
                                "result set."));
        // 30.01 is enough to differ, and the box writes through to the ResultSet at once, as the
        // next line checks.
        widget.resultSetWidgets().last()->periodBox()->setValue(30.01);
        QCOMPARE(experiment.resultSets().last()->regenPeriod(), std::optional<double>(30.01));
        QVERIFY(widget.validate());

        // A new set has no morphology.
        QVERIFY(Test::clickOwnButton(stored, "New"));
        // The new set has no morphologies, and validate now reports that fault with its own title
        // and text.
        QVERIFY(!widget.validate());
        QCOMPARE(prompt.last().title, QStringLiteral("No morphology defined"));
        QCOMPARE(prompt.last().text,
                 QStringLiteral("The resultant  morphologies of a result set cannot be left "
                                "blank. Please, specify the resultant morphologies for the "
                                "result set."));
    }

    // A morphology edited from one widget: every box of every set lists its
    // new name, a widget showing it reads it again, and the change leaves the
    // editor once.
    // The frog category has no "Wild Type" morphology: an added resultant
    // morphology starts from a nameless new one, which validation refuses.
    void unstoredMorphologyIsRefused()
    {
        Experiment experiment(m_rows.exp2, &m_db);
        ResultSetsWidget widget(&experiment, &m_db);
        ResultSetWidget* set = widget.resultSetWidgets().first();
        QVERIFY(Test::clickOwnButton(set, "Add morph."));
        ResultantMorphologyWidget* entry = set->resultantMorphologyWidgets().first();
        // Index -1 means no morphology is chosen in the box.
        QCOMPARE(entry->morphologyBox()->currentIndex(), -1);
        entry->frequencyBox()->setValue(1);
        ScriptedPrompt prompt;
        QVERIFY(!widget.validate());
        // Only one prompt is raised: validation stops at the unstored morphology.
        QCOMPARE(prompt.titles(), QStringList{"Morphology not stored"});

        entry->morphologyBox()->setCurrentIndex(entry->morphologyBox()->findText("Frog limb"));
        QVERIFY(widget.validate());
        // Still one prompt after a stored morphology is picked, so the second validate passed
        // silently.
        QCOMPARE(prompt.titles().size(), 1);
    }

    // The copy shows the same Resulting morphology as the first set. Renaming it from the first
    // set's Edit button must also show in the copy and in the box of the copy's added entry.
    void morphologyChangeReachesEveryWidget()
    {
        Experiment experiment(m_rows.exp10, &m_db);
        ResultSetsWidget widget(&experiment, &m_db);
        QVERIFY(Test::clickOwnButton(widget.resultSetWidgets().first(), "Copy"));
        ResultSetWidget* copy = widget.resultSetWidgets().last();
        QVERIFY(Test::clickOwnButton(copy, "Add morph."));
        QSignalSpy told(&widget, &ResultSetsWidget::morphologyChanged);

        ScriptedPrompt prompt;
        // This answer runs when the form opens. It renames, presses OK and returns the dialog
        // result as if exec had returned it.
        prompt.formAnswers << [](QDialog* dialog) {
            auto* form = static_cast<MorphologyForm*>(dialog);
            form->nameEdit()->setText(QStringLiteral("Regenerate"));
            form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return form->result();
        };
        ResultantMorphologyWidget* edited =
            widget.resultSetWidgets().first()->resultantMorphologyWidgets().first();
        QVERIFY(Test::clickOwnButton(edited, "Edit"));

        QCOMPARE(prompt.titles(), QStringList{"Edit morphology"});
        QCOMPARE(told.count(), 1);
        // The signal carries the id of the edited morphology, the fixture's resulting row.
        QCOMPARE(told.first().first().toInt(), m_rows.resulting);
        QCOMPARE(shownMorphologies(copy), QStringList({"Regenerate", "Wild Type"}));
        ResultantMorphologyWidget* sameMorphology = copy->resultantMorphologyWidgets().first();
        QCOMPARE(sameMorphology->resultantMorphology()->morphology()->name(),
                 QStringLiteral("Regenerate"));
        // The view must show the same Morphology object as the entry's model, so a view still
        // holding the old object fails here.
        QCOMPARE(sameMorphology->view()->morphology(),
                 sameMorphology->resultantMorphology()->morphology());
        const int row = copy->resultantMorphologyWidgets().last()->morphologyBox()->findText(
            QStringLiteral("Regenerate"));
        QVERIFY(row >= 0);
    }

    // Copy and New store a morphology and select it in their own widget.
    void copiedMorphologyIsStoredAndChosen()
    {
        Experiment experiment(m_rows.exp10, &m_db);
        ResultSetsWidget widget(&experiment, &m_db);
        ResultantMorphologyWidget* entry =
            widget.resultSetWidgets().first()->resultantMorphologyWidgets().first();
        ScriptedPrompt prompt;
        QString proposed;
        // The answer records the name the form proposes before accepting, so its default can be
        // checked.
        prompt.formAnswers << [&proposed](QDialog* dialog) {
            auto* form = static_cast<MorphologyForm*>(dialog);
            proposed = form->nameEdit()->text();
            form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            return form->result();
        };
        // The count taken before copying lets the check confirm exactly one new Morphology row.
        const int morphologies = m_db.count("Morphology");
        QVERIFY(Test::clickOwnButton(entry, "Copy"));
        QCOMPARE(proposed, QStringLiteral("Resulting - copy"));
        QCOMPARE(m_db.count("Morphology"), morphologies + 1);
        QCOMPARE(entry->morphologyBox()->currentText(), QStringLiteral("Resulting - copy"));
        const Morphology* chosen = entry->resultantMorphology()->morphology();
        // A positive id different from the source shows the copy was stored as its own row.
        QVERIFY(chosen->id() > 0 && chosen->id() != m_rows.resulting);
        QCOMPARE(chosen->name(), QStringLiteral("Resulting - copy"));
    }

    // The wheel over a number scrolls the list, and the number stays.
    void wheelScrollsTheList()
    {
        Experiment experiment(m_rows.exp10, &m_db);
        ResultSetsWidget widget(&experiment, &m_db);
        // Three copies make four sets, which overflow a height of 200 and give the scroll bar a
        // range.
        for (int i = 0; i < 3; ++i)
            QVERIFY(Test::clickOwnButton(widget.resultSetWidgets().first(), "Copy"));
        widget.resize(400, 200);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QScrollBar* bar = widget.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Starting at the top leaves room for every notch to move the bar further down.
        bar->setValue(0);

        ResultSetWidget* first = widget.resultSetWidgets().first();
        QWidget* targets[] = {first->numBox(), first->periodBox(),
                              first->resultantMorphologyWidgets().first()->frequencyBox(),
                              first->resultantMorphologyWidgets().first()->morphologyBox()};
        // Each box must refuse the wheel while an ancestor scrolls the list. The value checks that
        // follow show no box changed its number or selection.
        for (QWidget* target : targets) {
            const int before = bar->value();
            QVERIFY2(!Test::turnWheel(target), target->metaObject()->className());
            QVERIFY2(bar->value() > before, target->metaObject()->className());
        }
        QCOMPARE(first->numBox()->value(), 10);
        QCOMPARE(first->periodBox()->value(), 30.0);
        QCOMPARE(first->resultantMorphologyWidgets().first()->frequencyBox()->value(), 0.5);
        QCOMPARE(first->resultantMorphologyWidgets().first()->morphologyBox()->currentText(),
                 QStringLiteral("Resulting"));
    }

    // A stored unknown N or period shows as an empty box and is written back
    // unknown; only what the user types replaces it.
    void unknownStaysUnknown()
    {
        // Inserts the row directly with NULL Num and RegenPeriod, since the model would not store
        // unknowns this way.
        QVERIFY(Test::execUnchecked(&m_db, {QStringLiteral("INSERT INTO ResultSet (Experiment, "
                                                           "Num, RegenPeriod, Ambiguous) VALUES "
                                                           "(%1, NULL, NULL, 0)")
                                                .arg(m_rows.exp1)}));
        // SQLite's quote() turns NULL into the text NULL, so the result tells an unknown apart
        // from 0. The result is empty when no row matches.
        auto stored = [this] {
            const std::unique_ptr<QSqlQuery> query(m_db.exec(
                QStringLiteral("SELECT quote(Num), quote(RegenPeriod) FROM ResultSet WHERE "
                               "Experiment = %1")
                    .arg(m_rows.exp1)));
            return query->next() ? query->value(0).toString() + ' ' + query->value(1).toString()
                                 : QString();
        };
        {
            // This experiment and widget are destroyed at the end of the block, before the row is
            // loaded again.
            Experiment experiment(m_rows.exp1, &m_db);
            ResultSetsWidget widget(&experiment, &m_db);
            const ResultSetWidget* set = widget.resultSetWidgets().first();
            QCOMPARE(set->numBox()->text().trimmed(), QString());
            QCOMPARE(set->periodBox()->text().trimmed(), QString());
            QVERIFY(!experiment.resultSets().first()->num());
            // Saving without edits leaves both columns NULL: the empty boxes write neither 0 nor
            // the box minimum.
            QVERIFY(experiment.save(&m_db) > 0);
            QCOMPARE(stored(), QStringLiteral("NULL NULL"));
        }
        Experiment experiment(m_rows.exp1, &m_db);
        ResultSetsWidget widget(&experiment, &m_db);
        widget.show();
        SpinBoxNoWheel* num = widget.resultSetWidgets().first()->numBox();
        // Ctrl+A selects the empty text so typing 7 replaces it. Only N is typed, so the period
        // stays NULL.
        num->setFocus();
        QTest::keyClick(num, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(num, "7");
        QVERIFY(experiment.save(&m_db) > 0);
        QCOMPARE(stored(), QStringLiteral("7 NULL"));
    }

private:
    QTemporaryDir m_dir;
    DB m_db;
    Test::ListFixture m_rows;
};

TESSORA_TEST_MAIN(ResultSetsWidgetTest)
#include "ResultSetsWidgetTest.moc"
