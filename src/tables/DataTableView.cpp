#include "DataTableView.h"

#include "NaturalSortProxyModel.h"
#include "Prompt.h"
#include "RowNumberHeader.h"
#include "TableCellDelegate.h"
#include "TableText.h"

#include <QAction>
#include <QClipboard>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSet>
#include <QSignalBlocker>
#include <QToolTip>
#include <algorithm>

namespace Tessora {

namespace {
// Rows looked at when sizing columns to their contents.
constexpr int SizingSample = 200;

// Whether text reads as a number (as QString::toDouble reads it). Most texts
// of a list are names, which the first character they do not skip already
// tells apart, without the full conversion.
bool isNumber(const QString& text)
{
    // Years and counts, the columns this is asked about, are a few plain
    // digits, which read as a number without the conversion (that long, none
    // is out of a double's range).
    if (!text.isEmpty() && text.size() <= 15 &&
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return true;
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        const char16_t first = c.unicode();
        const bool mayStartNumber = (first >= u'0' && first <= u'9') || first == u'+' ||
                                    first == u'-' || first == u'.' || first == u'i' ||
                                    first == u'I' || first == u'n' || first == u'N';
        if (!mayStartNumber)
            return false;
        break;
    }
    bool number = false;
    text.toDouble(&number);
    return number;
}
} // namespace

DataTableView::DataTableView(QWidget* parent)
    : QTableView(parent), m_proxy(new NaturalSortProxyModel(this)),
      m_exportCsvAction(newExportCsvAction(this))
{
    connect(m_exportCsvAction, &QAction::triggered, this, &DataTableView::exportCsv);
    m_proxy->setDynamicSortFilter(true);
    auto* rowNumbers = new RowNumberHeader(this);
    setVerticalHeader(rowNumbers);
    // QTableView ties a pressed row number to its selectRow slot by name,
    // which from here finds this class's selectRow, a row of the list model.
    // The number pressed is a row as shown.
    disconnect(rowNumbers, SIGNAL(sectionPressed(int)), this, SLOT(selectRow(int)));
    connect(rowNumbers, &QHeaderView::sectionPressed, this, &QTableView::selectRow);
    setModel(m_proxy);
    setItemDelegate(new TableCellDelegate(this));
    // QTableView still leaves the grid's pixels free around each cell, but
    // draws no line there: paintEvent does.
    setGridStyle(Qt::NoPen);
    // One line per element: long texts are cut short and shown whole on hover.
    setWordWrap(false);
}

void DataTableView::setListModel(QAbstractItemModel* model, int sortColumn, Qt::SortOrder order,
                                 int groupColumn)
{
    // The proxy follows its source's resets by itself; attaching the same
    // model again would only connect to all of its signals anew.
    if (m_proxy->sourceModel() != model)
        m_proxy->setSourceModel(model);
    if (!model)
        return;
    fetchAllRows();
    hideColumn(0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView* header = horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    if (m_fitsNumberColumnsOnShow)
        fitNumberColumns();
    if (groupColumn < 0) {
        // Pointing the indicator at the column first makes enabling the
        // sorting sort by it straight away, rather than by whatever column it
        // showed.
        header->setSortIndicator(sortColumn, order);
        setSortingEnabled(true);
        sortByColumn(sortColumn, order);
        return;
    }
    // Enabling the sorting with no indicator keeps the rows as they came; the
    // indicator then moves to sortColumn without sorting by it alone, and one
    // grouped sort orders the rows.
    {
        const QSignalBlocker quiet(header);
        header->setSortIndicator(-1, order);
    }
    setSortingEnabled(true);
    {
        const QSignalBlocker quiet(header);
        header->setSortIndicator(sortColumn, order);
    }
    m_proxy->sortGrouped(groupColumn, sortColumn, order);
}

void DataTableView::fetchAllRows()
{
    while (m_proxy->canFetchMore(QModelIndex()))
        m_proxy->fetchMore(QModelIndex());
}

void DataTableView::reloadListModel(const std::function<void()>& refill,
                                    const std::function<void()>& reorder)
{
    // A sorting proxy sorts every fetched batch on arrival; letting the rows
    // arrive unsorted and sorting them once is what keeps long lists quick.
    const int column = m_proxy->sortColumn();
    const Qt::SortOrder order = m_proxy->sortOrder();
    m_proxy->sort(-1);
    refill();
    fetchAllRows();
    if (reorder)
        reorder();
    else
        m_proxy->sort(column, order);
}

QList<int> DataTableView::sampleRows() const
{
    const int rows = m_proxy->rowCount();
    const int step = qMax(1, rows / SizingSample);
    QList<int> sample;
    for (int row = 0; row < rows; row += step)
        sample.append(row);
    return sample;
}

void DataTableView::fitColumnTo(int column, const QList<int>& sample)
{
    QHeaderView* header = horizontalHeader();
    int width = header->sectionSizeHint(column);
    // A cell's size follows from its text alone, and columns worth fitting
    // repeat their texts (categories, years): each text is measured once.
    QSet<QString> measured;
    for (int row : sample) {
        const QModelIndex index = m_proxy->index(row, column);
        const QString text = index.data().toString();
        if (measured.contains(text))
            continue;
        measured.insert(text);
        width = qMax(width, sizeHintForIndex(index).width());
    }
    header->setSectionResizeMode(column, QHeaderView::Interactive);
    header->resizeSection(column, width);
}

void DataTableView::fitColumnsToSample()
{
    const QList<int> columns = visibleColumns();
    const QList<int> sample = sampleRows();
    for (int column : columns)
        if (column != columns.last())
            fitColumnTo(column, sample);
    horizontalHeader()->setStretchLastSection(true);
}

void DataTableView::fitNumberColumns()
{
    const QList<int> sample = sampleRows();
    for (int column : visibleColumns()) {
        bool numbers = false;
        bool texts = false;
        for (int row : sample) {
            const QString text = m_proxy->index(row, column).data().toString();
            if (text.isEmpty())
                continue;
            (isNumber(text) ? numbers : texts) = true;
        }
        if (numbers && !texts)
            fitColumnTo(column, sample);
        else
            horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    }
}

QList<int> DataTableView::visibleColumns() const
{
    const QHeaderView* header = horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

QString DataTableView::selectedRowsText() const
{
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.append(index.row());
    if (rows.isEmpty())
        return {};
    std::sort(rows.begin(), rows.end());
    return TableText::lines(m_proxy, visibleColumns(), rows);
}

QAction* DataTableView::newExportCsvAction(QObject* parent)
{
    return new QAction(QIcon(QStringLiteral(":/Images/famfamfam_silk_icons/table_save.png")),
                       tr("Export as CSV..."), parent);
}

void DataTableView::exportCsv()
{
    if (!m_proxy->sourceModel())
        return;
    QString path = Prompt::instance()->saveFileName(this, tr("Export as CSV"), QString(),
                                                    tr("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    QString error;
    if (!TableText::saveCsv(path, m_proxy, visibleColumns(), &error))
        Prompt::instance()->critical(
            this, tr("Cannot export"),
            tr("Cannot write %1:\n%2").arg(QDir::toNativeSeparators(path), error));
}

void DataTableView::keyPressEvent(QKeyEvent* event)
{
    if (event != QKeySequence::Copy) {
        QTableView::keyPressEvent(event);
        return;
    }
    const QString text = selectedRowsText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
    event->accept();
}

void DataTableView::setCurrentIndex(const QModelIndex& index)
{
    QTableView::setCurrentIndex(m_proxy->mapFromSource(index));
}

void DataTableView::selectRow(int row)
{
    QAbstractItemModel* source = m_proxy->sourceModel();
    setCurrentIndex(source ? source->index(row, 1) : QModelIndex());
}

bool DataTableView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QRect cell = visualRect(index);
    const QString text = index.data().toString();
    if (!text.isEmpty() && sizeHintForIndex(index).width() > cell.width())
        QToolTip::showText(help->globalPos(), text, viewport(), cell);
    else
        QToolTip::hideText();
    return true;
}

void DataTableView::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    if (!showGrid() || horizontalHeader()->count() == 0 || verticalHeader()->count() == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color =
        QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    QPainter painter(viewport());
    for (const QRect& dirtyArea : event->region()) {
        const QRect area = gridArea(dirtyArea);
        if (area.isEmpty())
            continue;
        paintLines(&painter, area, color, Qt::Vertical);
        paintLines(&painter, area, color, Qt::Horizontal);
    }
}

QRect DataTableView::gridArea(QRect dirtyArea) const
{
    const QHeaderView* rows = verticalHeader();
    const QHeaderView* columns = horizontalHeader();
    const int tableWidth = columns->length() - columns->offset();
    dirtyArea.setBottom(qMin(dirtyArea.bottom(), rows->length() - rows->offset() - 1));
    if (isRightToLeft())
        dirtyArea.setLeft(qMax(dirtyArea.left(), viewport()->width() - tableWidth));
    else
        dirtyArea.setRight(qMin(dirtyArea.right(), tableWidth - 1));
    return dirtyArea;
}

void DataTableView::paintLines(QPainter* painter, const QRect& area, const QColor& color,
                               Qt::Orientation header) const
{
    // The vertical header's sections are the rows, with a line below each;
    // the horizontal header's the columns, with a line beside each, on the
    // column's last pixel: its left one when the table runs right to left.
    const bool rows = header == Qt::Vertical;
    const QHeaderView* sections = rows ? verticalHeader() : horizontalHeader();
    const bool mirrored = !rows && isRightToLeft();
    int first = sections->visualIndexAt(rows ? area.top() : area.left());
    int last = sections->visualIndexAt(rows ? area.bottom() : area.right());
    if (mirrored)
        std::swap(first, last);
    if (last == -1)
        last = sections->count() - 1;
    for (int visual = qMax(first, 0); visual <= last; ++visual) {
        const int section = sections->logicalIndex(visual);
        if (sections->isSectionHidden(section))
            continue;
        const int at = sections->sectionViewportPosition(section) +
                       (mirrored ? 0 : sections->sectionSize(section) - 1);
        painter->fillRect(rows ? QRect(area.left(), at, area.width(), 1)
                               : QRect(at, area.top(), 1, area.height()),
                          color);
    }
}

void DataTableView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                const QList<int>& roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    qDebug() << "dataChanged";
}

} // namespace Tessora
