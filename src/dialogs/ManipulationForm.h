#pragma once

#include "ManipulationAction.h"
#include "ManipulationSnapshot.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QSplitter;
class QToolButton;
class QUndoStack;

namespace Tessora {

class AreaDesigner;
class DB;
class JoinDesigner;
class Manipulation;
class ManipulationGraphView;
class ManipulationView;
class MorphologyActionDesigner;
class RecordedAreaEdits;
class RecordFormHeader;
class ReverseDesigner;

// The dialog in which one manipulation is designed: its fixed category, its
// name, its action tree, and beside the tree either the resultant piece (no
// action selected) or the designer of the selected action. Every edit goes
// into the manipulation at once and onto an undo stack; the dialog never saves
// the manipulation, its caller does once it is accepted. Morphologies created
// or edited from the selector designer are saved at once.
class ManipulationForm : public QDialog
{
    Q_OBJECT

public:
    ManipulationForm(Manipulation* manipulation, DB* db, QWidget* parent);
    ~ManipulationForm() override;

    // Escape, Cancel and the window's close button: with edits made, only once
    // the user agrees to discard them.
    void reject() override;

    QLineEdit* nameEdit() const;
    ManipulationGraphView* graphView() const { return m_graphView; }
    ManipulationView* manipulationView() const { return m_view; }
    MorphologyActionDesigner* morphologyDesigner() const { return m_morphologyDesigner; }
    // The designer of an area kind (remove, crop, irradiation, relocate).
    AreaDesigner* areaDesigner(ManipulationAction::Kind kind) const;
    JoinDesigner* joinDesigner() const { return m_joinDesigner; }
    ReverseDesigner* reverseDesigner() const { return m_reverseDesigner; }
    // The pane of an action kind; the resultant piece's without one.
    QWidget* pane(std::optional<ManipulationAction::Kind> kind = std::nullopt) const;
    QSplitter* splitter() const { return m_splitter; }
    QUndoStack* undoStack() const { return m_undoStack; }
    QToolButton* undoButton() const;
    QToolButton* redoButton() const;

signals:
    void morphologyChanged(int morphologyId);

public slots:
    void morphologyHasChanged(int morphologyId);

private slots:
    void actionSelecChanged(Tessora::ManipulationAction* selected);
    void nameChanged();
    void formAccepted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Pane
    {
        QWidget* widget;
        std::optional<ManipulationAction::Kind> kind;
        std::function<void(ManipulationAction*)> show;
        std::function<void()> clear;
    };

    void createDesigners();
    QWidget* createPanes();
    void addPane(const QString& caption, QWidget* designer,
                 std::optional<ManipulationAction::Kind> kind,
                 std::function<void(ManipulationAction*)> show, std::function<void()> clear);
    // Puts what changed since the last record on the undo stack.
    void recordEdit(const QString& text, bool dragStep = false);
    void showState(const ManipulationSnapshot& state);
    // Selectors other than the shown one that hold an older copy of a
    // morphology just saved read it again.
    void reloadSelectorsOf(int morphologyId);
    // A selector without a stored morphology, which could not be saved.
    ManipulationAction* unstoredSelector() const;

    Manipulation* m_manipulation;
    DB* m_db;
    std::unique_ptr<RecordFormHeader> m_header;
    QString m_storedName;
    ManipulationGraphView* m_graphView;
    ManipulationView* m_view;
    MorphologyActionDesigner* m_morphologyDesigner;
    QList<AreaDesigner*> m_areaDesigners;
    JoinDesigner* m_joinDesigner;
    ReverseDesigner* m_reverseDesigner;
    QList<Pane> m_panes;
    QSplitter* m_splitter;

    QUndoStack* m_undoStack;
    std::unique_ptr<RecordedAreaEdits> m_edits;
    // The manipulation as the undo stack last left it.
    ManipulationSnapshot m_settled;
    // Numbers the presses in the designers: the steps of one drag merge.
    int m_press = 0;
};

} // namespace Tessora
