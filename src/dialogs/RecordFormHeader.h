#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QDialog;
class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QUndoStack;

namespace Tessora {

class Category;
class DB;

// The top row of the morphology and manipulation dialogs: the record's fixed
// category, its name, and undo and redo buttons for the dialog's history
// (Ctrl+Z; Ctrl+Shift+Z and Ctrl+Y); the name rules both dialogs apply on Ok
// and the question before edits are thrown away.
class RecordFormHeader
{
public:
    // The warnings of one kind of record, translated by its dialog.
    struct NameTexts
    {
        QString emptyText;
        QString sameTitle;
        QString sameText;
    };

    // The widgets become the dialog's.
    RecordFormHeader(QDialog* dialog, const Category* category, const QString& name);

    // Adds the undo and redo buttons (and their actions to the dialog).
    void addHistory(QUndoStack* history);

    QHBoxLayout* row() const { return m_row; }
    // Whether the dialog may close without saving: it may when its history
    // holds no change, or when the user agrees to discard them.
    bool mayClose() const;

    QLineEdit* nameEdit() const { return m_nameEdit; }
    QToolButton* undoButton() const { return m_undoButton; }
    QToolButton* redoButton() const { return m_redoButton; }

    // Whether name can be stored in table: not empty and, unless the stored
    // record keeps its name, not taken in the category. Otherwise warns and
    // puts the focus in the name edit.
    bool acceptsName(DB* db, const char* table, const Category* category, const QString& name,
                     bool keepsStoredName, const NameTexts& texts) const;

    // Whether the record holds nothing that no picture can hold (problems from
    // GeometryLimits). Otherwise warns with the rows and their values: such a
    // record, from a damaged file, is shown without its pictures and cannot be
    // saved.
    bool acceptsGeometry(const QStringList& problems) const;

private:
    QToolButton* historyButton(QAction* action) const;

    QDialog* m_dialog;
    QHBoxLayout* m_row;
    QLineEdit* m_nameEdit;
    QUndoStack* m_history = nullptr;
    QToolButton* m_undoButton = nullptr;
    QToolButton* m_redoButton = nullptr;
};

} // namespace Tessora
