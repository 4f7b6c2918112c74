/*
 * Builds a static website from the open library in a hidden temporary folder beside the target,
 * then swaps it into place. write() first vets the target with targetProblem(), makes the
 * temporary folder and its subfolders, then walks PageKinds in order: for each row Id it draws
 * figures through SiteFigures where the kind has them, writes the page through SitePages, checks
 * the database's read-failure state and advances progress. After the pages it writes the index,
 * copies the two assets and the marker file, widens the permissions and calls moveIntoPlace(). Any
 * early return leaves the QTemporaryDir to delete the partial build, so the target is untouched.
 */
#include "SiteExport.h"

#include "ActionTreeWalk.h"
#include "DB.h"
#include "SiteFigures.h"
#include "SiteIndex.h"
#include "SitePages.h"
#include "SiteRows.h"
#include "TaskProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace Tessora {

// targetProblem() lets a non-empty folder be replaced only when this file is in it, and write()
// creates it only after every page, the index and the assets are written.
const char* const SiteExport::MarkerFile = ".tessora-site";

namespace {

// Each must be made in the temporary root before any page is written, and a failed mkdir stops the
// export; SiteFigures::path() puts every figure under figures/.
const char* const Folders[] = {"experiments", "manipulations", "morphologies", "treatments",
                               "species",     "publications",  "figures"};

// What differs between the six kinds of page.
struct PageKind
{
    // Table the Ids are read from; it is also the name shown in each figure-failure line.
    const char* table;
    // Column the Ids are sorted by, which sets the order the pages are written in.
    const char* orderBy;
    // Called once per Id through pages.*write; false stops the whole export.
    bool (SitePages::*write)(int id, QString* error);
    // Drawn before the page, for the pages of its own kind and of others.
    bool figures;
    // Which ElementPictures draws this kind's figures; read only when figures is true.
    ImageExport::Kind figureKind;
};

// Morphologies and manipulations first: the other pages show their figures.
const PageKind PageKinds[] = {
    {"Morphology", "Id", &SitePages::writeMorphology, true, ImageExport::Kind::Morphologies},
    {"Manipulation", "Id", &SitePages::writeManipulation, true, ImageExport::Kind::Manipulations},
    {"Experiment", "Id", &SitePages::writeExperiment, false, {}},
    {"Treatment", "Id", &SitePages::writeTreatment, false, {}},
    {"Species", "Id", &SitePages::writeSpecies, false, {}},
    {"Publication", "Id", &SitePages::writePublication, false, {}},
};

// Copies name from the Qt resource prefix :/site/ into root; QFile::copy does not overwrite, so an
// existing target fails just as a missing resource does, and either failure stops the export.
bool copyAsset(const QString& name, const QString& root, QString* error)
{
    const QString target = root + QLatin1Char('/') + name;
    if (!QFile::copy(QStringLiteral(":/site/") + name, target)) {
        *error = QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(target));
        return false;
    }
    // Resources are read-only; the copy must not be.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::ReadOther);
    return true;
}

// Manipulation Id -> the Ids of the morphologies its tree starts from: the
// search tab's walk, with each morphology's Id as its "name".
QHash<int, QList<int>> usedMorphologies(DB* db)
{
    // Each morphology is given its own Id as text for its name, so the walk hands back Ids that
    // toInt() turns into numbers again, e.g. morphology 7 goes in as "7" and comes back as 7.
    QHash<int, QString> morphologies;
    SiteRows rows(db, QStringLiteral("SELECT Id FROM Morphology"));
    while (rows.next())
        morphologies.insert(rows.id(0), QString::number(rows.id(0)));
    QHash<int, QList<int>> used;
    const ActionTreeWalk::NameLists found = ActionTreeWalk(db).usingMorphologies(morphologies);
    for (auto it = found.begin(); it != found.end(); ++it) {
        // operator[] creates an entry for every manipulation the walk returns, even one whose list
        // stays empty.
        QList<int>& ids = used[it.key()];
        for (const QString& id : it.value())
            ids.append(id.toInt());
    }
    return used;
}

