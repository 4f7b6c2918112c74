/*
 * Drives ExperimentForm against a filled test library that ListFixture opens before each test,
 * recording the row ids the tests compare with. Each test sets combo boxes, types, presses buttons
 * or invokes the form's slots by name, then checks three things: the Experiment edited in place,
 * the form's widgets and the rows stored. ScriptedPrompt stands in for message boxes and nested
 * dialogs. It answers from queued buttonAnswers and formAnswers and records the title, text, icon
 * and buttons of each call. Cleanup closes the database and clears the catalogue so that the next
 * init starts afresh.
 */
#include "ExperimentForm.h"

#include "Catalogue.h"
#include "Category.h"
#include "DB.h"
#include "Experiment.h"
#include "ListFixture.h"
#include "Manipulation.h"
#include "ManipulationForm.h"
#include "ManipulationView.h"
#include "Morphology.h"
#include "Publication.h"
#include "ResultSet.h"
#include "ResultSetsWidget.h"
#include "ResultantMorphology.h"
#include "ScriptedPrompt.h"
#include "Species.h"
#include "TestSupport.h"
#include "WebLink.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <memory>

using namespace Tessora;
using Test::ScriptedPrompt;

namespace {

// Types into the dialog's first line edit (its name or title) and presses Ok.
int typeAndOk(QDialog* dialog, const QString& text)
{
    auto* edit = dialog->findChild<QLineEdit*>();
    // A ManipulationForm's name field is taken from nameEdit instead of the first line edit that
    // findChild finds.
    if (auto* manipulationForm = qobject_cast<ManipulationForm*>(dialog))
        edit = manipulationForm->nameEdit();
    edit->setText(text);
    // setText alone does not emit editingFinished, so the signal is raised by hand for a form that
    // takes the text on it.
    emit edit->editingFinished();
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // Used as a formAnswers callback, this result is what the nested dialog is taken to have
    // returned.
    return dialog->result();
}

void pressOk(ExperimentForm& form)
{
    form.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

void choose(QComboBox* box, const QString& text)
{
    // findText gives -1 for a text not in the box, which clears the selection instead of failing.
    box->setCurrentIndex(box->findText(text));
}

QStringList items(const QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    // Sorting makes comparisons independent of box order: "Cut 10" comes before "cut 2", since
    // case is ignored and '1' sorts before '2'.
    texts.sort(Qt::CaseInsensitive);
    return texts;
}

} // namespace

class ExperimentFormTest : public QObject
{
    Q_OBJECT

private slots:
    // Each test gets a freshly filled library, so no test sees rows stored by another.
    void init() { QVERIFY(m_rows.openFilled(m_db, m_dir)); }

    void cleanup()
    {
        m_db.close();
        Catalogue::clearCatalogue();
    }
    // Nothing to choose a manipulation from until there is a species.
    void newExperimentWaitsForSpecies()
    {
        Experiment experiment;
        ExperimentForm form(&experiment, &m_db, nullptr);
        QCOMPARE(form.windowTitle(), QStringLiteral("New experiment"));
        // With no species the manipulation box holds only a placeholder, and both groups stay
        // disabled.
        QCOMPARE(items(form.manipulationBox()), QStringList{"Select species first"});
        QVERIFY(!form.manipulationGroup()->isEnabled());
        QVERIFY(!form.resultSetsWidget()->isEnabled());

        choose(form.speciesBox(), "Axolotl");
        QCOMPARE(experiment.species()->id(), m_rows.axolotl);
        QVERIFY(form.manipulationGroup()->isEnabled());
        QVERIFY(form.resultSetsWidget()->isEnabled());
        QCOMPARE(items(form.manipulationBox()), QStringList({"Cut 10", "cut 2"}));
        // After a species is chosen no manipulation is preselected, either in the box or in the
        // experiment.
        QCOMPARE(form.manipulationBox()->currentIndex(), -1);
        QVERIFY(!experiment.manipulation());

        choose(form.manipulationBox(), "cut 2");
        QCOMPARE(experiment.manipulation()->id(), m_rows.cut2);
        QCOMPARE(form.manipulationView()->manipulation(), experiment.manipulation());
    }

    void speciesChoiceKeepsOrResets_data()
    {
        QTest::addColumn<QString>("species");
        QTest::addColumn<bool>("kept");
        QTest::newRow("same category") << "Newt" << true;
        QTest::newRow("another category") << "Xenopus" << false;
    }

