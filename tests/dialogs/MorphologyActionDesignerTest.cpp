/*
 * Tests the designer widget that pairs a morphology-selecting action with a combo box, a cartoon
 * view and New, Copy and Edit buttons. Before each test, init opens a freshly created library and
 * fills it with the list fixture's rows. Each test then builds a SelectorCase, whose Manipulation
 * supplies the selector as its root action and whose designer is bound to that selector. A
 * ScriptedPrompt answers the morphology dialog the buttons open. cleanup closes the database and
 * clears the catalogue so no category object outlives its library.
 */
#include "MorphologyActionDesigner.h"

#include "Catalogue.h"
#include "DB.h"
#include "ListFixture.h"
#include "Manipulation.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "MorphologyAction.h"
#include "MorphologyForm.h"
#include "MorphologyView.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace Tessora;
using Test::ScriptedPrompt;

namespace {

// Category id passed to Catalogue::category for both the manipulation and the designer.
constexpr int Salamander = 1;

// Names the morphology in the dialog and presses Ok; the dialog's result.
int nameAndOk(QDialog* dialog, const QString& name)
{
    // The cast assumes the dialog the designer opens is a MorphologyForm; the scripted answer only
    // receives it as a QDialog.
    auto* form = static_cast<MorphologyForm*>(dialog);
    form->nameEdit()->setText(name);
    form->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // Accepted only if the form's own checks let Ok through; this value becomes the scripted
    // answer.
    return form->result();
}

} // namespace

class MorphologyActionDesignerTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    DB m_db;
    Test::ListFixture m_rows;

    // A selector of the Salamander morphology id (a new, unstored one for 0).
    struct SelectorCase
    {
        // Members are built in declaration order, so the manipulation, and with it the selector,
        // exists before the designer does.
        SelectorCase(DB* db, int id)
            : manipulation(nullptr, Catalogue::category(Salamander)),
              designer(db, Catalogue::category(Salamander))
        {
            // An id of 0 gives an unstored morphology of the category; any other id loads that row
            // from the database.
            selector()->setMorphology(id ? new Morphology(id, db)
                                         : new Morphology(Catalogue::category(Salamander)));
            // The selector already holds its morphology here, so the designer can fill the combo
            // box and view from it.
            designer.setMorphologyAction(selector());
        }
        MorphologyAction* selector()
        {
            // The cast relies on the manipulation built for this category having a
            // MorphologyAction at its root.
            return static_cast<MorphologyAction*>(manipulation.rootAction());
        }
        Manipulation manipulation;
        MorphologyActionDesigner designer;
    };

