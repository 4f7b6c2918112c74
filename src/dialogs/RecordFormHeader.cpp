/*
 * Builds the header row shared by record dialogs, along with the checks those dialogs run before
 * closing or accepting. The constructor fills a parentless horizontal layout with a disabled
 * category field, a name edit and their labels, and the owner must place row() in its own layout.
 * addHistory is optional: it appends undo and redo buttons bound to a QUndoStack and keeps that
 * stack, and only after it does mayClose ask before discarding changes. acceptsName and
 * acceptsGeometry either return true silently, or show a warning and return false.
 */
#include "RecordFormHeader.h"

#include "Category.h"
#include "DB.h"
#include "Prompt.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QUndoStack>

namespace Tessora {

namespace {

QString text(const char* source)
{
    // Uses the same context as the QT_TRANSLATE_NOOP marks below, so the strings extracted for
    // translation are the ones looked up here.
    return QCoreApplication::translate("Tessora::RecordFormHeader", source);
}

QIcon silk(const char* name)
{
    // Maps a base name such as arrow_undo to the PNG of that name in the Qt resource tree.
    return QIcon(QStringLiteral(":/Images/famfamfam_silk_icons/%1.png").arg(QLatin1String(name)));
}

// Each key once: a key bound twice is ambiguous, and Qt then runs neither.
QList<QKeySequence> redoKeys()
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
#ifdef Q_OS_LINUX
    // On Linux, adds Ctrl+Shift+Z and Ctrl+Y to whatever the platform lists for Redo, skipping any
    // that are already there.
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)})
        if (!keys.contains(key))
            keys.append(key);
#endif
    return keys;
}

} // namespace

RecordFormHeader::RecordFormHeader(QDialog* dialog, const Category* category, const QString& name)
    : m_dialog(dialog), m_row(new QHBoxLayout), m_nameEdit(new QLineEdit(name, dialog))
{
    // Without a category the field is empty, so its width below comes to just the 8 pixels of
    // margin.
    const QString categoryName = category ? category->name() : QString();
    auto* categoryEdit = new QLineEdit(categoryName, dialog);
    categoryEdit->setReadOnly(true);
    // Disabled as well as read-only, so the category field cannot take focus or be edited.
    categoryEdit->setEnabled(false);
    // Sized to its text plus 8 pixels, leaving the rest of the row to the name edit.
    categoryEdit->setFixedWidth(categoryEdit->fontMetrics().horizontalAdvance(categoryName) + 8);
    auto* categoryLabel =
        new QLabel(text(QT_TRANSLATE_NOOP("Tessora::RecordFormHeader", "Category:")), dialog);
    categoryLabel->setBuddy(categoryEdit);
    auto* nameLabel =
        new QLabel(text(QT_TRANSLATE_NOOP("Tessora::RecordFormHeader", "Name:")), dialog);
    nameLabel->setBuddy(m_nameEdit);
    m_row->addWidget(categoryLabel);
    m_row->addWidget(categoryEdit);
    m_row->addWidget(nameLabel);
    // Stretch factor 1 gives the name edit all spare width.
    m_row->addWidget(m_nameEdit, 1);
}

void RecordFormHeader::addHistory(QUndoStack* history)
{
    QDialog* dialog = m_dialog;
    // The stack's actions enable themselves only when there is something to undo or redo, and
    // parenting them to the dialog ties their lifetime to it.
    QAction* undo = history->createUndoAction(dialog);
    undo->setIcon(silk("arrow_undo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = history->createRedoAction(dialog);
    redo->setIcon(silk("arrow_redo"));
    redo->setShortcuts(redoKeys());
    m_history = history;
    // Added to the dialog itself, not only to the buttons, so their shortcuts work wherever the
    // focus is in the dialog.
    dialog->addAction(undo);
    dialog->addAction(redo);
    m_undoButton = historyButton(undo);
    m_redoButton = historyButton(redo);
    m_row->addWidget(m_undoButton);
    m_row->addWidget(m_redoButton);
}

bool RecordFormHeader::mayClose() const
{
    // Short-circuits: without addHistory, or with the stack at its clean index, no question is
    // asked; otherwise the answer to the discard prompt, titled with the dialog's window title,
    // decides.
    return !m_history || m_history->isClean() ||
           Prompt::instance()->discardChanges(m_dialog, m_dialog->windowTitle());
}

QToolButton* RecordFormHeader::historyButton(QAction* action) const
{
    auto* button = new QToolButton(m_dialog);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    return button;
}

bool RecordFormHeader::acceptsName(DB* db, const char* table, const Category* category,
                                   const QString& name, bool keepsStoredName,
                                   const NameTexts& texts) const
{
    QString title;
    QString warning;
    // An empty name is refused before any database lookup.
    if (name.isEmpty()) {
        title = text(QT_TRANSLATE_NOOP("Tessora::RecordFormHeader", "Name is empty"));
        warning = texts.emptyText;
    } else if (!keepsStoredName &&
               db->exists(QString::fromLatin1(table), QStringLiteral("Category"),
                          category ? QVariant(category->id()) : QVariant(), QStringLiteral("Name"),
                          name)) {
        // The name is taken: the table already has a row with this Name in the same Category,
        // where a null category is passed as a null value. keepsStoredName skips this lookup, so a
        // record saved under its own name does not clash with itself.
        title = texts.sameTitle;
        warning = texts.sameText;
    } else {
        return true;
    }
    // Both failures end here with one warning, after which focus returns to the name so the user
    // can change it.
    Prompt::instance()->message(m_dialog, Prompt::Icon::Warning, title, warning, QMessageBox::Ok);
    m_nameEdit->setFocus();
    return false;
}

bool RecordFormHeader::acceptsGeometry(const QStringList& problems) const
{
    if (problems.isEmpty())
        return true;
    // Each problem goes on its own line of the message.
    Prompt::instance()->message(
        m_dialog, Prompt::Icon::Warning,
        text(QT_TRANSLATE_NOOP("Tessora::RecordFormHeader", "Impossible values")),
        text(QT_TRANSLATE_NOOP("Tessora::RecordFormHeader",
                               "This element holds values that no picture can hold, as a damaged "
                               "file may give them, so it is not drawn and cannot be saved:\n%1"))
            .arg(problems.join(QLatin1Char('\n'))),
        QMessageBox::Ok);
    return false;
}

} // namespace Tessora
