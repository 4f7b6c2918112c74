#pragma once

#include <QCommandLineParser>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;

namespace Tessora {
class DB;
}

namespace Tessora::Cli {

// One sub-command of tessora-cli: its name, a one-line summary and the
// function that runs it with the arguments that follow the name.
struct CliCommand
{
    const char* name;
    const char* summary;
    int (*run)(const QStringList& arguments);
    // Drawing needs the GUI libraries (run without a display, offscreen).
    bool draws = false;
};

// Exit codes shared by every command.
enum ExitCode
{
    Success = 0,
    Failure = 1
};

// Prints a one-line message on stderr and returns Failure.
int fail(const QString& message);

// How a command's --help is printed: as it is for a person at a terminal, or
// as a section of the manual page (a heading naming the command and its
// arguments, then its description, options and arguments, indented).
enum class HelpStyle
{
    Terminal,
    Manual
};
void setHelpStyle(HelpStyle style);

// Parses "tessora-cli NAME ARGS..." with the command's own options; handles
// --help. Positional arguments are described by descriptions, the library file
// by default. Returns false when the command must stop, with *exitCode set.
bool parseArguments(QCommandLineParser& parser, const QString& name, const QString& description,
                    const QStringList& positional, const QStringList& arguments, int* exitCode,
                    const QHash<QString, QString>& descriptions = {});

// Opens a library file and checks its tables and columns; when it is missing,
// not SQLite, not a library or lacks a table or column (or, unless
// acceptUnknownVersion, its structure version is unknown), says so in one
// line on stderr and returns false with *exitCode set. A file another program
// has locked is said to be in use, not damaged.
bool openLibrary(DB& db, const QString& file, int* exitCode, bool acceptUnknownVersion = false,
                 bool readOnly = false);
// The message for a DB::open result other than Opened.
QString openFailure(int opened, const QString& file);
QString lockedMessage(const QString& file);

// The --csv option of the commands that print tables.
QCommandLineOption csvOption();
// The --ids option of the commands that print element lists: the Id column
// first, so that rows join with the Ids of export-json.
QCommandLineOption idsOption();
// Prints the rows of model with those columns on stdout: tab-separated, or
// comma-separated when the parser saw --csv.
void printTable(const QCommandLineParser& parser, const QAbstractItemModel* model,
                const QList<int>& columns);

// The --dpi option of the commands that draw pictures, and its value (the
// default when it is not given); false after saying what is wrong with it.
QCommandLineOption resolutionOption();
bool readResolution(const QCommandLineParser& parser, const QCommandLineOption& option, int* dpi);
// Prints each note of a drawing on stderr, one line each; a note is no
// failure.
void printNotes(const QStringList& notes);

// The commands, each defined in its own source file.
int runNew(const QStringList& arguments);
int runInfo(const QStringList& arguments);
int runUpgrade(const QStringList& arguments);
int runExportJson(const QStringList& arguments);
int runSearch(const QStringList& arguments);
int runCheck(const QStringList& arguments);
int runList(const QStringList& arguments);
int runRender(const QStringList& arguments);
int runImport(const QStringList& arguments);
int runExportImages(const QStringList& arguments);
int runExportSite(const QStringList& arguments);

} // namespace Tessora::Cli
