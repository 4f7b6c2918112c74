#include "ImageExport.h"

#include "Catalogue.h"
#include "Category.h"
#include "DB.h"
#include "ElementPictures.h"
#include "ModelFixture.h"
#include "Morphology.h"
#include "SceneImage.h"
#include "ScriptedPrompt.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <memory>

using namespace Tessora;
using Element = ImageExport::Element;
using Kind = ImageExport::Kind;

namespace {

Element element(int id, const QString& name, Kind kind = Kind::Morphologies)
{
    return {kind, id, QStringLiteral("Salamander"), name, QString(), false};
}

// Draws every picture except those it was told to fail, remembering what it
// was asked for.
class FakeDrawer : public ImageExport::Drawer
{
public:
    bool load(int id, QString* error) override
    {
        loaded.append(id);
        m_id = id;
        if (id == unloadable)
            *error = QStringLiteral("gone");
        return id != unloadable;
    }
    bool draw(const QString& ending, const QString& fileName, QString* error) override
    {
        drawn.append(QFileInfo(fileName).fileName());
        if (m_id == failingId && ending == failingEnding) {
            *error = QStringLiteral("disk full");
            return false;
        }
        return true;
    }

    int unloadable = -1;
    int failingId = -1;
    QString failingEnding;
    QList<int> loaded;
    QStringList drawn;

private:
    int m_id = 0;
};

// Draws every picture into an image of its own size (graph 3 x 2, cartoon
// 2 x 3) except the one it was told to fail, and writes them as a picture
// file is written; never draws into a file itself.
class FakeImageDrawer : public FakeDrawer
{
public:
    bool drawsImages() const override { return true; }
    QImage drawImage(const QString& ending, const QString&, QString* error) override
    {
        if (loaded.last() == failingId && ending == failingEnding) {
            *error = QStringLiteral("too large");
            return QImage();
        }
        QImage image(ending == QLatin1String("graph") ? QSize(3, 2) : QSize(2, 3),
                     QImage::Format_ARGB32);
        image.fill(Qt::red);
        return image;
    }
    bool writeImage(const QImage& image, const QString& fileName, QString* error) const override
    {
        return writeSceneImage(image, fileName, error);
    }
};

} // namespace

