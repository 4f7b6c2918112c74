/*
 * Implements the File menu's library commands over one shared DB connection and keeps track of
 * which library is open. Every path that opens a library (open, recent, start-up, new, save as,
 * server form) goes through load. load emits libraryClosing, opens the file or server, sets
 * m_readOnly, refuses an unreadable structure, handles older and newer structure versions, loads
 * the catalogue and records the library as recent. m_fileName is empty while no library is open,
 * and the commands that need one check it. Import opens the source file in a second, local DB and
 * changes the open library's state only by emitting libraryChanged.
 */
#include "FileCommands.h"

#include "Catalogue.h"
#include "DB.h"
#include "DatabaseMessages.h"
#include "LibraryAddress.h"
#include "LibraryImporterForm.h"
#include "MainWindow.h"
#include "Prompt.h"
#include "RecentLibraries.h"
#include "Schema.h"
#include "ServerConnectionForm.h"
#include "SiteExportCommand.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Tessora {

namespace {

// Used by the save dialogs of newDB and saveAsDB; openDB and importDB pass their own filter texts.
const QString LibraryFilter = QStringLiteral("Limb Databases (*.ldb)");

// A name chosen for a new library gets the extension unless it has it in any
// letter case.
QString withLibraryExtension(const QString& name)
{
    // For example, "lib.LDB" is kept as it is and "lib" becomes "lib.ldb".
    if (name.toLower().endsWith(QLatin1String(".ldb")))
        return name;
    return name + QStringLiteral(".ldb");
}

} // namespace

FileCommands::FileCommands(DB* db, QWidget* window)
    : QObject(window), m_db(db), m_window(window), m_recent(new RecentLibraries(window))
{
    createActions();
    // A recent library that the user picks opens as File > Open does, with messages and questions.
    connect(m_recent, &RecentLibraries::chosen, this, &FileCommands::open);
}

