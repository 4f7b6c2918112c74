/*
 * Tests the import of one library file into the library open in a MainWindow, started by
 * FileCommands::importDB. A ScriptedPrompt answers the source file choice, the upgrade question
 * and the progress dialogs, and hands the LibraryImporterForm dialog to a formAnswers callback.
 * That callback inspects and clicks the form and returns its result as the dialog's outcome. The
 * tests check the tab and list labels, the default tick states, the order of progress steps and
 * messages, the database after the merge, and that the source file is left unchanged. They also
 * cover an abort during comparison, a write failure that keeps the dialog open for a retry, and
 * the checks on a missing or old file. init sets the application identity and clears settings;
 * cleanup empties the Catalogue.
 */
#include "LibraryImporterForm.h"

#include "Catalogue.h"
#include "DB.h"
#include "Experiment.h"
#include "FileCommands.h"
#include "MainWindow.h"
#include "ModelFixture.h"
#include "RowWriter.h"
#include "Schema.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"
#include "ToolsCommands.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <memory>

using namespace Tessora;
using Test::ScriptedPrompt;

namespace {

// The source holds the sample experiment "Blastema" and the publication
// "Limb fields" of 2005; the destination the sample "Apical" and "Limb
// fields" of 2001.
struct Libraries
{
    Libraries()
    {
        source = Test::createLibrary(dir, QStringLiteral("source.ldb"));
        destination = Test::createLibrary(dir, QStringLiteral("destination.ldb"));
        fill(source, QStringLiteral("Blastema"), 2005);
        fill(destination, QStringLiteral("Apical"), 2001);
    }

    // Opens its own DB, which closes at the end of scope, so the file is complete before any
    // window opens it.
    static void fill(const QString& path, const QString& name, int year)
    {
        DB db;
        Test::openLibrary(db, path);
        const std::unique_ptr<Experiment> experiment(Test::sampleExperiment(&db, name));
        experiment->save(&db);
        Test::RowWriter(&db).publication(QStringLiteral("Limb fields"), year);
    }

    // Declared first, so it exists when the constructor body creates both files in it.
    QTemporaryDir dir;
    QString source;
    QString destination;
};

std::unique_ptr<MainWindow> openWindow(const QString& path)
{
    // Processing events lets work posted while the window was being built finish before the test
    // acts.
    auto window = std::make_unique<MainWindow>(path);
    QCoreApplication::processEvents();
    return window;
}

QStringList experimentNames(DB* db)
{
    QStringList names;
    // exec returns a query the caller must delete; the unique_ptr takes care of that.
    const std::unique_ptr<QSqlQuery> query(db->exec("SELECT Name FROM Experiment ORDER BY Name"));
    while (query->next())
        names << query->value(0).toString();
    return names;
}

QStringList callTitles(const ScriptedPrompt& prompt, ScriptedPrompt::Kind kind)
{
    QStringList titles;
    for (const ScriptedPrompt::Call& call : prompt.calls)
        if (call.kind == kind)
            titles << call.title;
    return titles;
}

// Lets the dialog's comparison run, as its event loop would.
LibraryImporterForm* started(QDialog* dialog)
{
    QCoreApplication::processEvents();
    return qobject_cast<LibraryImporterForm*>(dialog);
}

void clickOk(LibraryImporterForm* form)
{
    form->buttonBox()->button(QDialogButtonBox::Ok)->click();
}

} // namespace

class LibraryImporterFormTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void importShowsTheListsAndMergesTheTickedRows();
    void abortWhileComparingRejects();
    void failedImportKeepsTheDialogOpen();
    void chosenFileIsChecked_data();
    void chosenFileIsChecked();
};

void LibraryImporterFormTest::init()
{
    MainWindow::setApplicationIdentity();
    QSettings().clear();
}

void LibraryImporterFormTest::cleanup()
{
    Catalogue::clearCatalogue();
}