// File names, the order of an export, failures and Abort, without any window.
class ImageExportTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { Catalogue::clearCatalogue(); }

    void plainNameReplacesNonWordCharacters_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks") << "Salamander"
                                << "Wild Type 2"
                                << "Salamander_Wild_Type_2";
        QTest::newRow("punctuation") << "Salamander"
                                     << "Arm-1 (left), 5'"
                                     << "Salamander_Arm_1__left___5_";
        QTest::newRow("underscores kept") << "Frog"
                                          << "fore_limb"
                                          << "Frog_fore_limb";
        QTest::newRow("letters of any script kept") << "Frog"
                                                    << "Côté β"
                                                    << "Frog_Côté_β";
        QTest::newRow("category kept as it is") << "Sala mander"
                                                << "a.b"
                                                << "Sala mander_a_b";
        QTest::newRow("path separators") << "Frog"
                                         << "../x\\y"
                                         << "Frog____x_y";
        // Categories come from the library too: never a path out of the
        // folder, a hidden file or a name split by a line break.
        QTest::newRow("category climbing out") << "../escaped"
                                               << "Arm"
                                               << "_._escaped_Arm";
        QTest::newRow("category with separators") << "a/b\\c"
                                                  << "Arm"
                                                  << "a_b_c_Arm";
        QTest::newRow("category with a line break") << "Sala\nmander\t"
                                                    << "Arm"
                                                    << "Sala_mander__Arm";
        QTest::newRow("hidden category") << ".hidden"
                                         << "Arm"
                                         << "_hidden_Arm";
    }
    void plainNameReplacesNonWordCharacters()
    {
        QFETCH(QString, category);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(ImageExport::plainFileBase(category, name), expected);
    }

    // The first element keeps its name; later ones that would write the same
    // file get their Id, and a counter when even that is taken.
    void laterCollisionsTakeTheirId()
    {
        QList<Element> elements{element(5, "Arm 1"),
                                element(3, "Arm-1"),
                                element(9, "ARM_1"),
                                element(4, "Leg"),
                                element(7, "Arm_1_3"),
                                element(8, "Arm.1"),
                                element(6, "Leg", Kind::Manipulations),
                                element(3, "Arm 1", Kind::Manipulations)};
        ImageExport::assignFileNames(elements);
        QStringList bases;
        QList<bool> renamed;
        for (const Element& e : elements) {
            bases << e.fileBase;
            renamed << e.renamed;
        }
        QCOMPARE(bases, (QStringList{"Salamander_Arm_1", "Salamander_Arm_1_3", "Salamander_ARM_1_9",
                                     "Salamander_Leg", "Salamander_Arm_1_3_7", "Salamander_Arm_1_8",
                                     "Salamander_Leg_6", "Salamander_Arm_1_3_2"}));
        QCOMPARE(renamed, (QList<bool>{false, true, true, false, true, true, true, true}));
    }

    // A picture that cannot be written is listed with its reason, an element
    // that does not load is left out whole; the export goes on and counts
    // what it wrote.
    void failuresAreListedAndTheRestWritten()
    {
        QList<Element> elements{element(1, "a"), element(2, "b"), element(3, "c")};
        ImageExport::assignFileNames(elements);
        FakeDrawer drawer;
        drawer.failingId = 2;
        drawer.failingEnding = QStringLiteral("cart");
        drawer.unloadable = 3;
        const QString folder = QStringLiteral("/out");
        const ImageExport::Report report =
            ImageExport::run(elements, folder, QStringLiteral("png"), {&drawer}, nullptr);
        QCOMPARE(report.written, 3);
        QCOMPARE(report.elementsDone, 3);
        QVERIFY(!report.aborted);
        QCOMPARE(drawer.loaded, (QList<int>{1, 2, 3}));
        QCOMPARE(drawer.drawn, (QStringList{"Salamander_a.graph.png", "Salamander_a.cart.png",
                                            "Salamander_b.graph.png", "Salamander_b.cart.png"}));
        QCOMPARE(report.failures.size(), 1);
        const QString path = QDir::toNativeSeparators(QStringLiteral("/out/Salamander_%1"));
        QCOMPARE(report.failures.at(0).fileName, path.arg("b.cart.png"));
        QCOMPARE(report.failures.at(0).error, QStringLiteral("disk full"));
        QCOMPARE(report.leftOut.size(), 1);
        QCOMPARE(report.leftOut.at(0).element.id, 3);
        QCOMPARE(report.leftOut.at(0).reason, QStringLiteral("gone"));
    }

    // Images are encoded beside the drawing of the next picture, yet every
    // outcome is listed in the order of the pictures: a picture that could
    // not be drawn, then one that could not be written. Vector drawings are
    // drawn into their files as before.
    void encodedImagesKeepTheirOrder_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("png") << "png";
        QTest::newRow("tif") << "tif";
    }

    void encodedImagesKeepTheirOrder()
    {
        QFETCH(QString, format);
        QTemporaryDir dir;
        QList<Element> elements{element(1, "a"), element(2, "b"), element(3, "c")};
        ImageExport::assignFileNames(elements);
        FakeImageDrawer drawer;
        drawer.failingId = 2;
        drawer.failingEnding = QStringLiteral("cart");
        // A folder where c's graph should go: that picture cannot be written.
        QVERIFY(QDir(dir.path()).mkdir("Salamander_c.graph." + format));
        const ImageExport::Report report =
            ImageExport::run(elements, dir.path(), format, {&drawer}, nullptr);
        QCOMPARE(report.written, 4);
        QCOMPARE(report.elementsDone, 3);
        QVERIFY(drawer.drawn.isEmpty());
        QCOMPARE(report.failures.size(), 2);
        const QString path = QDir::toNativeSeparators(dir.filePath("Salamander_%1." + format));
        QCOMPARE(report.failures.at(0).fileName, path.arg("b.cart"));
        QCOMPARE(report.failures.at(0).error, QStringLiteral("too large"));
        QCOMPARE(report.failures.at(1).fileName, path.arg("c.graph"));
        QVERIFY(!report.failures.at(1).error.isEmpty());
        QCOMPARE(QImage(dir.filePath("Salamander_a.graph." + format)).size(), QSize(3, 2));
        QCOMPARE(QImage(dir.filePath("Salamander_c.cart." + format)).size(), QSize(2, 3));
        QVERIFY(!QFileInfo::exists(dir.filePath("Salamander_b.cart." + format)));

        QTemporaryDir vectors;
        const ImageExport::Report drawn =
            ImageExport::run(elements, vectors.path(), "svg", {&drawer}, nullptr);
        QCOMPARE(drawer.drawn.size(), 6);
        QCOMPARE(drawn.written, 5);
        QCOMPARE(drawn.failures.size(), 1);
        QCOMPARE(drawn.failures.at(0).error, QStringLiteral("disk full"));
    }

    // Abort stops after the element during which it was pressed.
    void abortStopsAfterTheCurrentElement()
    {
        QList<Element> elements{element(1, "a"), element(2, "b"), element(3, "c"), element(4, "d")};
        ImageExport::assignFileNames(elements);
        FakeDrawer drawer;
        Test::ScriptedPrompt prompt;
        prompt.abortAtProgress = 1;
        const std::unique_ptr<Prompt::Progress> progress =
            prompt.progress(nullptr, QString(), QString(), int(elements.size()));
        const ImageExport::Report report = ImageExport::run(
            elements, QStringLiteral("/out"), QStringLiteral("svg"), {&drawer}, progress.get());
        QVERIFY(report.aborted);
        QCOMPARE(report.elementsDone, 2);
        QCOMPARE(report.written, 4);
        QCOMPARE(drawer.loaded, (QList<int>{1, 2}));
        QCOMPARE(prompt.progressValues, (QList<int>{0, 1}));
        QCOMPARE(drawer.drawn.first(), QStringLiteral("Salamander_a.graph.svg"));
    }

    // The elements of a kind in name order (SQLite's, capitals first), with
    // their categories.
    void elementsInNameOrder()
    {
        QTemporaryDir dir;
        DB db;
        QVERIFY(Test::openLibrary(db, Test::createLibrary(dir)));
        for (const char* name : {"b", "a", "C"})
            delete Test::saveMorphology(&db, QString::fromLatin1(name));
        auto frog = std::make_unique<Morphology>(Catalogue::category(2));
        frog->setName(QStringLiteral("B"));
        QVERIFY(frog->save(&db) > 0);
        QStringList listed;
        for (const Element& e : ImageExport::elements(&db, Kind::Morphologies))
            listed << e.category + "/" + e.name;
        QCOMPARE(listed, (QStringList{"Frog/B", "Salamander/C", "Salamander/a", "Salamander/b"}));
        QVERIFY(ImageExport::elements(&db, Kind::Manipulations).isEmpty());
    }

    // Real pictures: the graph of a linked morphology, and a one-pixel cartoon
    // for a morphology without links.
    void morphologyWithoutLinksGivesOnePixelCartoon()
    {
        QTemporaryDir dir;
        DB db;
        QVERIFY(Test::openLibrary(db, Test::createLibrary(dir)));
        std::unique_ptr<Morphology> arm(Test::saveMorphology(&db, QStringLiteral("Arm")));
        Morphology stump(Catalogue::category(1));
        stump.setName(QStringLiteral("Stump"));
        QVERIFY(stump.save(&db) > 0);
        QList<Element> elements = ImageExport::elements(&db, Kind::Morphologies);
        ImageExport::assignFileNames(elements);
        ElementPictures pictures(&db, Kind::Morphologies);
        const ImageExport::Report report =
            ImageExport::run(elements, dir.path(), QStringLiteral("png"), {&pictures}, nullptr);
        QCOMPARE(report.written, 4);
        QVERIFY(report.failures.isEmpty());
        const QImage stumpCartoon(dir.filePath("Salamander_Stump.cart.png"));
        QCOMPARE(stumpCartoon.size(), QSize(1, 1));
        const QImage armGraph(dir.filePath("Salamander_Arm.graph.png"));
        const QImage armCartoon(dir.filePath("Salamander_Arm.cart.png"));
        QVERIFY(armGraph.width() > 50 && armCartoon.width() > 50);
        QVERIFY(QFileInfo::exists(dir.filePath("Salamander_Stump.graph.png")));
    }

    // An Id that is gone by the time it is drawn is left out.
    void vanishedElementFails()
    {
        QTemporaryDir dir;
        DB db;
        QVERIFY(Test::openLibrary(db, Test::createLibrary(dir)));
        ElementPictures pictures(&db, Kind::Morphologies);
        const ImageExport::Report report = ImageExport::run(
            {element(42, "Gone")}, dir.path(), QStringLiteral("png"), {&pictures}, nullptr);
        QCOMPARE(report.written, 0);
        QVERIFY(report.failures.isEmpty());
        QCOMPARE(report.leftOut.size(), 1);
        QCOMPARE(report.leftOut.at(0).reason, QStringLiteral("No morphology with Id 42."));
    }
};

TESSORA_TEST_MAIN(ImageExportTest)
#include "ImageExportTest.moc"
