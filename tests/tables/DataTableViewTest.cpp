/*
 * Tests DataTableView, a QTableView that shows a list model through its natural-sort proxy once
 * setListModel is given a model, a sort column and an order. The tests check that call's effects:
 * the shown order, the hidden first column, row selection and no editing, and the row numbers in
 * the vertical header. selectRow and setCurrentIndex take list rows, and the view maps them to the
 * rows it shows. Other tests cover a null model, reloading a database-backed list, the grid's
 * pixels against a plain QTableView, and how number columns are sized. The helpers in the
 * anonymous namespace build Id/Name models and read back the names in the order shown.
 */
#include "DataTableView.h"

#include "DB.h"
#include "ListModel.h"
#include "NaturalSortProxyModel.h"
#include "RowNumberHeader.h"
#include "TableCellDelegate.h"
#include "TestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <memory>

using namespace Tessora;

namespace {

// Id, Name: the shape of every list model.
QStandardItemModel* makeList(const QStringList& names, QObject* parent)
{
    // Zero rows and two columns; each row's Id is its 1-based position in names, and the parent
    // ties the model's lifetime to the view passed in.
    auto* model = new QStandardItemModel(0, 2, parent);
    model->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Name")});
    for (int i = 0; i < names.size(); ++i)
        model->appendRow(
            {new QStandardItem(QString::number(i + 1)), new QStandardItem(names.at(i))});
    return model;
}

// Reads column 1 through the view's own model, the proxy, so the names come back in the order they
// are shown.
QStringList shownNames(const DataTableView& view)
{
    QStringList names;
    for (int row = 0; row < view.model()->rowCount(); ++row)
        names.append(view.model()->index(row, 1).data().toString());
    return names;
}

// Counts the cells it is asked to measure.
class CountingDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // sizeHint is const, so the counter is mutable; every measurement the view asks for passes
    // through here, whatever column it is for.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    mutable int measured = 0;
};

// The viewport's pixels in the parts of region, the rest left white.
QImage renderedPart(QTableView* view, const QRegion& region)
{
    // Both images get the same format and size, so QImage's operator== can compare them pixel for
    // pixel.
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // Pixels outside the region stay white in both images, so only the repainted part can differ.
    image.fill(Qt::white);
    // The region's bounding top-left is used as the target offset, so each painted pixel lands at
    // its own viewport coordinates.
    view->viewport()->render(&image, region.boundingRect().topLeft(), region);
    return image;
}

int currentSourceRow(const DataTableView& view)
{
    // Maps the shown current index back to a list row; with no current index this gives -1.
    return view.proxyModel()->mapToSource(view.currentIndex()).row();
}

} // namespace

class DataTableViewTest : public QObject
{
    Q_OBJECT

private slots:
    void setListModelShowsSortedReadOnlyRows()
    {
        DataTableView view;
        QStandardItemModel* model = makeList({"Limb 10", "limb 2", "Limb 1"}, &view);
        // Sorting by column 1 ascending reads the numbers by value and ignores case, so "Limb 10"
        // moves from first to last.
        view.setListModel(model, 1, Qt::AscendingOrder);

        // The view shows the proxy, not the list model it was given.
        QCOMPARE(view.model(), view.proxyModel());
        QCOMPARE(shownNames(view), QStringList({"Limb 1", "limb 2", "Limb 10"}));
        QVERIFY(view.isColumnHidden(0));
        QVERIFY(!view.isColumnHidden(1));
        QVERIFY(view.isSortingEnabled());
        QCOMPARE(view.horizontalHeader()->sortIndicatorSection(), 1);
        QCOMPARE(view.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(view.horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
    }

    void rowNumbersFollowTheShownOrder()
    {
        DataTableView view;
        // Descending from the start: d, c, b, a.
        view.setListModel(makeList({"b", "c", "a", "d"}, &view), 1, Qt::DescendingOrder);
        QCOMPARE(shownNames(view), QStringList({"d", "c", "b", "a"}));
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder, Qt::AscendingOrder}) {
            view.sortByColumn(1, order);
            QCOMPARE(
                shownNames(view).first(),
                QString(order == Qt::AscendingOrder ? QStringLiteral("a") : QStringLiteral("d")));
            // Row numbers stay 1 to 4 after each re-sort, because they count shown positions and
            // not list rows.
            for (int row = 0; row < 4; ++row)
                QCOMPARE(view.model()->headerData(row, Qt::Vertical).toInt(), row + 1);
        }
    }

