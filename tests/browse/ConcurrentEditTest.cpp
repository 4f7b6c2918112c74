/*
 * Checks that editing one element from two connections to the same library never lets the second
 * save silently overwrite the first. m_first and m_second each open the library that init creates,
 * and init stores an "Arm" morphology whose Id, m_arm, every morphology test edits. Each test
 * queues lambdas in a ScriptedPrompt's formAnswers, which run in order as dialogs open. A first
 * lambda makes the other connection save, delete or drop the connection before this dialog's Ok,
 * so the save meets a changed record. Queued buttonAnswers pick the reply to the refusal, and a
 * later form answer records what a reopened dialog shows.
 */
#include "DB.h"
#include "Experiment.h"
#include "ExperimentForm.h"
#include "ModelFixture.h"
#include "MorphologiesWidget.h"
#include "Morphology.h"
#include "MorphologyForm.h"
#include "Publication.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;
using Test::ScriptedPrompt;

namespace {

// Types a name into the morphology form and presses Ok; the form's result.
int renameAndOk(QDialog* dialog, const QString& name)
{
    // The cast holds only for morphology dialogs; every caller queues this helper for
    // MorphologiesWidget edits.
    auto* form = static_cast<MorphologyForm*>(dialog);
    // selectAll before keyClicks makes the typed text replace the current name rather than add to
    // it, so "Arm" becomes "Arm A", not "ArmArm A".
    form->nameEdit()->selectAll();
    QTest::keyClicks(form->nameEdit(), name);
    QTest::mouseClick(form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
    // The result is read after the click, so the scripted dialog returns whatever the form's own
    // Ok handling settled on.
    return form->result();
}

// The stored values of a text column, in order.
QStringList columnValues(DB& db, const char* table, const char* column)
{
    // table and column are pasted into the SQL text, so only literal identifiers from this file
    // are passed. Ordering by the column makes comparisons independent of insertion order: a copy
    // and a rename read back as {"Arm A - copy", "Arm B"}.
    std::unique_ptr<QSqlQuery> query(
        db.exec(QStringLiteral("SELECT %2 FROM %1 ORDER BY %2").arg(table, column)));
    QStringList values;
    while (db.next(*query))
        values.append(query->value(0).toString());
    return values;
}

// Sorted names of all morphologies, the stored state each test compares against.
QStringList morphologyNames(DB& db)
{
    return columnValues(db, "Morphology", "Name");
}

// Selects the row of the element with that Id and presses Edit.
void pressEdit(MorphologiesWidget& tab, int id)
{
    // refreshList(id) reloads the list and selects that Id's row, which Edit acts on; every
    // scripted dialog of the edit runs inside the click, before this returns.
    tab.refreshList(id);
    QTest::mouseClick(Test::childWithText<QPushButton>(&tab, QStringLiteral("&Edit")),
                      Qt::LeftButton);
}

// The "Edit" button on the row of box.
QPushButton* editButtonBeside(QWidget* form, QComboBox* box)
{
    // Buttons are matched by their vertical centre in form coordinates. A button lies beside the
    // box when its centre is less than half the box's height above or below the box's centre,
    // which tells this row's Edit from other rows' Edit buttons.
    const int row = box->mapTo(form, box->rect().center()).y();
    for (QPushButton* button : form->findChildren<QPushButton*>())
        if (button->text() == QLatin1String("Edit") &&
            qAbs(button->mapTo(form, button->rect().center()).y() - row) < box->height() / 2)
            return button;
    // nullptr when no row matches; the caller checks for it with QVERIFY.
    return nullptr;
}

} // namespace

// Two windows (two connections, as two programs or two users have) edit one
// morphology; the second save must not overwrite the first unseen.
class ConcurrentEditTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every test runs once for each engine row that Test::addEngineRows adds;
    // lostConnectionKeepsTheEdit skips engines that are not a server.
    void initTestCase_data() { Test::addEngineRows(); }
    void init();
    void cleanup();

    void secondSaveIsRefused_data();
    void secondSaveIsRefused();
    void unchangedElementSavesAsBefore();
    void lostConnectionKeepsTheEdit();
    void dialogOpenedFromADialogIsCheckedToo_data();
    void dialogOpenedFromADialogIsCheckedToo();

private:
    // Holds the library file made in init, which both connections open.
    QTemporaryDir m_dir;
    // Two separate connections to one library, one per window; cleanup resets both before the next
    // init makes them again.
    std::unique_ptr<DB> m_first;
    std::unique_ptr<DB> m_second;
    // Id of the "Arm" morphology saved through m_first in init.
    int m_arm = 0;
};

