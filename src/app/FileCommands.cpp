#include "FileCommands.h"

#include "Catalogue.h"
#include "DB.h"
#include "LibraryImporterForm.h"
#include "MainWindow.h"
#include "Prompt.h"
#include "Schema.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Tessora {

namespace {

const QString LibraryFilter = QStringLiteral("Limb Databases (*.ldb)");

// A name chosen for a new library gets the extension unless it has it in any
// letter case.
QString withLibraryExtension(const QString& name)
{
    if (name.toLower().endsWith(QLatin1String(".ldb")))
        return name;
    return name + QStringLiteral(".ldb");
}

} // namespace

FileCommands::FileCommands(DB* db, QWidget* window) : QObject(window), m_db(db), m_window(window)
{
    createActions();
}

void FileCommands::createActions()
{
    // The platform's own keys where it has them.
    auto make = [this](const char* objectName, const QString& text, const QKeySequence& shortcut,
                       const QString& statusTip, const QString& icon,
                       void (FileCommands::*slot)()) {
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
}

void FileCommands::setWritableTest(WritableTest test)
{
    m_writableTest = std::move(test);
}

bool FileCommands::isWritable(const QString& path) const
{
    return m_writableTest ? m_writableTest(path) : QFileInfo(path).isWritable();
}

void FileCommands::openQuietly(const QString& path)
{
    if (QFileInfo::exists(path))
        load(path, true);
}

void FileCommands::load(const QString& path, bool quiet)
{
    emit libraryClosing();
    m_fileName.clear();
    emit libraryChanged();
    m_readOnly = !isWritable(path);

    switch (m_db->open(path)) {
    case DB::Opened:
        if (const QString problem = unreadableStructure(m_db); !problem.isEmpty()) {
            m_db->close();
            if (!quiet)
                Prompt::instance()->critical(m_window, tr("Cannot open database"),
                                             tr("Unable to open the database: %1.").arg(problem));
        } else if (checkDataBaseVersion(m_db, quiet)) {
            m_fileName = path;
            // Libraries written by older versions of the program gain the
            // lookup indexes the first time they are opened writable.
            if (!m_readOnly && Schema::structureVersion(m_db) == Schema::CurrentVersion)
                Schema::ensureIndexes(m_db);
            Catalogue::loadCatalogue(m_db);
            emit libraryChanged();
        } else {
            m_db->close();
        }
        break;
    case DB::Missing:
        if (!quiet)
            Prompt::instance()->critical(m_window, tr("Cannot find database file"),
                                         tr("Unable to find the database file (%1).").arg(path));
        break;
    default:
        if (!quiet)
            Prompt::instance()->critical(m_window, tr("Cannot open database"),
                                         tr("Unable to establish a database connection."));
        break;
    }
}

QString FileCommands::unreadableStructure(DB* db)
{
    const QString problem = Schema::structureProblem(db);
    return problem.isEmpty() ? Schema::versionProblem(Schema::structureVersion(db)) : problem;
}

bool FileCommands::checkDataBaseVersion(DB* db, bool quiet)
{
    const int version = Schema::structureVersion(db);
    if (version == Schema::CurrentVersion)
        return true;
    if (quiet)
        return false;

    Prompt* prompt = Prompt::instance();
    if (version == -1)
        return prompt->confirm(m_window, tr("DB version error"),
                               tr("The database version is corrupt. The program may encounter "
                                  "errors using this database. Do you want to continue?"));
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
    emit libraryClosing();
    if (m_fileName.isEmpty())
        return;
    m_fileName.clear();
    emit libraryChanged();
    m_db->close();
}

void FileCommands::newDB()
{
    const QString chosen =
        Prompt::instance()->saveFileName(m_window, tr("New database"), QString(), LibraryFilter);
    if (chosen.isEmpty())
        return;
    const QString name = withLibraryExtension(chosen);
    closeCurrent();
    if (!m_db->create(name)) {
        Prompt::instance()->critical(m_window, tr("Cannot create new database file"),
                                     tr("Unable to create a new database file."));
        return;
    }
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
    if (m_fileName.isEmpty())
        return;
    const QString chosen =
        Prompt::instance()->saveFileName(m_window, tr("Save database"), QString(), LibraryFilter);
    if (chosen.isEmpty())
        return;
    const QString name = withLibraryExtension(chosen);
    const QString current = m_fileName;
    closeCurrent();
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
    if (targetInfo.exists() && sourceInfo.canonicalFilePath() == targetInfo.canonicalFilePath())
        return true;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Written beside the target and renamed over it only when complete.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    char buffer[16000];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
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
    return out.commit();
}

void FileCommands::closeDB()
{
    closeCurrent();
}

void FileCommands::vacuumDB()
{
    if (m_fileName.isEmpty())
        return;
    if (m_db->vacuum())
        Prompt::instance()->message(m_window, Prompt::Icon::Information, tr("Vacuum database"),
                                    tr("Database vacuumed successfully."), QMessageBox::Ok,
                                    QMessageBox::Ok);
    else
        Prompt::instance()->critical(m_window, tr("Vacuum error"),
                                     tr("Error during vacuum operation."));
}

void FileCommands::importDB()
{
    Prompt* prompt = Prompt::instance();
    const QString path = prompt->openFileName(m_window, tr("Open database to import"), QString(),
                                              tr("Limb databases (*.ldb)"));
    if (path.isEmpty())
        return;
    {
        DB source;
        switch (source.open(path)) {
        case DB::Opened:
            // An old file is upgraded only when the user agrees; from then on
            // the import only reads it.
            if (checkDataBaseVersion(&source, false) && source.openReadOnly(path) == DB::Opened) {
                LibraryImporterForm form(&source, m_db, m_window);
                prompt->exec(&form);
            }
            break;
        case DB::Missing:
            prompt->critical(m_window, tr("Cannot find database file"),
                             tr("Unable to find the database file (%1).").arg(path));
            break;
        default:
            prompt->critical(m_window, tr("Cannot open database"),
                             tr("Unable to establish a database connection."));
            break;
        }
    }
    emit libraryChanged();
}

void FileCommands::databaseCorrupted()
{
    Prompt::instance()->critical(m_window, tr("Database file corrupted"),
                                 tr("The database file is corrupted."));
    closeCurrent();
}

} // namespace Tessora
