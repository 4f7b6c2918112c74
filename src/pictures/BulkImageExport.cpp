#include "BulkImageExport.h"

#include "ElementPictures.h"
#include "Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace Tessora {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("BulkImageExport", text);
}

// The text for one thing, or the text for n things with %1 = n.
QString counted(qsizetype n, const char* one, const char* many)
{
    return n == 1 ? tr(one) : tr(many).arg(n);
}

// Lists at most this many names in a message; the rest are counted.
constexpr int ListedNames = 10;

QString listed(const QStringList& lines)
{
    QString text = lines.mid(0, ListedNames).join(QLatin1Char('\n'));
    if (lines.size() > ListedNames)
        text += QLatin1Char('\n') + tr("... and %1 more.").arg(lines.size() - ListedNames);
    return text;
}

struct KindTexts
{
    const char* title;
    const char* label;
};

KindTexts textsOf(ImageExport::Kind kind)
{
    if (kind == ImageExport::Kind::Morphologies)
        return {QT_TRANSLATE_NOOP("BulkImageExport", "Save all morphologies images"),
                QT_TRANSLATE_NOOP("BulkImageExport", "Saving morphology images...")};
    return {QT_TRANSLATE_NOOP("BulkImageExport", "Save all manipulation images"),
            QT_TRANSLATE_NOOP("BulkImageExport", "Saving manipulation images...")};
}

} // namespace

void BulkImageExport::saveAll(QWidget* parent, DB* db, ImageExport::Kind kind)
{
    Prompt* prompt = Prompt::instance();
    QSettings settings;
    settings.beginGroup(QStringLiteral("ImageSaver"));
    const QString lastDir = settings.value(QStringLiteral("lastDir")).toString();
    const QString folder =
        prompt->existingDirectory(parent, tr("Select output directory"), lastDir);
    if (folder.isEmpty())
        return;
    if (folder != lastDir)
        settings.setValue(QStringLiteral("lastDir"), folder);

    QList<ImageExport::Element> elements = ImageExport::elements(db, kind);
    ImageExport::assignFileNames(elements);
    const KindTexts texts = textsOf(kind);
    ElementPictures morphologies(db, ImageExport::Kind::Morphologies);
    ElementPictures manipulations(db, ImageExport::Kind::Manipulations);
    ImageExport::Report report;
    {
        std::unique_ptr<Prompt::Progress> progress =
            prompt->progress(parent, tr(texts.title), tr(texts.label), int(elements.size()));
        report = ImageExport::run(elements, folder, QStringLiteral("png"),
                                  {&morphologies, &manipulations}, progress.get());
    }
    const QString text = summary(elements, report, folder);
    if (report.failures.isEmpty() && report.leftOut.isEmpty())
        prompt->message(parent, Prompt::Icon::Information, tr(texts.title), text, QMessageBox::Ok);
    else
        prompt->critical(parent, tr("Cannot save images"), text);
}

QString BulkImageExport::summary(const QList<ImageExport::Element>& elements,
                                 const ImageExport::Report& report, const QString& folder)
{
    QStringList paragraphs;
    if (report.aborted)
        paragraphs
            << tr("Aborted after %1 of %2 elements.").arg(report.elementsDone).arg(elements.size());
    paragraphs << counted(report.written, "1 image written to %2.", "%1 images written to %2.")
                      .arg(QDir::toNativeSeparators(folder));
    QStringList renamed;
    for (int i = 0; i < report.elementsDone; ++i)
        if (elements.at(i).renamed)
            renamed << elements.at(i).fileBase;
    if (!renamed.isEmpty())
        paragraphs << counted(renamed.size(),
                              "1 element would have had the file name of an earlier one and "
                              "carries its Id at the end of the name:",
                              "%1 elements would have had the file name of an earlier one and "
                              "carry their Id at the end of the name:") +
                          QLatin1Char('\n') + listed(renamed);
    if (!report.leftOut.isEmpty()) {
        QStringList leftOut;
        for (const ImageExport::LeftOut& left : report.leftOut)
            leftOut << tr("%1: %2").arg(left.element.name, left.reason);
        paragraphs << counted(leftOut.size(),
                              "1 element was left out:", "%1 elements were left out:") +
                          QLatin1Char('\n') + listed(leftOut);
    }
    if (!report.failures.isEmpty()) {
        QStringList failures;
        for (const ImageExport::Failure& failure : report.failures)
            failures << tr("%1: %2").arg(QDir::toNativeSeparators(failure.fileName), failure.error);
        paragraphs << counted(failures.size(),
                              "1 image could not be written:", "%1 images could not be written:") +
                          QLatin1Char('\n') + listed(failures);
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace Tessora
