#include "MorphologyListViewerForm.h"

#include "Catalogue.h"
#include "DB.h"
#include "Joint.h"
#include "Link.h"
#include "MGJointLever.h"
#include "ModelFixture.h"
#include "MorphoGraphView.h"
#include "Morphology.h"
#include "MorphologyFixture.h"
#include "MorphologyItem.h"
#include "SceneImage.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"
#include "ZoomGraphicsView.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QScrollBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QWheelEvent>
#include <algorithm>
#include <memory>

using namespace Tessora;

namespace {

// True for the cartoon's own items.
bool isInCartoon(const QGraphicsItem* item)
{
    for (const QGraphicsItem* up = item; up; up = up->parentItem())
        if (dynamic_cast<const MorphologyItem*>(up))
            return true;
    return false;
}

} // namespace

// The viewer of a long list: rows built near the screen only, at the places
// the list's layout gives them, in the table's order.
class MorphologyListViewerFormTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    DB m_db;
    // Ids in the order the table lists them: "Limb 59" down to "Limb 0".
    QStandardItemModel m_model;
    QTableView m_table;

private slots:
    void initTestCase()
    {
        QVERIFY(Test::openLibrary(m_db, Test::createLibrary(m_dir)));
        for (int i = 0; i < 60; ++i) {
            std::unique_ptr<Morphology> made(
                Test::saveMorphology(&m_db, QStringLiteral("Limb %1").arg(i)));
            m_model.insertRow(0, {new QStandardItem(QString::number(made->id())),
                                  new QStandardItem(made->name())});
        }
        m_table.setModel(&m_model);
    }
    void cleanupTestCase() { Catalogue::clearCatalogue(); }

    // The first screen shows the table's first rows, numbered from 1; at the
    // end of the list only the last rows exist.
    void buildsOnlyRowsNearTheScreen()
    {
        MorphologyListViewerForm form(&m_table, &m_db, nullptr);
        QVERIFY(!form.aborted());
        // The viewer opens with the first screens laid out; the rest follows.
        QVERIFY(!form.isLaidOut());
        QVERIFY(form.listLayout().count() > 5);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.isLaidOut());
        QCOMPARE(form.listLayout().count(), 60);
        const QList<int> first = form.builtRows();
        QVERIFY(!first.isEmpty());
        QCOMPARE(first.first(), 0);
        QVERIFY2(first.size() < 20, qPrintable(QString::number(first.size())));
        QCOMPARE(Test::sceneTexts(form.view()->scene()).mid(0, 2),
                 (QStringList{"1. Salamander - Limb 59", "2. Salamander - Limb 58"}));

        QScrollBar* bar = form.view()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        const QList<int> last = form.builtRows();
        QCOMPARE(last.last(), 59);
        QVERIFY(!last.contains(0));
        QVERIFY(last.size() < 20);
        QCOMPARE(Test::sceneTexts(form.view()->scene()).last(),
                 QStringLiteral("60. Salamander - Limb 0"));

        bar->setValue(bar->minimum());
        QCoreApplication::processEvents();
        QCOMPARE(form.builtRows().first(), 0);
        QVERIFY(!form.builtRows().contains(59));
    }

    // The second row as the viewer's rules place it: the graph editor's
    // items moved to x 0 .. g.width, y base - g.height .. base; the cartoon
    // centred 40 right of the graph on the graph's middle line; the caption
    // 50 above the base line.
    void secondRowSitsBelowTheFirst()
    {
        MorphologyListViewerForm form(&m_table, &m_db, nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        Morphology first(m_model.item(0)->text().toInt(), &m_db);
        Morphology second(m_model.item(1)->text().toInt(), &m_db);
        QRectF g0, g1;
        {
            MorphoGraphView view0(&first, nullptr), view1(&second, nullptr);
            g0 = view0.scene()->itemsBoundingRect();
            g1 = view1.scene()->itemsBoundingRect();
        }
        MorphologyItem k0(&first), k1(&second);
        k0.centerOnBounds();
        k1.centerOnBounds();
        const double base = -(std::max(g0.height(), k0.boundingRect().height()) + 110);

        QGraphicsTextItem* caption = nullptr;
        for (QGraphicsItem* item : form.view()->scene()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
                if (text->toPlainText() == QLatin1String("2. Salamander - Limb 58"))
                    caption = text;
        QVERIFY(caption);
        QCOMPARE(caption->scenePos(), QPointF(0, base + 50));
        QRectF graph;
        MorphologyItem* cartoon = nullptr;
        for (QGraphicsItem* item : form.view()->scene()->items()) {
            if (item->topLevelItem() != caption->topLevelItem() || item == caption ||
                item->flags() & QGraphicsItem::ItemHasNoContents)
                continue;
            if (auto* found = dynamic_cast<MorphologyItem*>(item))
                cartoon = found;
            else if (!isInCartoon(item))
                graph |= item->sceneBoundingRect();
        }
        QVERIFY(cartoon);
        QCOMPARE(cartoon->scenePos(),
                 QPointF(k1.boundingRect().width() / 2 + g1.width() + 40, base - g1.height() / 2));
        QVERIFY2(qFuzzyCompare(graph.left() + 1, 1.0) && qFuzzyCompare(graph.bottom(), base) &&
                     qFuzzyCompare(graph.width(), g1.width()) &&
                     qFuzzyCompare(graph.height(), g1.height()),
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(graph.left())
                                .arg(graph.top())
                                .arg(graph.width())
                                .arg(graph.height())));
    }

    void saveImageSavesEveryRow_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("PNG") << "png";
        QTest::newRow("SVG") << "svg";
    }
    // "Save image..." draws the whole list, not only the rows built for the
    // screen: every caption, in the table's order, and a picture as tall as
    // the list (PNG at the resolution chosen, one pixel to the unit at 72
    // dpi, cropped to the drawing). The SVG is drawn strip by strip, every
    // item once, its bones as outlines.
    void saveImageSavesEveryRow()
    {
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        const QString file = dir.filePath("list." + suffix);
        MorphologyListViewerForm form(&m_table, &m_db, nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCoreApplication::processEvents();
        const QList<int> shown = form.builtRows();
        Test::ScriptedPrompt prompt;
        prompt.stringAnswers << file;
        if (suffix == "png")
            prompt.stringAnswers << "72 dpi";
        form.view()->saveImageAction()->trigger();
        QCOMPARE(prompt.titles().last(), QStringLiteral("Morphology list viewer"));
        QCOMPARE(prompt.titles().size(), suffix == "png" ? 3 : 2);
        QCOMPARE(prompt.last().text, QStringLiteral("Drawing limbs..."));
        // The view keeps its rows.
        QCOMPARE(form.builtRows(), shown);
        QVERIFY(form.isLaidOut());
        const QRectF list = form.listLayout().bounds();

        if (suffix == "png") {
            // Only the caption's frame and the outline's margin are cropped:
            // a few units, against some 150 units of a row.
            // The list drawn at the image's scale (the smaller of its two
            // sides' scales), cropped only by the caption's frame and the
            // outline's margin: a few units, against some 230 of a row.
            const QSize size = sceneImageSize(list.size(), 1.0);
            const double scale = qMin(size.width() / list.width(), size.height() / list.height());
            const QImage image(file);
            const double missing = list.height() * scale - image.height();
            QVERIFY2(missing >= 0 && missing < 20, qPrintable(QString::number(missing)));
            QVERIFY(size.width() - image.width() < 20);
            return;
        }
        QFile svg(file);
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(svg.readAll());
        qsizetype at = 0;
        for (int row = 0; row < 60; ++row) {
            const QString caption =
                QStringLiteral("%1. Salamander - Limb %2").arg(row + 1).arg(59 - row);
            const qsizetype found = text.indexOf(caption, at);
            QVERIFY2(found >= 0, qPrintable(caption));
            at = found + caption.size();
            QCOMPARE(text.count(caption + "<"), 1);
        }
        QVERIFY(!text.contains("<image"));
    }

    // Abort while saving leaves no file.
    void abortedSaveWritesNothing()
    {
        QTemporaryDir dir;
        MorphologyListViewerForm form(&m_table, &m_db, nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.isLaidOut());
        for (const char* name : {"list.png", "list.svg"}) {
            Test::ScriptedPrompt prompt;
            prompt.abortAtProgress = 30;
            prompt.stringAnswers << dir.filePath(name) << "150 dpi";
            form.view()->saveImageAction()->trigger();
            QCOMPARE(prompt.calls.size(), QString(name).endsWith("png") ? 3 : 2);
            QVERIFY(prompt.progressValues.last() >= 30);
            QVERIFY(prompt.progressValues.last() < 59);
            QVERIFY(!QFile::exists(dir.filePath(name)));
        }
    }

    // Abort while laying out marks the viewer as aborted.
    void abortMarksTheViewer()
    {
        Test::ScriptedPrompt prompt;
        prompt.abortAtProgress = 3;
        MorphologyListViewerForm form(&m_table, &m_db, nullptr);
        QVERIFY(form.aborted());
        const Test::ScriptedPrompt::Call call = prompt.last();
        QCOMPARE(call.kind, Test::ScriptedPrompt::Kind::Progress);
        QCOMPARE(call.text, QStringLiteral("Drawing limbs..."));
        QCOMPARE(call.maximum, 60);
        QCOMPARE(prompt.progressValues, (QList<int>{0, 1, 2, 3}));
    }

    // Lever lines start at their joint's centre and are drawn behind it, as
    // in the editor.
    void leverLinesStayBehindTheirJoints()
    {
        std::unique_ptr<Morphology> rich(Test::richMorphology("Rich"));
        QVERIFY(rich->save(&m_db) > 0);
        QStandardItemModel model;
        model.appendRow(new QStandardItem(QString::number(rich->id())));
        QTableView table;
        table.setModel(&model);
        MorphologyListViewerForm form(&table, &m_db, nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(form.builtRows(), QList<int>{0});
        int lines = 0;
        for (QGraphicsItem* item : form.view()->scene()->items()) {
            if (item->type() != QGraphicsLineItem::Type ||
                !dynamic_cast<MGJointLever*>(item->parentItem()))
                continue;
            ++lines;
            QVERIFY(item->flags() & QGraphicsItem::ItemStacksBehindParent);
            QVERIFY(!(item->parentItem()->flags() & QGraphicsItem::ItemIsMovable));
        }
        QVERIFY(lines > 0);
    }

    // Zoomed out with Ctrl and the wheel until the whole list is on screen:
    // every row is drawn, however many.
    void zoomedOutEveryRowOnScreenIsDrawn()
    {
        QStandardItemModel model;
        for (int copy = 0; copy < 4; ++copy)
            for (int row = 0; row < m_model.rowCount(); ++row)
                model.appendRow(new QStandardItem(m_model.item(row)->text()));
        QTableView table;
        table.setModel(&model);
        MorphologyListViewerForm form(&table, &m_db, nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.isLaidOut());
        ZoomGraphicsView* view = form.view();
        QTest::keyPress(view, Qt::Key_Control);
        const QPointF at = view->viewport()->rect().center();
        for (int i = 0; i < 80; ++i) {
            QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), {}, QPoint(0, -120),
                              Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
        }
        // The view lays out its scroll bars while Ctrl is still down.
        QCoreApplication::processEvents();
        QTest::keyRelease(view, Qt::Key_Control);
        const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
        QVERIFY(visible.contains(form.listLayout().bounds()));
        QTRY_COMPARE(form.builtRows().size(), 240);
    }

    void opensWideEnoughForItsRows_data()
    {
        QTest::addColumn<double>("rows");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("expected");
        // 1000 + 20 of frame + 40 for a scroll bar.
        QTest::newRow("wide rows") << 1000.0 << QSize(1920, 1080) << QSize(1060, 700);
        QTest::newRow("narrow rows: the usual size")
            << 300.0 << QSize(1920, 1080) << QSize(800, 700);
        QTest::newRow("wider than the screen") << 3000.0 << QSize(1920, 1080) << QSize(1728, 700);
    }

    void opensWideEnoughForItsRows()
    {
        QFETCH(double, rows);
        QFETCH(QSize, screen);
        QFETCH(QSize, expected);
        QCOMPARE(MorphologyListViewerForm::fittingSize(rows, 20, QSize(800, 700), screen),
                 expected);
    }

    // A morphology made larger in the library after the viewer laid it out is
    // laid out again when it comes into view: it stays within its row.
    // Last, since it changes the library.
    void rowChangedSinceLayoutKeepsToItsRow()
    {
        MorphologyListViewerForm form(&m_table, &m_db, nullptr);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(form.isLaidOut());
        const int row = 50;
        const QRectF before = form.listLayout().rowBounds(row);
        {
            Morphology grown(m_model.item(row)->text().toInt(), &m_db);
            Joint* end = grown.joints().last();
            end->connectTo(end->links().first()->linkType(), grown.addJoint(), 900, 0, true, false,
                           false, 1);
            QVERIFY(grown.save(&m_db) > 0);
        }
        form.view()->centerOn(before.center());
        QTRY_VERIFY(form.builtRows().contains(row));
        QVERIFY(form.listLayout().rowBounds(row).width() > before.width() + 800);
        const QString caption =
            QStringLiteral("%1. Salamander - Limb %2").arg(row + 1).arg(59 - row);
        QGraphicsItem* items = nullptr;
        for (QGraphicsItem* item : form.view()->scene()->items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item))
                if (text->toPlainText() == caption)
                    items = text->topLevelItem();
        QVERIFY(items);
        // The morphology grew sideways: its drawing keeps within the row's width.
        const QRectF drawn = items->sceneTransform().mapRect(items->childrenBoundingRect());
        const QRectF bounds = form.listLayout().rowBounds(row);
        QVERIFY2(drawn.left() > bounds.left() - 3 && drawn.right() < bounds.right() + 3,
                 qPrintable(QStringLiteral("%1 .. %2 in %3 .. %4")
                                .arg(drawn.left())
                                .arg(drawn.right())
                                .arg(bounds.left())
                                .arg(bounds.right())));
    }
};

TESSORA_TEST_MAIN(MorphologyListViewerFormTest)
#include "MorphologyListViewerFormTest.moc"
