/*
 * Tests the website export at two levels: the SiteText and SiteFigures helpers that turn library
 * values into HTML, JSON, links and figure sizes, and SiteExport::write together with the command
 * line that wraps it. exportTo sets a fixed title containing markup and a replace flag, then calls
 * SiteExport::write on the shared DB and returns its Report of pages, figures, errors and abort
 * state. initTestCase fills the fixture library once and adds a publication whose title and URL
 * carry script markup, so the page tests can check that library text is shown only as text. Each
 * export goes into a fresh temporary folder.
 */
#include "SiteExport.h"

#include "Catalogue.h"
#include "DB.h"
#include "ListFixture.h"
#include "SiteFigures.h"
#include "SiteText.h"
#include "TaskProgress.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Tessora;

namespace {

// Reports Abort once the export has done `stopAt` elements.
class StoppingProgress : public TaskProgress
{
public:
    // A negative stopAt never cancels; otherwise cancellation is reported once the last value set
    // reaches stopAt. With stopAt 2, the export sees a cancel right after it sets 2, and value()
    // then reads 2.
    explicit StoppingProgress(int stopAt) : m_stopAt(stopAt) {}
    void setValue(int value) override { m_value = value; }
    void setLabelText(const QString&) override {}
    bool wasCanceled() const override { return m_stopAt >= 0 && m_value >= m_stopAt; }
    int value() const { return m_value; }

private:
    int m_stopAt;
    int m_value = 0;
};

QString read(const QString& path)
{
    return QString::fromUtf8(Test::fileContents(path));
}

// The files and folders a folder holds, hidden ones too.
QStringList entries(const QString& folder)
{
    // Hidden entries are listed too, so leftovers of a write or an abort show up; sorting by name
    // makes comparisons with fixed lists independent of directory order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// The website export: what a library's texts become in the pages, where the
// site may be written, and that an export either completes or leaves nothing.
class SiteExportTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    DB m_db;
    Test::ListFixture m_fixture;
    // Id of the publication whose title and URL hold script markup, set by initTestCase.
    int m_hostile = 0;

    SiteExport::Report exportTo(const QString& folder, bool replace = false,
                                TaskProgress* progress = nullptr)
    {
        SiteExport::Options options;
        // The angle brackets show that the site title is escaped as well:
        // pagesShowLibraryTextsAsText looks for Lab &lt;atlas&gt; inside the title element.
        options.title = QStringLiteral("Lab <atlas>");
        options.replace = replace;
        return SiteExport::write(&m_db, folder, options, progress);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.openFilled(m_db, m_dir));
        m_hostile = m_db.insert(
            QStringLiteral("Publication"),
            {{QStringLiteral("Title"), QStringLiteral("<script>alert(1)</script> & \"%1\"")},
             {QStringLiteral("URL"), QStringLiteral("javascript:alert(2)")},
             {QStringLiteral("Year"), 2020}});
        // insert returns the new row's Id, so a value above zero means the row was stored.
        QVERIFY(m_hostile > 0);
    }

    void cleanupTestCase()
    {
        m_db.close();
        Catalogue::clearCatalogue();
    }

