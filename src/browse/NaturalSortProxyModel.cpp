#include "NaturalSortProxyModel.h"

#include <QHash>
#include <QVarLengthArray>
#include <cmath>
#include <vector>

namespace Tessora {

namespace {

// One token of a text: a number (digits, optionally one "." and more digits)
// or a run of anything else. Its characters are key.text[begin, begin+length).
struct Token
{
    double value = 0;
    qsizetype begin = 0;
    qsizetype length = 0;
    bool number = false;
    bool converted = false;
};

struct SortKey
{
    // The tokens' characters, case-folded when comparing without case.
    QString text;
    QVarLengthArray<Token, 3> tokens;
};

// The code point at position i and the number of UTF-16 units it takes, so
// that digits outside the basic plane count as digits too.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype* units)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

bool isDigitAt(QStringView text, qsizetype i, qsizetype* units)
{
    return QChar::isDigit(codePointAt(text, i, units));
}

qsizetype skipDigits(QStringView text, qsizetype i)
{
    qsizetype units = 0;
    while (i < text.size() && isDigitAt(text, i, &units))
        i += units;
    return i;
}

void appendFolded(QString* target, QStringView part)
{
    for (qsizetype i = 0; i < part.size();) {
        qsizetype units = 0;
        const char32_t folded = QChar::toCaseFolded(codePointAt(part, i, &units));
        if (QChar::requiresSurrogates(folded)) {
            target->append(QChar(QChar::highSurrogate(folded)));
            target->append(QChar(QChar::lowSurrogate(folded)));
        } else {
            target->append(QChar(char16_t(folded)));
        }
        i += units;
    }
}

SortKey makeKey(const QString& text, Qt::CaseSensitivity cs)
{
    SortKey key;
    key.text.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        Token token;
        token.begin = key.text.size();
        qsizetype units = 0;
        qsizetype end;
        if (isDigitAt(text, i, &units)) {
            token.number = true;
            end = skipDigits(text, i);
            if (end < text.size() && text.at(end) == u'.')
                end = skipDigits(text, end + 1);
            const QStringView digits = QStringView(text).mid(i, end - i);
            bool ok = false;
            token.value = digits.toDouble(&ok);
            // A run of digits too long for a double still has a value, the
            // largest there is; reading it as text instead would make the
            // order depend on which neighbours it meets.
            token.converted = ok || std::isinf(token.value);
            key.text.append(digits);
        } else {
            end = i + units;
            while (end < text.size() && !isDigitAt(text, end, &units))
                end += units;
            const QStringView part = QStringView(text).mid(i, end - i);
            if (cs == Qt::CaseInsensitive)
                appendFolded(&key.text, part);
            else
                key.text.append(part);
        }
        token.length = key.text.size() - token.begin;
        key.tokens.append(token);
        i = end;
    }
    return key;
}

int compareText(const SortKey& a, const Token& ta, const SortKey& b, const Token& tb)
{
    // Character code by character code: a token that is the beginning of
    // the other sorts first.
    const int result =
        QStringView(a.text)
            .mid(ta.begin, ta.length)
            .compare(QStringView(b.text).mid(tb.begin, tb.length), Qt::CaseSensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int compareKeys(const SortKey& a, const SortKey& b)
{
    const qsizetype common = qMin(a.tokens.size(), b.tokens.size());
    for (qsizetype i = 0; i < common; ++i) {
        const Token& ta = a.tokens.at(i);
        const Token& tb = b.tokens.at(i);
        if (ta.number != tb.number)
            return ta.number ? -1 : 1;
        if (ta.number && ta.converted && tb.converted) {
            if (ta.value < tb.value)
                return -1;
            if (ta.value > tb.value)
                return 1;
            continue;
        }
        if (const int result = compareText(a, ta, b, tb))
            return result;
    }
    if (a.tokens.size() == b.tokens.size())
        return 0;
    return a.tokens.size() < b.tokens.size() ? -1 : 1;
}

} // namespace

// Keys by source column and row, built on first use. Rows inserted or removed
// shift the keys along; anything else that moves rows drops them all.
struct NaturalSortProxyModel::KeyCache
{
    struct Column
    {
        std::vector<SortKey> keys;
        std::vector<bool> built;
    };
    QHash<int, Column> columns;

    const SortKey& key(const QModelIndex& index)
    {
        Column& column = columns[index.column()];
        const size_t row = size_t(index.row());
        if (row >= column.keys.size()) {
            column.keys.resize(size_t(index.model()->rowCount(index.parent())));
            column.built.resize(column.keys.size(), false);
        }
        if (!column.built[row]) {
            column.keys[row] = makeKey(index.data(Qt::DisplayRole).toString(), Qt::CaseInsensitive);
            column.built[row] = true;
        }
        return column.keys[row];
    }

    void insertRows(int first, int last)
    {
        for (Column& column : columns) {
            if (size_t(first) > column.keys.size())
                continue;
            const auto count = size_t(last - first + 1);
            column.keys.insert(column.keys.begin() + first, count, SortKey());
            column.built.insert(column.built.begin() + first, count, false);
        }
    }

    void removeRows(int first, int last)
    {
        for (Column& column : columns) {
            const size_t end = qMin(size_t(last) + 1, column.keys.size());
            if (size_t(first) >= end)
                continue;
            column.keys.erase(column.keys.begin() + first, column.keys.begin() + qsizetype(end));
            column.built.erase(column.built.begin() + first, column.built.begin() + qsizetype(end));
        }
    }

    void markChanged(int firstRow, int lastRow, int firstColumn, int lastColumn)
    {
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            if (it.key() < firstColumn || it.key() > lastColumn)
                continue;
            const size_t end = qMin(size_t(lastRow) + 1, it->built.size());
            for (size_t row = size_t(qMax(firstRow, 0)); row < end; ++row)
                it->built[row] = false;
        }
    }
};

NaturalSortProxyModel::NaturalSortProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent), m_keys(std::make_unique<KeyCache>())
{
    setDynamicSortFilter(true);
}

NaturalSortProxyModel::~NaturalSortProxyModel() = default;

int NaturalSortProxyModel::naturalCompare(const QString& a, const QString& b,
                                          Qt::CaseSensitivity cs)
{
    return compareKeys(makeKey(a, cs), makeKey(b, cs));
}

void NaturalSortProxyModel::setSourceModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    dropKeys();
    // Connected before the base class connects its own handlers, so that the
    // keys are up to date by the time it re-sorts.
    if (model) {
        auto drop = [this] { dropKeys(); };
        m_sourceConnections = {
            connect(model, &QAbstractItemModel::modelAboutToBeReset, this, drop),
            connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, drop),
            connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, drop),
            connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, drop),
            connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, drop),
            connect(model, &QAbstractItemModel::columnsAboutToBeMoved, this, drop),
            connect(model, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex&, int first, int last) {
                        m_keys->insertRows(first, last);
                    }),
            connect(model, &QAbstractItemModel::rowsRemoved, this,
                    [this](const QModelIndex&, int first, int last) {
                        m_keys->removeRows(first, last);
                    }),
            connect(model, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                        m_keys->markChanged(topLeft.row(), bottomRight.row(), topLeft.column(),
                                            bottomRight.column());
                    }),
        };
    }
    QSortFilterProxyModel::setSourceModel(model);
}

void NaturalSortProxyModel::dropKeys()
{
    m_keys->columns.clear();
}

QVariant NaturalSortProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return QSortFilterProxyModel::headerData(section, orientation, role);
    return section + 1;
}

bool NaturalSortProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    return compareKeys(m_keys->key(left), m_keys->key(right)) < 0;
}

} // namespace Tessora
