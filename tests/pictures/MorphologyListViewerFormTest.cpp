#include "MorphologyListViewerForm.h"

#include "Catalogue.h"
#include "DB.h"
#include "ModelFixture.h"
#include "MorphoGraphView.h"
#include "Morphology.h"
#include "MorphologyItem.h"
#include "SceneImage.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"
#include "ZoomGraphicsView.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QScrollBar>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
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
    // the list (PNG at twice the scene size, cropped to the drawing).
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
        form.view()->saveImageAction()->trigger();
        QCOMPARE(prompt.titles(), (QStringList{"Save image", "Morphology list viewer"}));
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
            const QSize size = sceneImageSize(list.size());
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
        }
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
            prompt.stringAnswers << dir.filePath(name);
            form.view()->saveImageAction()->trigger();
            QCOMPARE(prompt.calls.size(), 2);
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
};

TESSORA_TEST_MAIN(MorphologyListViewerFormTest)
#include "MorphologyListViewerFormTest.moc"
