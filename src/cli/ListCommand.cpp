#include "CliCommand.h"
#include "DB.h"
#include "ListKind.h"
#include "ListModel.h"
#include "NaturalSortProxyModel.h"

#include <QTextStream>
#include <memory>

namespace Tessora::Cli {

namespace {

QString kindKeys()
{
    QStringList keys;
    for (const ListKind& kind : ListKind::all())
        keys.append(QLatin1String(kind.key));
    return keys.join(QStringLiteral(", "));
}

} // namespace

int runList(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption sortOption(
        QStringLiteral("sort"),
        QStringLiteral("Sort by the visible column of that title, ascending unless :desc follows, "
                       "as a click on its header does: rows that compare equal keep the list's "
                       "own order."),
        QStringLiteral("COLUMN[:asc|:desc]"));
    const QCommandLineOption ids = idsOption();
    parser.addOptions({sortOption, csvOption(), ids});
    int exitCode = Success;
    if (!parseArguments(
            parser, QStringLiteral("list"),
            QStringLiteral("Prints what the tab of KIND (%1) shows for FILE: a line of "
                           "the visible column titles, then one line per row in the "
                           "tab's order, cells separated by tabs (or commas with --csv).")
                .arg(kindKeys()),
            {QStringLiteral("FILE"), QStringLiteral("KIND")}, arguments, &exitCode,
            {{QStringLiteral("KIND"),
              QStringLiteral("The element list: one of %1.").arg(kindKeys())}}))
        return exitCode;

    const QString file = parser.positionalArguments().at(0);
    const ListKind* kind = ListKind::byKey(parser.positionalArguments().at(1));
    if (!kind)
        return fail(QStringLiteral("unknown kind '%1' (one of %2)")
                        .arg(parser.positionalArguments().at(1), kindKeys()));

    DB db;
    if (!openLibrary(db, file, &exitCode))
        return exitCode;
    db.clearReadFailure();
    const std::unique_ptr<ListModel> model(kind->createModel(&db));
    if (!model)
        return fail(
            db.readFailed()
                ? QStringLiteral("cannot read %1: %2").arg(file, db.readFailure())
                : QStringLiteral("cannot list %1: the file is not a sound library").arg(file));

    NaturalSortProxyModel proxy;
    proxy.setSourceModel(model.get());

    const QList<int> columns = kind->visibleColumns(model->columnCount());
    if (parser.isSet(sortOption)) {
        QString title = parser.value(sortOption);
        Qt::SortOrder order = Qt::AscendingOrder;
        if (title.endsWith(QLatin1String(":desc"), Qt::CaseInsensitive)) {
            order = Qt::DescendingOrder;
            title.chop(5);
        } else if (title.endsWith(QLatin1String(":asc"), Qt::CaseInsensitive)) {
            title.chop(4);
        }
        int chosen = -1;
        QStringList titles;
        for (int column : columns) {
            const QString header = model->headerData(column, Qt::Horizontal).toString();
            titles.append(header);
            if (header.compare(title, Qt::CaseInsensitive) == 0)
                chosen = column;
        }
        if (chosen < 0)
            return fail(
                QStringLiteral("no visible column '%1' in %2 (one of %3)")
                    .arg(title, QLatin1String(kind->key), titles.join(QStringLiteral(", "))));
        kind->applyOrder(&proxy, chosen, order);
    } else {
        kind->applyInitialOrder(&proxy);
    }

    QList<int> printed = columns;
    if (parser.isSet(ids))
        printed.prepend(0);
    printTable(parser, &proxy, printed);
    return Success;
}

} // namespace Tessora::Cli
