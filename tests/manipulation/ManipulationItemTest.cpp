#include "ManipulationItem.h"

#include "ClipPathItem.h"
#include "CropAction.h"
#include "IrradiationAction.h"
#include "JoinAction.h"
#include "Manipulation.h"
#include "Morphology.h"
#include "MorphologyAction.h"
#include "ProductFixture.h"
#include "ProductGeometry.h"
#include "RelocateAction.h"
#include "RemoveAction.h"
#include "ReverseAction.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QtMath>
#include <functional>
#include <memory>

using namespace Tessora;
using namespace Tessora::Test;

namespace {

const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);

// A right triangle with its right angle at the origin: tells a mirror apart.
const QPolygonF Triangle{QPointF(0, 0), QPointF(100, 0), QPointF(0, 100)};

bool isColour(const QColor& actual, const QColor& expected)
{
    return qAbs(actual.red() - expected.red()) <= 2 &&
           qAbs(actual.green() - expected.green()) <= 2 &&
           qAbs(actual.blue() - expected.blue()) <= 2 &&
           qAbs(actual.alpha() - expected.alpha()) <= 2;
}

QList<QGraphicsPixmapItem*> boneImages(QGraphicsScene& scene)
{
    QList<QGraphicsPixmapItem*> bones;
    for (QGraphicsItem* item : scene.items()) {
        if (auto* bone = qgraphicsitem_cast<QGraphicsPixmapItem*>(item))
            bones.append(bone);
    }
    return bones;
}

bool isEmpty(const QColor& colour)
{
    return colour.alpha() == 0;
}

bool differBy(QRgb a, QRgb b, int more)
{
    return qAbs(qRed(a) - qRed(b)) > more || qAbs(qGreen(a) - qGreen(b)) > more ||
           qAbs(qBlue(a) - qBlue(b)) > more || qAbs(qAlpha(a) - qAlpha(b)) > more;
}

// Whether a pixel within two pixels of (x, y) differs from it by more than a
// tenth: an edge, where resampling a picture may change what is drawn.
bool nearEdge(const QImage& image, int x, int y)
{
    const QRect around = QRect(x - 2, y - 2, 5, 5) & image.rect();
    for (int v = around.top(); v <= around.bottom(); ++v)
        for (int u = around.left(); u <= around.right(); ++u)
            if (differBy(image.pixel(u, v), image.pixel(x, y), 26))
                return true;
    return false;
}

// A cartoon that counts how often it is painted.
class CountedCartoon : public QGraphicsPathItem
{
public:
    CountedCartoon(const QPainterPath& path, int* paints)
        : QGraphicsPathItem(path), m_paints(paints)
    {
    }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override
    {
        ++*m_paints;
        QGraphicsPathItem::paint(painter, option, widget);
    }

private:
    int* m_paints;
};

// A chain of twelve relocates of a red cartoon of `outline` that counts its
// paints; place(relocate, i) sets the i-th relocate's area and placement.
struct CountedChain
{
    static constexpr int Levels = 12;
    Manipulation manipulation{nullptr, nullptr};
    QGraphicsScene scene;
    int paints = 0;

    CountedChain(const QPolygonF& outline, const std::function<void(RelocateAction*, int)>& place)
    {
        static_cast<MorphologyAction*>(manipulation.rootAction())
            ->setMorphology(namedMorphology(QStringLiteral("A")));
        ManipulationAction* last = manipulation.rootAction();
        for (int i = 0; i < Levels; ++i) {
            RelocateAction* relocate = manipulation.addRelocateAction(last);
            place(relocate, i);
            last = relocate;
        }
        scene.addItem(new ManipulationItem(last, [this, outline](const Morphology*) {
            QPainterPath path;
            path.addPolygon(outline);
            auto* cartoon = new CountedCartoon(path, &paints);
            cartoon->setPen(Qt::NoPen);
            cartoon->setBrush(Red);
            return static_cast<QGraphicsItem*>(cartoon);
        }));
    }
};