void LibraryImporterFormTest::importShowsTheListsAndMergesTheTickedRows()
{
    Libraries libraries;
    const QByteArray source = Test::fileContents(libraries.source);
    auto window = openWindow(libraries.destination);
    ScriptedPrompt prompt;
    prompt.stringAnswers << libraries.source;
    QStringList tabs;
    QStringList publicationLabels;
    QList<Qt::CheckState> deletedStates;
    QList<int> deletedIds;
    QString title;
    // The callback's return value stands in for the form's exec result.
    prompt.formAnswers << [&](QDialog* dialog) {
        LibraryImporterForm* form = started(dialog);
        title = form->windowTitle();
        for (int tab = 0; tab < form->tabWidget()->count(); ++tab)
            tabs << form->tabWidget()->tabText(tab);
        const auto* publications = form->tablesWidget(ListKind::Publications);
        for (int list = 0; list < LibraryMerge::ListCount; ++list)
            publicationLabels << publications->label(LibraryMerge::List(list))->text();
        QTableWidget* deleted = publications->table(LibraryMerge::Deleted);
        for (int row = 0; row < deleted->rowCount(); ++row) {
            deletedStates << deleted->item(row, 0)->checkState();
            deletedIds << deleted->item(row, 0)->data(Qt::UserRole).toInt();
        }
        // Only the experiment: it brings what it needs along.
        QTableWidget* modified = publications->table(LibraryMerge::Modified);
        // Leaving the modified publication unticked keeps the destination's year of 2001, which is
        // checked below.
        modified->item(0, 0)->setCheckState(Qt::Unchecked);
        clickOk(form);
        return form->result();
    };
    window->fileCommands()->importDB();

    QCOMPARE(title, QStringLiteral("Import data: source.ldb -> destination.ldb"));
    QCOMPARE(tabs, (QStringList{"Experiments (2)", "Manipulations (2)", "Morphologies (8)",
                                "Treatments (4)", "Species (2)", "Publications (3)"}));
    QCOMPARE(publicationLabels, (QStringList{"Modified (1)", "New (1)", "Deleted (1)"}));
    QCOMPARE(deletedStates, QList<Qt::CheckState>{Qt::Unchecked});
    // "Apical in axolotl limbs", the destination's first publication.
    QCOMPARE(deletedIds, QList<int>{1});
    // The import ends with what it did.
    QCOMPARE(callTitles(prompt, ScriptedPrompt::Kind::Message), QStringList{"Import done"});
    // The new rows, ticked as they come; the modified publication unticked.
    QCOMPARE(prompt.last().text,
             QStringLiteral("Experiments: 1 imported\nManipulations: 1 imported\nMorphologies: 4 "
                            "imported\nTreatments: 2 imported\nSpecies: 1 imported\nPublications: "
                            "1 imported"));
    // Five prompts: the file choice, the form, the comparison and import progress at positions 2
    // and 3, and the message last.
    QCOMPARE(prompt.calls.size(), 5);
    QCOMPARE(prompt.calls.at(2).kind, ScriptedPrompt::Kind::Progress);
    QCOMPARE(prompt.calls.at(2).text, QStringLiteral("Comparing experiments..."));
    QCOMPARE(prompt.calls.at(2).maximum, 11);
    QCOMPARE(prompt.calls.at(3).text, QStringLiteral("Importing publications..."));
    QCOMPARE(prompt.calls.at(3).maximum, 21);

    QCOMPARE(experimentNames(window->db()), (QStringList{"Apical", "Blastema"}));
    const std::unique_ptr<QSqlQuery> year(
        window->db()->exec("SELECT Year FROM Publication WHERE Title = 'Limb fields'"));
    QVERIFY(year->next());
    QCOMPARE(year->value(0).toInt(), 2001);
    // The import only reads the source; its bytes are identical afterwards.
    QCOMPARE(Test::fileContents(libraries.source), source);
}

void LibraryImporterFormTest::abortWhileComparingRejects()
{
    Libraries libraries;
    const QByteArray destination = Test::fileContents(libraries.destination);
    auto window = openWindow(libraries.destination);
    ScriptedPrompt prompt;
    prompt.stringAnswers << libraries.source;
    // The scripted progress aborts, so the comparison the form starts is interrupted.
    prompt.abortAtProgress = 1;
    int result = -1;
    QString firstTab;
    prompt.formAnswers << [&](QDialog* dialog) {
        LibraryImporterForm* form = started(dialog);
        result = form->result();
        firstTab = form->tabWidget()->tabText(0);
        return result;
    };
    window->fileCommands()->importDB();
    QCOMPARE(result, int(QDialog::Rejected));
    // No list was filled.
    QCOMPARE(firstTab, QStringLiteral("Experiments"));
    window->fileCommands()->closeDB();
    QCOMPARE(Test::fileContents(libraries.destination), destination);
}

