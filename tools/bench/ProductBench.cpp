#include "ProductBench.h"

#include "ActionTreeEditing.h"
#include "Catalogue.h"
#include "DB.h"
#include "JoinAction.h"
#include "Joint.h"
#include "Link.h"
#include "Manipulation.h"
#include "ManipulationItem.h"
#include "Morphology.h"
#include "MorphologyAction.h"
#include "RelocateAction.h"
#include "Timing.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSqlQuery>
#include <memory>

namespace Tessora::Bench {

namespace {

using Kind = ManipulationAction::Kind;

constexpr double RelocateChainTarget = 12;
// Drawing a chain of twelve relocates: each level draws its input twice, and
// that must not double the cost of the picture at every level.
constexpr double DrawnRelocateChainTarget = 16;
// Ten times deeper may cost at most fifteen times as much: linear in depth.
constexpr double DeepChainTarget = 15;
constexpr int ShallowChain = 400;
constexpr int DeepChain = 4000;
constexpr int LargeLimbLinks = 40;
// Clipping a cartoon once should cost about as much as drawing it.
constexpr double LargeLimbTarget = 3;

// The smallest limb of the library: clipping a cartoon's outline
// grows steeply with its links, and that cost is the same for every kind.
std::unique_ptr<Morphology> startingMorphology(DB* db)
{
    std::unique_ptr<QSqlQuery> query(db->exec(
        QStringLiteral("SELECT Joint.Morphology FROM Link JOIN Joint ON Link.FromJoint = Joint.Id "
                       "GROUP BY Joint.Morphology ORDER BY COUNT(*), Joint.Morphology "
                       "LIMIT 1")));
    if (!query->next())
        return std::make_unique<Morphology>();
    return std::make_unique<Morphology>(query->value(0).toInt(), db);
}

// A manipulation starting from a copy of start, with `kind` added after the
// selector `count` times (0 leaves the selector alone). Relocates move their
// square and mirror it, so every level draws something of its own.
std::unique_ptr<Manipulation> productOf(const Morphology& start, Kind kind, int count)
{
    auto manipulation = std::make_unique<Manipulation>(nullptr, start.category());
    auto* selector = static_cast<MorphologyAction*>(manipulation->rootAction());
    selector->setMorphology(new Morphology(start, true));
    ManipulationAction* last = selector;
    for (int i = 0; i < count; ++i) {
        if (kind == Kind::Join) {
            last = manipulation->addJoinAction(last, new Morphology(start, true));
            continue;
        }
        last = addActionAfter(*manipulation, kind, last, nullptr);
        if (kind == Kind::Relocate) {
            auto* relocate = static_cast<RelocateAction*>(last);
            relocate->setVect(QPointF(30, 10 * i));
            relocate->setReversed(true);
        }
    }
    return manipulation;
}

// A salamander limb of `links` segments in a gentle zigzag: upper, middle and
// hand segments in turn.
std::unique_ptr<Morphology> largeLimb(int links)
{
    auto limb = std::make_unique<Morphology>(Catalogue::category(1));
    Joint* last = limb->addJoint();
    for (int i = 0; i < links; ++i) {
        const int type = 1 + i % 3;
        last = last->connectTo(Catalogue::linkType(type), limb->addJoint(), 60, i % 2 ? 0.2 : -0.2,
                               true, false, false, Catalogue::defaultNumBones(type))
                   ->toJoint();
    }
    return limb;
}

// Builds the item and paints it at 1:1, as a view shows it.
void drawOnce(QGraphicsItem* item)
{
    QGraphicsScene scene;
    scene.addItem(item);
    const QRectF r = scene.itemsBoundingRect();
    QImage image(qMax(1, int(r.width())), qMax(1, int(r.height())),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    scene.render(&painter, QRectF(image.rect()), r);
}

// A chain's time against its reference, held to a ratio of at most limit
// (none when 0).
Figure chainFigure(const QString& name, const MedianPair& times, double limit = 0)
{
    Figure figure{name, times.value, QStringLiteral("ms"), times.reference};
    if (limit > 0) {
        figure.target = Figure::Target::RatioAtMost;
        figure.limit = limit;
    }
    return figure;
}

} // namespace

QList<Figure> productFigures(DB* db)
{
    const std::unique_ptr<Morphology> start = startingMorphology(db);
    const CartoonBuilder cartoons = morphologyCartoons();
    QList<Figure> figures;
    const struct
    {
        const char* name;
        Kind kind;
    } kinds[] = {{"morphology", Kind::Morphology},
                 {"remove", Kind::Remove},
                 {"crop", Kind::Crop},
                 {"join", Kind::Join},
                 {"irradiation", Kind::Irradiation},
                 {"reverse", Kind::Reverse},
                 {"relocate", Kind::Relocate}};
    for (const auto& [name, kind] : kinds) {
        const std::unique_ptr<Manipulation> manipulation =
            productOf(*start, kind, kind == Kind::Morphology ? 0 : 1);
        const MedianPair times =
            medianPairMs([&] { ManipulationItem item(manipulation->rootAction(), cartoons); },
                         [&] { delete cartoons(start.get()); });
        figures.append({QStringLiteral("product.%1").arg(QString::fromLatin1(name)), times.value,
                        QStringLiteral("ms"), times.reference});
    }
    // A crop of a long limb, drawn, against drawing the limb's cartoon.
    const std::unique_ptr<Morphology> limb = largeLimb(LargeLimbLinks);
    const std::unique_ptr<Manipulation> crop = productOf(*limb, Kind::Crop, 1);
    const MedianPair large =
        medianPairMs([&] { drawOnce(new ManipulationItem(crop->rootAction(), cartoons)); },
                     [&] { drawOnce(cartoons(limb.get())); });
    figures.append({QStringLiteral("product.large-limb"), large.value, QStringLiteral("ms"),
                    large.reference, Figure::Target::RatioAtMost, LargeLimbTarget});

    const std::unique_ptr<Manipulation> single = productOf(*start, Kind::Relocate, 1);
    for (int depth : {1, 2, 4, 8}) {
        const std::unique_ptr<Manipulation> chain = productOf(*start, Kind::Relocate, depth);
        const MedianPair times =
            medianPairMs([&] { ManipulationItem item(chain->rootAction(), cartoons); },
                         [&] { ManipulationItem item(single->rootAction(), cartoons); });
        figures.append(chainFigure(QStringLiteral("product.relocate-%1").arg(depth), times,
                                   depth == 8 ? RelocateChainTarget : 0));
    }

    // Built and painted: each relocate draws its input as the rest and as the graft.
    const auto drawn = [&](const Manipulation& manipulation) {
        return [&] { drawOnce(new ManipulationItem(manipulation.rootAction(), cartoons)); };
    };
    for (int depth : {1, 4, 8, 12}) {
        const std::unique_ptr<Manipulation> chain = productOf(*start, Kind::Relocate, depth);
        const MedianPair times = medianPairMs(drawn(*chain), drawn(*single));
        figures.append(chainFigure(QStringLiteral("product.draw-relocate-%1").arg(depth), times,
                                   depth == 12 ? DrawnRelocateChainTarget : 0));
    }

    // A long chain of reverses, built and painted, against one a tenth as deep.
    const std::unique_ptr<Manipulation> shallow = productOf(*start, Kind::Reverse, ShallowChain);
    const std::unique_ptr<Manipulation> deep = productOf(*start, Kind::Reverse, DeepChain);
    const MedianPair shallowTimes = medianPairMs(drawn(*shallow), drawn(*shallow));
    figures.append(chainFigure(QStringLiteral("product.deep-%1").arg(ShallowChain), shallowTimes));
    const MedianPair deepTimes = medianPairMs(drawn(*deep), drawn(*shallow));
    figures.append(
        chainFigure(QStringLiteral("product.deep-%1").arg(DeepChain), deepTimes, DeepChainTarget));
    return figures;
}

} // namespace Tessora::Bench
