/*
 * Tests ZoomGraphicsView, a QGraphicsView shown with y pointing up. Its transform starts as a (1,
 * -1) scale, and its context menu holds only the "Save image..." action. The wheel zooms by 1.15
 * per notch only while a Ctrl key press has been seen, and not since released or cleared by a
 * focus loss. A resize refits the view unless Ctrl is held, and fitView shrinks only content
 * larger than the viewport, and only when the second constructor argument is true. The save action
 * goes through the same ScriptedPrompt dialogs as saveSceneImage. QSettings is cleared before each
 * test.
 */
#include "ZoomGraphicsView.h"

#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsRectItem>
#include <QSettings>
#include <QTimer>
#include <QWheelEvent>

using namespace Tessora;

namespace {

// The event is sent to the viewport because a QGraphicsView handles wheel events there; a delta of
// 120 is one standard notch.
void turnWheel(ZoomGraphicsView& view, int delta)
{
    const QPointF centre = view.viewport()->rect().center();
    QWheelEvent event(centre, view.viewport()->mapToGlobal(centre), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &event);
}

} // namespace

class ZoomGraphicsViewTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }

    void startsUprightWithSaveImageInMenu();
    void ctrlWheelZooms_data();
    void ctrlWheelZooms();
    void focusLossForgetsCtrl();
    void resizeRefitsUnlessCtrlHeld();
    void fitShrinksLargeContentOnly();
    void saveImageRendersTheScene();
};

void ZoomGraphicsViewTest::startsUprightWithSaveImageInMenu()
{
    // The true second argument turns on fitting, as the plain view with false below shows.
    ZoomGraphicsView view(nullptr, true);
    QCOMPARE(view.transform(), QTransform::fromScale(1, -1));
    QCOMPARE(view.contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(view.actions(), QList<QAction*>{view.saveImageAction()});
    QCOMPARE(view.saveImageAction()->text(), QString("Save image..."));
}

void ZoomGraphicsViewTest::ctrlWheelZooms_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<double>("scale");
    // One notch in multiplies the scale by 1.15, and one notch out divides by it.
    QTest::newRow("in") << QList<int>{120} << 1.15;
    QTest::newRow("out") << QList<int>{-120} << 1 / 1.15;
    QTest::newRow("in twice") << QList<int>{120, 120} << 1.15 * 1.15;
    QTest::newRow("in and out") << QList<int>{120, -120} << 1.0;
}

void ZoomGraphicsViewTest::ctrlWheelZooms()
{
    QFETCH(QList<int>, deltas);
    QFETCH(double, scale);
    ZoomGraphicsView view(nullptr, true);
    // The wheel events carry Qt::NoModifier, so the view can only know about Ctrl from this key
    // press.
    QTest::keyPress(&view, Qt::Key_Control);
    for (int delta : deltas)
        turnWheel(view, delta);
    QCOMPARE(view.transform().m11(), scale);
    // Zooming keeps the y flip: m22 is always the negative of m11.
    QCOMPARE(view.transform().m22(), -scale);

    // Without Ctrl the wheel scrolls and leaves the zoom alone.
    QTest::keyRelease(&view, Qt::Key_Control);
    turnWheel(view, 120);
    QCOMPARE(view.transform().m11(), scale);
}

void ZoomGraphicsViewTest::focusLossForgetsCtrl()
{
    ZoomGraphicsView view(nullptr, true);
    QTest::keyPress(&view, Qt::Key_Control);
    // Losing focus clears the remembered Ctrl, so the next notch scrolls instead of zooming.
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(&view, &focusOut);
    turnWheel(view, 120);
    QCOMPARE(view.transform(), QTransform::fromScale(1, -1));
}

void ZoomGraphicsViewTest::resizeRefitsUnlessCtrlHeld()
{
    ZoomGraphicsView view(nullptr, true);
    view.scene()->addRect(0, 0, 50, 50);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QTest::keyPress(&view, Qt::Key_Control);
    turnWheel(view, 120);
    view.resize(320, 320);
    QApplication::processEvents();
    // Ctrl is still held, so the resize keeps the 1.15 zoom instead of refitting.
    QCOMPARE(view.transform().m11(), 1.15);

    QTest::keyRelease(&view, Qt::Key_Control);
    view.resize(340, 340);
    QApplication::processEvents();
    // After Ctrl is released, the resize refits, and the 50-unit square fits at 1:1, so fitting
    // never enlarges it.
    QCOMPARE(view.transform(), QTransform::fromScale(1, -1));
}

void ZoomGraphicsViewTest::fitShrinksLargeContentOnly()
{
    ZoomGraphicsView view(nullptr, true);
    view.resize(300, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QGraphicsRectItem* item = view.scene()->addRect(0, 0, 100, 40);
    view.fitView();
    QCOMPARE(view.transform(), QTransform::fromScale(1, -1));
    // Fitting also sets the scene rect to the items' bounds.
    QCOMPARE(view.sceneRect(), item->boundingRect());

    // 2000 wide in a view 300 wide: shrunk to about 0.15.
    item->setRect(0, 0, 2000, 800);
    view.fitView();
    QVERIFY(view.transform().m11() < 0.2);
    QCOMPARE(view.transform().m22(), -view.transform().m11());
    const QRect shown = view.mapFromScene(item->boundingRect()).boundingRect();
    // The whole item is visible, allowing a pixel of rounding at each edge.
    QVERIFY(view.viewport()->rect().adjusted(-1, -1, 1, 1).contains(shown));

    // Without fit-on-resize large content stays at 1:1.
    ZoomGraphicsView plain(nullptr, false);
    plain.resize(300, 300);
    plain.scene()->addRect(0, 0, 1000, 400);
    plain.fitView();
    QCOMPARE(plain.transform(), QTransform::fromScale(1, -1));
}

// A right-click opens the view's menu; its "Save image..." asks for the file
// and the resolution, and draws the scene at that resolution: 20 x 10 units
// at 300 dpi are 83.3 x 41.7 pixels, within a pixel.
void ZoomGraphicsViewTest::saveImageRendersTheScene()
{
    QTemporaryDir dir;
    ZoomGraphicsView view(nullptr, true);
    view.scene()->addRect(0, 0, 20, 10, Qt::NoPen, Qt::black);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    Test::ScriptedPrompt prompt;
    prompt.stringAnswers << dir.filePath("view.bmp") << "300 dpi";
    QStringList menu;
    // The zero-delay timer fires inside the menu's own event loop, which the right-click starts.
    // Down selects the only action and Return triggers it.
    QTimer::singleShot(0, [&menu] {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup)
            return;
        for (const QAction* action : popup->actions())
            menu << action->text();
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        // Never left open, whatever the keys did.
        popup->close();
    });
    const QPoint at = view.viewport()->rect().center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &rightClick);
    QCOMPARE(menu, QStringList{"Save image..."});
    QCOMPARE(prompt.titles(), (QStringList{"Save image", "Save image"}));
    QCOMPARE(prompt.last().items, (QStringList{"72 dpi", "150 dpi", "300 dpi", "600 dpi"}));
    const QImage image(dir.filePath("view.bmp"));
    // 20 x 300 / 72 = 83.3 and 10 x 300 / 72 = 41.7, so a pixel either way is allowed.
    QVERIFY2(qAbs(image.width() - 83) <= 1 && qAbs(image.height() - 41) <= 1,
             qPrintable(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height())));
    QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 300);
}

TESSORA_TEST_MAIN(ZoomGraphicsViewTest)
#include "ZoomGraphicsViewTest.moc"
