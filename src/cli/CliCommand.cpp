#include "CliCommand.h"

#include "DB.h"
#include "DatabaseMessages.h"
#include "LibraryAddress.h"
#include "Schema.h"
#include "TableText.h"

#include <QCoreApplication>
#include <QTextStream>

namespace Tessora::Cli {

int fail(const QString& message)
{
    QTextStream err(stderr);
    err << "tessora-cli: " << QString(message).replace('\n', ' ') << '\n';
    return Failure;
}

namespace {

HelpStyle helpStyle = HelpStyle::Terminal;

// A command's help as a section of the manual page, in the shapes help2man
// reads: the usage line becomes a heading (a line ending in a colon followed
// by an indented one), the description an indented paragraph, and a blank
// line ends it so that the options and arguments become entries. The
// parser's "Options:" and "Arguments:" titles go: help2man would take them
// for the page's own sections.
QString manualSection(const QString& help)
{
    const QString usage = QStringLiteral("Usage: ");
    QString section;
    for (const QString& line : help.split(QLatin1Char('\n'))) {
        if (line.startsWith(usage))
            section += line.mid(usage.size()) + QStringLiteral(":\n");
        else if (line == QLatin1String("Options:"))
            section += QLatin1Char('\n');
        else if (line.isEmpty() || line == QLatin1String("Arguments:"))
            continue;
        else if (line.startsWith(QLatin1Char(' ')))
            section += line + QLatin1Char('\n');
        else
            section += QStringLiteral("  ") + line + QLatin1Char('\n');
    }
    return section + QLatin1Char('\n');
}

} // namespace

void setHelpStyle(HelpStyle style)
{
    helpStyle = style;
}

// Beyond this a 10 x 10 cm figure is already past the pixel limits.
constexpr int MaxDpi = 2400;
// Without --dpi a scene unit is one pixel and one point.
constexpr int PointDpi = 72;

QCommandLineOption resolutionOption()
{
    return QCommandLineOption(
        QStringLiteral("dpi"),
        QStringLiteral("Resolution of png, jpg, bmp and tif pictures in dots per inch, recorded in "
                       "the file: a scene unit prints as one point (default 72)."),
        QStringLiteral("N"));
}

bool readResolution(const QCommandLineParser& parser, const QCommandLineOption& option, int* dpi)
{
    *dpi = PointDpi;
    if (!parser.isSet(option))
        return true;
    bool isNumber = false;
    const int value = parser.value(option).toInt(&isNumber);
    if (!isNumber || value < 1 || value > MaxDpi) {
        fail(QStringLiteral("--dpi takes a whole number from 1 to %1: %2")
                 .arg(MaxDpi)
                 .arg(parser.value(option)));
        return false;
    }
    *dpi = value;
    return true;
}

void printNotes(const QStringList& notes)
{
    QTextStream err(stderr);
    for (const QString& note : notes)
        err << "tessora-cli: " << QString(note).replace('\n', ' ') << '\n';
}

bool parseArguments(QCommandLineParser& parser, const QString& name, const QString& description,
                    const QStringList& positional, const QStringList& arguments, int* exitCode,
                    const QHash<QString, QString>& descriptions)
{
    parser.setApplicationDescription(description);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    for (const QString& argument : positional)
        parser.addPositionalArgument(
            argument, descriptions.value(argument, QStringLiteral("The library file.")), argument);
    QStringList withProgram = arguments;
    withProgram[0] = QStringLiteral("tessora-cli ") + name;
    if (!parser.parse(withProgram)) {
        *exitCode = fail(parser.errorText());
        return false;
    }
    if (parser.isSet(help)) {
        // The parser names the program by its path; the command is what matters.
        QString text = parser.helpText();
        const QString program = QCoreApplication::arguments().value(0);
        text.replace(QStringLiteral("Usage: ") + program,
                     QStringLiteral("Usage: tessora-cli ") + name);
        QTextStream(stdout) << (helpStyle == HelpStyle::Manual ? manualSection(text) : text);
        *exitCode = Success;
        return false;
    }
    if (parser.positionalArguments().size() != positional.size()) {
        *exitCode = fail(QStringLiteral("%1 expects %2 (see tessora-cli %3 --help)")
                             .arg(name, positional.join(' '), name));
        return false;
    }
    return true;
}

bool openLibrary(DB& db, const QString& file, int* exitCode, bool acceptUnknownVersion,
                 bool readOnly)
{
    const int opened = readOnly ? db.openReadOnly(file) : db.open(file);
    if (opened != DB::Opened) {
        *exitCode = fail(openFailure(opened, file));
        return false;
    }
    QString problem = Schema::structureProblem(&db);
    if (problem.isEmpty() && !acceptUnknownVersion)
        problem = Schema::versionProblem(Schema::structureVersion(&db));
    if (problem.isEmpty())
        return true;
    *exitCode = fail(db.lastFailureWasLock() ? lockedMessage(file)
                                             : QStringLiteral("%1: %2").arg(problem, file));
    return false;
}

QString openFailure(int opened, const QString& file)
{
    if (LibraryAddress::isServerAddress(file))
        return DatabaseMessages::serverOpenText(opened, file);
    switch (opened) {
    case DB::Missing:
        return QStringLiteral("no such file: %1").arg(file);
    case DB::Locked:
        return lockedMessage(file);
    default:
        return QStringLiteral("not a library (cannot open as SQLite): %1").arg(file);
    }
}

QString lockedMessage(const QString& file)
{
    if (LibraryAddress::isServerAddress(file))
        return QStringLiteral("%1 is busy: another user's save holds a lock; try again")
            .arg(LibraryAddress(file).shown());
    return QStringLiteral("%1 is in use by another program (locked); try again when it is closed")
        .arg(file);
}

QCommandLineOption csvOption()
{
    return QCommandLineOption(
        QStringLiteral("csv"),
        QStringLiteral("Print comma-separated values (RFC 4180, UTF-8) instead of tabs."));
}

QCommandLineOption idsOption()
{
    return QCommandLineOption(
        QStringLiteral("ids"),
        QStringLiteral("Print each element's Id in a first column (titled Id), the Id that "
                       "export-json gives it."));
}

void printTable(const QCommandLineParser& parser, const QAbstractItemModel* model,
                const QList<int>& columns)
{
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    const bool csv = parser.isSet(QStringLiteral("csv"));
    TableText::writeAll(out, model, columns,
                        csv ? TableText::Format::Csv : TableText::Format::Tabs);
}

} // namespace Tessora::Cli
