#include "MorphologyItem.h"

#include "Catalogue.h"
#include "DB.h"
#include "Joint.h"
#include "Link.h"
#include "Morphology.h"
#include "MorphologyCartoon.h"
#include "Nerve.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QtMath>

using namespace Tessora;

class MorphologyItemTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void emptyMorphologyGivesEmptyItem();
    void picturesLieOnTheirQuads();
    void centringOnBoundsTakesNervesAlong();
    void shapeIsTheOutlineWithItsStroke();
    void bonePicturesAreEmbedded_data();
    void bonePicturesAreEmbedded();

private:
    QTemporaryDir m_dir;
    DB m_db;
};

void MorphologyItemTest::initTestCase()
{
    QCOMPARE(m_db.open(Test::createLibrary(m_dir)), int(DB::Opened));
    Catalogue::loadCatalogue(&m_db);
}

void MorphologyItemTest::cleanupTestCase()
{
    Catalogue::clearCatalogue();
}

void MorphologyItemTest::emptyMorphologyGivesEmptyItem()
{
    Morphology morphology;
    morphology.addJoint();
    const MorphologyItem item(&morphology);
    QVERIFY(item.path().isEmpty());
    QVERIFY(item.boundingRect().isEmpty());
    QVERIFY(item.childItems().isEmpty());
}

// A salamander upper arm pointing up: its tissue carries the bone picture,
// whose corners go to the quad's corners, half transparent when reversed.
void MorphologyItemTest::picturesLieOnTheirQuads()
{
    Morphology morphology;
    Joint* from = morphology.addJoint();
    Link* link = from->connectTo(Catalogue::linkType(1), morphology.addJoint(), 100, M_PI / 2, true,
                                 false, false, 1);
    link->reverse(false);
    const MorphologyItem item(&morphology);
    QGraphicsPathItem* tissue = item.tissueItems().value(link);
    QVERIFY(tissue);
    QCOMPARE(tissue->childItems().size(), 1);
    auto* picture = qgraphicsitem_cast<QGraphicsPixmapItem*>(tissue->childItems().first());
    QVERIFY(picture);
    QVERIFY(!picture->pixmap().isNull());
    QCOMPARE(picture->opacity(), 0.5);
    const QPolygonF quad = MorphologyCartoon(morphology).tissues().first().images.first().quad;
    const QRectF rect = picture->pixmap().rect();
    const QList<QPointF> corners = {rect.topLeft(), rect.topRight(), rect.bottomRight(),
                                    rect.bottomLeft()};
    for (int i = 0; i < 4; ++i) {
        const QPointF mapped = picture->transform().map(corners[i]);
        QVERIFY2(QLineF(mapped, quad[i]).length() < 1e-6, qPrintable(QString::number(i)));
    }
    // The item's outline is the tissue's, where the tissue lies.
    QCOMPARE(item.path().boundingRect(), tissue->path().boundingRect().translated(tissue->pos()));
}

// Two links of different size, the first with a nerve: centring moves both
// tissues and the nerve by the same amount, so that the union of the tissue
// bounds' sizes centred on their positions is centred on the origin.
void MorphologyItemTest::centringOnBoundsTakesNervesAlong()
{
    Morphology morphology;
    Joint* bottom = morphology.addJoint();
    Joint* middle = morphology.addJoint();
    Link* lower = bottom->connectTo(nullptr, middle, 100, M_PI / 2, true, false, false, 0);
    Link* upper =
        middle->connectTo(nullptr, morphology.addJoint(), 30, M_PI / 2, true, false, false, 0);
    lower->addNerve(10, 0);
    MorphologyItem item(&morphology);
    QCOMPARE(item.nerveItems().size(), 1);
    QGraphicsPathItem* nerve = item.nerveItems().first();
    QGraphicsPathItem* tissue = item.tissueItems().value(lower);
    QCOMPARE(nerve->pos(), tissue->pos());
    item.centerOnBounds();
    QCOMPARE(nerve->pos(), tissue->pos());
    QRectF bounds;
    for (const Link* link : {lower, upper}) {
        const QGraphicsPathItem* t = item.tissueItems().value(link);
        const QSizeF size = t->boundingRect().size();
        bounds |= QRectF(t->pos() - QPointF(size.width(), size.height()) / 2, size);
    }
    QVERIFY(QLineF(bounds.center(), QPointF(0, 0)).length() < 1e-9);
    // The links' centres are 65 apart, the lower one below.
    QCOMPARE(item.tissueItems().value(upper)->pos() - tissue->pos(), QPointF(0, 65));
}

