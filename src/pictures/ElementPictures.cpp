#include "ElementPictures.h"

#include "DB.h"
#include "GeometryLimits.h"
#include "Manipulation.h"
#include "ManipulationGraphView.h"
#include "ManipulationView.h"
#include "MorphoGraphView.h"
#include "Morphology.h"
#include "MorphologyView.h"
#include "ReadAhead.h"
#include "SceneImage.h"

#include <QCoreApplication>
#include <QGraphicsScene>

namespace Tessora {

namespace {

// Where and how a picture is written: into its file, or, when image is
// given, into that image for writing later.
struct Output
{
    const DB* db;
    const QString& fileName;
    QString* error;
    int dpi;
    QString* note;
    QImage* image;
};

// A scene built from part of an element is not its picture: nothing is
// written when any of its rows could not be read.
bool render(QGraphicsScene* scene, const Output& out)
{
    if (out.db->readFailed()) {
        *out.error = out.db->readFailure();
        return false;
    }
    if (!out.image)
        return renderSceneToFile(scene, out.fileName, out.error, out.dpi, out.note);
    *out.image = renderSceneToImage(scene, out.fileName, out.error, out.dpi, out.note);
    return !out.image->isNull();
}

bool drawMorphologyGraph(DBElement* element, const Output& out)
{
    MorphoGraphView view(static_cast<Morphology*>(element), nullptr);
    return render(view.scene(), out);
}

bool drawMorphologyCartoon(DBElement* element, const Output& out)
{
    MorphologyView view(static_cast<Morphology*>(element), nullptr);
    return render(view.scene(), out);
}

// A manipulation without its root action (a damaged file) has no picture; a
// blank one would pass for a drawing.
bool hasRoot(DBElement* element, QString* error)
{
    if (static_cast<Manipulation*>(element)->rootAction())
        return true;
    *error = QCoreApplication::translate("ElementPictures",
                                         "The manipulation has no root action to draw.");
    return false;
}

bool drawManipulationGraph(DBElement* element, const Output& out)
{
    if (!hasRoot(element, out.error))
        return false;
    QGraphicsScene scene;
    drawActionGraph(&scene, static_cast<Manipulation*>(element)->rootAction());
    return render(&scene, out);
}

bool drawManipulationProduct(DBElement* element, const Output& out)
{
    if (!hasRoot(element, out.error))
        return false;
    ManipulationView view(static_cast<Manipulation*>(element), nullptr);
    return render(view.scene(), out);
}

// What differs between the kinds, indexed by ImageExport::Kind.
struct KindPictures
{
    const char* table;
    const char* missing;
    std::unique_ptr<DBElement> (*load)(int id, DB* db);
    // What the element holds that no picture can.
    QStringList (*impossible)(const DBElement& element);
    bool (*graph)(DBElement* element, const Output& out);
    bool (*cartoon)(DBElement* element, const Output& out);
};

const KindPictures Kinds[] = {
    {"Morphology", QT_TRANSLATE_NOOP("ElementPictures", "No morphology with Id %1."),
     [](int id, DB* db) -> std::unique_ptr<DBElement> {
         return std::make_unique<Morphology>(id, db);
     },
     [](const DBElement& element) {
         return GeometryLimits::problems(static_cast<const Morphology&>(element));
     },
     drawMorphologyGraph, drawMorphologyCartoon},
    {"Manipulation", QT_TRANSLATE_NOOP("ElementPictures", "No manipulation with Id %1."),
     [](int id, DB* db) -> std::unique_ptr<DBElement> {
         return std::make_unique<Manipulation>(id, db);
     },
     [](const DBElement& element) {
         return GeometryLimits::problems(static_cast<const Manipulation&>(element));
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

void ElementPictures::expect(const QList<int>& ids)
{
    m_readAhead.reset();
    if (!ids.isEmpty())
        m_readAhead = std::make_unique<ReadAhead>(m_db,
                                                  m_kind == ImageExport::Kind::Morphologies
                                                      ? ReadAhead::Kind::Morphology
                                                      : ReadAhead::Kind::Manipulation,
                                                  ids);
}

bool ElementPictures::load(int id, QString* error)
{
    const KindPictures& kind = kindPictures(m_kind);
    m_element.reset();
    if (!m_db->exists(QLatin1String(kind.table), QStringLiteral("Id"), id)) {
        *error = QCoreApplication::translate("ElementPictures", kind.missing).arg(id);
        return false;
    }
    std::unique_ptr<DBElement> element = kind.load(id, m_db);
    const QStringList impossible = kind.impossible(*element);
    if (!impossible.isEmpty()) {
        *error = impossible.join(QStringLiteral("; "));
        return false;
    }
    m_element = std::move(element);
    return true;
}

bool ElementPictures::draw(const QString& ending, const QString& fileName, QString* error)
{
    return drawPicture(ending, fileName, error, nullptr);
}

QImage ElementPictures::drawImage(const QString& ending, const QString& fileName, QString* error)
{
    QImage image;
    drawPicture(ending, fileName, error, &image);
    return image;
}

bool ElementPictures::writeImage(const QImage& image, const QString& fileName, QString* error) const
{
    return writeSceneImage(image, fileName, error);
}

bool ElementPictures::drawPicture(const QString& ending, const QString& fileName, QString* error,
                                  QImage* image)
{
    const KindPictures& kind = kindPictures(m_kind);
    const auto draw = ending == QLatin1String("graph") ? kind.graph : kind.cartoon;
    QString note;
    const bool drawn = draw(m_element.get(), {m_db, fileName, error, m_dpi, &note, image});
    if (!note.isEmpty())
        m_notes.append(fileName + QStringLiteral(": ") + note);
    return drawn;
}

bool ElementPictures::drawOne(DB* db, ImageExport::Kind kind, int id, const QString& ending,
                              const QString& fileName, QString* error, int dpi, QStringList* notes,
                              bool* leftOut)
{
    ElementPictures pictures(db, kind);
    pictures.setDpi(dpi);
    const bool loaded = pictures.load(id, error);
    if (leftOut)
        *leftOut = !loaded;
    const bool drawn = loaded && pictures.draw(ending, fileName, error);
    if (notes)
        *notes += pictures.notes();
    return drawn;
}

} // namespace Tessora
