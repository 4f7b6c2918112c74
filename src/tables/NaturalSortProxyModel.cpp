#include "NaturalSortProxyModel.h"

#include "ListModel.h"

#include <QHash>
#include <QVarLengthArray>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>
#include <vector>

namespace Tessora {

namespace {

// A sort key is a text cut into tokens and written as a run of codes whose
// plain lexicographic order is the natural order, so that sorting compares
// integers only:
//   number token: NumberMark, then the two halves of the value's bits (for
//     values of 0 and above the bits grow with the value);
//   text token: TextMark, each character's code + 1, then TextEnd, which
//     sorts below every character so that a token sorts before its
//     continuations.
// A number sorts before a text because its mark is lower, and a key that
// runs out first sorts first.
using Code = quint32;
constexpr Code TextEnd = 0;
constexpr Code NumberMark = 1;
constexpr Code TextMark = 2;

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

bool isAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

qsizetype skipDigits(QStringView text, qsizetype i)
{
    while (i < text.size()) {
        const char16_t unit = text.at(i).unicode();
        if (isAsciiDigit(unit)) {
            ++i;
            continue;
        }
        qsizetype units = 0;
        if (unit < 0x80 || !QChar::isDigit(codePointAt(text, i, &units)))
            break;
        i += units;
    }
    return i;
}

// Every number token has a value, whatever script its digits come from, and
// one too long for a double reads as infinity. Comparing some number tokens
// by value and others as text would make the order circular (2 < 10 by value,
// 10 < 1\u0663 and 1\u0663 < 2 as text), and no sort can honour that.
double numberValue(QStringView digits)
{
    // The common case, a few ASCII digits, without the general conversion.
    // Up to 15 digits the integer is exact in a double, and dividing it by an
    // exact power of ten rounds just as a full decimal conversion does.
    quint64 whole = 0;
    int count = 0;
    int decimals = -1;
    for (const QChar c : digits) {
        if (c == u'.') {
            decimals = 0;
        } else if (isAsciiDigit(c.unicode()) && count < 15) {
            whole = whole * 10 + (c.unicode() - u'0');
            ++count;
            decimals += decimals >= 0 ? 1 : 0;
        } else {
            count = -1;
            break;
        }
    }
    if (count >= 0) {
        static constexpr double powersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        return double(whole) / powersOfTen[std::max(decimals, 0)];
    }

    QVarLengthArray<QChar, 32> ascii;
    for (qsizetype i = 0; i < digits.size();) {
        qsizetype units = 0;
        const char32_t c = codePointAt(digits, i, &units);
        ascii.append(c == U'.' ? QChar(u'.') : QChar(u'0' + QChar::digitValue(c)));
        i += units;
    }
    // Out of range, the conversion gives infinity or 0, the values nearest.
    return QStringView(ascii.data(), ascii.size()).toDouble();
}

// A code as a key holds it: most significant byte first, so that comparing
// two keys byte by byte, which memcmp does many bytes at a time, orders them
// as comparing their codes one by one does.
Code stored(Code code)
{
    return qToBigEndian(code);
}

// The stored codes of the ASCII characters in a text token, as they are and
// folded to lower case; 0 (which no stored character code is) for the digits,
// which end a text token. Looked up rather than worked out per character:
// sorting a long list spends a good part of its time writing the keys.
struct AsciiCodes
{
    std::array<Code, 0x80> exact{};
    std::array<Code, 0x80> folded{};
};

const AsciiCodes& asciiCodes()
{
    static const AsciiCodes codes = [] {
        AsciiCodes table;
        for (char16_t unit = 0; unit < 0x80; ++unit) {
            if (isAsciiDigit(unit))
                continue;
            const bool upper = unit >= u'A' && unit <= u'Z';
            table.exact[unit] = stored(Code(unit) + 1);
            table.folded[unit] = stored(Code(upper ? unit + (u'a' - u'A') : unit) + 1);
        }
        return table;
    }();
    return codes;
}

// Appends the key of text to codes. Plain ASCII, the bulk of most lists,
// takes a short way round the Unicode tables.
void appendKey(QStringView text, Qt::CaseSensitivity cs, std::vector<Code>* codes)
{
    const bool fold = cs == Qt::CaseInsensitive;
    const Code* const ascii = fold ? asciiCodes().folded.data() : asciiCodes().exact.data();
    // Each UTF-16 unit makes at most three codes (a one-digit number or a
    // one-character text), so the key is written into room set aside
    // beforehand, without a check of the room left per code.
    QVarLengthArray<Code, 256> key(3 * text.size());
    Code* out = key.data();
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype units = 0;
        const char16_t first = text.at(i).unicode();
        if (isAsciiDigit(first) ||
            (first >= 0x80 && QChar::isDigit(codePointAt(text, i, &units)))) {
            qsizetype end = skipDigits(text, i);
            if (end < text.size() && text.at(end) == u'.')
                end = skipDigits(text, end + 1);
            const auto bits = std::bit_cast<quint64>(numberValue(text.mid(i, end - i)));
            *out++ = stored(NumberMark);
            *out++ = stored(Code(bits >> 32));
            *out++ = stored(Code(bits));
            i = end;
            continue;
        }
        *out++ = stored(TextMark);
        while (i < text.size()) {
            const char16_t unit = text.at(i).unicode();
            if (unit < 0x80) {
                const Code code = ascii[unit];
                if (code == 0)
                    break;
                *out++ = code;
                ++i;
                continue;
            }
            const char32_t c = codePointAt(text, i, &units);
            if (QChar::isDigit(c))
                break;
            *out++ = stored(Code(fold ? QChar::toCaseFolded(c) : c) + 1);
            i += units;
        }
        *out++ = stored(TextEnd);
    }
    codes->insert(codes->end(), key.data(), out);
}

int compareCodes(const Code* a, size_t aSize, const Code* b, size_t bSize)
{
    const size_t common = std::min(aSize, bSize);
    const int order = std::memcmp(a, b, common * sizeof(Code));
    if (order != 0)
        return order < 0 ? -1 : 1;
    if (aSize == bSize)
        return 0;
    return aSize < bSize ? -1 : 1;
}

} // namespace