namespace {

// The pixels a path fills, 4 to the unit, within rect.
QImage coverage(const QPainterPath& path, const QRectF& rect)
{
    QImage image((rect.size() * 4).toSize(), QImage::Format_Grayscale8);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.scale(4, 4);
    painter.translate(-rect.topLeft());
    painter.fillPath(path, Qt::white);
    return image;
}

} // namespace

// The shape manipulations clip against is the curved outline filled as the
// item fills it (tissues overlapping at the joints, not holes) plus the 2
// unit stroke, up to the flattening of the curves.
void MorphologyItemTest::shapeIsTheOutlineWithItsStroke()
{
    Morphology morphology;
    Joint* elbow = morphology.addJoint();
    for (double angle : {M_PI / 2, -0.3, M_PI + 0.3})
        elbow->connectTo(Catalogue::linkType(1), morphology.addJoint(), 100, angle, true, false,
                         false, 1);
    MorphologyItem item(&morphology);
    QPainterPathStroker stroker(QPen(Qt::black, 2));
    QPainterPath expected = stroker.createStroke(item.path());
    expected.addPath(item.path());
    expected.setFillRule(Qt::WindingFill);

    const QRectF rect = expected.boundingRect().adjusted(-2, -2, 2, 2);
    QCOMPARE(item.shape().boundingRect().toAlignedRect(), expected.boundingRect().toAlignedRect());
    const QImage want = coverage(expected, rect);
    const QImage got = coverage(item.shape(), rect);
    qsizetype filled = 0, differing = 0;
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            filled += qGray(want.pixel(x, y)) > 0;
            differing += want.pixel(x, y) != got.pixel(x, y);
        }
    }
    QVERIFY(filled > 10000);
    QVERIFY2(differing < filled / 200,
             qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(filled)));

    // Moving the tissues moves the shape along.
    const QRectF before = item.shape().boundingRect();
    item.centerOnBounds();
    QVERIFY(item.shape().boundingRect() != before);
    QPainterPath moved = stroker.createStroke(item.path());
    moved.addPath(item.path());
    QCOMPARE(item.shape().boundingRect().toAlignedRect(), moved.boundingRect().toAlignedRect());
}

// Every picture the cartoon names is embedded, upright (taller than wide).
void MorphologyItemTest::bonePicturesAreEmbedded_data()
{
    QTest::addColumn<QString>("resource");
    QTest::newRow("salamander upper") << MorphologyCartoon::boneResource(1, 1);
    QTest::newRow("frog upper") << MorphologyCartoon::boneResource(7, 1);
    for (int bones = 1; bones <= 2; ++bones)
        QTest::addRow("middle %d", bones) << MorphologyCartoon::boneResource(2, bones);
    for (int bones = 1; bones <= 10; ++bones)
        QTest::addRow("salamander palm %d", bones) << MorphologyCartoon::boneResource(3, bones);
    for (int bones = 1; bones <= 6; ++bones)
        QTest::addRow("frog hand %d", bones) << MorphologyCartoon::boneResource(9, bones);
    for (int bones = 1; bones <= 5; ++bones)
        QTest::addRow("frog foot %d", bones) << MorphologyCartoon::boneResource(12, bones);
    for (int bones = 1; bones <= 5; ++bones)
        QTest::addRow("digit %d", bones) << MorphologyCartoon::digitResource(bones);
}

void MorphologyItemTest::bonePicturesAreEmbedded()
{
    QFETCH(QString, resource);
    const QImage image(resource);
    QVERIFY2(!image.isNull(), qPrintable(resource));
    QVERIFY(image.height() > image.width());
    // Transparent around the bones.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

TESSORA_TEST_MAIN(MorphologyItemTest)
#include "MorphologyItemTest.moc"
