/*
 * Repeats an input dialog until it yields a name that no row of the table has in the column, or
 * the user cancels or enters nothing, both of which give an empty string.
 */
#include "UniqueNamePrompt.h"

#include "DB.h"
#include "Prompt.h"

#include <QCoreApplication>

namespace Tessora {

QString UniqueNamePrompt::ask(DB* db, QWidget* parent, const QString& title, const QString& kind,
                              const QString& field, const QString& value, const QString& own,
                              Retry retry)
{
    // The class is no QObject and has no tr of its own, so this keeps its translation context.
    const auto tr = [](const char* text) {
        return QCoreApplication::translate("Tessora::UniqueNamePrompt", text);
    };
    const QString k = kind.toLower();
    const QString f = field.toLower();
    Prompt* prompt = Prompt::instance();
    QString name = value;
    for (;;) {
        bool ok = false;
        // The label reads, for example, "Treatment name:"; each round starts from whatever name is
        // current.
        name =
            prompt->text(parent, title, kind + QLatin1Char(' ') + f + QLatin1Char(':'), name, &ok);
        if (!ok || name.isEmpty())
            return {};
        // Keeping own needs no lookup, so renaming a record to its present name passes.
        if ((!own.isEmpty() && name == own) || !db->exists(kind, field, name))
            return name;
        prompt->message(parent, Prompt::Icon::Warning, tr("%1 with same %2 found").arg(kind, f),
                        tr("The database already contains a %1 with the same %2. Please, "
                           "specify a different %2 for this %1.")
                            .arg(k, f),
                        QMessageBox::Ok);
        // With StartValue the next dialog starts again from value; otherwise it shows the refused
        // name.
        if (retry == Retry::StartValue)
            name = value;
    }
}

} // namespace Tessora
