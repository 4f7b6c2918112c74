/*
 * Checks, for each dialog in a data table, that its size and maximized state reach QSettings when
 * it is destroyed and come back when it is built again. initTestCase opens one library holding a
 * saved morphology and fills a one-row table for the list viewer; each data row gives the settings
 * group, a maker that builds the dialog on that library, and the size expected at first. The test
 * function clears the group, then builds, resizes, destroys, rebuilds, maximizes, destroys and
 * rebuilds, checking the stored values after each destroy.
 */
#include "Catalogue.h"
#include "DB.h"
#include "DBElement.h"
#include "Experiment.h"
#include "ExperimentForm.h"
#include "LibraryImporterForm.h"
#include "Manipulation.h"
#include "ManipulationForm.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "MorphologyForm.h"
#include "MorphologyListViewerForm.h"
#include "Publication.h"
#include "PublicationForm.h"
#include "ScriptedPrompt.h"
#include "Species.h"
#include "SpeciesForm.h"
#include "TestSupport.h"

#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <functional>
#include <memory>

using namespace Tessora;

namespace {

// Builds one dialog on the fixture's library, unshown.
using DialogMaker = std::function<std::unique_ptr<QDialog>()>;

} // namespace

// Lets QTest::addColumn and QFETCH carry the maker in the data table.
Q_DECLARE_METATYPE(DialogMaker)

// Every dialog keeps its size and maximized state in a settings group named
// after its class: the size only from a dialog that is not maximized, so
// that un-maximizing gives it back; one that was closed maximized opens
// maximized.
class DialogGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // One library serves every row and is never emptied between them.
        QVERIFY(Test::openLibrary(m_db, Test::createLibrary(m_dir)));
        // Several dialogs need a category, so the test stops when the catalogue has none.
        m_category = Catalogue::categories().value(0);
        QVERIFY(m_category);
        std::unique_ptr<Morphology> limb(Test::saveMorphology(&m_db, QStringLiteral("Limb")));
        // The list viewer is built on a table whose model has an id and a name column; one row for
        // the saved morphology fills it.
        m_model.appendRow(
            {new QStandardItem(QString::number(limb->id())), new QStandardItem(limb->name())});
        m_table.setModel(&m_model);
    }
    void cleanupTestCase() { Catalogue::clearCatalogue(); }

    void sizeKeptAndMaximizedRestored_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<DialogMaker>("make");
        QTest::addColumn<QSize>("firstSize");

        // The group name doubles as the row's name in the output.
        const auto row = [](const char* group, DialogMaker make, QSize size) {
            QTest::newRow(group) << QString::fromLatin1(group) << make << size;
        };
        // Each maker call builds a new record and a new dialog, since a row builds its dialog
        // three times.
        row(
            "MorphologyForm",
            [this] {
                return keep(new MorphologyForm(own(new Morphology(m_category)), &m_db, nullptr));
            },
            QSize(800, 700));
        row(
            "ManipulationForm",
            [this] {
                return keep(
                    new ManipulationForm(own(new Manipulation(&m_db, m_category)), &m_db, nullptr));
            },
            QSize(600, 600));
        row(
            "ExperimentForm",
            [this] { return keep(new ExperimentForm(own(new Experiment), &m_db, nullptr)); },
            QSize(1000, 800));
        row(
            "PublicationForm",
            [this] { return keep(new PublicationForm(own(new Publication), &m_db)); },
            QSize(300, 128));
        // An invalid size skips the first-size check for this dialog.
        row(
            "SpeciesForm",
            [this] { return keep(new SpeciesForm(own(new Species(m_category)), &m_db)); }, QSize());
        row(
            "LibraryImporterForm", [this] { return keep(new LibraryImporterForm(&m_db, &m_db)); },
            QSize(900, 600));
        row(
            "MorphologyListViewerForm",
            [this] { return keep(new MorphologyListViewerForm(&m_table, &m_db, nullptr)); },
            QSize(800, 700));
    }

    void sizeKeptAndMaximizedRestored()
    {
        QFETCH(QString, group);
        QFETCH(DialogMaker, make);
        QFETCH(QSize, firstSize);
        Test::ScriptedPrompt prompt;
        // Clearing the group makes the first build open at its default size, not one kept by an
        // earlier row.
        QSettings().remove(group);

        std::unique_ptr<QDialog> dialog = make();
        // A dialog without a size of its own opens at its size hint.
        if (firstSize.isValid())
            QCOMPARE(dialog->size(), firstSize);
        // 820 by 640 differs from every first size in the table, so a stored match shows the
        // resize was saved.
        dialog->resize(820, 640);
        // Destroying the dialog, never shown or closed, is what writes the settings here.
        dialog.reset();
        QSettings settings;
        QCOMPARE(settings.value(group + "/size").toSize(), QSize(820, 640));
        QCOMPARE(settings.value(group + "/maximized").toBool(), false);

        dialog = make();
        QCOMPARE(dialog->size(), QSize(820, 640));
        QVERIFY(!(dialog->windowState() & Qt::WindowMaximized));
        dialog->showMaximized();
        dialog.reset();
        // Closed maximized: the last size stays, the state is kept.
        QCOMPARE(settings.value(group + "/size").toSize(), QSize(820, 640));
        QCOMPARE(settings.value(group + "/maximized").toBool(), true);

        dialog = make();
        QVERIFY(dialog->windowState() & Qt::WindowMaximized);
        dialog.reset();
        // Records go only after the last dialog is destroyed, since each dialog was given a raw
        // pointer to its record.
        m_records.clear();
    }

private:
    // The record a dialog edits lives as long as the test row.
    template <class Record> Record* own(Record* record)
    {
        // m_records owns the record; the dialog only holds the returned pointer.
        m_records.emplace_back(record);
        return record;
    }
    static std::unique_ptr<QDialog> keep(QDialog* dialog)
    {
        return std::unique_ptr<QDialog>(dialog);
    }

    QTemporaryDir m_dir;
    DB m_db;
    // Taken from the catalogue, not owned here.
    Category* m_category = nullptr;
    QStandardItemModel m_model;
    QTableView m_table;
    std::vector<std::unique_ptr<DBElement>> m_records;
};

TESSORA_TEST_MAIN(DialogGeometryTest)
#include "DialogGeometryTest.moc"
