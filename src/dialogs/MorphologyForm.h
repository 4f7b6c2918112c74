#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class QLineEdit;
class QSplitter;
class QToolButton;

namespace Tessora {

class DB;
class MorphoGraphView;
class Morphology;
class MorphologyView;
class RecordFormHeader;

// The dialog in which one morphology is created or edited: its fixed
// category, its name, and its graph beside the live cartoon, with undo and
// redo of every edit. It only edits the object and checks the name; the
// caller saves the morphology once the dialog is accepted.
class MorphologyForm : public QDialog
{
    Q_OBJECT

public:
    MorphologyForm(Morphology* morphology, DB* db, QWidget* parent);
    ~MorphologyForm() override;

    // Escape, Cancel and the window's close button: with edits made, only once
    // the user agrees to discard them.
    void reject() override;

    MorphoGraphView* graphView() const { return m_graphView; }
    MorphologyView* cartoonView() const { return m_cartoonView; }
    QLineEdit* nameEdit() const;
    QSplitter* splitter() const { return m_splitter; }
    QToolButton* undoButton() const;
    QToolButton* redoButton() const;

private slots:
    void nameChanged();
    void formAccepted();
    void cancelForm();
    // An undone or redone rename shows in the name edit.
    void showName();

private:
    void readSettings();
    void writeSettings();

    Morphology* m_morphology;
    DB* m_db;
    QString m_openingName;
    MorphoGraphView* m_graphView;
    MorphologyView* m_cartoonView;
    std::unique_ptr<RecordFormHeader> m_header;
    QLineEdit* m_nameEdit;
    QSplitter* m_splitter;
};

} // namespace Tessora
