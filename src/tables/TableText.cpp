/*
 * Writes a model's columns as text, tab-separated or CSV: cell escapes one value for the chosen
 * format, writeLine joins a row's cells and ends the line, and write emits the header line
 * followed by the given rows in the given column order. lines and allLines return tab text, while
 * saveCsv writes every row to a UTF-8 file through QSaveFile.
 */
#include "TableText.h"

#include <QAbstractItemModel>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

namespace Tessora {

namespace {

// Tabs and line breaks become spaces, so a cell can never split a column or a line; tab text has
// no quoting.
QString tabCell(QString text)
{
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return text;
}

QString csvCell(QString text)
{
    // A cell is quoted only when it holds a comma, a quote or a line break.
    const bool quoted = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quoted)
        return text;
    // Inner quotes are doubled, so a"b becomes "a""b".
    text.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

void writeLine(QTextStream& out, const QStringList& cells, TableText::Format format)
{
    const bool csv = format == TableText::Format::Csv;
    // CSV lines end in CRLF and tab lines in a bare LF.
    out << cells.join(csv ? QLatin1Char(',') : QLatin1Char('\t'))
        << (csv ? QLatin1String("\r\n") : QLatin1String("\n"));
}

QList<int> allRows(const QAbstractItemModel* model)
{
    QList<int> rows;
    // Rows run in the model's own order, which is the order shown when the model is a sorting
    // proxy.
    for (int row = 0; row < model->rowCount(); ++row)
        rows.append(row);
    return rows;
}

} // namespace

QString TableText::cell(const QVariant& value, Format format)
{
    const QString text = value.toString();
    return format == Format::Csv ? csvCell(text) : tabCell(text);
}

void TableText::write(QTextStream& out, const QAbstractItemModel* model, const QList<int>& columns,
                      const QList<int>& rows, Format format)
{
    QStringList cells;
    for (int column : columns)
        cells.append(cell(model->headerData(column, Qt::Horizontal), format));
    writeLine(out, cells, format);
    for (int row : rows) {
        cells.clear();
        for (int column : columns)
            cells.append(cell(model->index(row, column).data(), format));
        writeLine(out, cells, format);
    }
}

QString TableText::lines(const QAbstractItemModel* model, const QList<int>& columns,
                         const QList<int>& rows)
{
    QString text;
    QTextStream out(&text);
    write(out, model, columns, rows, Format::Tabs);
    // The stream buffers its writes, so it is flushed before the string is returned.
    out.flush();
    return text;
}

void TableText::writeAll(QTextStream& out, const QAbstractItemModel* model,
                         const QList<int>& columns, Format format)
{
    write(out, model, columns, allRows(model), format);
}

QString TableText::allLines(const QAbstractItemModel* model, const QList<int>& columns)
{
    return lines(model, columns, allRows(model));
}

bool TableText::saveCsv(const QString& path, const QAbstractItemModel* model,
                        const QList<int>& columns, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    writeAll(out, model, columns, Format::Csv);
    out.flush();
    // The file is committed only after the stream reports no write error; otherwise commit is
    // skipped and the file is not saved.
    if (out.status() != QTextStream::Ok || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace Tessora
