#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class QAbstractItemModel;
class QTextStream;

namespace Tessora {

// Rows of a table as text, one line each, in two forms: tab-separated (what
// the lists put on the clipboard and what the command-line tool prints) and
// comma-separated values as RFC 4180 writes them (what spreadsheets and R
// read without help).
class TableText
{
public:
    enum class Format
    {
        Tabs,
        Csv
    };

    // One cell. Tabs: tabs and line breaks become blanks, so that a row stays
    // one line. Csv: quoted, inner quotes doubled, when it holds a comma, a
    // quote or a line break; otherwise as it is.
    static QString cell(const QVariant& value, Format format = Format::Tabs);
    // A line of the titles of columns, then one line per row of model, in the
    // order given; every line ends with a line break (CR LF for Csv).
    static void write(QTextStream& out, const QAbstractItemModel* model, const QList<int>& columns,
                      const QList<int>& rows, Format format);
    static QString lines(const QAbstractItemModel* model, const QList<int>& columns,
                         const QList<int>& rows);
    // Every row of model, top to bottom.
    static void writeAll(QTextStream& out, const QAbstractItemModel* model,
                         const QList<int>& columns, Format format);
    static QString allLines(const QAbstractItemModel* model, const QList<int>& columns);
    // Every row of model as a UTF-8 comma-separated file at path, written whole
    // or not at all; false with the reason in error when it cannot be.
    static bool saveCsv(const QString& path, const QAbstractItemModel* model,
                        const QList<int>& columns, QString* error);
};

} // namespace Tessora
