#include "CliCommand.h"

#include <QTextStream>

namespace Tessora::Cli {

int fail(const QString& message)
{
    QTextStream err(stderr);
    err << "tessora-cli: " << QString(message).replace('\n', ' ') << '\n';
    return Failure;
}

bool parseArguments(QCommandLineParser& parser, const QString& name, const QString& description,
                    const QStringList& positional, const QStringList& arguments, int* exitCode)
{
    parser.setApplicationDescription(description);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    for (const QString& argument : positional)
        parser.addPositionalArgument(argument, QString(), argument);
    QStringList withProgram = arguments;
    withProgram[0] = QStringLiteral("tessora-cli ") + name;
    if (!parser.parse(withProgram)) {
        *exitCode = fail(parser.errorText());
        return false;
    }
    if (parser.isSet(help)) {
        QTextStream(stdout) << parser.helpText();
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

} // namespace Tessora::Cli
