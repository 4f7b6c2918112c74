/*
 * Loads one manipulation by id and renders one of its two pictures into a file. load must succeed
 * before draw, which reads the loaded manipulation. The ending "graph" draws the action tree into
 * a scene of its own; any other ending draws the product through a ManipulationView made without a
 * window.
 */
#include "ManipulationPictures.h"

#include "DB.h"
#include "Manipulation.h"
#include "ManipulationGraphView.h"
#include "ManipulationView.h"
#include "SceneImage.h"

#include <QCoreApplication>
#include <QGraphicsScene>

namespace Tessora {

ManipulationPictures::ManipulationPictures(DB* db) : m_db(db) {}

ManipulationPictures::~ManipulationPictures() = default;

bool ManipulationPictures::load(int id, QString* error)
{
    // The old manipulation is dropped first, so a failed load leaves none from an earlier id.
    m_manipulation.reset();
    if (!m_db->exists(QStringLiteral("Manipulation"), QStringLiteral("Id"), id)) {
        *error = QCoreApplication::translate("ManipulationPictures", "No manipulation with Id %1.")
                     .arg(id);
        return false;
    }
    m_manipulation = std::make_unique<Manipulation>(id, m_db);
    return true;
}

bool ManipulationPictures::draw(const QString& ending, const QString& fileName, QString* error)
{
    if (ending == QLatin1String("graph")) {
        QGraphicsScene scene;
        drawActionGraph(&scene, m_manipulation->rootAction());
        return renderSceneToFile(&scene, fileName, error);
    }
    ManipulationView view(m_manipulation.get(), nullptr);
    return renderSceneToFile(view.scene(), fileName, error);
}

} // namespace Tessora
