#include "PostgresDialect.h"

#include <QRegularExpression>

namespace Tessora::PostgresDialect {

namespace {

// The index of the parenthesis that closes the one opened at open.
qsizetype closingParenthesis(const QString& sql, qsizetype open)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = open; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\''))
            inString = !inString;
        else if (!inString && c == QLatin1Char('('))
            ++depth;
        else if (!inString && c == QLatin1Char(')') && --depth == 0)
            return i;
    }
    return -1;
}

// group_concat(DISTINCT x) joins with commas in SQLite; string_agg needs the
// separator, and an order to give the same text on every run.
QString withStringAgg(QString sql)
{
    static const QRegularExpression call(QStringLiteral("\\bGROUP_CONCAT\\(DISTINCT "),
                                         QRegularExpression::CaseInsensitiveOption);
    for (QRegularExpressionMatch match = call.match(sql); match.hasMatch();
         match = call.match(sql, match.capturedStart() + 1)) {
        const qsizetype open = match.capturedEnd() - QStringLiteral("DISTINCT ").size() - 1;
        const qsizetype close = closingParenthesis(sql, open);
        if (close < 0)
            break;
        const QString argument = sql.mid(match.capturedEnd(), close - match.capturedEnd());
        sql.replace(match.capturedStart(), close + 1 - match.capturedStart(),
                    QStringLiteral("string_agg(DISTINCT %1, ',' ORDER BY %1)").arg(argument));
    }
    return sql;
}