void LibraryImporterFormTest::failedImportKeepsTheDialogOpen()
{
    Libraries libraries;
    auto window = openWindow(libraries.destination);
    // The trigger makes every insert into Experiment fail; the query returned by exec is deleted
    // at once.
    delete window->db()->exec("CREATE TRIGGER refuse BEFORE INSERT ON Experiment BEGIN SELECT "
                              "RAISE(ABORT, 'refused'); END");
    ScriptedPrompt prompt;
    prompt.stringAnswers << libraries.source;
    QList<int> results;
    QStringList afterFirst;
    prompt.formAnswers << [&](QDialog* dialog) {
        LibraryImporterForm* form = started(dialog);
        clickOk(form);
        // After the failed write the form is not accepted, so it stays open with its ticks intact.
        results << form->result();
        afterFirst = experimentNames(window->db());
        // Dropping the trigger lets the second OK succeed with the same selection.
        delete window->db()->exec("DROP TRIGGER refuse");
        clickOk(form);
        results << form->result();
        return form->result();
    };
    window->fileCommands()->importDB();

    QCOMPARE(results, (QList<int>{QDialog::Rejected, QDialog::Accepted}));
    // The failed attempt left no rows behind; only the destination's own experiment is there.
    QCOMPARE(afterFirst, QStringList{"Apical"});
    QCOMPARE(callTitles(prompt, ScriptedPrompt::Kind::Message),
             (QStringList{"Import failed", "Import done"}));
    // Index 4 follows the file choice, the form and the two progress prompts.
    const ScriptedPrompt::Call failure = prompt.calls.at(4);
    QCOMPARE(failure.title, QStringLiteral("Import failed"));
    QCOMPARE(failure.icon, Prompt::Icon::Critical);
    QCOMPARE(failure.text, QStringLiteral("The experiment \"Blastema\" could not be written. "
                                          "Nothing was imported."));
    QCOMPARE(experimentNames(window->db()), (QStringList{"Apical", "Blastema"}));
}

void LibraryImporterFormTest::chosenFileIsChecked_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("acceptUpgrade");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("forms");
    QTest::newRow("missing") << "missing" << true << false
                             << QStringList{"Cannot find database file"} << 0;
    QTest::newRow("old and read only")
        << "version 1" << false << true << QStringList{"Read-only DB and version old"} << 0;
    QTest::newRow("old, upgrade declined")
        << "version 1" << true << false << QStringList{"DB version old"} << 0;
    QTest::newRow("old, upgraded")
        << "version 1" << true << true << QStringList{"DB version old"} << 1;
}

void LibraryImporterFormTest::chosenFileIsChecked()
{
    QFETCH(QString, file);
    QFETCH(bool, writable);
    QFETCH(bool, acceptUpgrade);
    QFETCH(QStringList, titles);
    QFETCH(int, forms);
    Libraries libraries;
    // The "missing" row points at a file that is never created; the other rows use a version-1
    // library.
    const QString path = file == "missing" ? libraries.dir.filePath("none.ldb")
                                           : Test::createVersion1Library(libraries.dir);
    const QByteArray before = Test::fileContents(path);
    const QByteArray destination = Test::fileContents(libraries.destination);
    auto window = openWindow(libraries.destination);
    // When writable is false, only the chosen file is reported read-only, so the destination stays
    // writable.
    window->fileCommands()->setWritableTest(
        [&](const QString& tested) { return writable || tested != path; });
    ScriptedPrompt prompt;
    prompt.stringAnswers << path;
    // This is the answer to the upgrade question, which appears only for the old file.
    prompt.buttonAnswers << (acceptUpgrade ? QMessageBox::Yes : QMessageBox::Cancel);
    int shown = 0;
    prompt.formAnswers << [&](QDialog*) {
        ++shown;
        return int(QDialog::Rejected);
    };
    window->fileCommands()->importDB();

    QCOMPARE(callTitles(prompt, ScriptedPrompt::Kind::Message), titles);
    QCOMPARE(shown, forms);
    // Whatever happens with the chosen file, the window keeps the destination open.
    QCOMPARE(window->fileName(), libraries.destination);
    if (forms == 0)
        QCOMPARE(Test::fileContents(path), before);
    window->fileCommands()->closeDB();
    QCOMPARE(Test::fileContents(libraries.destination), destination);
    if (forms == 1) {
        DB upgraded;
        // After an accepted upgrade, the imported file opens at the current schema version, even
        // though the form was rejected.
        QCOMPARE(upgraded.open(path), int(DB::Opened));
        QCOMPARE(Schema::structureVersion(&upgraded), Schema::CurrentVersion);
    }
}

TESSORA_TEST_MAIN(LibraryImporterFormTest)
#include "LibraryImporterFormTest.moc"