    void selectRowTakesListRows()
    {
        DataTableView view;
        QStandardItemModel* model = makeList({"item 10", "item 2", "item 1"}, &view);
        view.setListModel(model, 1, Qt::AscendingOrder);
        // Shown: item 1 (list row 2), item 2 (row 1), item 10 (row 0).
        view.selectRow(0);
        // selectRow(0) picks list row 0, "item 10", which ascending order shows last, at row 2.
        QCOMPARE(currentSourceRow(view), 0);
        QCOMPARE(view.currentIndex().row(), 2);
        const QModelIndexList selected = view.selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(view.proxyModel()->mapToSource(selected.first()).row(), 0);

        view.sortByColumn(1, Qt::DescendingOrder);
        // Descending shows item 10, item 2, item 1, so list row 2 is also shown at row 2.
        view.selectRow(2);
        QCOMPARE(view.currentIndex().row(), 2);
        QCOMPARE(view.currentIndex().data().toString(), QStringLiteral("item 1"));

        // An index of the list model, not of the proxy: list row 1, "item 2", sits at shown row 1
        // when descending.
        view.setCurrentIndex(model->index(1, 1));
        QCOMPARE(currentSourceRow(view), 1);
        QCOMPARE(view.currentIndex().row(), 1);
    }

    // The row numbers select the row shown there, not the list row of that
    // number.
    void clickingARowNumberSelectsTheShownRow()
    {
        DataTableView view;
        view.setListModel(makeList({"c", "a", "b"}, &view), 1, Qt::AscendingOrder);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QHeaderView* rows = view.verticalHeader();
        // Horizontally centred in the header and 5 pixels into the first section; the row shown
        // there is "a", list row 1, while list row 0 is "c".
        const QPoint firstRow(rows->width() / 2, rows->sectionViewportPosition(0) + 5);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, firstRow);
        const QModelIndexList selected = view.selectionModel()->selectedRows(1);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data().toString(), QStringLiteral("a"));
    }

    // The row numbers' header measures only its first and last sections; it
    // must come to the size Qt's own measuring of two hundred gives.
    void rowNumberHeaderSizedAsQtSizesIt()
    {
        // 1234 rows, so the widest row number has four digits; the header's width depends on it.
        QStringList names;
        for (int i = 0; i < 1234; ++i)
            names.append(QStringLiteral("row %1").arg(i));
        DataTableView view;
        view.setListModel(makeList(names, &view), 1, Qt::AscendingOrder);
        // A plain QHeaderView on the same proxy gives the size Qt itself would compute.
        QHeaderView plain(Qt::Vertical);
        plain.setModel(view.model());
        QCOMPARE(view.verticalHeader()->sizeHint(), plain.sizeHint());
        // The last row number is the row count, 1234.
        QCOMPARE(view.verticalHeader()->model()->headerData(1233, Qt::Vertical).toInt(), 1234);
    }

    void nullModelShowsNothingAndKeepsSettings()
    {
        DataTableView fresh;
        // A null model on a new view leaves an empty model and the default settings: no sorting
        // and item selection.
        fresh.setListModel(nullptr, 1, Qt::AscendingOrder);
        QCOMPARE(fresh.model()->rowCount(), 0);
        QVERIFY(!fresh.isSortingEnabled());
        QCOMPARE(fresh.selectionBehavior(), QAbstractItemView::SelectItems);

        DataTableView used;
        used.setListModel(makeList({"a", "b"}, &used), 1, Qt::DescendingOrder);
        // A null model after a real one empties the view to zero rows and columns but keeps the
        // sorting, row selection and no-edit settings.
        used.setListModel(nullptr, 0, Qt::AscendingOrder);
        QCOMPARE(used.model()->rowCount(), 0);
        QCOMPARE(used.model()->columnCount(), 0);
        QVERIFY(used.isSortingEnabled());
        QCOMPARE(used.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(used.editTriggers(), QAbstractItemView::NoEditTriggers);
        used.selectRow(0);
        // With no rows, selectRow(0) leaves no current index.
        QVERIFY(!used.currentIndex().isValid());
    }

    // A list longer than one fetch batch of the SQL model, reloaded after the
    // file changed, comes back complete, in natural order, with its layout.
    void reloadKeepsLayoutAndOrder()
    {
        QTemporaryDir dir;
        DB db;
        QCOMPARE(db.open(Test::createLibrary(dir)), int(DB::Opened));
        db.beginTransaction();
        // Inserted from T1000 down to T1, so the file's order is the reverse of the natural order.
        for (int i = 1000; i >= 1; --i)
            db.insert(QStringLiteral("Treatment"),
                      {{QStringLiteral("Name"), QStringLiteral("T%1").arg(i)}});
        db.commitTransaction();

        // Declared before the view, so it is destroyed after the view.
        std::unique_ptr<ListModel> model(db.tableModel(QStringLiteral("Treatment")));
        DataTableView view;
        view.setListModel(model.get(), 1, Qt::AscendingOrder);
        QCOMPARE(view.model()->rowCount(), 1000);
        QCOMPARE(view.model()->index(0, 1).data().toString(), QStringLiteral("T1"));
        // T1000 comes last because its number is read by value; in plain text order it would
        // follow T100.
        QCOMPARE(view.model()->index(999, 1).data().toString(), QStringLiteral("T1000"));

        db.beginTransaction();
        for (int i = 1001; i <= 1600; ++i)
            db.insert(QStringLiteral("Treatment"),
                      {{QStringLiteral("Name"), QStringLiteral("T%1").arg(i)}});
        // T0 is inserted last but must be shown first.
        db.insert(QStringLiteral("Treatment"), {{QStringLiteral("Name"), QStringLiteral("T0")}});
        db.commitTransaction();
        // reloadListModel runs the given refresh; 1000 + 600 + 1 rows must come back.
        view.reloadListModel([&] { db.refreshModel(model.get()); });

        QCOMPARE(view.model()->rowCount(), 1601);
        const QStringList names = shownNames(view);
        // Shown row n must hold "Tn", from T0 to T1600.
        for (int row = 0; row < names.size(); ++row)
            QCOMPARE(names.at(row), QStringLiteral("T%1").arg(row));
        QVERIFY(view.isColumnHidden(0));
        QCOMPARE(view.horizontalHeader()->sortIndicatorSection(), 1);
        // The last row number follows the new row count.
        QCOMPARE(view.model()->headerData(1600, Qt::Vertical).toInt(), 1601);
    }

    // The grid the view draws itself has the pixels of QTableView's own, in
    // a plain view showing the same rows the same way: scrolled, with hidden
    // and moved columns, right to left, and when only part of the table is
    // painted again.
    void gridDrawnAsQtDrawsIt_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<QPoint>("scroll");
        QTest::addColumn<QRect>("part");
        QTest::newRow("whole") << Qt::LeftToRight << QPoint() << QRect();
        QTest::newRow("scrolled") << Qt::LeftToRight << QPoint(37, 5) << QRect();
        QTest::newRow("right to left") << Qt::RightToLeft << QPoint(11, 2) << QRect();
        // A null rectangle means the whole viewport; otherwise this rectangle and a copy shifted
        // by (90, 70) are painted, two rectangles that do not touch.
        QTest::newRow("part") << Qt::LeftToRight << QPoint(0, 3) << QRect(13, 20, 150, 47);
        QTest::newRow("part right to left")
            << Qt::RightToLeft << QPoint() << QRect(100, 0, 300, 33);
    }
    void gridDrawnAsQtDrawsIt()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(QPoint, scroll);
        QFETCH(QRect, part);
        // Created without a parent and given the view as parent below, so the view deletes it.
        auto* model = new QStandardItemModel(0, 4);
        model->setHorizontalHeaderLabels({"Id", "Title", "Hidden", "Year"});
        for (int i = 0; i < 40; ++i)
            model->appendRow({new QStandardItem(QString::number(i + 1)),
                              new QStandardItem(QStringLiteral("Title %1").arg(i)),
                              new QStandardItem(QStringLiteral("x")),
                              new QStandardItem(QString::number(1950 + i))});
        DataTableView view;
        model->setParent(&view);
        view.setListModel(model, 1, Qt::AscendingOrder);
        QTableView plain;
        // The plain table gets the same header and delegate classes, no word wrap and the same
        // proxy, so both show the same rows.
        plain.setVerticalHeader(new RowNumberHeader(&plain));
        plain.setItemDelegate(new TableCellDelegate(&plain));
        plain.setWordWrap(false);
        plain.setModel(view.model());
        // The same column, size and scroll setup goes to both tables; moveSection(3, 1) shows Year
        // right after the hidden Id.
        for (QTableView* table : {static_cast<QTableView*>(&view), &plain}) {
            table->setLayoutDirection(direction);
            table->hideColumn(0);
            table->hideColumn(2);
            table->horizontalHeader()->moveSection(3, 1);
            // Interactive mode lets the fixed widths set next stand.
            table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
            table->horizontalHeader()->resizeSection(1, 260);
            table->horizontalHeader()->resizeSection(3, 120);
            table->resize(300, 200);
            table->show();
            QVERIFY(QTest::qWaitForWindowExposed(table));
            // Scroll values are set after the window is exposed, once the bars have their ranges.
            table->verticalScrollBar()->setValue(scroll.y());
            table->horizontalScrollBar()->setValue(scroll.x());
        }
        // With 260 + 120 pixels of columns and 40 rows in a 300 by 200 widget, both bars must
        // scroll; otherwise the scroll offsets would clamp to zero.
        QVERIFY(view.verticalScrollBar()->maximum() > 0);
        QVERIFY(view.horizontalScrollBar()->maximum() > 0);
        const QRegion region = part.isNull() ? QRegion(view.viewport()->rect())
                                             : QRegion(part) + QRegion(part.translated(90, 70));
        const QImage expected = renderedPart(&plain, region);
        const QImage drawn = renderedPart(&view, region);
        QCOMPARE(drawn.size(), expected.size());
        // An exact pixel match is required, not a near one.
        QVERIFY(drawn == expected);
    }

    // A column of numbers takes the width of its widest cell, measuring each
    // distinct text once: a long list of few years costs a few measurements,
    // and the widest of them still sets the width.
    void numberColumnMeasuresEachTextOnce()
    {
        auto* model = new QStandardItemModel(0, 3);
        model->setHorizontalHeaderLabels({"Id", "Title", "Year"});
        for (int i = 0; i < 1000; ++i)
            model->appendRow({new QStandardItem(QString::number(i + 1)),
                              new QStandardItem(QStringLiteral("Title %1").arg(i)),
                              new QStandardItem(i % 2 ? "1999" : "2001")});
        model->setItem(500, 2, new QStandardItem("123456789"));
        DataTableView view;
        model->setParent(&view);
        // Installed before setListModel, so the column sizing done there goes through the counting
        // delegate.
        auto* delegate = new CountingDelegate(&view);
        view.setItemDelegate(delegate);
        view.setListModel(model, 1, Qt::AscendingOrder);
        QHeaderView* header = view.horizontalHeader();
        QCOMPARE(header->sectionResizeMode(2), QHeaderView::Interactive);
        // Three distinct texts in the Year column allow at most three measurements, not one per
        // row.
        QVERIFY(delegate->measured <= 3);
        const QModelIndex widest = view.proxyModel()->mapFromSource(model->index(500, 2));
        // The width is the larger of the header label's hint and the widest cell, "123456789",
        // mapped to its shown row.
        QCOMPARE(header->sectionSize(2),
                 qMax(header->sectionSizeHint(2), view.sizeHintForIndex(widest).width()));
    }
};

TESSORA_TEST_MAIN(DataTableViewTest)
#include "DataTableViewTest.moc"