void ConcurrentEditTest::init()
{
    Test::useGlobalEngine();
    const QString location = Test::createLibrary(m_dir, QStringLiteral("shared.ldb"));
    m_first = std::make_unique<DB>();
    m_second = std::make_unique<DB>();
    // Both connections must open before any test runs; the second opens with DB::open directly and
    // must report DB::Opened.
    QVERIFY(Test::openLibrary(*m_first, location));
    QCOMPARE(m_second->open(location), int(DB::Opened));
    // Saved through the first connection, so the second sees it only by reading the shared
    // library.
    const std::unique_ptr<Morphology> arm(Test::saveMorphology(m_first.get(), "Arm"));
    m_arm = arm->id();
    QVERIFY(m_arm > 0);
}

void ConcurrentEditTest::cleanup()
{
    // Both connections close between tests, so the next init opens its new library fresh.
    m_first.reset();
    m_second.reset();
}

void ConcurrentEditTest::secondSaveIsRefused_data()
{
    QTest::addColumn<bool>("deletedMeanwhile");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("stored");

    // The other window renamed "Arm" to "Arm B"; this one renames it "Arm A".
    QTest::newRow("reload") << false << int(QMessageBox::Reset) << QStringList{"Arm B"};
    // Save as copy keeps the other window's "Arm B" and stores this edit as a new row with " -
    // copy" added to its name, giving two sorted names.
    QTest::newRow("save as copy") << false << int(QMessageBox::Save)
                                  << QStringList{"Arm A - copy", "Arm B"};
    // Keep editing stores nothing from this window; the dialog that reopens is cancelled, so only
    // "Arm B" remains.
    QTest::newRow("keep editing") << false << int(QMessageBox::Cancel) << QStringList{"Arm B"};
    // The other window deleted it.
    QTest::newRow("deleted, reload") << true << int(QMessageBox::Reset) << QStringList{};
    // After the deletion, Save as copy stores this edit as the only morphology.
    QTest::newRow("deleted, save as copy")
        << true << int(QMessageBox::Save) << QStringList{"Arm A - copy"};
}

void ConcurrentEditTest::secondSaveIsRefused()
{
    QFETCH(bool, deletedMeanwhile);
    QFETCH(int, choice);
    QFETCH(QStringList, stored);

    // Answers every prompt and dialog in queue order and records each call's title, text and
    // buttons.
    ScriptedPrompt prompt;
    MorphologiesWidget first(m_first.get());
    MorphologiesWidget second(m_second.get());
    QString shownAgain;
    // While this window's dialog is open, the other saves or deletes.
    prompt.formAnswers << [&](QDialog* dialog) {
        if (deletedMeanwhile) {
            // Queued before Delete is pressed, so the deletion's confirmation is answered Yes.
            prompt.buttonAnswers << QMessageBox::Yes;
            second.refreshList(m_arm);
            QTest::mouseClick(Test::childWithText<QPushButton>(&second, QStringLiteral("&Delete")),
                              Qt::LeftButton);
        } else {
            // This nested edit opens the second window's dialog, which the answer inserted at
            // index 1 renames "Arm B" and accepts.
            pressEdit(second, m_arm);
        }
        // Queued only after the other window's prompts, so it answers the refusal that this Ok
        // raises, not the deletion's confirmation.
        prompt.buttonAnswers << QMessageBox::StandardButton(choice);
        return renameAndOk(dialog, QStringLiteral("Arm A"));
    };
    // The insert runs before pressEdit, while the queue holds just the first answer. The queue
    // then reads first window, second window, reopened dialog once the last answer is appended
    // below.
    if (!deletedMeanwhile)
        prompt.formAnswers.insert(
            1, [](QDialog* dialog) { return renameAndOk(dialog, QStringLiteral("Arm B")); });
    // Reload and Keep editing open the dialog again: on what is stored now,
    // or on this edit. It is then cancelled.
    prompt.formAnswers << [&](QDialog* dialog) {
        shownAgain = static_cast<MorphologyForm*>(dialog)->nameEdit()->text();
        return int(QDialog::Rejected);
    };

    // Starts the whole scripted sequence; every prompt queued above runs inside this call.
    pressEdit(first, m_arm);

    // Exactly one refusal: the second window opened the record while it was still unchanged, so
    // only this window's save is refused.
    QCOMPARE(prompt.titles().count(QStringLiteral("Changed by someone else")), 1);
    const ScriptedPrompt::Call refusal =
        prompt.calls.at(prompt.titles().indexOf(QStringLiteral("Changed by someone else")));
    QCOMPARE(refusal.text,
             QStringLiteral("The morphology \"Arm\" was changed by someone else since you opened "
                            "it. Reload it (your changes are lost), save your changes as a copy, "
                            "or keep editing."));
    // Keep editing (Cancel) is the default button, the choice that loses nothing.
    QCOMPARE(refusal.defaultButton, QMessageBox::Cancel);
    QCOMPARE(morphologyNames(*m_first), stored);
    // A reopened dialog shows this edit after Keep editing and the stored "Arm B" after Reload.
    // Nothing is shown when no dialog reopens: after Save as copy, or after Reload of a deleted
    // record.
    const QString expectedAgain = choice == QMessageBox::Cancel ? QStringLiteral("Arm A")
                                  : choice == QMessageBox::Reset && !deletedMeanwhile
                                      ? QStringLiteral("Arm B")
                                      : QString();
    QCOMPARE(shownAgain, expectedAgain);
}

