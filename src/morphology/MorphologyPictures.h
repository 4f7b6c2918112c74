#pragma once

#include "ImageExport.h"

#include <memory>

namespace Tessora {

class DB;
class Morphology;

// Draws a morphology's pictures into image files as its dialog shows them:
// "graph", the graph editor's scene, and "cart", the cartoon. The format
// follows the file's suffix (see renderSceneToFile).
class MorphologyPictures : public ImageExport::Drawer
{
public:
    explicit MorphologyPictures(DB* db);
    ~MorphologyPictures() override;

    bool load(int id, QString* error) override;
    bool draw(const QString& ending, const QString& fileName, QString* error) override;

private:
    DB* m_db;
    std::unique_ptr<Morphology> m_morphology;
};

} // namespace Tessora
