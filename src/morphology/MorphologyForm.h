#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QSplitter;
class QToolButton;

namespace Tessora {

class DB;
class MorphoGraphView;
class Morphology;
class MorphologyView;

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

    MorphoGraphView* graphView() const { return m_graphView; }
    MorphologyView* cartoonView() const { return m_cartoonView; }
    QLineEdit* nameEdit() const { return m_nameEdit; }
    QSplitter* splitter() const { return m_splitter; }
    QToolButton* undoButton() const { return m_undoButton; }
    QToolButton* redoButton() const { return m_redoButton; }

private slots:
    void nameChanged();
    void formAccepted();
    void cancelForm();
    // An undone or redone rename shows in the name edit.
    void showName();

private:
    QToolButton* historyButton(QAction* action);
    void readSettings();
    void writeSettings();

    Morphology* m_morphology;
    DB* m_db;
    QString m_openingName;
    QLineEdit* m_categoryEdit;
    QLineEdit* m_nameEdit;
    MorphoGraphView* m_graphView;
    MorphologyView* m_cartoonView;
    QSplitter* m_splitter;
    QToolButton* m_undoButton;
    QToolButton* m_redoButton;
};

} // namespace Tessora