void FileCommands::createActions()
{
    // The platform's own keys where it has them.
    auto make = [this](const char* objectName, const QString& text, const QKeySequence& shortcut,
                       const QString& statusTip, const QString& icon,
                       void (FileCommands::*slot)()) {
        // Each action is made by MainWindow::newMenuAction and triggers one member slot; an empty
        // QKeySequence gives no shortcut.
        QAction* action =
            MainWindow::newMenuAction(this, objectName, text, shortcut, statusTip, icon);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_newAction = make("newAction", tr("&New database..."), QKeySequence(QStringLiteral("Ctrl+N")),
                       tr("Create a new database file"), QStringLiteral("page_white_database.png"),
                       &FileCommands::newDB);
    m_openAction =
        make("openAction", tr("&Open database..."), QKeySequence(QStringLiteral("Ctrl+O")),
             tr("Load an existing database file"), QStringLiteral("folder_database.png"),
             &FileCommands::openDB);
    m_connectAction = make("connectAction", tr("Connect to server..."), QKeySequence(),
                           tr("Open a library on a PostgreSQL server"),
                           QStringLiteral("server_connect.png"), &FileCommands::connectToServer);
    m_saveAsAction = make("saveAsAction", tr("&Save database as..."), QKeySequence::SaveAs,
                          tr("Save the current database into a different file"),
                          QStringLiteral("database_save.png"), &FileCommands::saveAsDB);
    m_closeAction = make("closeAction", tr("&Close database"), QKeySequence::Close,
                         tr("Close the current database"), QStringLiteral("database_go.png"),
                         &FileCommands::closeDB);
    m_vacuumAction = make("vacuumAction", tr("&Vacuum database"), QKeySequence(),
                          tr("Rebuild the database, defragmenting and reducing the size"),
                          QStringLiteral("database_lightning.png"), &FileCommands::vacuumDB);
    m_importAction =
        make("importAction", tr("&Import..."), QKeySequence(QStringLiteral("Ctrl+I")),
             tr("Import the experiments of another database into the current database"),
             QStringLiteral("database_add.png"), &FileCommands::importDB);
    m_exportSiteAction = make("exportSiteAction", tr("Export as &website..."), QKeySequence(),
                              tr("Write the library as a website that opens in any web browser"),
                              QStringLiteral("transmit.png"), &FileCommands::exportSite);
}

void FileCommands::setWritableTest(WritableTest test)
{
    m_writableTest = std::move(test);
}

bool FileCommands::isWritable(const QString& path) const
{
    // With no test installed, the file's permissions as QFileInfo reports them decide.
    return m_writableTest ? m_writableTest(path) : QFileInfo(path).isWritable();
}

void FileCommands::openQuietly(const QString& location)
{
    // A file path that does not exist never reaches load, so the library already open stays open
    // and nothing is reported; a server address is always tried, quietly.
    if (LibraryAddress::isServerAddress(location) || QFileInfo::exists(location))
        load(location, true);
}

void FileCommands::open(const QString& location)
{
    load(location, false);
}

void FileCommands::load(const QString& location, bool quiet)
{
    // Whatever reads the connection lets go of it first. The name is then cleared and announced,
    // so the window shows no library while opening and still shows none if any step below fails.
    emit libraryClosing();
    m_fileName.clear();
    emit libraryChanged();
    const LibraryAddress address(location);
    // For a file, DB::open's result is used directly; only connectServer can return nullopt.
    const std::optional<int> opened =
        address.isServer() ? connectServer(location, quiet) : m_db->open(location);
    // nullopt means the user cancelled the password prompt. connectServer has already closed the
    // connection and nothing is reported.
    if (!opened)
        return;
    // A server says itself what this role may do there.
    m_readOnly = address.isServer() ? !m_db->isWritable() : !isWritable(location);

    if (*opened == DB::Opened) {
        // A structure problem closes the library even when quiet; it is only reported when not
        // quiet.
        if (const QString problem = unreadableStructure(m_db); !problem.isEmpty()) {
            m_db->close();
            if (!quiet)
                Prompt::instance()->critical(m_window, tr("Cannot open database"),
                                             tr("Unable to open the database: %1.").arg(problem));
        } else if (checkDataBaseVersion(m_db, quiet)) {
            m_fileName = address.shown();
            // Libraries written by older versions of the program gain the
            // lookup indexes the first time they are opened writable.
            if (!m_readOnly && Schema::structureVersion(m_db) == Schema::CurrentVersion)
                Schema::ensureIndexes(m_db);
            // The catalogue is loaded only after all the checks have passed and any indexes have
            // been added.
            Catalogue::loadCatalogue(m_db);
            m_recent->add(m_fileName);
            // libraryChanged is emitted before libraryOpened, as listeners expect.
            emit libraryChanged();
            emit libraryOpened();
        } else {
            m_db->close();
        }
    } else if (address.isServer()) {
        // Any result other than Opened from a server goes here, including a refused password
        // returned by a quiet connectServer.
        reportServerFailure(*opened, location, quiet);
    } else if (*opened == DB::Missing) {
        // A missing file, and every other failure, is reported only when not quiet.
        if (!quiet)
            Prompt::instance()->critical(
                m_window, tr("Cannot find database file"),
                tr("Unable to find the database file (%1).").arg(location));
    } else if (!quiet) {
        reportOpenFailure(m_db, location);
    }
}

std::optional<int> FileCommands::connectServer(const QString& address, bool quiet)
{
    // Example: after a password was given for one address, opening another address starts with no
    // password, while reopening the same address reuses it without asking.
    if (address != m_passwordAddress) {
        m_db->setPassword(QString());
        m_passwordAddress.clear();
    }
    // The first attempt uses the password kept for this address, or none.
    int opened = m_db->open(address);
    const LibraryAddress server(address);
    // The user and host are used only in the prompt text; an empty part is replaced by a
    // description.
    const QString user = server.user().isEmpty() ? tr("your login name") : server.user();
    const QString host = server.host().isEmpty() ? tr("this computer") : server.host();
    bool refused = false;
    // When quiet, no prompt is shown and PasswordRefused is returned for load to report. Otherwise
    // the loop asks again until the server accepts, fails in another way, or the user cancels.
    while (opened == DB::PasswordRefused && !quiet) {
        // Asked anew after a refusal: the server may want none, or another.
        const QString label =
            (refused ? tr("The server refused the password.") + QLatin1Char('\n') : QString()) +
            tr("Password of %1 at %2:").arg(user, host);
        bool ok = false;
        const QString password =
            Prompt::instance()->password(m_window, tr("Connect to server"), label, &ok);
        // Cancel closes the connection and returns nullopt, which load treats as nothing to
        // report.
        if (!ok) {
            m_db->close();
            return std::nullopt;
        }
        // The password is tied to this address before the retry; refused makes each later prompt
        // begin with the refusal line.
        m_db->setPassword(password);
        m_passwordAddress = address;
        opened = m_db->open(address);
        refused = true;
    }
    return opened;
}

void FileCommands::reportServerFailure(int opened, const QString& address, bool quiet)
{
    const QString shown = LibraryAddress(address).shown();
    // When quiet, only a password refusal is passed on, as passwordNeeded for the window to show;
    // other quiet failures say nothing.
    if (!quiet)
        Prompt::instance()->critical(m_window, tr("Cannot connect to server"),
                                     DatabaseMessages::serverOpenText(opened, shown));
    else if (opened == DB::PasswordRefused)
        emit passwordNeeded(tr("%1 was not opened: the server asks for a password. Open it from "
                               "File > Open recent.")
                                .arg(shown));
}

void FileCommands::connectToServer()
{
    // Prefilled with the open server library's address, or with the last server in the recent list
    // when no server library is open.
    ServerConnectionForm form(
        m_db->isServer() && !m_fileName.isEmpty() ? m_fileName : m_recent->lastServer(), m_window);
    if (Prompt::instance()->exec(&form) == QDialog::Accepted)
        load(form.address(), false);
}

void FileCommands::reportOpenFailure(const DB* db, const QString& path)
{
    // A file locked by another program gets the in-use text; any other failure gets the generic
    // text.
    if (db->lastFailureWasLock())
        Prompt::instance()->critical(m_window, tr("Database in use"),
                                     DatabaseMessages::lockedText(path));
    else
        Prompt::instance()->critical(m_window, tr("Cannot open database"),
                                     tr("Unable to establish a database connection."));
}

QString FileCommands::unreadableStructure(DB* db)
{
    const QString problem = Schema::structureProblem(db);
    // Only the chosen branch of the conditional runs, so the structure version is read only after
    // the structure check has found no problem.
    return problem.isEmpty() ? Schema::versionProblem(Schema::structureVersion(db)) : problem;
}

bool FileCommands::checkDataBaseVersion(DB* db, bool quiet)
{
    // -1 marks a version that cannot be read.
    const int version = Schema::structureVersion(db);
    if (version == Schema::CurrentVersion)
        return true;
    // When quiet, any version other than the current one is refused without asking.
    if (quiet)
        return false;

    Prompt* prompt = Prompt::instance();
    // A corrupt version number can still be opened if the user confirms.
    if (version == -1)
        return prompt->confirm(m_window, tr("DB version error"),
                               tr("The database version is corrupt. The program may encounter "
                                  "errors using this database. Do you want to continue?"));
    // A newer structure can also be opened if the user confirms; the text links to the download
    // page.
    if (version > Schema::CurrentVersion)
        return prompt->confirm(
            m_window, tr("DB version too new"),
            tr("The database contains a new structure that I may not understand (version %1). I "
               "recommend to use a new version of the program to open this database. You can "
               "download a new version of this program from <a href=\"%2\">this link</a>. The "
               "program can crash and data may become currupted if I open this database. Do you "
               "want to continue opening the database?")
                .arg(version)
                .arg(QLatin1String(MainWindow::DownloadPage)));

    // An old structure: it must be upgraded before use.
    const bool readOnly = db == m_db ? m_readOnly : !isWritable(db->fileName());
    if (readOnly) {
        prompt->message(m_window, Prompt::Icon::Critical, tr("Read-only DB and version old"),
                        tr("The database contains an old structure (version %1). I need to "
                           "update the database structure (to version %2) to continue. However, "
                           "the database is read only and cannot be updated. Please,  make the "
                           "database writable and try again.")
                            .arg(version)
                            .arg(Schema::CurrentVersion),
                        QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    if (!prompt->confirm(m_window, tr("DB version old"),
                         tr("The database contains an old structure (version %1). I need to "
                            "update the database structure (to version %2) to continue. No data "
                            "will be lost. Do you want to update the database?")
                             .arg(version)
                             .arg(Schema::CurrentVersion)))
        return false;
    // The upgrade is all or nothing: a file it fails on (another program's
    // SQLite file, say) is left exactly as it was and not used.
    if (!Schema::isIntact(db) || !Schema::upgradeStructure(db, version)) {
        // Reached when isIntact fails, in which case upgradeStructure is never tried, or when the
        // upgrade itself fails.
        prompt->critical(m_window, tr("Cannot update database"),
                         tr("Unable to update the database structure. The file is not a database "
                            "of this program or it is damaged. It was left unchanged and has not "
                            "been opened."));
        return false;
    }
    return true;
}

void FileCommands::closeCurrent()
{
    // Emitted even when nothing is open, so readers let go in every case; the rest runs only with
    // a library open.
    emit libraryClosing();
    if (m_fileName.isEmpty())
        return;
    m_fileName.clear();
    emit libraryChanged();
    // The connection is closed after libraryChanged, once listeners have updated.
    m_db->close();
}

void FileCommands::newDB()
{
    const QString chosen =
        Prompt::instance()->saveFileName(m_window, tr("New database"), QString(), LibraryFilter);
    // An empty name means the dialog was cancelled; the open library is left as it is.
    if (chosen.isEmpty())
        return;
    const QString name = withLibraryExtension(chosen);
    // The open library is closed before create, so if create fails, no library is open.
    closeCurrent();
    if (!m_db->create(name)) {
        Prompt::instance()->critical(m_window, tr("Cannot create new database file"),
                                     tr("Unable to create a new database file."));
        return;
    }
    // The schema and catalogue are written into the new file, which is then closed and reopened
    // through load. A new library therefore passes the same checks, read-only test and recent list
    // as any other.
    Schema::createSchema(m_db);
    Catalogue::loadCatalogue(m_db);
    m_db->close();
    load(name, false);
}

void FileCommands::openDB()
{
    const QString name = Prompt::instance()->openFileName(m_window, tr("Open database"), QString(),
                                                          QStringLiteral("Limb databases (*.ldb)"));
    if (!name.isEmpty())
        load(name, false);
}

void FileCommands::saveAsDB()
{
    // A server library is copied into a file by import, not byte by byte.
    if (m_fileName.isEmpty() || m_db->isServer())
        return;
    const QString chosen =
        Prompt::instance()->saveFileName(m_window, tr("Save database"), QString(), LibraryFilter);
    if (chosen.isEmpty())
        return;
    const QString name = withLibraryExtension(chosen);
    // The name is kept before closeCurrent clears it, and the file is copied after the connection
    // has let go of it.
    const QString current = m_fileName;
    closeCurrent();
    // On success the copy becomes the open library; on failure the original is reopened after the
    // message.
    if (copyFile(current, name)) {
        load(name, false);
        return;
    }
    Prompt::instance()->critical(m_window, tr("Cannot save database"),
                                 tr("Unable to save the database into the chosen file. The "
                                    "original database has been opened again."));
    load(current, false);
}

bool FileCommands::copyFile(const QString& source, const QString& target)
{
    // Compared as canonical paths: the same file under another spelling (a
    // relative path, a symbolic link) must never be overwritten by itself.
    const QFileInfo sourceInfo(source);
    const QFileInfo targetInfo(target);
    // canonicalFilePath is empty for a file that does not exist, so the paths are compared only
    // when the target exists. The same file returns true without copying, and load then reopens
    // it.
    if (targetInfo.exists() && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath())
        return true;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Written beside the target and renamed over it only when complete.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Copies in 16000-byte chunks until read returns 0 at end of file.
    char buffer[16000];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        // A read error, or a write that writes fewer bytes than were read, cancels the QSaveFile.
        // commit then returns false and the target keeps its old contents.
        if (read < 0) {
            out.cancelWriting();
            break;
        }
        if (read == 0)
            break;
        if (out.write(buffer, read) != read) {
            out.cancelWriting();
            break;
        }
    }
    // Renames the temporary file over the target only when writing was not cancelled.
    return out.commit();
}

void FileCommands::closeDB()
{
    closeCurrent();
}

void FileCommands::vacuumDB()
{
    // Does nothing with no library open or with a read-only one.
    if (m_fileName.isEmpty() || m_readOnly)
        return;
    if (m_db->vacuum())
        Prompt::instance()->message(m_window, Prompt::Icon::Information, tr("Vacuum database"),
                                    tr("Database vacuumed successfully."), QMessageBox::Ok,
                                    QMessageBox::Ok);
    else
        Prompt::instance()->critical(m_window, tr("Vacuum error"),
                                     tr("Error during vacuum operation."));
}

void FileCommands::exportSite()
{
    // Gets the shown name of the open library, which is empty when none is open.
    SiteExportCommand::run(m_window, m_db, m_fileName);
}

void FileCommands::importDB()
{
    // An import writes into the open library, so a read-only one is skipped.
    if (m_readOnly)
        return;
    Prompt* prompt = Prompt::instance();
    const QString path = prompt->openFileName(m_window, tr("Open database to import"), QString(),
                                              tr("Limb databases (*.ldb)"));
    if (path.isEmpty())
        return;
    {
        // The source gets its own DB object, scoped to this block, so it is gone before
        // libraryChanged is emitted.
        DB source;
        // Opened as a normal connection first, so that checkDataBaseVersion can upgrade an old
        // source file with the user's agreement.
        switch (source.open(path)) {
        case DB::Opened:
            // Checked as opening checks a file: a table it lacks must not read
            // as a table without rows. An old file is upgraded only when the
            // user agrees; from then on the import only reads it.
            if (const QString problem = unreadableStructure(&source); !problem.isEmpty()) {
                prompt->critical(m_window, tr("Cannot open database"),
                                 tr("Unable to open the database: %1.").arg(problem));
            } else if (checkDataBaseVersion(&source, false)) {
                // Then reopened read-only for the importer form, which is given the source and the
                // open library.
                if (source.openReadOnly(path) == DB::Opened) {
                    LibraryImporterForm form(&source, m_db, m_window);
                    prompt->exec(&form);
                } else {
                    reportOpenFailure(&source, path);
                }
            }
            break;
        case DB::Missing:
            prompt->critical(m_window, tr("Cannot find database file"),
                             tr("Unable to find the database file (%1).").arg(path));
            break;
        default:
            reportOpenFailure(&source, path);
            break;
        }
    }
    // Emitted on every path after a file was chosen, whether the import failed or not, so the
    // lists reload whatever it wrote.
    emit libraryChanged();
}

void FileCommands::databaseCorrupted()
{
    // A lock another program holds passes; the file stays open.
    if (DatabaseMessages::reportLock(m_window, m_db))
        return;
    // A server that went away has damaged nothing; the library is closed
    // until it is connected again.
    if (m_db->isServer())
        DatabaseMessages::reportFailedRead(m_window, m_db);
    else
        Prompt::instance()->critical(m_window, tr("Database file corrupted"),
                                     tr("The database file is corrupted."));
    // Both remaining cases end here. closeCurrent emits libraryClosing and libraryChanged, then
    // closes the connection.
    closeCurrent();
}

} // namespace Tessora
