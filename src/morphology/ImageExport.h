#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

namespace Tessora {

class DB;
class TaskProgress;

// Writes the pictures of every morphology or manipulation of a library into
// one folder, without any widget: the Tools menu's commands and
// tessora-cli export-images share it and only differ in how they ask and
// report.
//
// Each element gives two files, CATEGORY_NAME.graph.EXT and
// CATEGORY_NAME.cart.EXT, where every character of the name other than a
// letter, digit or underscore becomes "_". Names that differ only in such
// characters (or in letter case, for folders on case-insensitive disks)
// would give the same file: the first element in the export's order keeps
// the name, every later one gets "_" and its Id appended, so that no picture
// overwrites another. A picture that cannot be written is counted and the
// export goes on with the next.
class ImageExport
{
public:
    enum class Kind
    {
        Morphologies,
        Manipulations
    };

    struct Element
    {
        Kind kind = Kind::Morphologies;
        int id = 0;
        QString category;
        QString name;
        // The file name without folder and endings; set by assignFileNames.
        QString fileBase;
        // True when fileBase is not the plain name because it was taken.
        bool renamed = false;
    };

    struct Failure
    {
        QString fileName;
        QString error;
    };

    // An element that could not be loaded for drawing (missing, or damaged
    // beyond what a picture can hold): none of its pictures is written.
    struct LeftOut
    {
        Element element;
        QString reason;
    };

    // Draws the pictures of one kind of element. load() is called once per
    // element, then draw() once per picture ending.
    class Drawer
    {
    public:
        virtual ~Drawer() = default;
        // The Ids load() will be asked for, in this order, so that a drawer
        // may read them ahead in chunks; an empty list ends that.
        virtual void expect(const QList<int>& ids) { Q_UNUSED(ids); }
        virtual bool load(int id, QString* error) = 0;
        // ending: "graph" or "cart".
        virtual bool draw(const QString& ending, const QString& fileName, QString* error) = 0;
        // A drawer that can also draw a raster picture into an image (as
        // draw() would write it to fileName) lets the export encode it on
        // another thread while it draws the next one. A null image, error
        // set, when the picture cannot be drawn.
        virtual bool drawsImages() const { return false; }
        virtual QImage drawImage(const QString& ending, const QString& fileName, QString* error);
        // Writes an image drawImage() drew; runs on another thread.
        virtual bool writeImage(const QImage& image, const QString& fileName, QString* error) const;
    };

    struct Report
    {
        int written = 0;
        QList<Failure> failures;
        QList<LeftOut> leftOut;
        // The elements that were drawn (all of them unless aborted).
        int elementsDone = 0;
        bool aborted = false;
    };

    // The endings of an element's two pictures, in the order they are written.
    static const QStringList& pictureEndings();

    // The elements of a kind in name order, with their category names.
    static QList<Element> elements(DB* db, Kind kind);

    // CATEGORY_NAME with every non-word character of the name made "_"; the
    // category name is kept as it is but for what would make it a path or
    // split it (separators, control characters, a leading dot), made "_".
    static QString plainFileBase(const QString& category, const QString& name);

    // Sets every element's fileBase: its plain name unless an earlier element
    // took that name, then the plain name, "_" and its Id (and a counter, in
    // the unlikely case that is taken too).
    static void assignFileNames(QList<Element>& elements);

    // Draws every element into folder (files named by fileBase, ending and
    // "." + format), in order (an element that does not load is left out),
    // setting the progress to each element's index once it is done and
    // stopping after the element during which the user cancelled. drawers: one
    // per kind, indexed by Kind. Raster pictures of drawers that draw images
    // are encoded on a second thread, one at a time, while the next picture is
    // drawn; outcomes are still counted in order.
    static Report run(const QList<Element>& elements, const QString& folder, const QString& format,
                      const QList<Drawer*>& drawers, TaskProgress* progress);

private:
    // Tells each drawer the Ids of its kind among elements, in order.
    static void expectElements(const QList<Element>& elements, const QList<Drawer*>& drawers);
};

} // namespace Tessora