    // Another species of the category keeps manipulation and results; one of
    // another category clears the manipulation and leaves one empty result set.
    void speciesChoiceKeepsOrResets()
    {
        QFETCH(QString, species);
        QFETCH(bool, kept);
        Experiment experiment(m_rows.exp10, &m_db);
        ResultSet* stored = experiment.resultSets().first();
        ExperimentForm form(&experiment, &m_db, nullptr);
        QCOMPARE(form.windowTitle(), QStringLiteral("Edit experiment"));
        QCOMPARE(form.manipulationBox()->currentText(), QStringLiteral("cut 2"));
        QCOMPARE(form.manipulationView()->manipulation(), experiment.manipulation());

        choose(form.speciesBox(), species);
        QCOMPARE(experiment.species()->name(), species);
        // Either way there is one result set: kept, it is the stored one; reset, it is a new empty
        // one.
        QCOMPARE(experiment.resultSets().size(), 1);
        if (kept) {
            QCOMPARE(experiment.manipulation()->id(), m_rows.cut2);
            QCOMPARE(experiment.resultSets().first(), stored);
        } else {
            QVERIFY(!experiment.manipulation());
            QVERIFY(!form.manipulationView()->manipulation());
            // The other category's only manipulation is offered, and none is chosen.
            QCOMPARE(items(form.manipulationBox()), QStringList{"Frog cut"});
            QCOMPARE(form.manipulationBox()->currentIndex(), -1);
            QVERIFY(experiment.resultSets().first() != stored);
            QVERIFY(experiment.resultSets().first()->resultantMorphologies().isEmpty());
        }
    }

    void acceptanceChecksInOrder_data()
    {
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");

        // With all three missing, the manipulation warning comes first; focus stays unset because
        // the manipulation box is disabled without a species.
        QTest::newRow("manipulation before all")
            << QStringList{"manipulation", "publication", "species"} << ""
            << "Manipulation is empty"
            << "The manipulation of an experiment cannot be left blank. Please, specify a "
               "manipulation for the experiment."
            << QString();
        QTest::newRow("manipulation")
            << QStringList{"manipulation"} << ""
            << "Manipulation is empty"
            << "The manipulation of an experiment cannot be left blank. Please, specify a "
               "manipulation for the experiment."
            << "manipulation";
        QTest::newRow("publication")
            << QStringList{"publication", "species"} << ""
            << "Publication is empty"
            << "The publication of an experiment cannot be left blank. Please, specify a "
               "publication for the experiment."
            << "publication";
        QTest::newRow("species") << QStringList{"species"} << ""
                                 << "Species is empty"
                                 << "The species of an experiment cannot be left blank. Please, "
                                    "specify a species for the experiment."
                                 << "species";
        QTest::newRow("name") << QStringList{} << ""
                              << "Name is empty"
                              << "The name of an experiment cannot be left blank. Please, specify "
                                 "a name for this experiment."
                              << "name";
        QTest::newRow("another's name")
            << QStringList{} << "Exp 1"
            << "Experiment with same name found"
            << "The database already contains an experiment with the same name. Please, specify "
               "a different name for this experiment."
            << "name";
        // The copy does not keep the stored id, so its unchanged name counts as a clash with
        // stored Exp 10 itself.
        QTest::newRow("a copy under the stored name")
            << QStringList{"id"} << "Exp 10"
            << "Experiment with same name found"
            << "The database already contains an experiment with the same name. Please, specify "
               "a different name for this experiment."
            << "name";
        // The frequencies are checked after all the name checks, and focus moves to the Add morph.
        // button.
        QTest::newRow("results last") << QStringList{"frequency"} << "Exp 10"
                                      << "Wrong frequencies" << QString() << "add";
        // Keeping its own id, Exp 10 may keep its name, and Ok accepts with no prompt.
        QTest::newRow("stored name kept")
            << QStringList{} << "Exp 10" << QString() << QString() << QString();
    }

