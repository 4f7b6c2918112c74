#include "ImageExport.h"

#include "DB.h"
#include "prompt/TaskProgress.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <memory>

namespace Tessora {

namespace {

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

ImageExport::Report ImageExport::run(const QList<Element>& elements, const QString& folder,
                                     const QString& format, const QList<Drawer*>& drawers,
                                     TaskProgress* progress)
{
    Report report;
    const QDir dir(folder);
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const Element& element = elements.at(i);
        Drawer* drawer = drawers.value(int(element.kind));
        QString loadError = QStringLiteral("nothing draws this kind of element");
        if (drawer && drawer->load(element.id, &loadError)) {
            for (const QString& ending : pictureEndings()) {
                const QString fileName = QDir::toNativeSeparators(dir.filePath(
                    element.fileBase + QLatin1Char('.') + ending + QLatin1Char('.') + format));
                QString error;
                if (drawer->draw(ending, fileName, &error))
                    ++report.written;
                else
                    report.failures.append({fileName, error});
            }
        } else {
            report.leftOut.append({element, loadError});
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
    return report;
}

} // namespace Tessora
