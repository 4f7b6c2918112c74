#pragma once

#include "ImageExport.h"
#include "SceneImage.h"

#include <QStringList>
#include <memory>

namespace Tessora {

class DB;
class DBElement;
class ReadAhead;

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

    void expect(const QList<int>& ids) override;
    // False for a missing element and for one that holds what no picture
    // can (see GeometryLimits), with the reason.
    bool load(int id, QString* error) override;
    bool draw(const QString& ending, const QString& fileName, QString* error) override;
    bool drawsImages() const override { return true; }
    QImage drawImage(const QString& ending, const QString& fileName, QString* error) override;
    bool writeImage(const QImage& image, const QString& fileName, QString* error) const override;

    // The resolution of raster pictures (see renderSceneToFile).
    void setDpi(int dpi) { m_dpi = dpi; }
    // "FILE: what" for every picture the size limits drew at a lower
    // resolution than asked for.
    const QStringList& notes() const { return m_notes; }

    // Loads the element and draws one picture of it; *leftOut tells a
    // failure to load from one to draw.
    static bool drawOne(DB* db, ImageExport::Kind kind, int id, const QString& ending,
                        const QString& fileName, QString* error, int dpi = DefaultImageDpi,
                        QStringList* notes = nullptr, bool* leftOut = nullptr);

private:
    // Draws into the file, or into image when given.
    bool drawPicture(const QString& ending, const QString& fileName, QString* error, QImage* image);

    DB* m_db;
    ImageExport::Kind m_kind;
    std::unique_ptr<ReadAhead> m_readAhead;
    std::unique_ptr<DBElement> m_element;
    int m_dpi = DefaultImageDpi;
    QStringList m_notes;
};

} // namespace Tessora