void ConcurrentEditTest::unchangedElementSavesAsBefore()
{
    ScriptedPrompt prompt;
    MorphologiesWidget first(m_first.get());
    MorphologiesWidget second(m_second.get());
    prompt.formAnswers <<
        [](QDialog* dialog) { return renameAndOk(dialog, QStringLiteral("Arm A")); };
    prompt.formAnswers <<
        [](QDialog* dialog) { return renameAndOk(dialog, QStringLiteral("Arm B")); };
    // The first window's edit finishes and stores "Arm A" before the second window opens the
    // element.
    pressEdit(first, m_arm);
    // The second window opens the element only now: what it opened is the
    // first one's save.
    pressEdit(second, m_arm);
    // The second save replaces "Arm A" with no refusal, because the record it opened was already
    // the first save's.
    QCOMPARE(morphologyNames(*m_first), QStringList{"Arm B"});
    // Two edit dialogs and no "Changed by someone else" between them.
    QCOMPARE(prompt.titles(), QStringList({"Edit morphology", "Edit morphology"}));
}

// The server drops this window's connection while the dialog is open: the
// save is refused whole, the connection made again, and Ok then saves the
// edit kept in the dialog.
void ConcurrentEditTest::lostConnectionKeepsTheEdit()
{
    // pg_backend_pid and pg_terminate_backend are PostgreSQL functions, so this test runs only on
    // a server engine.
    if (!Test::onServer())
        QSKIP("a server's connection");
    // The first connection's backend process id, which the second connection ends later.
    std::unique_ptr<QSqlQuery> pid(m_first->exec(QStringLiteral("SELECT pg_backend_pid()")));
    QVERIFY(m_first->next(*pid));
    const int backend = pid->value(0).toInt();
    ScriptedPrompt prompt;
    MorphologiesWidget first(m_first.get());
    QString shownAgain;
    // Ends the first connection's backend while its dialog is open, so this Ok's save meets a
    // dropped connection.
    prompt.formAnswers << [&](QDialog* dialog) {
        std::unique_ptr<QSqlQuery> ended(
            m_second->execBound(QStringLiteral("SELECT pg_terminate_backend(?)"), backend));
        return renameAndOk(dialog, QStringLiteral("Arm A"));
    };
    // The reopened dialog must still hold "Arm A"; pressing Ok again saves it over the new
    // connection.
    prompt.formAnswers << [&](QDialog* dialog) {
        auto* form = static_cast<MorphologyForm*>(dialog);
        shownAgain = form->nameEdit()->text();
        QTest::mouseClick(form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        return form->result();
    };
    pressEdit(first, m_arm);
    QCOMPARE(shownAgain, QStringLiteral("Arm A"));
    QVERIFY(prompt.titles().contains(QStringLiteral("Cannot save morphology")));
    const ScriptedPrompt::Call failure =
        prompt.calls.at(prompt.titles().indexOf(QStringLiteral("Cannot save morphology")));
    // startsWith lets the message carry further detail after these sentences; the full text is
    // printed if the check fails.
    QVERIFY2(failure.text.startsWith(
                 QStringLiteral("The connection to the library was lost; it has been made again. "
                                "Nothing was saved.")),
             qPrintable(failure.text));
    // Read through the second connection, which was never dropped: the retried save stored "Arm
    // A".
    QCOMPARE(morphologyNames(*m_second), QStringList{"Arm A"});
}

// A publication edited from the experiment dialog is saved as the list's Edit
// saves it: another window's save meanwhile is not overwritten unseen.
void ConcurrentEditTest::dialogOpenedFromADialogIsCheckedToo_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("stored");
    // Reload and Keep editing open the publication dialog again (on what is
    // stored now, or on this edit), where it is cancelled.
    QTest::addColumn<QString>("shownAgain");
    QTest::addColumn<QString>("selected");
    // Save as copy keeps "Retitled B" and adds the copy, which the experiment's box then selects;
    // no dialog reopens, so shownAgain is empty.
    QTest::newRow("save as copy") << int(QMessageBox::Save)
                                  << QStringList{"Retitled A - copy", "Retitled B"} << QString()
                                  << "Retitled A - copy";
    // Reload reopens the dialog on the stored "Retitled B", and the box selects it.
    QTest::newRow("reload") << int(QMessageBox::Reset) << QStringList{"Retitled B"} << "Retitled B"
                            << "Retitled B";
    // Keep editing reopens the dialog on "Retitled A", but that edit is then cancelled, so the box
    // stays on the stored "Retitled B".
    QTest::newRow("keep editing") << int(QMessageBox::Cancel) << QStringList{"Retitled B"}
                                  << "Retitled A"
                                  << "Retitled B";
}

