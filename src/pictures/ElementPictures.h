#pragma once

#include "ImageExport.h"

#include <functional>
#include <memory>

class QGraphicsScene;

namespace Tessora {

class DB;
class DBElement;

// Draws an element's two pictures into image files as its dialog shows them:
// "graph", the graph editor's picture (a morphology's graph, a
// manipulation's action tree), and "cart", the cartoon (a morphology's, or the
// piece of limb a manipulation produces). The format follows the file's
// suffix (see renderSceneToFile).
class ElementPictures : public ImageExport::Drawer
{
public:
    ElementPictures(DB* db, ImageExport::Kind kind);
    ~ElementPictures() override;

    bool load(int id, QString* error) override;
    bool draw(const QString& ending, const QString& fileName, QString* error) override;
    bool drawsImages() const override { return true; }
    QImage drawImage(const QString& ending, bool transparent, QString* error) override;

    // Loads the element and draws one picture of it.
    static bool drawOne(DB* db, ImageExport::Kind kind, int id, const QString& ending,
                        const QString& fileName, QString* error);

private:
    // Builds the scene of one picture and hands it to use.
    bool drawScene(const QString& ending, const std::function<bool(QGraphicsScene*)>& use);

    DB* m_db;
    ImageExport::Kind m_kind;
    std::unique_ptr<DBElement> m_element;
};

} // namespace Tessora
