#include "TableCellDelegate.h"

#include "TestSupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

using namespace Tessora;

namespace {

// Cells of every kind a table may show: short and long texts (the long ones
// cut short by the column), an empty cell, a number aligned right, a text
// with an icon and one with a check box, which the style lays out around
// the text's size.
QStandardItemModel* makeCells(QObject* parent)
{
    auto* model = new QStandardItemModel(0, 3, parent);
    model->setHorizontalHeaderLabels({"Title", "URL", "Year"});
    const QString longTitle =
        QStringLiteral("Pattern formation in the regenerating limb of the axolotl, stage 2");
    auto* year = new QStandardItem("1999");
    year->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model->appendRow({new QStandardItem("limb axis 0.1b"), new QStandardItem(QString()), year});
    model->appendRow({new QStandardItem(longTitle),
                      new QStandardItem("https://doi.org/10.1000/regen.2"), new QStandardItem("")});
    auto* withIcon = new QStandardItem(QIcon(":/Images/famfamfam_silk_icons/find.png"), longTitle);
    auto* checkable = new QStandardItem("Regeneration of 4");
    checkable->setCheckable(true);
    checkable->setCheckState(Qt::Checked);
    model->appendRow({withIcon, checkable, new QStandardItem("2026")});
    model->appendRow({new QStandardItem("x"), new QStandardItem(longTitle + longTitle),
                      new QStandardItem("12345678901234567890")});
    return model;
}

QImage shown(QTableView* view)
{
    return view->viewport()->grab().toImage();
}

} // namespace

class TableCellDelegateTest : public QObject
{
    Q_OBJECT

private slots:
    // The cells look exactly as the stock delegate paints them: texts, cut
    // texts, icons, check boxes, the selection and the focused cell.
    void paintsAsTheStockDelegate_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<bool>("wrap");
        QTest::newRow("left to right") << Qt::LeftToRight << false;
        QTest::newRow("right to left") << Qt::RightToLeft << false;
        QTest::newRow("wrapped") << Qt::LeftToRight << true;
    }
    void paintsAsTheStockDelegate()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(bool, wrap);
        QTableView view;
        view.setLayoutDirection(direction);
        view.setWordWrap(wrap);
        view.setModel(makeCells(&view));
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        view.resize(520, 240);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.activateWindow();
        view.setFocus();
        view.selectionModel()->select(view.model()->index(2, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.selectionModel()->setCurrentIndex(view.model()->index(1, 1),
                                               QItemSelectionModel::NoUpdate);
        QTRY_VERIFY(view.hasFocus());

        view.setItemDelegate(new QStyledItemDelegate(&view));
        const QImage expected = shown(&view);
        view.setItemDelegate(new TableCellDelegate(&view));
        const QImage painted = shown(&view);
        QCOMPARE(painted.size(), expected.size());
        QVERIFY(painted == expected);
    }
};

TESSORA_TEST_MAIN(TableCellDelegateTest)
#include "TableCellDelegateTest.moc"
