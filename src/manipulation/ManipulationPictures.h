#pragma once

#include "ImageExport.h"

#include <memory>

namespace Tessora {

class DB;
class Manipulation;

// Draws a manipulation's pictures into image files as its dialog shows them:
// "graph", the action tree of the graph editor, and "cart", the piece of limb
// it produces. The format follows the file's suffix (see renderSceneToFile).
class ManipulationPictures : public ImageExport::Drawer
{
public:
    explicit ManipulationPictures(DB* db);
    ~ManipulationPictures() override;

    bool load(int id, QString* error) override;
    bool draw(const QString& ending, const QString& fileName, QString* error) override;

private:
    DB* m_db;
    std::unique_ptr<Manipulation> m_manipulation;
};

} // namespace Tessora
