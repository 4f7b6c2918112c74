#include "CategoryPrompt.h"

#include "Catalogue.h"
#include "Category.h"
#include "Prompt.h"

#include <QCoreApplication>
#include <QSettings>

namespace Tessora {

Category* CategoryPrompt::ask(QWidget* parent)
{
    // The names are read from the registry each time: another library may
    // have been opened since, with categories of its own.
    const QList<Category*>& categories = Catalogue::categories();
    QStringList names;
    for (const Category* category : categories)
        names.append(category->name());
    // Someone who works on one animal usually adds several of its elements
    // in a row: the prompt starts at the category chosen last.
    QSettings settings;
    settings.beginGroup(QStringLiteral("CategoryPrompt"));
    const QString last = settings.value(QStringLiteral("lastCategory")).toString();
    bool ok = false;
    const QString chosen = Prompt::instance()->item(
        parent, QCoreApplication::translate("Tessora::CategoryPrompt", "Select category"),
        QCoreApplication::translate("Tessora::CategoryPrompt", "Category:"), names,
        int(qMax<qsizetype>(0, names.indexOf(last))), &ok);
    const qsizetype index = names.indexOf(chosen);
    if (!ok || index < 0)
        return nullptr;
    settings.setValue(QStringLiteral("lastCategory"), chosen);
    return categories.at(index);
}

} // namespace Tessora