// The Ids of one kind's rows, in the order the page loop writes them; table and column names come
// from the fixed PageKinds table.
QList<int> ids(DB* db, const PageKind& kind)
{
    QList<int> list;
    SiteRows rows(db, QStringLiteral("SELECT Id FROM %1 ORDER BY %2")
                          .arg(QLatin1String(kind.table), QLatin1String(kind.orderBy)));
    while (rows.next())
        list.append(rows.id(0));
    return list;
}

// Moves the finished site into place, putting an earlier export aside until
// the new one is there.
bool moveIntoPlace(const QString& built, const QString& folder, QString* error)
{
    const QFileInfo target(folder);
    QString aside;
    if (target.exists()) {
        // The aside name is hidden, sits in the target's parent and carries the process id, e.g.
        // /x/site in process 4321 becomes /x/.site-replaced-4321.
        aside = target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                QStringLiteral("-replaced-") + QString::number(QCoreApplication::applicationPid());
        // Removes a leftover folder of that name, which would otherwise make the rename fail.
        QDir(aside).removeRecursively();
        if (!QDir().rename(folder, aside)) {
            *error = QStringLiteral("cannot replace %1").arg(QDir::toNativeSeparators(folder));
            return false;
        }
    }
    // If the new site cannot take the target's name, the earlier export is renamed back, so the
    // target is as it was.
    if (!QDir().rename(built, folder)) {
        if (!aside.isEmpty())
            QDir().rename(aside, folder);
        *error = QStringLiteral("cannot move the site to %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // The earlier export is deleted only once the new site is in place.
    if (!aside.isEmpty())
        QDir(aside).removeRecursively();
    return true;
}

// A site built from rows that could not be read would pass for the whole
// library: the export stops at the first failed read.
bool readFailed(const DB* db, QString* error)
{
    // Leaves error untouched and returns false when the DB reports no failed read; otherwise fills
    // error with the library file and the failure text.
    if (!db->readFailed())
        return false;
    *error = QStringLiteral("cannot read %1: %2")
                 .arg(QDir::toNativeSeparators(db->fileName()), db->readFailure());
    return true;
}

} // namespace

// Hidden and system entries count, so a folder holding only the marker file or a dotfile is not
// empty.
bool SiteExport::hasContent(const QString& folder)
{
    const QDir dir(folder);
    return dir.exists() &&
           !dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty();
}

// Checks in order: a file in the way, then a missing or empty folder (no problem), then a missing
// marker, then the replace flag. E.g. an earlier export with replace false gives the --force
// message; with replace true, an empty string.
QString SiteExport::targetProblem(const QString& folder, bool replace)
{
    const QFileInfo info(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("%1 is a file, not a folder").arg(shown);
    if (!hasContent(folder))
        return {};
    // Replacing deletes the folder: only ever one that holds an earlier export.
    if (!QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(MarkerFile)))
        return QStringLiteral("%1 is not empty and holds no exported website").arg(shown);
    if (!replace)
        return QStringLiteral("%1 holds a website already (use --force to replace it)").arg(shown);
    return {};
}

// Sums the row counts of the six page tables, matching the one progress step per page in write();
// the index page adds no step.
int SiteExport::steps(DB* db)
{
    int total = 0;
    for (const PageKind& kind : PageKinds)
        total += db->count(QLatin1String(kind.table));
    return total;
}

SiteExport::Report SiteExport::write(DB* db, const QString& folder, const Options& options,
                                     TaskProgress* progress)
{
    Report report;
    // Checked before anything is made, so a refused target is left untouched.
    report.error = targetProblem(folder, options.replace);
    if (!report.error.isEmpty())
        return report;
    const QFileInfo target(folder);
    // The parent must exist before the temporary folder can be made beside the target.
    if (!QDir().mkpath(target.absolutePath())) {
        report.error = QStringLiteral("cannot make the folder %1")
                           .arg(QDir::toNativeSeparators(target.absolutePath()));
        return report;
    }
    // Beside the target, so that the finished site moves into place at once.
    QTemporaryDir built(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral("-partial-XXXXXX"));
    const QString root = built.path();
    // The && stops at the first failure: if the temporary folder is invalid no mkdir is tried, and
    // a failed mkdir skips the rest.
    bool made = built.isValid();
    for (const char* name : Folders)
        made = made && QDir(root).mkdir(QLatin1String(name));
    if (!made) {
        report.error =
            QStringLiteral("cannot write beside %1").arg(QDir::toNativeSeparators(folder));
        return report;
    }

    // An empty title falls back to the target folder's name, e.g. /x/mysite gives mysite.
    const QString title = options.title.isEmpty() ? target.fileName() : options.title;
    // Clears any earlier failure so that only reads made by this export can stop it.
    db->clearReadFailure();
    // Computed once and shared by the pages and the index data.
    const QHash<int, QList<int>> used = usedMorphologies(db);
    SiteFigures figures(db);
    SitePages pages(db, root, title, figures, used);
    int done = 0;
    for (const PageKind& kind : PageKinds) {
        for (const int id : ids(db, kind)) {
            QString error;
            // Figures are drawn before the page so that image() finds their sizes; a failed figure
            // is only listed, and the page is still written with a note in its place.
            if (kind.figures) {
                // One success stands for two files, the graph and the cartoon.
                if (figures.draw(kind.figureKind, id, root, &error))
                    report.figures += 2;
                else
                    report.figureFailures << QStringLiteral("%1 %2: %3")
                                                 .arg(QLatin1String(kind.table))
                                                 .arg(id)
                                                 .arg(error);
            }
            // Drawing reads the database too; a failed read stops the export before the page is
            // written.
            if (readFailed(db, &report.error))
                return report;
            if (!(pages.*kind.write)(id, &error)) {
                // When a read also failed, the read failure's message is reported instead of the
                // page's own error.
                if (!readFailed(db, &report.error))
                    report.error = error;
                return report;
            }
            ++report.pages;
            // The value counts finished pages up to steps(); a cancel is seen only after a page is
            // done.
            if (progress) {
                progress->setValue(++done);
                if (progress->wasCanceled()) {
                    report.aborted = true;
                    return report;
                }
            }
        }
    }
    QString error;
    // The index, site.js and site.css must all succeed; the first failure's message is reported
    // and the rest are not tried.
    if (!SiteIndex::write(db, root + QStringLiteral("/index.html"), title, used, &error) ||
        !copyAsset(QStringLiteral("site.js"), root, &error) ||
        !copyAsset(QStringLiteral("site.css"), root, &error)) {
        report.error = error;
        return report;
    }
    // The index reads every list, so its reads are checked before the site is finished.
    if (readFailed(db, &report.error))
        return report;
    // Counts the index page.
    ++report.pages;
    QFile marker(root + QLatin1Char('/') + QLatin1String(MarkerFile));
    if (!marker.open(QIODevice::WriteOnly) ||
        marker.write("A website exported by Tessora; tessora-cli export-site --force replaces "
                     "it.\n") < 0) {
        report.error = QStringLiteral("cannot write %1").arg(marker.fileName());
        return report;
    }
    marker.close();
    // QTemporaryDir makes its folder private; a website is for reading.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther);
    // If the move fails, built still auto-removes the new site and moveIntoPlace() has put the
    // earlier export back.
    if (!moveIntoPlace(root, folder, &report.error))
        return report;
    // The built folder is now the target; auto-remove is turned off so the destructor does not act
    // on the old temporary path.
    built.setAutoRemove(false);
    report.written = true;
    return report;
}

} // namespace Tessora
