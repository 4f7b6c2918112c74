// libFuzzer target: the bytes are a library file, read the way
// `tessora-cli check` and `tessora-cli export-json` read it (open, structure
// version, every element of every kind loaded through the record classes),
// then every search of the search tab is run on it. See the README
// (`make fuzz`).

#include "CliCommand.h"
#include "DB.h"
#include "ListModel.h"
#include "SearchStatement.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>

namespace {

QCoreApplication* application = nullptr;
QTemporaryDir* folder = nullptr;

QString libraryPath()
{
    return folder->filePath(QStringLiteral("fuzz.ldb"));
}

// SQLite keeps a journal or a write-ahead log beside the file; one left by
// an earlier input would be replayed into this one.
void writeLibrary(const uint8_t* data, size_t size)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(libraryPath() + QLatin1String(suffix));
    QFile file(libraryPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
}

void runEverySearch()
{
    Tessora::DB db;
    if (db.open(libraryPath()) != Tessora::DB::Opened)
        return;
    const QString text;
    for (int type = 0; type < Tessora::searchTypeLabels().size(); ++type) {
        for (int field = 0; field < Tessora::searchFieldLabels(type).size(); ++field) {
            const std::optional<Tessora::SearchStatement> statement =
                Tessora::buildSearchStatement(type, field, Tessora::Containing, text, &db);
            if (statement)
                delete Tessora::runSearchStatement(&db, *statement, text);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    application = new QCoreApplication(*argc, *argv);
    folder = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    writeLibrary(data, size);
    const QString path = libraryPath();
    Tessora::Cli::runCheck({QStringLiteral("check"), path});
    Tessora::Cli::runExportJson({QStringLiteral("export-json"), path});
    runEverySearch();
    return 0;
}
