#include "CliCommand.h"
#include "HeapTuning.h"

#include <QApplication>
#include <QTextStream>
#include <algorithm>
#include <iterator>
#include <memory>

using namespace Tessora::Cli;

namespace {

const CliCommand Commands[] = {
    {"new", "Create a new, empty library file.", runNew},
    {"info", "Print the structure version and the row count of every table.", runInfo},
    {"upgrade", "Bring a version-1 library to the current structure.", runUpgrade},
    {"export-json", "Write every element of a library as JSON on stdout.", runExportJson},
    {"search", "Search elements as the search tab does; print the result rows.", runSearch},
    {"check", "List what is wrong with a library, one problem per line.", runCheck},
    {"list", "Print an element list the way its tab shows it.", runList},
    {"render", "Draw pictures of an element into image files.", runRender, true},
    {"import", "Merge the elements of another library into a library.", runImport},
    {"export-images", "Save the pictures of every morphology and manipulation into a folder.",
     runExportImages, true},
    {"export-site", "Write a library as a static website into a folder.", runExportSite, true},
};

const CliCommand* findCommand(const QString& name)
{
    for (const CliCommand& command : Commands)
        if (name == QLatin1String(command.name))
            return &command;
    return nullptr;
}

// Drawing commands get the GUI libraries; the offscreen platform unless told
// otherwise, so that they run the same with or without a display.
std::unique_ptr<QCoreApplication> createApplication(int& argc, char** argv)
{
    const CliCommand* command = argc > 1 ? findCommand(QString::fromLocal8Bit(argv[1])) : nullptr;
    if (!command || !command->draws)
        return std::make_unique<QCoreApplication>(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // stderr carries the command's own one-line errors, not the toolkit's
    // remarks about the desktop it runs on.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            QTextStream(stderr) << message << '\n';
    });
    return std::make_unique<QApplication>(argc, argv);
}

void printUsage(QTextStream& stream)
{
    qsizetype width = 0;
    for (const CliCommand& command : Commands)
        width = std::max<qsizetype>(width, qstrlen(command.name));
    stream << "Usage: tessora-cli COMMAND [OPTIONS] FILE ...\n\nCommands:\n";
    // Two blanks at least between a name and its summary: help2man takes a
    // single one for part of a sentence and loses the command's heading.
    for (const CliCommand& command : Commands)
        stream << "  " << QString::fromLatin1(command.name).leftJustified(width + 2)
               << command.summary << '\n';
    stream << "\nRun 'tessora-cli COMMAND --help' for the options of a command.\n"
              "Exit codes: 0 success, 1 failure (one line on stderr); check also exits with 2\n"
              "when it finds problems.\n"
              "\nOptions:\n"
              "  -h, --help      Show this help.\n"
              "  --help-all      Show this help and the options of every command.\n"
              "  -v, --version   Show the version.\n";
}

// The help of the tool and of every command in one text, from which help2man
// makes the manual page: a section of its own with a heading per command.
void printAllHelp()
{
    {
        QTextStream out(stdout);
        printUsage(out);
        out << "\n*Commands*\n\n";
    }
    setHelpStyle(HelpStyle::Manual);
    for (const CliCommand& command : Commands)
        command.run({QString::fromLatin1(command.name), QStringLiteral("--help")});
}

} // namespace

int main(int argc, char** argv)
{
    Tessora::HeapTuning::keepFreedMemory();
    const std::unique_ptr<QCoreApplication> app = createApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessora-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSORA_VERSION));

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2)
        return fail(QStringLiteral("no command given (see tessora-cli --help)"));
    if (arguments.at(1) == QLatin1String("--help") || arguments.at(1) == QLatin1String("-h")) {
        QTextStream out(stdout);
        printUsage(out);
        return Success;
    }
    if (arguments.at(1) == QLatin1String("--help-all")) {
        printAllHelp();
        return Success;
    }
    if (arguments.at(1) == QLatin1String("--version") || arguments.at(1) == QLatin1String("-v")) {
        QTextStream(stdout) << "tessora-cli " << QCoreApplication::applicationVersion() << '\n';
        return Success;
    }
    const QString name = arguments.at(1);
    if (const CliCommand* command = findCommand(name))
        return command->run(arguments.mid(1));
    return fail(QStringLiteral("unknown command '%1' (see tessora-cli --help)").arg(name));
}
