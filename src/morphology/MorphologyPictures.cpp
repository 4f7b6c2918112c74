#include "MorphologyPictures.h"

#include "DB.h"
#include "MorphoGraphView.h"
#include "Morphology.h"
#include "MorphologyView.h"
#include "SceneImage.h"

#include <QCoreApplication>

namespace Tessora {

MorphologyPictures::MorphologyPictures(DB* db) : m_db(db) {}

MorphologyPictures::~MorphologyPictures() = default;

bool MorphologyPictures::load(int id, QString* error)
{
    m_morphology.reset();
    if (!m_db->exists(QStringLiteral("Morphology"), QStringLiteral("Id"), id)) {
        *error =
            QCoreApplication::translate("MorphologyPictures", "No morphology with Id %1.").arg(id);
        return false;
    }
    m_morphology = std::make_unique<Morphology>(id, m_db);
    return true;
}

bool MorphologyPictures::draw(const QString& ending, const QString& fileName, QString* error)
{
    if (ending == QLatin1String("graph")) {
        MorphoGraphView view(m_morphology.get(), nullptr);
        return renderSceneToFile(view.scene(), fileName, error);
    }
    MorphologyView view(m_morphology.get(), nullptr);
    return renderSceneToFile(view.scene(), fileName, error);
}

} // namespace Tessora
