#include "ImageExport.h"

#include "DB.h"
#include "PictureWriter.h"
#include "prompt/TaskProgress.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <memory>

namespace Tessora {

namespace {

void count(ImageExport::Report& report, const std::optional<PictureWriter::Outcome>& outcome)
{
    if (!outcome)
        return;
    if (outcome->written)
        ++report.written;
    else
        report.failures.append({outcome->fileName, outcome->error});
}

// Draws one picture of the loaded element: a raster image is encoded by the
// writer while the next is drawn; anything else is drawn into its file here,
// after the writer is done, so that outcomes keep the pictures' order.
void drawPicture(ImageExport::Report& report, PictureWriter& writer, ImageExport::Drawer* drawer,
                 const QString& ending, const QString& fileName, bool raster)
{
    QString error;
    if (raster && drawer->drawsImages()) {
        QImage image = drawer->drawImage(ending, fileName, &error);
        if (!image.isNull()) {
            count(report, writer.start(fileName, std::move(image),
                                       [drawer](const QImage& picture, const QString& name,
                                                QString* failure) {
                                           return drawer->writeImage(picture, name, failure);
                                       }));
            return;
        }
        count(report, writer.finish());
    } else {
        count(report, writer.finish());
        if (drawer->draw(ending, fileName, &error)) {
            ++report.written;
            return;
        }
    }
    report.failures.append({fileName, error});
}

QString tableOf(ImageExport::Kind kind)
{
    return kind == ImageExport::Kind::Morphologies ? QStringLiteral("Morphology")
                                                   : QStringLiteral("Manipulation");
}

// The category name as it is, but never a path: a separator, a control
// character (a line break would split the name) or a leading dot (a hidden
// file, or "..") becomes "_".
QString safeCategory(const QString& category)
{
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\\\p{Cc}\\p{Cf}]|^\\."),
                                           QRegularExpression::UseUnicodePropertiesOption);
    QString safe = category;
    safe.replace(unsafe, QStringLiteral("_"));
    return safe;
}

} // namespace

const QStringList& ImageExport::pictureEndings()
{
    static const QStringList endings{QStringLiteral("graph"), QStringLiteral("cart")};
    return endings;
}

QList<ImageExport::Element> ImageExport::elements(DB* db, Kind kind)
{
    // Equal names (possible across categories) keep the order of their Ids,
    // so that the same library always gives the same file names.
    std::unique_ptr<QSqlQuery> query(
        db->exec(QStringLiteral("SELECT e.[Id], c.[Name], e.[Name] FROM [%1] e LEFT JOIN "
                                "[Category] c ON c.[Id] = e.[Category] ORDER BY e.[Name], e.[Id]")
                     .arg(tableOf(kind))));
    QList<Element> result;
    while (db->next(*query))
        result.append({kind, query->value(0).toInt(), query->value(1).toString(),
                       query->value(2).toString(), QString(), false});
    return result;
}

QString ImageExport::plainFileBase(const QString& category, const QString& name)
{
    // Letters of every script count as word characters.
    static const QRegularExpression nonWord(QStringLiteral("\\W"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString safe = name;
    safe.replace(nonWord, QStringLiteral("_"));
    return safeCategory(category) + QLatin1Char('_') + safe;
}

void ImageExport::assignFileNames(QList<Element>& elements)
{
    // Compared without letter case: on a case-insensitive disk "Arm" and
    // "arm" are one file.
    QSet<QString> taken;
    for (Element& element : elements) {
        const QString plain = plainFileBase(element.category, element.name);
        QString base = plain;
        if (taken.contains(base.toLower())) {
            base = plain + QLatin1Char('_') + QString::number(element.id);
            for (int counter = 2; taken.contains(base.toLower()); ++counter)
                base = plain + QLatin1Char('_') + QString::number(element.id) + QLatin1Char('_') +
                       QString::number(counter);
        }
        element.fileBase = base;
        element.renamed = base != plain;
        taken.insert(base.toLower());
    }
}

void ImageExport::expectElements(const QList<Element>& elements, const QList<Drawer*>& drawers)
{
    for (int kind = 0; kind < drawers.size(); ++kind) {
        if (!drawers.at(kind))
            continue;
        QList<int> ids;
        for (const Element& element : elements)
            if (int(element.kind) == kind)
                ids.append(element.id);
        drawers.at(kind)->expect(ids);
    }
}

ImageExport::Report ImageExport::run(const QList<Element>& elements, const QString& folder,
                                     const QString& format, const QList<Drawer*>& drawers,
                                     TaskProgress* progress)
{
    Report report;
    PictureWriter writer;
    const bool raster = format != QLatin1String("svg") && format != QLatin1String("pdf");
    const QDir dir(folder);
    expectElements(elements, drawers);
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const Element& element = elements.at(i);
        Drawer* drawer = drawers.value(int(element.kind));
        QString loadError = QStringLiteral("nothing draws this kind of element");
        if (drawer && drawer->load(element.id, &loadError)) {
            for (const QString& ending : pictureEndings())
                drawPicture(
                    report, writer, drawer, ending,
                    QDir::toNativeSeparators(dir.filePath(element.fileBase + QLatin1Char('.') +
                                                          ending + QLatin1Char('.') + format)),
                    raster);
        } else {
            report.leftOut.append({element, loadError});
        }
        report.elementsDone = int(i) + 1;
        if (progress) {
            // The element is done once its pictures are in their files.
            count(report, writer.finish());
            progress->setValue(int(i));
            if (progress->wasCanceled()) {
                report.aborted = i + 1 < elements.size();
                break;
            }
        }
    }
    count(report, writer.finish());
    expectElements({}, drawers);
    return report;
}

QImage ImageExport::Drawer::drawImage(const QString&, const QString&, QString* error)
{
    *error = QStringLiteral("this drawer only writes files");
    return QImage();
}

bool ImageExport::Drawer::writeImage(const QImage&, const QString&, QString* error) const
{
    *error = QStringLiteral("this drawer only writes files");
    return false;
}

} // namespace Tessora
