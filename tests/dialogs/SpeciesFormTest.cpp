/*
 * Tests SpeciesForm against a library with two seeded species, one salamander and one frog. It
 * checks the window title, the category box, name validation against the database, and what OK
 * writes into the Species. The database is opened once in initTestCase and shared by both slots.
 * Fields picks the form's widgets by type, and ScriptedPrompt records every refusal so the tests
 * can check it.
 */
#include "SpeciesForm.h"

#include "Catalogue.h"
#include "Category.h"
#include "DB.h"
#include "RowWriter.h"
#include "ScriptedPrompt.h"
#include "Species.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Tessora;
using Test::ScriptedPrompt;

class SpeciesFormTest : public QObject
{
    Q_OBJECT

private:
    // Catalogue category ids, used both to build Species and as the item data of the category box.
    static constexpr int Salamander = 1;
    static constexpr int Frog = 2;
    QTemporaryDir m_dir;
    DB m_db;
    // Id of the seeded salamander species, which storedSpecies loads.
    int m_axolotl = 0;

    struct Fields
    {
        // findChild returns the first matching child, so each field is the first widget of its
        // type found in the form.
        explicit Fields(SpeciesForm& form)
            : category(form.findChild<QComboBox*>()), name(form.findChild<QLineEdit*>()),
              ok(form.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok))
        {
        }
        QComboBox* category;
        QLineEdit* name;
        QPushButton* ok;
    };

private slots:
    void initTestCase()
    {
        QCOMPARE(m_db.open(Test::createLibrary(m_dir)), int(DB::Opened));
        // Loading the catalogue makes Catalogue::category and categories available to every slot.
        Catalogue::loadCatalogue(&m_db);
        Test::RowWriter rows(&m_db);
        m_axolotl = rows.species(Salamander, QStringLiteral("Ambystoma mexicanum"));
        // The frog species gives a name that clashes across categories.
        rows.species(Frog, QStringLiteral("Xenopus laevis"));
        QVERIFY(rows.ok());
    }

    // A new species: every category offered, its own current; a name held in
    // any category refused; on OK category and name are written.
    void newSpecies()
    {
        Species species(Catalogue::category(Frog));
        SpeciesForm form(&species, &m_db);
        Fields fields(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("New species"));
        QCOMPARE(fields.category->count(), Catalogue::categories().size());
        QCOMPARE(fields.category->currentText(), Catalogue::category(Frog)->name());
        QVERIFY(fields.category->isEnabled());

        ScriptedPrompt prompt;
        fields.ok->click();
        // An empty name is refused first, and the form stays open.
        QCOMPARE(prompt.titles(), QStringList{"Name is empty"});
        // Switching to Salamander shows that the duplicate check spans categories, since the
        // clashing name belongs to a frog species.
        fields.category->setCurrentIndex(fields.category->findData(Salamander));
        fields.name->setText(QStringLiteral("Xenopus laevis"));
        fields.ok->click();
        QCOMPARE(prompt.last().title, QStringLiteral("Species with same name found"));
        QCOMPARE(prompt.last().text,
                 QStringLiteral("The database already contains a species with the same name. "
                                "Please, specify a different name for this species."));
        QCOMPARE(form.result(), int(QDialog::Rejected));
        // After a refusal the dialog is not accepted and the Species keeps its empty name.
        QCOMPARE(species.name(), QString());

        fields.name->setText(QStringLiteral("Notophthalmus viridescens"));
        fields.ok->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(species.name(), QStringLiteral("Notophthalmus viridescens"));
        QCOMPARE(species.category(), Catalogue::category(Salamander));
    }

    // A stored species keeps its category and may take any name.
    void storedSpecies()
    {
        // Loaded by id from the database, and a stored species gets the Edit title.
        Species species(m_axolotl, &m_db);
        SpeciesForm form(&species, &m_db);
        Fields fields(form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Edit species"));
        QVERIFY(!fields.category->isEnabled());
        QCOMPARE(fields.category->currentData().toInt(), Salamander);
        ScriptedPrompt prompt;
        fields.name->setText(QStringLiteral("Xenopus laevis"));
        fields.ok->click();
        // No prompt appears although another species holds this name, so the duplicate check does
        // not run for a stored species.
        QVERIFY(prompt.calls.isEmpty());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(species.name(), QStringLiteral("Xenopus laevis"));
        QCOMPARE(species.category(), Catalogue::category(Salamander));
    }
};

TESSORA_TEST_MAIN(SpeciesFormTest)
#include "SpeciesFormTest.moc"
