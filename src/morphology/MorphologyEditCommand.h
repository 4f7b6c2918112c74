#pragma once

#include "MorphologySnapshot.h"

#include <QUndoCommand>
#include <functional>

namespace Tessora {

// One edit of a morphology in its graph editor, undone and redone by putting
// back the whole morphology as it was before or after: every command of the
// editor changes the records through its own function, and this keeps the
// two states. Moves of one drag merge into a single command.
class MorphologyEditCommand : public QUndoCommand
{
public:
    // show makes the morphology a snapshot and redraws what depends on it.
    using Show = std::function<void(const MorphologySnapshot&)>;

    // The edit has been made already: the first redo, which QUndoStack::push
    // runs, changes nothing. drag is the number of the drag a move belongs to,
    // -1 for every other edit.
    MorphologyEditCommand(const QString& text, MorphologySnapshot before, MorphologySnapshot after,
                          int drag, Show show);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    MorphologySnapshot m_before;
    MorphologySnapshot m_after;
    int m_drag;
    Show m_show;
    bool m_done = true;
};

} // namespace Tessora