void ConcurrentEditTest::dialogOpenedFromADialogIsCheckedToo()
{
    QFETCH(int, choice);
    QFETCH(QStringList, stored);
    QFETCH(QString, shownAgain);
    QFETCH(QString, selected);
    ScriptedPrompt prompt;
    // A sample experiment and its publication, stored through the first connection.
    const std::unique_ptr<Experiment> experiment(Test::sampleExperiment(m_first.get(), "Limb"));
    const int publicationId = experiment->publication()->id();
    // The form is shown and exposed so that its widgets are laid out at the positions
    // editButtonBeside compares.
    ExperimentForm form(experiment.get(), m_first.get(), nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The publication box's own Edit button, not one from another row.
    QPushButton* edit = editButtonBeside(&form, form.publicationBox());
    QVERIFY(edit);

    bool otherSaved = false;
    // While the publication dialog is open, the second connection retitles the same publication;
    // then this dialog types "Retitled A" and presses Ok.
    prompt.formAnswers << [&](QDialog* dialog) {
        Publication other(publicationId, m_second.get());
        other.setTitle(QStringLiteral("Retitled B"));
        // otherSaved is true only when save returned the publication's own Id.
        otherSaved = other.save(m_second.get()) == publicationId;
        prompt.buttonAnswers << QMessageBox::StandardButton(choice);
        auto* title = dialog->findChildren<QLineEdit*>().at(0);
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Retitled A"));
        // Emitted by hand because the test moves no focus, so the dialog's handling of a finished
        // edit runs before Ok.
        emit title->editingFinished();
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
        return dialog->result();
    };
    QString shown;
    prompt.formAnswers << [&](QDialog* dialog) {
        shown = dialog->findChildren<QLineEdit*>().at(0)->text();
        return int(QDialog::Rejected);
    };
    // Runs the nested publication edit, with every scripted answer, inside this click.
    QTest::mouseClick(edit, Qt::LeftButton);

    QVERIFY(otherSaved);
    // Only the first two titles are fixed; after Reload or Keep editing, a reopened publication
    // dialog follows.
    QCOMPARE(prompt.titles().mid(0, 2),
             QStringList({"Edit publication", "Changed by someone else"}));
    QCOMPARE(prompt.calls.at(1).text,
             QStringLiteral("The publication \"Limb in axolotl limbs\" was changed by someone "
                            "else since you opened it. Reload it (your changes are lost), save "
                            "your changes as a copy, or keep editing."));
    QCOMPARE(columnValues(*m_first, "Publication", "Title"), stored);
    QCOMPARE(shown, shownAgain);
    // The experiment's box ends on the copy after Save as copy and on the stored title otherwise.
    QCOMPARE(form.publicationBox()->currentText(), selected);
}

TESSORA_TEST_MAIN(ConcurrentEditTest)
#include "ConcurrentEditTest.moc"