    void acceptanceChecksInOrder()
    {
        QFETCH(QStringList, missing);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        const Experiment stored(m_rows.exp10, &m_db);
        // The second argument is false only for the "id" row, making the copy stand apart from the
        // stored row.
        Experiment experiment(stored, !missing.contains("id"));
        if (!missing.contains("frequency"))
            experiment.resultSets().first()->resultantMorphologies().first()->setFrequency(1);
        if (missing.contains("manipulation"))
            experiment.setManipulation(nullptr);
        if (missing.contains("publication"))
            experiment.setPublication(nullptr);
        if (missing.contains("species"))
            experiment.setSpecies(nullptr);
        ExperimentForm form(&experiment, &m_db, nullptr);
        form.show();
        form.nameEdit()->setText(name);

        // The prompt is created just before Ok, so its calls hold only what pressing Ok raised.
        ScriptedPrompt prompt;
        pressOk(form);
        if (title.isEmpty()) {
            QVERIFY(prompt.calls.isEmpty());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            return;
        }
        // Exactly one warning: the checks stop at the first problem found.
        QCOMPARE(prompt.titles(), QStringList{title});
        QCOMPARE(prompt.last().icon, Prompt::Icon::Warning);
        QCOMPARE(prompt.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        if (!text.isEmpty())
            QCOMPARE(prompt.last().text, text);
        // A refused Ok leaves the dialog open for correction.
        QVERIFY(form.isVisible());
        const QHash<QString, QWidget*> fields{{"manipulation", form.manipulationBox()},
                                              {"publication", form.publicationBox()},
                                              {"species", form.speciesBox()},
                                              {"name", form.nameEdit()}};
        // Without a species the manipulation box is disabled and takes no focus.
        if (focus.isEmpty())
            return;
        // The dialog's own focus child: the same whether or not the window
        // manager has made the dialog active yet.
        if (focus == "add")
            QCOMPARE(form.focusWidget()->property("text").toString(), QStringLiteral("Add morph."));
        else
            QCOMPARE(form.focusWidget(), fields.value(focus));
    }

    void escapeKeepsTheDialogOpen()
    {
        Experiment experiment(m_rows.exp10, &m_db);
        ExperimentForm form(&experiment, &m_db, nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Escape does not close the dialog; only the Cancel button rejects it below.
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        form.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    // Cancel and the close button ask before a changed experiment is thrown
    // away; unchanged, or changed back, it closes at once.
    void cancelAsksWhenTheExperimentChanged_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("erased");
        QTest::addColumn<bool>("byCloseButton");
        QTest::addColumn<bool>("asked");
        QTest::newRow("unchanged") << "" << false << false << false;
        QTest::newRow("name typed") << " b" << false << false << true;
        QTest::newRow("name typed, close button") << " b" << false << true << true;
        QTest::newRow("name typed and erased") << " b" << true << false << false;
    }

    void cancelAsksWhenTheExperimentChanged()
    {
        QFETCH(QString, typed);
        QFETCH(bool, erased);
        QFETCH(bool, byCloseButton);
        QFETCH(bool, asked);
        Test::ScriptedPrompt prompt;
        // The first question is answered Cancel, which keeps editing; the second is answered
        // Discard, which closes.
        prompt.buttonAnswers << QMessageBox::Cancel << QMessageBox::Discard;
        Experiment experiment(m_rows.exp10, &m_db);
        ExperimentForm form(&experiment, &m_db, nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.nameEdit()->setFocus();
        // Moving to the end without selecting makes the typed text append to "Exp 10" instead of
        // replacing it.
        form.nameEdit()->end(false);
        QTest::keyClicks(form.nameEdit(), typed);
        // As many backspaces as typed characters restore the original name, and then no question
        // is expected.
        for (int i = 0; erased && i < typed.size(); ++i)
            QTest::keyClick(form.nameEdit(), Qt::Key_Backspace);
        const auto close = [&] {
            if (byCloseButton)
                form.close();
            else
                form.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
        };
        close();
        if (!asked) {
            QVERIFY(!form.isVisible());
            QVERIFY(prompt.calls.isEmpty());
            return;
        }
        // Kept editing first, then discarded.
        QVERIFY(form.isVisible());
        QCOMPARE(prompt.titles(), QStringList{"Edit experiment"});
        QCOMPARE(prompt.last().text, QString("Discard the changes?"));
        close();
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }

    // The link goes to the publication's web address, and to nothing else.
    void publicationLinkOpensWebAddressesOnly()
    {
        QList<QUrl> opened;
        // The recorder replaces the opener and reports success, so links are collected, not
        // opened.
        WebLink::setOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        Experiment experiment(m_rows.exp10, &m_db);
        ExperimentForm form(&experiment, &m_db, nullptr);
        QCOMPARE(form.publicationLink()->text(),
                 QStringLiteral("<a href=\"https://example.org/paper10\">Publication</a>:"));
        emit form.publicationLink()->linkActivated(QStringLiteral("https://example.org/paper10"));
        choose(form.publicationBox(), "paper 2");
        QCOMPARE(experiment.publication()->id(), m_rows.paper2);
        QCOMPARE(form.publicationLink()->text(),
                 QStringLiteral("<a href=\"file:///etc/passwd\">Publication</a>:"));
        emit form.publicationLink()->linkActivated(QStringLiteral("file:///etc/passwd"));
        // Only the first activation reached the opener; the second, with a non-web address, was
        // dropped.
        QCOMPARE(opened, QList<QUrl>{QUrl("https://example.org/paper10")});

        Experiment empty;
        ExperimentForm emptyForm(&empty, &m_db, nullptr);
        // With no publication, the link keeps its text with an empty address.
        QCOMPARE(emptyForm.publicationLink()->text(),
                 QStringLiteral("<a href=\"\">Publication</a>:"));
        // Resetting to an empty function hands link opening back from the recorder.
        WebLink::setOpener({});
    }

    // A long title, authors first, is cut by the box: its tooltip holds it whole,
    // whichever publication the keyboard picks.
    void publicationBoxShowsTheWholeTitle()
    {
        const QString title = QStringLiteral(
            "Tanaka EM, Gann AA, Gates PB, Brockes JP. Newt myotubes reenter the cell cycle by "
            "phosphorylation of the retinoblastoma protein. J Cell Biol 136:155-165");
        // Inserted with a title much wider than the box, and with a positive id expected.
        QVERIFY(m_db.insert(QStringLiteral("Publication"), {{QStringLiteral("Title"), title},
                                                            {QStringLiteral("Year"), 1997}}) > 0);
        Experiment experiment(m_rows.exp10, &m_db);
        ExperimentForm form(&experiment, &m_db, nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QComboBox* box = form.publicationBox();
        // The tooltip starts with the current publication's title.
        QCOMPARE(box->toolTip(), QStringLiteral("Paper 10"));
        QVERIFY(box->width() < box->fontMetrics().horizontalAdvance(title));

        box->setFocus();
        // Typing the title's first word selects the item it begins with by keyboard search, and
        // the tooltip follows.
        QTest::keyClicks(box, QStringLiteral("Tanaka"));
        QCOMPARE(box->currentText(), title);
        QCOMPARE(box->toolTip(), title);
    }

    // Xenopus sorts after Axolotl, of another category: refilling the
    // species box after OK must not pass the experiment through Axolotl.
    void editingTheSpeciesKeepsTheResults()
    {
        Experiment experiment(m_rows.exp2, &m_db);
        ResultSet* set = experiment.addResultSet();
        // An extra result set with a frequency of 1 gives the test something that a reset would
        // visibly lose.
        set->addResultantMorphology(new Morphology(m_rows.frogLimb, &m_db))->setFrequency(1);
        ExperimentForm form(&experiment, &m_db, nullptr);
        ScriptedPrompt prompt;
        prompt.formAnswers << [](QDialog* dialog) { return typeAndOk(dialog, "Xenopus"); };
        // invokeMethod calls the slot by name, and the queued answer renames the species in the
        // nested dialog.
        QVERIFY(QMetaObject::invokeMethod(&form, "editSpecies"));

        QCOMPARE(prompt.titles(), QStringList{"Edit species"});
        QCOMPARE(experiment.species()->id(), m_rows.xenopus);
        QCOMPARE(form.speciesBox()->currentText(), QStringLiteral("Xenopus"));
        QVERIFY(experiment.manipulation());
        QCOMPARE(experiment.manipulation()->id(), m_rows.frogCut);
        QCOMPARE(form.manipulationBox()->currentText(), QStringLiteral("Frog cut"));
        // The same ResultSet pointer survives the species edit, so the results were never cleared
        // along the way.
        QCOMPARE(experiment.resultSets(), QList<ResultSet*>{set});
        QCOMPARE(set->resultantMorphologies().size(), 1);

        // A new species of another category is taken once, with its category.
        prompt.formAnswers << [](QDialog* dialog) { return typeAndOk(dialog, "Scorpion"); };
        QVERIFY(QMetaObject::invokeMethod(&form, "newSpecies"));
        QCOMPARE(experiment.species()->name(), QStringLiteral("Scorpion"));
        QCOMPARE(experiment.species()->category(), Catalogue::categories().first());
        QCOMPARE(form.speciesBox()->currentText(), QStringLiteral("Scorpion"));
        // A species of another category clears the manipulation, empties the box and replaces the
        // result sets with one new one.
        QVERIFY(!experiment.manipulation());
        QCOMPARE(form.manipulationBox()->count(), 0);
        QCOMPARE(experiment.resultSets().size(), 1);
        QVERIFY(experiment.resultSets().first() != set);
    }

    // New designs a manipulation of the species' category, stored at once,
    // chosen and drawn; a cancelled copy stores nothing.
    void newManipulationIsStoredAndShown()
    {
        Experiment experiment(m_rows.exp10, &m_db);
        ExperimentForm form(&experiment, &m_db, nullptr);
        ScriptedPrompt prompt;
        prompt.formAnswers << [](QDialog* dialog) { return typeAndOk(dialog, "Digit cut"); };
        // Counted first, so that exactly one stored row can be checked for afterwards.
        const int manipulations = m_db.count("Manipulation");
        QVERIFY(QMetaObject::invokeMethod(&form, "newActionsManipulation"));
        QCOMPARE(prompt.titles(), QStringList{"New manipulation"});
        QCOMPARE(m_db.count("Manipulation"), manipulations + 1);
        QCOMPARE(form.manipulationBox()->currentText(), QStringLiteral("Digit cut"));
        QCOMPARE(experiment.manipulation()->name(), QStringLiteral("Digit cut"));
        // The new manipulation takes the category of the experiment's species.
        QCOMPARE(experiment.manipulation()->category()->name(), QStringLiteral("Salamander"));
        QVERIFY(experiment.manipulation()->id() > 0);
        QCOMPARE(form.manipulationView()->manipulation(), experiment.manipulation());

        QString proposed;
        // The second answer only reads the proposed name and rejects, so nothing is stored.
        prompt.formAnswers << [&proposed](QDialog* dialog) {
            proposed = static_cast<ManipulationForm*>(dialog)->nameEdit()->text();
            return int(QDialog::Rejected);
        };
        QVERIFY(QMetaObject::invokeMethod(&form, "copyActionsManipulation"));
        QCOMPARE(proposed, QStringLiteral("Digit cut - copy"));
        // Unchanged count: the rejected copy added no row.
        QCOMPARE(m_db.count("Manipulation"), manipulations + 1);
        QCOMPARE(experiment.manipulation()->name(), QStringLiteral("Digit cut"));
    }

    // A publication the file refuses is reported and its dialog opens again
    // with what was typed.
    void failedSaveInsideIsRetried()
    {
        Experiment experiment(m_rows.exp10, &m_db);
        ExperimentForm form(&experiment, &m_db, nullptr);
        ScriptedPrompt prompt;
        prompt.formAnswers << [this](QDialog* dialog) {
            // exec returns an object the caller deletes; query_only makes the file refuse writes,
            // so the first save fails.
            delete m_db.exec("PRAGMA query_only = ON");
            return typeAndOk(dialog, "Paper 3");
        };
        QString shown;
        prompt.formAnswers << [this, &shown](QDialog* dialog) {
            // Writes are allowed again before the retry, and the reopened dialog's text is read to
            // check what it kept.
            delete m_db.exec("PRAGMA query_only = OFF");
            shown = dialog->findChild<QLineEdit*>()->text();
            return typeAndOk(dialog, shown);
        };
        QVERIFY(QMetaObject::invokeMethod(&form, "newPublication"));
        // The order is the dialog, then the save error, then the same dialog opened again.
        QCOMPARE(prompt.titles(),
                 QStringList({"New publication", "Cannot save publication", "New publication"}));
        QCOMPARE(shown, QStringLiteral("Paper 3"));
        QVERIFY(m_db.exists("Publication", "Title", "Paper 3"));
        QCOMPARE(form.publicationBox()->currentText(), QStringLiteral("Paper 3"));
        QCOMPARE(experiment.publication()->title(), QStringLiteral("Paper 3"));
    }

private:
    // Declared before m_db, so the database is destroyed before the temporary directory that holds
    // its file.
    QTemporaryDir m_dir;
    DB m_db;
    // Set by openFilled in init; holds the ids of the rows the tests compare with.
    Test::ListFixture m_rows;
};

TESSORA_TEST_MAIN(ExperimentFormTest)
#include "ExperimentFormTest.moc"