// Keys by source column and row, each built the first time a sort needs it
// and kept until the row changes.
struct NaturalSortProxyModel::KeyCache
{
    struct Row
    {
        // The row's key is codes[offset, offset + length).
        quint32 offset = 0;
        quint32 length = 0;
        bool built = false;
    };

    struct Column
    {
        std::vector<Code> codes;
        std::vector<Row> rows;
        // Codes left behind by keys of rows that changed.
        size_t stale = 0;
    };

    std::vector<Column> columns;

    // What a sort by one column (rows of equal key ordered by a second one)
    // compares: the keys of every row, built before the sort starts, and for
    // a grouped sort each row's place among the groups. The proxy's own
    // stable sort compares these directly; ranking the rows first would sort
    // them twice.
    struct Ordering
    {
        int column = -1;
        int within = -1;
        bool valid = false;
        // The column whose keys are compared: within, or column when none.
        int keyed = -1;
        // By row, when grouped: the place of the row's group.
        std::vector<quint32> groups;
    };
    Ordering ordering;

    Column& column(const QAbstractItemModel* model, const QModelIndex& parent, int index, int row)
    {
        if (size_t(index) >= columns.size())
            columns.resize(size_t(index) + 1);
        Column& column = columns[size_t(index)];
        if (size_t(row) >= column.rows.size()) {
            const size_t rows = size_t(model->rowCount(parent));
            column.rows.resize(rows);
            column.codes.reserve(rows * 16);
        }
        return column;
    }

    // The rows of a list model, read without going through an index.
    const ListModel* rows = nullptr;

