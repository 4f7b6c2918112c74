/*
 * Runs the search command: the type, field and operator options, each given as an index or a
 * label, are resolved against the search tab's label lists, then the library is opened and a
 * search statement is built and run. The statement runs under one read snapshot. The resulting
 * model is sorted through a natural-sort proxy the way the tab sorts it, and printTable writes
 * every column of it. Each failure ends with one message on stderr and a failure exit code.
 */
#include "CliCommand.h"
#include "DB.h"
#include "ListModel.h"
#include "NaturalSortProxyModel.h"
#include "SearchResultOrder.h"
#include "SearchStatement.h"

#include <QSqlError>
#include <QTextStream>
#include <memory>

namespace Tessora::Cli {

namespace {

// An index into labels given as its number or as the label itself (letter
// case aside); -1 when it is neither.
int choose(const QString& given, const QList<const char*>& labels)
{
    // A number is only checked against the range and is never compared with the labels: with three
    // labels, "2" gives 2, while "3" or "-1" gives -1.
    bool isNumber = false;
    const int index = given.toInt(&isNumber);
    if (isNumber)
        return index >= 0 && index < labels.size() ? index : -1;
    // Otherwise the first label equal to the text, ignoring case, wins; an empty text matches only
    // an empty label.
    for (int i = 0; i < labels.size(); ++i)
        if (given.compare(QLatin1String(labels.at(i)), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Builds the list shown in error messages: labels a and b give "a", "b".
QString joinedLabels(const QList<const char*>& labels)
{
    QStringList texts;
    for (const char* label : labels)
        texts.append(QLatin1Char('"') + QLatin1String(label) + QLatin1Char('"'));
    return texts.join(QStringLiteral(", "));
}

} // namespace

int runSearch(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption typeOption(QStringLiteral("type"),
                                        QStringLiteral("Element type: its index or name."),
                                        QStringLiteral("T"));
    const QCommandLineOption fieldOption(QStringLiteral("field"),
                                         QStringLiteral("Field of the type: its index or label."),
                                         QStringLiteral("F"));
    const QCommandLineOption opOption(
        QStringLiteral("op"),
        QStringLiteral("Operator: its index or containing, equal to, less than, greater than."),
        QStringLiteral("OP"));
    const QCommandLineOption textOption(QStringLiteral("text"),
                                        QStringLiteral("The search text (default: empty)."),
                                        QStringLiteral("TEXT"));
    // The result always starts with the Id column; the option is taken so that
    // scripts give list and search the same options.
    const QCommandLineOption ids(
        QStringLiteral("ids"),
        QStringLiteral("Accepted as list takes it: the first column is always the Id."));
    parser.addOptions({typeOption, fieldOption, opOption, textOption, csvOption(), ids});
    int exitCode = Success;
    // When parseArguments returns false, the command returns whatever code it wrote into exitCode.
    if (!parseArguments(
            parser, QStringLiteral("search"),
            QStringLiteral(
                "Searches FILE as the search tab does and prints the result "
                "as it shows it: a line of column titles, then one line per "
                "row in the tab's order, cells separated by tabs (or commas with --csv)."),
            {QStringLiteral("FILE")}, arguments, &exitCode))
        return exitCode;
    // The three options have no default, so each must be set; the message uses the option's first
    // name, e.g. "search needs --op". Only --text may be left out, and it then stays empty.
    for (const QCommandLineOption& required : {typeOption, fieldOption, opOption})
        if (!parser.isSet(required))
            return fail(QStringLiteral("search needs --%1 (see tessora-cli search --help)")
                            .arg(required.names().constFirst()));

    // The type is resolved first because the field labels depend on it.
    const int type = choose(parser.value(typeOption), searchTypeLabels());
    if (type < 0)
        return fail(QStringLiteral("unknown type '%1' (one of %2, or their index)")
                        .arg(parser.value(typeOption), joinedLabels(searchTypeLabels())));
    const int op = choose(parser.value(opOption), searchOperatorLabels());
    if (op < 0)
        return fail(QStringLiteral("unknown operator '%1' (one of %2, or their index)")
                        .arg(parser.value(opOption), joinedLabels(searchOperatorLabels())));
    // A field index is taken as given: one without a statement gets the
    // search tab's answer below.
    bool fieldIsNumber = false;
    int field = parser.value(fieldOption).toInt(&fieldIsNumber);
    if (!fieldIsNumber) {
        // Only a field given as a label is looked up, in the labels of the already valid type.
        field = choose(parser.value(fieldOption), searchFieldLabels(type));
        if (field < 0)
            return fail(QStringLiteral("unknown field '%1' for %2 (one of %3, or their index)")
                            .arg(parser.value(fieldOption),
                                 QLatin1String(searchTypeLabels().at(type)),
                                 joinedLabels(searchFieldLabels(type))));
    }

    const QString file = parser.positionalArguments().at(0);
    DB db;
    // On failure, openLibrary has already set the exit code to return.
    if (!openLibrary(db, file, &exitCode))
        return exitCode;

    const QString text = parser.value(textOption);
    // The tree searches read several statements before the result's: all
    // of them see the file as it was when the search began.
    const DB::ReadScope snapshot(&db);
    // Cleared before the statement is built, so readFailed below reports only failures from this
    // search.
    db.clearReadFailure();
    const std::optional<SearchStatement> statement =
        buildSearchStatement(type, field, op, text, &db);
    // A type, field and operator with no statement get their own message and exit code instead of
    // going through fail.
    if (!statement) {
        QTextStream(stderr) << "Sorry, this type of search is not implemented yet.\n";
        return Failure;
    }
    const std::unique_ptr<ListModel> model(runSearchStatement(&db, *statement, text));
    // A failed read is checked before the model's own error, so its cause is printed rather than
    // the guess that the file is not a library.
    if (db.readFailed())
        return fail(QStringLiteral("cannot read %1: %2").arg(file, db.readFailure()));
    if (model->lastError().isValid())
        return fail(QStringLiteral("the search failed; is %1 a library?").arg(file));

    // The proxy is declared after the model, so it is destroyed first and never outlives its
    // source.
    NaturalSortProxyModel proxy;
    proxy.setSourceModel(model.get());
    sortSearchResult(&proxy, Qt::AscendingOrder);

    // Every column is printed, the Id column included, in the proxy's order.
    QList<int> columns;
    for (int column = 0; column < proxy.columnCount(); ++column)
        columns.append(column);
    printTable(parser, &proxy, columns);
    return Success;
}

} // namespace Tessora::Cli