// The whole scene drawn at twice its size, smoothed, as pictures are saved.
QImage picture(QGraphicsScene& scene)
{
    const QRectF r = scene.itemsBoundingRect();
    QImage image((r.size() * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    scene.render(&painter, QRectF(image.rect()), r);
    return image;
}

// A manipulation whose root selector shows the fixture cartoon "A", with a
// scene that shows the product of whichever action a test asks for.
class ProductCase
{
public:
    ProductCase() : manipulation(nullptr, nullptr)
    {
        static_cast<MorphologyAction*>(manipulation.rootAction())
            ->setMorphology(namedMorphology(QStringLiteral("A")));
    }

    ManipulationAction* selector() const { return manipulation.actions().first(); }

    ManipulationItem* show(ManipulationAction* action)
    {
        scene.clear();
        auto* item = new ManipulationItem(action, cartoons.builder());
        scene.addItem(item);
        return item;
    }
    ManipulationItem* showRoot() { return show(manipulation.rootAction()); }
    QColor at(qreal x, qreal y) { return colourAt(scene, QPointF(x, y)); }

    FixtureCartoons cartoons;
    Manipulation manipulation;
    QGraphicsScene scene;
};

} // namespace

class ManipulationItemTest : public QObject
{
    Q_OBJECT

private slots:
    void mirrorTransformMapsAboutTheCentre();
    void selectorAloneIsClippedToItsCartoon();
    void areaClips_data();
    void areaClips();
    void reverseTwiceRestoresGeometryAndOpacity();
    void joinAtOriginDrawsTheSecondPieceAbove();
    void joinPlacesTheSecondPieceByItsFormula();
    void irradiationAfterJoinMarksTheGroupRectangle();
    void relocateWithoutPolygonShowsTheWholePiece();
    void reversedRelocateMirrorsTheGraftInPlace();
    void reversedGraftShowsItsBoneImagesHalfTransparent();
    void nestedRelocatesBuildEachCartoonOnce();
    void relocateChainDrawsThePieceOncePerLevel();
    void relocateChainLooksAsDrawnItemByItem();
    void overlappingRelocateChainPaintsTheCartoonAFewTimes();
    void deepReverseChainsShowTheirParity_data();
    void deepReverseChainsShowTheirParity();
    void missingInputGivesAnEmptyPiece();
};

void ManipulationItemTest::mirrorTransformMapsAboutTheCentre()
{
    const QTransform mirror = mirrorTransform(QRectF(10, 5, 40, 20));
    // Horizontal centre 30: x goes to 60 - x, y stays.
    QCOMPARE(mirror.map(QPointF(10, 5)), QPointF(50, 5));
    QCOMPARE(mirror.map(QPointF(0, -7)), QPointF(60, -7));
    QCOMPARE(mirror.map(QPointF(35, 40)), QPointF(25, 40));
}

void ManipulationItemTest::selectorAloneIsClippedToItsCartoon()
{
    ProductCase c;
    c.cartoons.add("A", Triangle, Red);
    ManipulationItem* item = c.showRoot();

    // The product is the cartoon itself, held by a clip of its own outline.
    auto* clip = dynamic_cast<ClipPathItem*>(item->product()->parentItem());
    QVERIFY(clip);
    QCOMPARE(clip->parentItem(), item);
    QVERIFY(clip->shape().contains(QPointF(20, 20)));
    QVERIFY(!clip->shape().contains(QPointF(70, 70)));
    QVERIFY(isColour(c.at(20, 20), Red));
    QVERIFY(isEmpty(c.at(70, 70)));
}

void ManipulationItemTest::areaClips_data()
{
    QTest::addColumn<bool>("crop");
    QTest::addColumn<QPolygonF>("area");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("shown");

    const QPolygonF corner = rectPolygon(0, 0, 50, 50);
    const QPolygonF away = rectPolygon(300, 300, 50, 50);
    QTest::newRow("crop keeps the inside") << true << corner << QPointF(25, 25) << true;
    QTest::newRow("crop drops the outside") << true << corner << QPointF(75, 75) << false;
    QTest::newRow("remove drops the inside") << false << corner << QPointF(25, 25) << false;
    QTest::newRow("remove keeps the outside") << false << corner << QPointF(75, 75) << true;
    QTest::newRow("crop missing the piece") << true << away << QPointF(50, 50) << false;
    QTest::newRow("remove missing the piece") << false << away << QPointF(50, 50) << true;
    QTest::newRow("crop without polygon") << true << QPolygonF() << QPointF(50, 50) << false;
    QTest::newRow("remove without polygon") << false << QPolygonF() << QPointF(50, 50) << true;
}

void ManipulationItemTest::areaClips()
{
    QFETCH(bool, crop);
    QFETCH(QPolygonF, area);
    QFETCH(QPointF, point);
    QFETCH(bool, shown);

    ProductCase c;
    c.cartoons.add("A", rectPolygon(0, 0, 100, 100), Red);
    ManipulationAction* action =
        crop ? static_cast<ManipulationAction*>(c.manipulation.addCropAction(c.selector()))
             : c.manipulation.addRemoveAction(c.selector());
    setArea(action, area);
    c.showRoot();
    QCOMPARE(isColour(c.at(point.x(), point.y()), Red), shown);
    QCOMPARE(isEmpty(c.at(point.x(), point.y())), !shown);
}

void ManipulationItemTest::reverseTwiceRestoresGeometryAndOpacity()
{
    ProductCase c;
    c.cartoons.add("A", Triangle, Red, QRectF(0, 0, 10, 10));
    ReverseAction* once = c.manipulation.addReverseAction(c.selector());
    ReverseAction* twice = c.manipulation.addReverseAction(once);

    // Once: mirrored about x = 50, the bone image half transparent.
    c.show(once);
    QVERIFY(isEmpty(c.at(10, 80)));
    QVERIFY(isColour(c.at(90, 80), Red));
    QList<QGraphicsPixmapItem*> bones = boneImages(c.scene);
    QCOMPARE(bones.size(), 1);
    QCOMPARE(bones.first()->opacity(), 0.5);

    c.show(twice);
    QVERIFY(isColour(c.at(10, 80), Red));
    QVERIFY(isEmpty(c.at(90, 80)));
    bones = boneImages(c.scene);
    QCOMPARE(bones.size(), 1);
    QCOMPARE(bones.first()->opacity(), 1.0);
    QVERIFY(isColour(c.at(5, 5), Qt::green));
}

void ManipulationItemTest::joinAtOriginDrawsTheSecondPieceAbove()
{
    ProductCase c;
    c.cartoons.add("A", rectPolygon(0, 0, 100, 100), Red);
    c.cartoons.add("B", rectPolygon(0, 0, 40, 40), Blue);
    c.manipulation.addJoinAction(c.selector(), namedMorphology("B"));
    c.showRoot();
    QVERIFY(isColour(c.at(20, 20), Blue));
    QVERIFY(isColour(c.at(70, 70), Red));
}

void ManipulationItemTest::joinPlacesTheSecondPieceByItsFormula()
{
    ProductCase c;
    c.cartoons.add("A", rectPolygon(0, 0, 100, 100), Red);
    c.cartoons.add("B", rectPolygon(0, 0, 40, 20), Blue);
    JoinAction* join = c.manipulation.addJoinAction(c.selector(), namedMorphology("B"));
    join->setVect(QPointF(200, 50));
    join->setRot(M_PI / 2);
    ManipulationItem* item = c.showRoot();

    // (x, y) of the second piece ends at (200 - y, 50 + x).
    QGraphicsItem* second = nullptr;
    for (QGraphicsItem* found : c.scene.items()) {
        auto* path = dynamic_cast<QGraphicsPathItem*>(found);
        if (path && path->brush().color() == Blue)
            second = path;
    }
    QVERIFY(second);
    const QPointF mapped = second->mapToItem(item, QPointF(30, 10));
    QVERIFY(qAbs(mapped.x() - 190) < 1e-9 && qAbs(mapped.y() - 80) < 1e-9);
    QVERIFY(isColour(c.at(190, 80), Blue));
    QVERIFY(isColour(c.at(30, 10), Red));
    QVERIFY(isEmpty(c.at(230, 80)));
}

void ManipulationItemTest::irradiationAfterJoinMarksTheGroupRectangle()
{
    ProductCase c;
    c.cartoons.add("A", rectPolygon(0, 0, 100, 100), Red);
    c.cartoons.add("B", rectPolygon(0, 0, 40, 40), Blue);
    JoinAction* join = c.manipulation.addJoinAction(c.selector(), namedMorphology("B"));
    join->setVect(QPointF(200, 0));
    IrradiationAction* irradiation = c.manipulation.addIrradiationAction(join);
    // The group spans (0, 0) to (240, 100); the polygon reaches past it.
    setArea(irradiation, rectPolygon(90, 40, 200, 20));
    c.showRoot();

    const QColor mark(255, 254, 2, 150);
    QVERIFY(isColour(c.at(150, 50), mark)); // no material, inside the group
    QVERIFY(isColour(c.at(235, 50), mark));
    QVERIFY(isEmpty(c.at(260, 50))); // outside the group
    QVERIFY(isEmpty(c.at(150, 20))); // outside the polygon
    const QColor onRed = c.at(95, 50);
    QVERIFY(onRed.alpha() == 255 && onRed.green() > 100); // red with yellow laid over it
}

void ManipulationItemTest::relocateWithoutPolygonShowsTheWholePiece()
{
    ProductCase c;
    c.cartoons.add("A", rectPolygon(0, 0, 100, 100), Red);
    RelocateAction* relocate = c.manipulation.addRelocateAction(c.selector());
    relocate->setVect(QPointF(300, 0));
    c.showRoot();
    QVERIFY(isColour(c.at(10, 10), Red));
    QVERIFY(isColour(c.at(90, 90), Red));
    QVERIFY(isEmpty(c.at(350, 50)));
}

void ManipulationItemTest::reversedRelocateMirrorsTheGraftInPlace()
{
    ProductCase c;
    c.cartoons.add("A", Triangle, Red);
    RelocateAction* relocate = c.manipulation.addRelocateAction(c.selector());
    setArea(relocate, QPolygonF{QPointF(0, 0), QPointF(40, 0), QPointF(0, 40)});
    relocate->setVect(QPointF(300, 0));
    relocate->setRot(M_PI / 2);
    relocate->setReversed(true);
    c.showRoot();

    // The graft is turned a quarter, (x, y) -> (-y, x), then mirrored about
    // the middle of the rectangle its group reports, the graft's own (0, 0,
    // 40, 40): x -> 40 - x; then moved by (300, 0). So (x, y) -> (340 + y, x):
    // (5, 30) lands at (370, 5). Unmirrored it would land at (270, 5).
    QVERIFY(isColour(c.at(370, 5), Red));
    QVERIFY(isEmpty(c.at(270, 5)));
    // The rest has a hole where the graft was.
    QVERIFY(isEmpty(c.at(5, 5)));
    QVERIFY(isColour(c.at(10, 60), Red));
}

void ManipulationItemTest::reversedGraftShowsItsBoneImagesHalfTransparent()
{
    ProductCase c;
    c.cartoons.add("A", rectPolygon(0, 0, 100, 100), Red, QRectF(0, 0, 100, 100));
    RelocateAction* relocate = c.manipulation.addRelocateAction(c.selector());
    setArea(relocate, rectPolygon(0, 0, 50, 50));
    relocate->setVect(QPointF(200, 0));
    relocate->setReversed(true);
    c.showRoot();

    // The rest keeps its opaque bone image; the graft's is half transparent
    // over the red tissue.
    QVERIFY(isColour(c.at(75, 75), Qt::green));
    const QColor graft = c.at(225, 25);
    QCOMPARE(graft.alpha(), 255);
    QVERIFY(graft.red() > 100 && graft.green() > 100);
    // Drawing the graft leaves the shared piece as it was: after a paint of
    // the whole scene, graft included, the rest is opaque again.
    QImage whole(400, 200, QImage::Format_ARGB32);
    whole.fill(Qt::transparent);
    QPainter painter(&whole);
    c.scene.render(&painter);
    painter.end();
    QVERIFY(isColour(c.at(75, 75), Qt::green));
}

void ManipulationItemTest::nestedRelocatesBuildEachCartoonOnce()
{
    ProductCase c;
    c.cartoons.add("A", rectPolygon(0, 0, 100, 100), Red);
    RelocateAction* first = c.manipulation.addRelocateAction(c.selector());
    setArea(first, rectPolygon(0, 0, 50, 50));
    first->setVect(QPointF(200, 0));
    RelocateAction* second = c.manipulation.addRelocateAction(first);
    setArea(second, rectPolygon(200, 0, 50, 50));
    second->setVect(QPointF(0, 300));
    ManipulationAction* last = second;
    for (int i = 0; i < 6; ++i) // empty relocates: the picture stays
        last = c.manipulation.addRelocateAction(last);
    c.showRoot();

    QCOMPARE(c.cartoons.built(), 1);
    QVERIFY(isEmpty(c.at(25, 25)));
    QVERIFY(isColour(c.at(75, 75), Red));
    QVERIFY(isEmpty(c.at(225, 25)));
    QVERIFY(isColour(c.at(225, 325), Red));
    QVERIFY(isEmpty(c.at(25, 325)));
}

// Each relocate takes the corner square off its input and puts it to the right
// of the last graft. The rest shows the whole input again, but the graft's
// square meets none of the grafts moved before it: drawing them there would
// show nothing, and drawing each level's input through both of its copies
// would paint the cartoon 2^12 times.
void ManipulationItemTest::relocateChainDrawsThePieceOncePerLevel()
{
    constexpr int Levels = CountedChain::Levels;
    CountedChain chain(rectPolygon(0, 0, 100, 100), [](RelocateAction* relocate, int i) {
        setArea(relocate, rectPolygon(0, 0, 50, 50));
        relocate->setVect(QPointF(200 * (i + 1), 0));
    });
    const int& paints = chain.paints;
    const QImage drawn = picture(chain.scene);

    // The rest's copy at each level, and the graft's copy down to the cartoon.
    QVERIFY2(paints <= 2 * Levels + 1, qPrintable(QString::number(paints)));
    // The L-shaped rest, and the corner square only as the first graft: the
    // later grafts take a square that is already empty.
    const auto at = [&](qreal x, qreal y) { return drawn.pixelColor(int(2 * x), int(2 * y)); };
    QVERIFY(isEmpty(at(25, 25)));
    QVERIFY(isColour(at(75, 25), Red));
    QVERIFY(isColour(at(25, 75), Red));
    QVERIFY(isColour(at(225, 25), Red));
    QVERIFY(isEmpty(at(425, 25)));
}

// A chain of relocates that turn, mirror and overlap their grafts, and cut
// across the bone image and the earlier grafts' dotted outlines. Its first
// level's copies draw the cartoon item by item, the later ones a picture of
// the level below: resampling may soften edges, and only edges. The expected
// picture was drawn item by item at every level.
void ManipulationItemTest::relocateChainLooksAsDrawnItemByItem()
{
    ProductCase c;
    c.cartoons.add("A", Triangle, Red, QRectF(10, 10, 30, 30));
    ManipulationAction* last = c.selector();
    for (int i = 0; i < 6; ++i) {
        RelocateAction* relocate = c.manipulation.addRelocateAction(last);
        setArea(relocate, rectPolygon(5 + 7 * i, 5 + 3 * i, 40, 30));
        relocate->setVect(QPointF(25 + 5 * i, 10 * i - 20));
        relocate->setRot(0.3 * (i % 3));
        relocate->setReversed(i % 2 == 0);
        last = relocate;
    }
    c.show(last);
    const QImage drawn = picture(c.scene).convertToFormat(QImage::Format_ARGB32);
    const QImage expected = QImage(QStringLiteral(TESSORA_TEST_DATA "/relocate-chain.png"))
                                .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(drawn.size(), expected.size());
    int strong = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb a = drawn.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            if (!differBy(a, b, 26))
                continue;
            QVERIFY2(nearEdge(drawn, x, y) || nearEdge(expected, x, y),
                     qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            strong += differBy(a, b, 64);
        }
    QVERIFY2(strong * 200 <= drawn.width() * drawn.height(), qPrintable(QString::number(strong)));
}

// Grafts that overlap every graft before them and are mirrored: clips hide
// little, and a level that drew its input through both copies, item by item,
// would paint the cartoon thousands of times.
void ManipulationItemTest::overlappingRelocateChainPaintsTheCartoonAFewTimes()
{
    constexpr int Levels = CountedChain::Levels;
    CountedChain chain(Triangle, [](RelocateAction* relocate, int i) {
        setArea(relocate, rectPolygon(-50, -50, 100, 100));
        relocate->setVect(QPointF(30, 10 * i));
        relocate->setReversed(true);
    });
    const int& paints = chain.paints;
    const QImage drawn = picture(chain.scene);
    QVERIFY2(paints <= 2 * Levels, qPrintable(QString::number(paints)));
    // Below the relocated squares the rest keeps the cartoon.
    const QPointF corner = chain.scene.itemsBoundingRect().topLeft();
    QVERIFY(isColour(drawn.pixelColor(2 * (5 - corner.x()), 2 * (90 - corner.y())), Red));
}

void ManipulationItemTest::deepReverseChainsShowTheirParity_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("sameAs");
    QTest::newRow("even") << 3000 << 2;
    QTest::newRow("odd") << 3001 << 1;
}