    void escapesHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        // Markup characters and both kinds of quote become entities, and an existing entity is
        // escaped again so it shows literally. A control character becomes U+FFFD, while newline
        // and tab pass through unchanged.
        QTest::newRow("script") << "<script>x</script>"
                                << "&lt;script&gt;x&lt;/script&gt;";
        QTest::newRow("attribute quotes") << "a\"b'c"
                                          << "a&quot;b&#39;c";
        QTest::newRow("entity") << "&amp; R&D"
                                << "&amp;amp; R&amp;D";
        QTest::newRow("control character")
            << QStringLiteral("a\x01z") << QStringLiteral("a\uFFFDz");
        QTest::newRow("line breaks kept") << "a\nb\tc"
                                          << "a\nb\tc";
    }
    void escapesHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QCOMPARE(SiteText::html(text), html);
    }

    void writesJsonThatCannotLeaveItsScript_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("json");
        QTest::newRow("end of script") << "</script><b>"
                                       << "\"\\u003c/script\\u003e\\u003cb\\u003e\"";
        QTest::newRow("quote and backslash") << "a\"b\\c"
                                             << "\"a\\\"b\\\\c\"";
        QTest::newRow("line break and ampersand") << "a\n&"
                                                  << "\"a\\u000a\\u0026\"";
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << "\"a\\u2028b\"";
        QTest::newRow("plain") << QStringLiteral("Limb 10 \u00e9")
                               << QStringLiteral("\"Limb 10 \u00e9\"");
    }
    void writesJsonThatCannotLeaveItsScript()
    {
        QFETCH(QString, text);
        QFETCH(QString, json);
        QCOMPARE(SiteText::json(text), json);
        // And it reads back as the same text.
        const QJsonDocument document =
            QJsonDocument::fromJson(QStringLiteral("[%1]").arg(json).toUtf8());
        QCOMPARE(document.array().at(0).toString(), text);
    }

    void linksOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("markup");
        // http and https addresses become external anchors, with & escaped both in href and in the
        // link text. javascript, file and data addresses stay as escaped text.
        QTest::newRow("https")
            << "https://example.org/a?b=1&c=2"
            << "<a class=\"external\" href=\"https://example.org/a?b=1&amp;c=2\" "
               "rel=\"external noopener noreferrer\">https://example.org/a?b=1&amp;c=2</a>";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "javascript:alert(1)";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "file:///etc/passwd";
        QTest::newRow("data") << "data:text/html,<b>x</b>"
                              << "data:text/html,&lt;b&gt;x&lt;/b&gt;";
        // A double quote is percent-encoded as %22 in href and shown as &quot; in the link text,
        // so it cannot end the attribute.
        QTest::newRow("quote in address")
            << "http://example.org/\"onmouseover=\"x"
            << "<a class=\"external\" href=\"http://example.org/%22onmouseover=%22x\" "
               "rel=\"external noopener "
               "noreferrer\">http://example.org/&quot;onmouseover=&quot;x</a>";
    }
    void linksOnlyWebAddresses()
    {
        QFETCH(QString, text);
        QFETCH(QString, markup);
        QCOMPARE(SiteText::webLink(text), markup);
    }

    void fitsFiguresIntoTheirBox_data()
    {
        QTest::addColumn<QSizeF>("drawing");
        QTest::addColumn<QSize>("shown");
        // Going by these rows, drawings are fitted into a box 480 wide and 360 high and never
        // enlarged. For example, 960x100 is scaled by 0.5 to 480x50, and 100x720 by 0.5 to 50x360.
        // An empty drawing becomes 1x1.
        QTest::newRow("small stays") << QSizeF(200, 100) << QSize(200, 100);
        QTest::newRow("wide fits the width") << QSizeF(960, 100) << QSize(480, 50);
        QTest::newRow("tall fits the height") << QSizeF(100, 720) << QSize(50, 360);
        QTest::newRow("empty is a dot") << QSizeF(0, 0) << QSize(1, 1);
    }
    void fitsFiguresIntoTheirBox()
    {
        QFETCH(QSizeF, drawing);
        QFETCH(QSize, shown);
        QCOMPARE(SiteFigures::shownSize(drawing), shown);
    }

    void refusesFoldersItMustNotReplace()
    {
        QTemporaryDir dir;
        // A folder that does not exist yet and an empty existing folder are both acceptable; an
        // empty problem string means there is no objection.
        QVERIFY(SiteExport::targetProblem(dir.filePath("new"), false).isEmpty());
        QVERIFY(SiteExport::targetProblem(dir.path(), false).isEmpty());
        QFile file(dir.filePath("notes.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A folder of other files is never replaced, not even when asked to.
        QVERIFY(!SiteExport::targetProblem(dir.path(), true).isEmpty());
        // A plain file is no folder to write into, whether or not replacing is allowed.
        QVERIFY(!SiteExport::targetProblem(file.fileName(), true).isEmpty());
        // write refuses the same folder and leaves the other file untouched.
        QCOMPARE(exportTo(dir.path(), true).written, false);
        QCOMPARE(entries(dir.path()), QStringList{"notes.txt"});
    }

    void writesEveryPageAndReplacesOnlyWhenAsked()
    {
        QTemporaryDir dir;
        const QString site = dir.filePath("site");
        // replace is false and the folder does not exist yet, so this is a first export.
        const SiteExport::Report report = exportTo(site);
        QVERIFY2(report.written, qPrintable(report.error));
        QVERIFY(report.figureFailures.isEmpty());
        // 6 morphologies, 3 manipulations, 3 experiments, 3 treatments,
        // 3 species, 4 publications and the index.
        QCOMPARE(report.pages, 23);
        QCOMPARE(report.figures, 18);
        QCOMPARE(QDir(site + "/morphologies").entryList(QDir::Files).size(), 6);
        QCOMPARE(QDir(site + "/figures").entryList(QDir::Files).size(), 18);
        // Nothing of the work is left beside the site.
        QCOMPARE(entries(dir.path()), QStringList{"site"});

        // Without replace, a second export refuses the existing site, and its error names the
        // command-line --force option.
        const SiteExport::Report again = exportTo(site);
        QVERIFY(!again.written);
        QVERIFY(again.error.contains("--force"));
        // With replace the export succeeds, and again nothing is left beside the site.
        QVERIFY(exportTo(site, true).written);
        QCOMPARE(entries(dir.path()), QStringList{"site"});
    }

    void pagesShowLibraryTextsAsText()
    {
        QTemporaryDir dir;
        const QString site = dir.filePath("site");
        QVERIFY(exportTo(site).written);
        // Publication pages are named by row Id under publications/.
        const QString page = read(site + QStringLiteral("/publications/%1.html").arg(m_hostile));
        QVERIFY(
            page.contains("<h1>&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;%1&quot;</h1>"));
        // Neither the raw script tag nor a javascript href may appear; the URL is shown as text in
        // its dd element instead.
        QVERIFY(!page.contains("<script>alert"));
        QVERIFY(!page.contains("href=\"javascript"));
        QVERIFY(page.contains("<dd>javascript:alert(2)</dd>"));
        // The page title joins the record's title and the site title, both escaped.
        QVERIFY(page.contains("<title>&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;%1&quot; - "
                              "Lab &lt;atlas&gt;</title>"));

        const QString paper2 =
            read(site + QStringLiteral("/publications/%1.html").arg(m_fixture.paper2));
        // The file address of paper2 stays unlinked text.
        QVERIFY(paper2.contains("<dd>file:///etc/passwd</dd>"));
        const QString paper10 =
            read(site + QStringLiteral("/publications/%1.html").arg(m_fixture.paper10));
        QVERIFY(paper10.contains("href=\"https://example.org/paper10\""));
        // Its experiments, as links to their pages.
        QVERIFY(paper10.contains(
            QStringLiteral("<a href=\"../experiments/%1.html\">exp 2</a>").arg(m_fixture.exp2)));
    }

    void experimentPageLinksItsRelations()
    {
        QTemporaryDir dir;
        const QString site = dir.filePath("site");
        QVERIFY(exportTo(site).written);
        const QString page =
            read(site + QStringLiteral("/experiments/%1.html").arg(m_fixture.exp10));
        // Each expected string ends with the target's label, so both the relative path and the
        // link text are checked.
        for (const QString& link :
             {QStringLiteral("../species/%1.html\">Axolotl").arg(m_fixture.axolotl),
              QStringLiteral("../manipulations/%1.html\">cut 2").arg(m_fixture.cut2),
              QStringLiteral("../publications/%1.html\">Paper 10").arg(m_fixture.paper10),
              QStringLiteral("../treatments/%1.html\">Retinoic acid").arg(m_fixture.retinoic),
              QStringLiteral("../morphologies/%1.html\">Resulting").arg(m_fixture.resulting)})
            QVERIFY2(page.contains(link), qPrintable(link));
        // Figures with their size and a name for those who cannot see them.
        const QRegularExpression cartoon(
            QStringLiteral("<img src=\"../figures/morphology-%1-cartoon.svg\" width=\"\\d+\" "
                           "height=\"\\d+\" alt=\"Cartoon of the morphology Resulting\">")
                .arg(m_fixture.resulting));
        QVERIFY(cartoon.match(page).hasMatch());
        const QString manipulation =
            read(site + QStringLiteral("/manipulations/%1.html").arg(m_fixture.cut2));
        // Manipulation pages also link the morphologies they refer to.
        QVERIFY(manipulation.contains(
            QStringLiteral("../morphologies/%1.html\">Wild Type").arg(m_fixture.wildType)));
    }

    void indexCarriesTheRowsAsData()
    {
        QTemporaryDir dir;
        const QString site = dir.filePath("site");
        QVERIFY(exportTo(site).written);
        const QString index = read(site + "/index.html");
        // The non-greedy match, which also spans lines, takes the data up to the first closing
        // script tag; because the JSON escapes <, a tag inside the data cannot end it early.
        const QRegularExpressionMatch data =
            QRegularExpression("<script type=\"application/json\" id=\"site-data\">(.*?)</script>",
                               QRegularExpression::DotMatchesEverythingOption)
                .match(index);
        QVERIFY(data.hasMatch());
        QJsonParseError error;
        const QJsonObject rows =
            QJsonDocument::fromJson(data.captured(1).toUtf8(), &error).object();
        // The block must parse as a whole; it is an object of row arrays keyed by table name.
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(rows.value("experiments").toArray().size(), 3);
        QCOMPARE(rows.value("publications").toArray().size(), 4);
        QCOMPARE(rows.value("morphologies").toArray().size(), 6);
        // Exp 10: [Id, name, species, manipulation, publication, treatments, results]
        for (const QJsonValue& value : rows.value("experiments").toArray()) {
            const QJsonArray experiment = value.toArray();
            // Only the row of exp 10 is checked in detail.
            if (experiment.at(0).toInt() != m_fixture.exp10)
                continue;
            QCOMPARE(experiment.at(2).toInt(), m_fixture.axolotl);
            QCOMPARE(experiment.at(3).toInt(), m_fixture.cut2);
            QCOMPARE(experiment.at(5).toArray(), QJsonArray{m_fixture.retinoic});
            QCOMPARE(experiment.at(6).toArray(), QJsonArray{m_fixture.resulting});
        }
        // The manipulations' starting morphologies, for the tree searches.
        for (const QJsonValue& value : rows.value("manipulations").toArray())
            if (value.toArray().at(0).toInt() == m_fixture.frogCut)
                QCOMPARE(value.toArray().at(3).toArray(), QJsonArray{m_fixture.frogLimb});
        // The index data contains the hostile title too, yet no raw script tag may appear.
        QVERIFY(!index.contains("<script>alert"));
    }

    void abortLeavesNothingBehind()
    {
        QTemporaryDir dir;
        const QString site = dir.filePath("site");
        // Cancel after value 2: the export stops before finishing, and the parent ends up empty,
        // so no work folder is left behind.
        StoppingProgress stop(2);
        const SiteExport::Report report = exportTo(site, false, &stop);
        QVERIFY(report.aborted);
        QVERIFY(!report.written);
        QCOMPARE(stop.value(), 2);
        QCOMPARE(entries(dir.path()), QStringList());

        // An earlier site stays as it was when its replacement is aborted.
        QVERIFY(exportTo(site).written);
        const QStringList before = entries(site + "/morphologies");
        // Deleting site.css marks the earlier site, so its continued absence shows the aborted
        // replacement did not rewrite the old files.
        QFile::remove(site + "/site.css");
        StoppingProgress stopAgain(1);
        // Aborted after value 1 with replace set; the earlier site, missing file included, stays
        // exactly as it was.
        QVERIFY(exportTo(site, true, &stopAgain).aborted);
        QCOMPARE(entries(dir.path()), QStringList{"site"});
        QCOMPARE(entries(site + "/morphologies"), before);
        QVERIFY(!QFile::exists(site + "/site.css"));
    }

    // A table that cannot be read is no empty table: nothing is written and
    // the command says which table it could not read.
    void unreadableTableWritesNoSite_data()
    {
        QTest::addColumn<QString>("table");
        // One row for each table the export reads.
        for (const char* table : {"Treatment", "ResultSet", "JoinAction", "Publication", "Species"})
            QTest::newRow(table) << table;
    }

    void unreadableTableWritesNoSite()
    {
        QFETCH(QString, table);
        QTemporaryDir dir;
        const QString library = dir.filePath("damaged.ldb");
        // The damage goes into a copy, so the shared library stays intact for the other tests.
        QVERIFY(QFile::copy(m_db.connection().databaseName(), library));
        // Makes the named table unreadable in the copy.
        QVERIFY(Test::zeroTablePage(library, table));
        QString out, err;
        // Exit code 1 reports the failure.
        QCOMPARE(Test::runCli({"export-site", library, dir.filePath("web")}, &out, &err), 1);
        // The table named is the first of the statement that failed, which
        // may be one joined to the damaged one.
        const QString start = QStringLiteral("tessora-cli: cannot read %1: table ").arg(library);
        QVERIFY2(err.startsWith(start) && err.endsWith(" could not be read\n") &&
                     err.count('\n') == 1,
                 qPrintable(err));
        // Nothing was created beside the copy, not even the web folder.
        QCOMPARE(entries(dir.path()), QStringList{"damaged.ldb"});
    }

    void commandLineWritesTheSite()
    {
        QTemporaryDir dir;
        const QString site = dir.filePath("web");
        QString out, err;
        // On success the exit code is 0, stderr stays empty, stdout gets one summary line, and
        // --title sets the title element.
        QCOMPARE(Test::runCli(
                     {"export-site", m_db.connection().databaseName(), site, "--title", "Atlas"},
                     &out, &err),
                 0);
        QCOMPARE(err, QString());
        QCOMPARE(out, QStringLiteral("23 pages and 18 figures written to %1\n")
                          .arg(QDir::toNativeSeparators(site)));
        QVERIFY(read(site + "/index.html").contains("<title>Atlas</title>"));
        // A second run without --force fails with code 1 and points to --force; with --force, the
        // site is replaced.
        QCOMPARE(Test::runCli({"export-site", m_db.connection().databaseName(), site}, &out, &err),
                 1);
        QCOMPARE(err, QStringLiteral(
                          "tessora-cli: %1 holds a website already (use --force to replace it)\n")
                          .arg(QDir::toNativeSeparators(site)));
        QCOMPARE(Test::runCli({"export-site", m_db.connection().databaseName(), site, "--force"},
                              &out, &err),
                 0);
    }
};

TESSORA_TEST_MAIN(SiteExportTest)
#include "SiteExportTest.moc"
