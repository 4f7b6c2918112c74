#include "ImageExport.h"

#include "DB.h"
#include "prompt/TaskProgress.h"

#include <QDir>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QThreadPool>
#include <memory>

namespace Tessora {

namespace {

QString tableOf(ImageExport::Kind kind)
{
    return kind == ImageExport::Kind::Morphologies ? QStringLiteral("Morphology")
                                                   : QStringLiteral("Manipulation");
}

bool isRasterFormat(const QString& format)
{
    static const QStringList raster{"png", "jpg", "jpeg", "bmp"};
    return raster.contains(format.toLower());
}

// Encodes one picture at a time on a thread of its own, so that the next
// picture is drawn meanwhile; each outcome is counted, in order, once the
// next picture is ready or the export ends. Holding one picture besides the
// one drawn keeps the memory within twice that of a picture at the limit.
class PictureWriter
{
public:
    explicit PictureWriter(ImageExport::Report* report) : m_report(report)
    {
        m_pool.setMaxThreadCount(1);
    }
    ~PictureWriter() { finish(); }

    void start(const QString& fileName, QImage image)
    {
        finish();
        m_job = std::make_unique<Job>();
        m_job->fileName = fileName;
        m_job->image = std::move(image);
        Job* job = m_job.get();
        m_pool.start([job] {
            QImageWriter writer(job->fileName);
            job->written = writer.write(job->image);
            if (!job->written)
                job->error = writer.errorString();
            job->image = QImage();
        });
    }

    // Waits for the picture being encoded and counts it.
    void finish()
    {
        m_pool.waitForDone();
        if (!m_job)
            return;
        if (m_job->written)
            ++m_report->written;
        else
            m_report->failures.append({m_job->fileName, m_job->error});
        m_job.reset();
    }

private:
    struct Job
    {
        QString fileName;
        QImage image;
        bool written = false;
        QString error;
    };

    ImageExport::Report* m_report;
    QThreadPool m_pool;
    std::unique_ptr<Job> m_job;
};

} // namespace

QImage ImageExport::Drawer::drawImage(const QString&, bool, QString* error)
{
    *error = QStringLiteral("this drawer only writes files");
    return QImage();
}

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
    while (query && query->next())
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
    return category + QLatin1Char('_') + safe;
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

ImageExport::Report ImageExport::run(const QList<Element>& elements, const QString& folder,
                                     const QString& format, const QList<Drawer*>& drawers,
                                     TaskProgress* progress)
{
    Report report;
    PictureWriter writer(&report);
    const bool raster = isRasterFormat(format);
    const QDir dir(folder);
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const Element& element = elements.at(i);
        Drawer* drawer = drawers.value(int(element.kind));
        QString loadError = QStringLiteral("nothing draws this kind of element");
        const bool loaded = drawer && drawer->load(element.id, &loadError);
        for (const QString& ending : pictureEndings()) {
            const QString fileName = QDir::toNativeSeparators(dir.filePath(
                element.fileBase + QLatin1Char('.') + ending + QLatin1Char('.') + format));
            QString error = loadError;
            if (loaded && raster && drawer->drawsImages()) {
                // Only a name ending in lower-case ".png" gets the
                // transparent ground, as when a scene is saved as a file.
                QImage image =
                    drawer->drawImage(ending, fileName.endsWith(QLatin1String(".png")), &error);
                if (!image.isNull()) {
                    writer.start(fileName, std::move(image));
                    continue;
                }
            } else if (loaded && drawer->draw(ending, fileName, &error)) {
                writer.finish();
                ++report.written;
                continue;
            }
            writer.finish();
            report.failures.append({fileName, error});
        }
        report.elementsDone = int(i) + 1;
        if (progress) {
            progress->setValue(int(i));
            if (progress->wasCanceled()) {
                report.aborted = i + 1 < elements.size();
                break;
            }
        }
    }
    writer.finish();
    return report;
}

} // namespace Tessora
