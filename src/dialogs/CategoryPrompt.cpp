#include "CategoryPrompt.h"

#include "Catalogue.h"
#include "Category.h"
#include "Prompt.h"

#include <QCoreApplication>

namespace Tessora {

Category* CategoryPrompt::ask(QWidget* parent)
{
    // The names are read from the registry each time: another library may
    // have been opened since, with categories of its own.
    const QList<Category*>& categories = Catalogue::categories();
    QStringList names;
    for (const Category* category : categories)
        names.append(category->name());
    bool ok = false;
    const QString chosen = Prompt::instance()->item(
        parent, QCoreApplication::translate("Tessora::CategoryPrompt", "Select category"),
        QCoreApplication::translate("Tessora::CategoryPrompt", "Category:"), names, 0, &ok);
    const qsizetype index = names.indexOf(chosen);
    return ok && index >= 0 ? categories.at(index) : nullptr;
}

} // namespace Tessora