    // The display text of a cell (a NULL value is the empty text).
    QString text(const QAbstractItemModel* model, const QModelIndex& parent, int column,
                 int row) const
    {
        if (rows)
            return rows->value(row, column).toString();
        return model->index(row, column, parent).data(Qt::DisplayRole).toString();
    }

    const Row& build(Column& column, const QAbstractItemModel* model, const QModelIndex& parent,
                     int index, int rowIndex)
    {
        Row& row = column.rows[size_t(rowIndex)];
        if (!row.built) {
            if (column.stale > column.codes.size() / 2 + 4096)
                compact(column);
            row.offset = quint32(column.codes.size());
            appendKey(text(model, parent, index, rowIndex), Qt::CaseInsensitive, &column.codes);
            row.length = quint32(column.codes.size() - row.offset);
            row.built = true;
        }
        return row;
    }

    static void compact(Column& column)
    {
        std::vector<Code> codes;
        codes.reserve(column.codes.size() - column.stale);
        for (Row& row : column.rows) {
            if (!row.built)
                continue;
            const auto begin = column.codes.begin() + row.offset;
            row.offset = quint32(codes.size());
            codes.insert(codes.end(), begin, begin + row.length);
        }
        column.codes = std::move(codes);
        column.stale = 0;
    }

    // The place of every row in the natural order of column, rows of equal
    // key sharing one, found through the column's distinct texts: a group
    // column repeats a handful of categories over the whole list, and sorting
    // those few, then looking each row's text up, costs far less than
    // comparing rows by keys that, within a category, are equal to their end.
    std::vector<quint32> distinctPlaces(const QAbstractItemModel* model, const QModelIndex& parent,
                                        int index, int rows) const
    {
        QHash<QString, quint32> numbers;
        std::vector<quint32> places(size_t(std::max(rows, 0)));
        for (int row = 0; row < rows; ++row) {
            const QString value = text(model, parent, index, row);
            const auto found = numbers.constFind(value);
            places[size_t(row)] =
                found != numbers.cend() ? *found : *numbers.insert(value, quint32(numbers.size()));
        }
        std::vector<Code> codes;
        std::vector<Row> keys(size_t(numbers.size()));
        for (auto distinct = numbers.cbegin(); distinct != numbers.cend(); ++distinct) {
            Row& key = keys[*distinct];
            key.offset = quint32(codes.size());
            appendKey(distinct.key(), Qt::CaseInsensitive, &codes);
            key.length = quint32(codes.size() - key.offset);
        }
        const auto compareKeys = [&](quint32 left, quint32 right) {
            return compareCodes(codes.data() + keys[left].offset, keys[left].length,
                                codes.data() + keys[right].offset, keys[right].length);
        };
        std::vector<quint32> order(keys.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [&](quint32 left, quint32 right) { return compareKeys(left, right) < 0; });
        std::vector<quint32> placeOf(keys.size());
        quint32 place = 0;
        for (size_t at = 1; at < order.size(); ++at) {
            if (compareKeys(order[at - 1], order[at]) != 0)
                ++place;
            placeOf[order[at]] = place;
        }
        for (quint32& rowPlace : places)
            rowPlace = placeOf[rowPlace];
        return places;
    }

    // The ordering by column and within when it is up to date, else null: a
    // sort asks for it at every comparison.
    const Ordering* currentOrdering(int index, int within) const
    {
        return ordering.valid && ordering.column == index && ordering.within == within ? &ordering
                                                                                       : nullptr;
    }

    // The ordering by column, then by within (none when negative); built when
    // first asked for and kept until the rows change.
    const Ordering& prepare(const QAbstractItemModel* model, const QModelIndex& parent, int index,
                            int within)
    {
        if (const Ordering* current = currentOrdering(index, within))
            return *current;
        const int rows = model->rowCount(parent);
        ordering.groups =
            within >= 0 ? distinctPlaces(model, parent, index, rows) : std::vector<quint32>();
        ordering.keyed = within >= 0 ? within : index;
        if (rows > 0) {
            Column& byKey = column(model, parent, ordering.keyed, rows - 1);
            for (int row = 0; row < rows; ++row)
                build(byKey, model, parent, ordering.keyed, row);
        }
        ordering.column = index;
        ordering.within = within;
        ordering.valid = true;
        return ordering;
    }