private slots:
    void init()
    {
        // A new unique library name per test, so every test function starts from an untouched
        // database in the shared temporary directory.
        QVERIFY(Test::openLibrary(
            m_db, Test::createLibrary(m_dir, QUuid::createUuid().toString(QUuid::WithoutBraces))));
        // Writes the fixture rows and records their ids, such as wildType and limb1.
        QVERIFY(m_rows.fill(&m_db));
    }

    void cleanup()
    {
        m_db.close();
        // Cleared after closing so the next test's catalogue is built from its own library.
        Catalogue::clearCatalogue();
    }

    // The combo box lists the category's morphologies and changes the
    // selector's; choosing the one it holds changes nothing.
    void chooseAnotherMorphology()
    {
        SelectorCase c(&m_db, m_rows.wildType);
        QComboBox* box = c.designer.comboBox();
        // Five entries are the category's stored morphologies in the fixture.
        QCOMPARE(box->count(), 5);
        QCOMPARE(box->currentText(), QStringLiteral("Wild Type"));
        QSignalSpy selected(&c.designer, &MorphologyActionDesigner::morphologySelectedChanged);
        Morphology* held = c.selector()->morphology();
        // Re-emitting the current index acts as a choice of the entry already held; the designer
        // must not replace the selector's morphology.
        emit box->currentIndexChanged(box->currentIndex());
        QCOMPARE(selected.size(), 0);
        QCOMPARE(c.selector()->morphology(), held);

        // setCurrentIndex on a different entry emits currentIndexChanged once, hence one selection
        // signal.
        box->setCurrentIndex(box->findText(QStringLiteral("Limb 1")));
        QCOMPARE(selected.size(), 1);
        QCOMPARE(c.selector()->morphology()->id(), m_rows.limb1);
        // Compared as pointers: the view must show the very object the selector holds.
        QCOMPARE(c.designer.view()->morphology(), c.selector()->morphology());
    }

    // Copy opens the dialog on "name - copy"; cancelled, nothing changes.
    void cancelledCopyChangesNothing()
    {
        SelectorCase c(&m_db, m_rows.wildType);
        ScriptedPrompt prompt;
        QString offered;
        // Records the name the dialog was opened with, then rejects it.
        prompt.formAnswers << [&offered](QDialog* dialog) {
            offered = static_cast<MorphologyForm*>(dialog)->nameEdit()->text();
            return int(QDialog::Rejected);
        };
        // Row count taken before the click, to prove the cancel writes nothing.
        const int before = m_db.count(QStringLiteral("Morphology"));
        Morphology* held = c.selector()->morphology();
        Test::childWithText<QPushButton>(&c.designer, "Copy")->click();
        QCOMPARE(offered, QStringLiteral("Wild Type - copy"));
        QCOMPARE(m_db.count(QStringLiteral("Morphology")), before);
        QCOMPARE(c.designer.comboBox()->count(), 5);
        QCOMPARE(c.selector()->morphology(), held);
    }

    // New, accepted: saved at once, listed and selected in the combo box, and
    // handed to the selector without being loaded a second time.
    void acceptedNewIsSavedAndSelected()
    {
        SelectorCase c(&m_db, m_rows.wildType);
        ScriptedPrompt prompt;
        prompt.formAnswers << [](QDialog* dialog) { return nameAndOk(dialog, "Regenerate"); };
        QSignalSpy changed(&c.designer, &MorphologyActionDesigner::morphologyChanged);
        QSignalSpy selected(&c.designer, &MorphologyActionDesigner::morphologySelectedChanged);
        Test::childWithText<QPushButton>(&c.designer, "New")->click();
        QCOMPARE(changed.size(), 1);
        // morphologyChanged carries the new row's id as its first argument.
        const int id = changed.first().first().toInt();
        QVERIFY(m_db.exists(QStringLiteral("Morphology"), QStringLiteral("Id"), id));
        QCOMPARE(c.selector()->morphology()->id(), id);
        QCOMPARE(c.selector()->morphology()->name(), QStringLiteral("Regenerate"));
        QCOMPARE(c.designer.comboBox()->count(), 6);
        QCOMPARE(c.designer.comboBox()->currentText(), QStringLiteral("Regenerate"));
        // No selection signal: the new morphology reaches the selector directly, not through the
        // combo box's selection path.
        QCOMPARE(selected.size(), 0);
    }

    // A selector whose morphology is not stored shows so plainly: no choice in
    // the combo box, no cartoon, nothing to edit or copy.
    void unstoredMorphologyShowsNothing()
    {
        SelectorCase c(&m_db, 0);
        // Index -1 means the combo box has no current entry.
        QCOMPARE(c.designer.comboBox()->currentIndex(), -1);
        QVERIFY(!c.designer.view()->morphology());
        QVERIFY(!Test::childWithText<QPushButton>(&c.designer, "Edit")->isEnabled());
        QVERIFY(!Test::childWithText<QPushButton>(&c.designer, "Copy")->isEnabled());
        // New stays enabled, since creating a morphology needs no stored one.
        QVERIFY(Test::childWithText<QPushButton>(&c.designer, "New")->isEnabled());
    }
};

// Expands to the test runner's main function for this class.
TESSORA_TEST_MAIN(MorphologyActionDesignerTest)
#include "MorphologyActionDesignerTest.moc"
