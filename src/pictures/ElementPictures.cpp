#include "ElementPictures.h"

#include "DB.h"
#include "Manipulation.h"
#include "ManipulationGraphView.h"
#include "ManipulationView.h"
#include "MorphoGraphView.h"
#include "Morphology.h"
#include "MorphologyView.h"
#include "SceneImage.h"

#include <QCoreApplication>
#include <QGraphicsScene>
#include <QPainter>

namespace Tessora {

namespace {

// What a picture is done with once its scene is built: written to a file,
// or drawn into an image.
using SceneUse = std::function<bool(QGraphicsScene*)>;

bool drawMorphologyGraph(DBElement* element, const SceneUse& use)
{
    MorphoGraphView view(static_cast<Morphology*>(element), nullptr);
    return use(view.scene());
}

bool drawMorphologyCartoon(DBElement* element, const SceneUse& use)
{
    MorphologyView view(static_cast<Morphology*>(element), nullptr);
    return use(view.scene());
}

bool drawManipulationGraph(DBElement* element, const SceneUse& use)
{
    QGraphicsScene scene;
    drawActionGraph(&scene, static_cast<Manipulation*>(element)->rootAction());
    return use(&scene);
}

bool drawManipulationProduct(DBElement* element, const SceneUse& use)
{
    ManipulationView view(static_cast<Manipulation*>(element), nullptr);
    return use(view.scene());
}

// The scene as renderSceneToFile draws it into a raster file: at the size
// the image limits allow, upright, cropped to the drawing.
QImage sceneImage(QGraphicsScene* scene, bool transparent, QString* error)
{
    const QRectF drawing = scene->itemsBoundingRect();
    const QSize size = sceneImageSize(drawing.size());
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        *error = QCoreApplication::translate("SceneImage",
                                             "Not enough memory for an image of %1 x %2 pixels.")
                     .arg(size.width())
                     .arg(size.height());
        return image;
    }
    const QRgb ground = transparent ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 255);
    image.fill(QColor::fromRgba(ground));
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.translate(0, image.height());
    painter.scale(1, -1);
    scene->render(&painter, QRectF(image.rect()), drawing, Qt::KeepAspectRatio);
    painter.end();
    trimBorder(image, ground);
    return image;
}

// What differs between the kinds, indexed by ImageExport::Kind.
struct KindPictures
{
    const char* table;
    const char* missing;
    std::unique_ptr<DBElement> (*load)(int id, DB* db);
    bool (*graph)(DBElement* element, const SceneUse& use);
    bool (*cartoon)(DBElement* element, const SceneUse& use);
};

const KindPictures Kinds[] = {
    {"Morphology", QT_TRANSLATE_NOOP("ElementPictures", "No morphology with Id %1."),
     [](int id, DB* db) -> std::unique_ptr<DBElement> {
         return std::make_unique<Morphology>(id, db);
     },
     drawMorphologyGraph, drawMorphologyCartoon},
    {"Manipulation", QT_TRANSLATE_NOOP("ElementPictures", "No manipulation with Id %1."),
     [](int id, DB* db) -> std::unique_ptr<DBElement> {
         return std::make_unique<Manipulation>(id, db);
     },
     drawManipulationGraph, drawManipulationProduct},
};

const KindPictures& kindPictures(ImageExport::Kind kind)
{
    return Kinds[int(kind)];
}

} // namespace

ElementPictures::ElementPictures(DB* db, ImageExport::Kind kind) : m_db(db), m_kind(kind) {}

ElementPictures::~ElementPictures() = default;

bool ElementPictures::load(int id, QString* error)
{
    const KindPictures& kind = kindPictures(m_kind);
    m_element.reset();
    if (!m_db->exists(QLatin1String(kind.table), QStringLiteral("Id"), id)) {
        *error = QCoreApplication::translate("ElementPictures", kind.missing).arg(id);
        return false;
    }
    m_element = kind.load(id, m_db);
    return true;
}

bool ElementPictures::draw(const QString& ending, const QString& fileName, QString* error)
{
    return drawScene(
        ending, [&](QGraphicsScene* scene) { return renderSceneToFile(scene, fileName, error); });
}

QImage ElementPictures::drawImage(const QString& ending, bool transparent, QString* error)
{
    QImage image;
    drawScene(ending, [&](QGraphicsScene* scene) {
        image = sceneImage(scene, transparent, error);
        return !image.isNull();
    });
    return image;
}

bool ElementPictures::drawScene(const QString& ending,
                                const std::function<bool(QGraphicsScene*)>& use)
{
    const KindPictures& kind = kindPictures(m_kind);
    const auto drawPicture = ending == QLatin1String("graph") ? kind.graph : kind.cartoon;
    return drawPicture(m_element.get(), use);
}

bool ElementPictures::drawOne(DB* db, ImageExport::Kind kind, int id, const QString& ending,
                              const QString& fileName, QString* error)
{
    ElementPictures pictures(db, kind);
    return pictures.load(id, error) && pictures.draw(ending, fileName, error);
}

} // namespace Tessora