    // Negative: left first; 0: equal; positive: right first.
    int compare(const Ordering& by, int left, int right) const
    {
        if (!by.groups.empty() && by.groups[size_t(left)] != by.groups[size_t(right)])
            return by.groups[size_t(left)] < by.groups[size_t(right)] ? -1 : 1;
        return compareBuilt(columns[size_t(by.keyed)], left, right);
    }

    static int compareBuilt(const Column& column, int leftRow, int rightRow)
    {
        const Row& left = column.rows[size_t(leftRow)];
        const Row& right = column.rows[size_t(rightRow)];
        return compareCodes(column.codes.data() + left.offset, left.length,
                            column.codes.data() + right.offset, right.length);
    }

    void insertRows(int first, int last)
    {
        ordering.valid = false;
        for (Column& column : columns)
            if (size_t(first) <= column.rows.size())
                column.rows.insert(column.rows.begin() + first, size_t(last - first + 1), Row());
    }

    void removeRows(int first, int last)
    {
        ordering.valid = false;
        for (Column& column : columns) {
            const size_t end = std::min(size_t(last) + 1, column.rows.size());
            if (size_t(first) >= end)
                continue;
            const auto begin = column.rows.begin() + first;
            const auto stop = column.rows.begin() + qsizetype(end);
            for (auto row = begin; row != stop; ++row)
                column.stale += row->built ? row->length : 0;
            column.rows.erase(begin, stop);
        }
    }

    void markChanged(int firstRow, int lastRow, int firstColumn, int lastColumn)
    {
        ordering.valid = false;
        const size_t lastCached = std::min(size_t(std::max(lastColumn, 0)) + 1, columns.size());
        for (size_t index = size_t(std::max(firstColumn, 0)); index < lastCached; ++index) {
            Column& column = columns[index];
            const size_t end = std::min(size_t(lastRow) + 1, column.rows.size());
            for (size_t row = size_t(std::max(firstRow, 0)); row < end; ++row) {
                if (column.rows[row].built)
                    column.stale += column.rows[row].length;
                column.rows[row].built = false;
            }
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
    std::vector<Code> aKey;
    std::vector<Code> bKey;
    appendKey(a, cs, &aKey);
    appendKey(b, cs, &bKey);
    return compareCodes(aKey.data(), aKey.size(), bKey.data(), bKey.size());
}

void NaturalSortProxyModel::setSourceModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    dropKeys();
    m_keys->rows = qobject_cast<const ListModel*>(model);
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
    m_keys->ordering.valid = false;
}

QVariant NaturalSortProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return QSortFilterProxyModel::headerData(section, orientation, role);
    return section + 1;
}

void NaturalSortProxyModel::sort(int column, Qt::SortOrder order)
{
    m_withinColumn = -1;
    QSortFilterProxyModel::sort(column, order);
}

void NaturalSortProxyModel::sortGrouped(int groupColumn, int withinColumn, Qt::SortOrder order)
{
    m_withinColumn = withinColumn;
    // The base class does nothing when asked for the sort it already has.
    if (sortColumn() == groupColumn && sortOrder() == order)
        invalidate();
    else
        QSortFilterProxyModel::sort(groupColumn, order);
}

bool NaturalSortProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int column = left.column();
    const int within = m_withinColumn >= 0 && m_withinColumn != column ? m_withinColumn : -1;
    const KeyCache::Ordering* ordering = m_keys->currentOrdering(column, within);
    if (!ordering)
        ordering = &m_keys->prepare(left.model(), left.parent(), column, within);
    return m_keys->compare(*ordering, left.row(), right.row()) < 0;
}

} // namespace Tessora
