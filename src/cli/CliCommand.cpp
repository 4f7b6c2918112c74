#include "CliCommand.h"

#include "DB.h"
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
        QTextStream(stdout) << text;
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
    return QStringLiteral("%1 is in use by another program (locked); try again when it is closed")
        .arg(file);
}

QCommandLineOption csvOption()
{
    return QCommandLineOption(
        QStringLiteral("csv"),
        QStringLiteral("Print comma-separated values (RFC 4180, UTF-8) instead of tabs."));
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
