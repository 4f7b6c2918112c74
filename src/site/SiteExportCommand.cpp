/*
 * Runs the website export from the window: askFolder() picks and vets the folder, run() asks for a
 * title, runs SiteExport::write() behind a progress dialog and reports the outcome. Every dialog
 * goes through Prompt, and the last chosen folder is kept in QSettings under SiteExport/lastDir.
 */
#include "SiteExportCommand.h"

#include "Prompt.h"
#include "SiteExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace Tessora {

namespace {

// Translates in the SiteExportCommand context, the same context QT_TRANSLATE_NOOP marks Title
// with.
QString tr(const char* text)
{
    return QCoreApplication::translate("SiteExportCommand", text);
}

// Only marked for translation here; tr() translates it at each use.
const char* const Title = QT_TRANSLATE_NOOP("SiteExportCommand", "Export as website");

// The folder for the site, with the user's consent to replace an earlier
// export there; empty when the user gives up.
QString askFolder(QWidget* parent, Prompt* prompt, bool* replace)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("SiteExport"));
    const QString lastDir = settings.value(QStringLiteral("lastDir")).toString();
    const QString folder =
        prompt->existingDirectory(parent, tr("Select an empty folder for the website"), lastDir);
    if (folder.isEmpty())
        return {};
    // Stored before the folder is vetted, so the next dialog opens there even when this one is
    // refused.
    settings.setValue(QStringLiteral("lastDir"), folder);
    *replace = false;
    // targetProblem() is asked twice: a problem that goes away with replace means an earlier
    // export, which the user may replace; a problem either way means a file or a foreign non-empty
    // folder.
    if (!SiteExport::targetProblem(folder, false).isEmpty()) {
        if (!SiteExport::targetProblem(folder, true).isEmpty()) {
            prompt->critical(parent, tr(Title),
                             tr("The folder %1 is not empty. Choose an empty folder, or make a "
                                "new one, for the website.")
                                 .arg(QDir::toNativeSeparators(folder)));
            return {};
        }
        if (!prompt->confirm(parent, tr(Title),
                             tr("The folder %1 holds a website exported before. Replace it?")
                                 .arg(QDir::toNativeSeparators(folder))))
            return {};
        *replace = true;
    }
    return folder;
}

} // namespace

void SiteExportCommand::run(QWidget* parent, DB* db, const QString& libraryFile)
{
    Prompt* prompt = Prompt::instance();
    SiteExport::Options options;
    const QString folder = askFolder(parent, prompt, &options.replace);
    if (folder.isEmpty())
        return;
    bool ok = false;
    // Offers the library file's name without its last suffix, e.g. lib.v2.db gives lib.v2;
    // cancelling stops before anything is written.
    options.title = prompt->text(parent, tr(Title), tr("Title of the website:"),
                                 QFileInfo(libraryFile).completeBaseName(), &ok);
    if (!ok)
        return;

    SiteExport::Report report;
    {
        // The progress dialog lives only in this block, so it is closed before any result message
        // opens.
        std::unique_ptr<Prompt::Progress> progress = prompt->progress(
            parent, tr(Title), tr("Writing the website..."), SiteExport::steps(db));
        report = SiteExport::write(db, folder, options, progress.get());
    }
    const QString shown = QDir::toNativeSeparators(folder);
    // Aborting is reported as information, not as an error, since write() leaves the target as it
    // was.
    if (report.aborted) {
        prompt->message(parent, Prompt::Icon::Information, tr(Title),
                        tr("Aborted; nothing was written to %1.").arg(shown), QMessageBox::Ok);
        return;
    }
    if (!report.written) {
        prompt->critical(parent, tr("Cannot export the website"), report.error);
        return;
    }
    QString text = tr("%1 pages and %2 figures written to %3. Open index.html there in a web "
                      "browser, or put the folder on a web server.")
                       .arg(report.pages)
                       .arg(report.figures)
                       .arg(shown);
    // At most ten failures are listed, e.g. 25 failures show the first ten; any failure turns the
    // report into an error box though the site was written.
    if (!report.figureFailures.isEmpty()) {
        text += QStringLiteral("\n\n") + tr("These figures could not be drawn:") +
                QLatin1Char('\n') + report.figureFailures.mid(0, 10).join(QLatin1Char('\n'));
        prompt->critical(parent, tr(Title), text);
        return;
    }
    prompt->message(parent, Prompt::Icon::Information, tr(Title), text, QMessageBox::Ok);
}

} // namespace Tessora