// The aliases of the outermost select list quoted, so that the headers of
// the rows keep their case; inner aliases are left alone, since the outer
// statement names them unquoted.
QString withQuotedAliases(QString sql)
{
    static const QRegularExpression select(QStringLiteral("^SELECT\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression from(QStringLiteral("\\s+FROM\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alias(QStringLiteral("\\bAS (\\w+)(?=\\s*(,|$))"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (!select.match(sql).hasMatch())
        return sql;
    const QRegularExpressionMatch end = from.match(sql);
    const qsizetype length = end.hasMatch() ? end.capturedStart() : sql.size();
    QString list = sql.left(length);
    list.replace(alias, QStringLiteral("AS \"\\1\""));
    return list + sql.mid(length);
}

// How SQLite compares text and numbers, which the server refuses to compare
// at all: a name column compares a plain number as text (its type governs),
// and a year or count compared with a bound text that is no number finds the
// number below every text.
QString withSqliteTypeOrder(QString sql)
{
    static const QRegularExpression textWithNumber(
        QStringLiteral("\\b(\\w+\\.(?:Name|Title) [<>] )([+-]?[0-9.]+(?:[eE][+-]?[0-9]+)?)\\b"));
    static const QRegularExpression numberWithText(
        QStringLiteral("(\\w+\\.Year|COUNT\\([\\w.]+\\)) ([<>]) \\?"));
    sql.replace(textWithNumber, QStringLiteral("\\1'\\2'"));
    // The placeholder stays, so that the values bound still fit.
    for (QRegularExpressionMatch match = numberWithText.match(sql); match.hasMatch();
         match = numberWithText.match(sql)) {
        const QString column = match.captured(1);
        sql.replace(
            match.capturedStart(), match.capturedLength(),
            match.captured(2) == QLatin1String("<")
                ? QStringLiteral("(%1 IS NOT NULL AND CAST(? AS TEXT) IS NOT NULL)").arg(column)
                : QStringLiteral("(1 = 0 AND CAST(? AS TEXT) IS NULL)"));
    }
    return sql;
}

} // namespace

QString translate(const QString& sql)
{
    static const QRegularExpression bracketed(QStringLiteral("\\[(\\w+)\\]"));
    static const QRegularExpression quotedTable(
        QStringLiteral("\\b(INTO|FROM|JOIN|TABLE|UPDATE) ['\"](\\w+)['\"]"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression quotedAlias(QStringLiteral("\\b(AS) '([^']*)'"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression like(QStringLiteral("([\\w.()]+) LIKE "));
    static const QRegularExpression orIgnore(QStringLiteral("^INSERT OR IGNORE INTO (.*)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    // SQLite replaces within the text of a number as well.
    static const QRegularExpression replaceIn(QStringLiteral("\\bREPLACE\\((\\w+), "));
    static const QRegularExpression jsonEach(QStringLiteral("\\bjson_each\\(\\?\\)"));

    QString text = sql;
    text.replace(bracketed, QStringLiteral("\\1"));
    text = withSqliteTypeOrder(text);
    text.replace(quotedTable, QStringLiteral("\\1 \\2"));
    text.replace(quotedAlias, QStringLiteral("\\1 \"\\2\""));
    text.replace(replaceIn, QStringLiteral("REPLACE(CAST(\\1 AS TEXT), "));
    text.replace(like, QStringLiteral("CAST(\\1 AS TEXT) ILIKE "));
    text.replace(orIgnore, QStringLiteral("INSERT INTO \\1 ON CONFLICT DO NOTHING"));
    text.replace(jsonEach, QStringLiteral("(SELECT CAST(value AS INTEGER) AS value FROM "
                                          "json_array_elements_text(CAST(? AS json)))"));
    return withQuotedAliases(withStringAgg(text));
}

QStringList creationStatements(const QStringList& sqliteStatements)
{
    static const QRegularExpression reference(
        QStringLiteral(" (?:CONSTRAINT \\[\\w+\\] )?REFERENCES \\[(\\w+)\\]\\(\\[Id\\]\\)"
                       "( DEFERRABLE INITIALLY DEFERRED)?"));
    static const QRegularExpression column(QStringLiteral("\\[(\\w+)\\] INTEGER[^,\\[]*$"));
    static const QRegularExpression table(QStringLiteral("^CREATE TABLE \\[(\\w+)\\]"));
    static const QRegularExpression seededTable(QStringLiteral("^INSERT INTO '(\\w+)'"));
    QStringList created;
    QStringList references;
    QStringList seeded;
    for (QString statement : sqliteStatements) {
        if (statement.startsWith(QLatin1String("PRAGMA")) ||
            statement.startsWith(QLatin1String("BEGIN")) || statement == QLatin1String("COMMIT"))
            continue;
        const QString tableName = table.match(statement).captured(1);
        // Each reference leaves the column's declaration and comes back as a
        // constraint of its own once every table exists.
        for (QRegularExpressionMatch match = reference.match(statement); match.hasMatch();
             match = reference.match(statement)) {
            const QString columnName =
                column.match(statement.left(match.capturedStart())).captured(1);
            references.append(
                QStringLiteral("ALTER TABLE %1 ADD FOREIGN KEY (%2) REFERENCES "
                               "%3(Id)%4")
                    .arg(tableName, columnName, match.captured(1), match.captured(2)));
            statement.remove(match.capturedStart(), match.capturedLength());
        }
        statement.replace(QStringLiteral("INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"),
                          QStringLiteral("INTEGER NOT NULL PRIMARY KEY"));
        statement.replace(QStringLiteral("INTEGER NOT NULL PRIMARY KEY"),
                          QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
        statement.replace(QStringLiteral(" REAL"), QStringLiteral(" DOUBLE PRECISION"));
        statement.replace(QStringLiteral(" BOOL"), QStringLiteral(" SMALLINT"));
        const QString seededName = seededTable.match(statement).captured(1);
        if (!seededName.isEmpty() && !seeded.contains(seededName))
            seeded.append(seededName);
        created.append(translate(statement));
    }
    // Seed rows carry their Ids: the sequences start after them.
    for (const QString& name : std::as_const(seeded))
        if (name != QLatin1String("Meta"))
            created.append(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', 'id'), "
                                          "(SELECT MAX(Id) FROM %1))")
                               .arg(name.toLower()));
    return created + references;
}

} // namespace Tessora::PostgresDialect