// Reversing twice gives the piece back: thousands of reverses draw what one or
// two draw, bone images included, without walking thousands of nested levels
// for every item.
void ManipulationItemTest::deepReverseChainsShowTheirParity()
{
    QFETCH(int, depth);
    QFETCH(int, sameAs);
    ProductCase c;
    c.cartoons.add("A", Triangle, Red, QRectF(10, 10, 20, 20));
    QList<ManipulationAction*> chain{c.selector()};
    for (int i = 0; i < depth; ++i)
        chain.append(c.manipulation.addReverseAction(chain.last()));

    c.show(chain.at(sameAs));
    const QImage expected = picture(c.scene);
    c.show(chain.last());
    QCOMPARE(picture(c.scene), expected);
    QCOMPARE(boneImages(c.scene).first()->opacity(), sameAs % 2 ? 0.5 : 1.0);
}

void ManipulationItemTest::missingInputGivesAnEmptyPiece()
{
    Manipulation manipulation(nullptr, nullptr);
    ManipulationAction* selector = manipulation.rootAction();
    CropAction* crop = manipulation.addCropAction(selector);
    ReverseAction* reverse = manipulation.addReverseAction(crop);
    // A damaged file can leave an input missing.
    crop->replaceFromAction(selector, nullptr);
    FixtureCartoons cartoons;
    ManipulationItem item(reverse, cartoons.builder());
    QVERIFY(item.boundingRect().isEmpty());
    QCOMPARE(cartoons.built(), 0);
}

TESSORA_TEST_MAIN(ManipulationItemTest)
#include "ManipulationItemTest.moc"
