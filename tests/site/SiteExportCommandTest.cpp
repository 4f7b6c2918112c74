/*
 * Drives the interactive website export through a scripted prompt and checks both the dialog
 * sequence and the folder left behind. Each test queues folder and title answers, and button
 * answers where a confirmation is expected, into a Test::ScriptedPrompt before calling run().
 * run() passes a null parent widget, the shared DB and the library's file path to
 * SiteExportCommand::run. The fixture library is filled once in initTestCase and closed, with the
 * catalogue cleared, in cleanupTestCase, so every test exports the same rows.
 */
#include "SiteExportCommand.h"

#include "Catalogue.h"
#include "DB.h"
#include "ListFixture.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>

using namespace Tessora;

// File > "Export as website...": what the user is asked and told, and what
// lands on disk for each answer.
class SiteExportCommandTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    DB m_db;
    Test::ListFixture m_fixture;

    // The database file's path is passed along; writesIntoAnEmptyFolder checks that the title
    // question offers its base name as the initial text.
    void run() { SiteExportCommand::run(nullptr, &m_db, m_db.connection().databaseName()); }

private slots:
    void initTestCase() { QVERIFY(m_fixture.openFilled(m_db, m_dir)); }
    void cleanupTestCase()
    {
        m_db.close();
        Catalogue::clearCatalogue();
    }

    void writesIntoAnEmptyFolder()
    {
        QTemporaryDir target;
        Test::ScriptedPrompt prompt;
        // The first answer picks the folder and the second the site title; the prompts after those
        // only show messages.
        prompt.stringAnswers << target.path() << QStringLiteral("Regeneration atlas");
        run();
        // Four prompts in order: the folder chooser, the title question, the progress message and
        // the closing report.
        QCOMPARE(prompt.titles(),
                 (QStringList{"Select an empty folder for the website", "Export as website",
                              "Export as website", "Export as website"}));
        QCOMPARE(prompt.calls.at(1).initial,
                 QFileInfo(m_db.connection().databaseName()).completeBaseName());
        QCOMPARE(prompt.calls.at(2).text, QStringLiteral("Writing the website..."));
        // One page fewer than SiteExportTest counts, because that suite adds a publication of its
        // own to the same fixture.
        QCOMPARE(prompt.last().text,
                 QStringLiteral("22 pages and 18 figures written to %1. Open index.html there in "
                                "a web browser, or put the folder on a web server.")
                     .arg(QDir::toNativeSeparators(target.path())));
        QVERIFY(Test::fileContents(target.filePath("index.html")).contains("Regeneration atlas"));
    }

    void refusesAFolderOfOtherFiles()
    {
        QTemporaryDir target;
        // An empty file is enough to make the folder count as not empty.
        QFile other(target.filePath("thesis.tex"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.close();
        Test::ScriptedPrompt prompt;
        prompt.stringAnswers << target.path();
        run();
        QCOMPARE(prompt.last().icon, Prompt::Icon::Critical);
        QCOMPARE(prompt.last().text,
                 QStringLiteral("The folder %1 is not empty. Choose an empty folder, or make a new "
                                "one, for the website.")
                     .arg(QDir::toNativeSeparators(target.path())));
        // The file that was there before is all the folder holds, so the refusal wrote nothing.
        QCOMPARE(QDir(target.path()).entryList(QDir::Files), QStringList{"thesis.tex"});
    }

    void replacesAnEarlierSiteOnlyWhenConfirmed()
    {
        QTemporaryDir target;
        {
            // The first export's prompt lives only in this block, so it is gone before the second
            // one is set up.
            Test::ScriptedPrompt prompt;
            prompt.stringAnswers << target.path() << QStringLiteral("First");
            run();
        }
        Test::ScriptedPrompt prompt;
        prompt.stringAnswers << target.path();
        // Cancel answers the warning about replacing the earlier site.
        prompt.buttonAnswers << QMessageBox::Cancel;
        run();
        QCOMPARE(prompt.last().icon, Prompt::Icon::Warning);
        QCOMPARE(prompt.last().text,
                 QStringLiteral("The folder %1 holds a website exported before. Replace it?")
                     .arg(QDir::toNativeSeparators(target.path())));
        // The site from the first export, titled First, is still in place.
        QVERIFY(Test::fileContents(target.filePath("index.html")).contains("First"));

        // The same prompt is reused for the retry after clear().
        prompt.clear();
        prompt.stringAnswers << target.path() << QStringLiteral("Second");
        // Yes confirms the replacement, and the new title Second reaches the index page.
        prompt.buttonAnswers << QMessageBox::Yes;
        run();
        QVERIFY(Test::fileContents(target.filePath("index.html")).contains("Second"));
    }

    void abortWritesNothing()
    {
        QTemporaryDir parent;
        const QString target = parent.filePath("site");
        QVERIFY(QDir().mkpath(target));
        Test::ScriptedPrompt prompt;
        prompt.stringAnswers << target << QStringLiteral("Atlas");
        // The export is aborted at progress value 3, and the last recorded progress value shows it
        // stopped there.
        prompt.abortAtProgress = 3;
        run();
        QCOMPARE(prompt.last().text, QStringLiteral("Aborted; nothing was written to %1.")
                                         .arg(QDir::toNativeSeparators(target)));
        QCOMPARE(prompt.progressValues.last(), 3);
        // The parent holds only the chosen folder, so no partial output is left beside it, and the
        // folder itself is still empty.
        QCOMPARE(
            QDir(parent.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"site"});
        QVERIFY(QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
};

TESSORA_TEST_MAIN(SiteExportCommandTest)
#include "SiteExportCommandTest.moc"
