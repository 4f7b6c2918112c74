#pragma once

#include <QUndoCommand>
#include <functional>
#include <utility>

namespace Tessora {

// One edit in an editor, undone and redone by putting back the whole record
// as it was before or after: every command of the editor changes the record
// through its own function, and this keeps the two states (a
// MorphologySnapshot or a ManipulationSnapshot). The steps of one drag merge
// into a single command.
template <class Snapshot> class SnapshotCommand : public QUndoCommand
{
public:
    // show makes the record a snapshot and redraws what depends on it.
    using Show = std::function<void(const Snapshot&)>;

    // The edit has been made already: the first redo, which QUndoStack::push
    // runs, changes nothing. drag is the number of the drag a step belongs
    // to, -1 for every other edit.
    SnapshotCommand(const QString& text, Snapshot before, Snapshot after, int drag, Show show)
        : QUndoCommand(text), m_before(std::move(before)), m_after(std::move(after)), m_drag(drag),
          m_show(std::move(show))
    {
    }

    void undo() override
    {
        m_show(m_before);
        m_done = false;
    }

    void redo() override
    {
        if (!m_done)
            m_show(m_after);
        m_done = true;
    }

    // Only drag steps merge, and only those of the same drag.
    int id() const override { return m_drag < 0 ? -1 : DragId; }

    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* step = static_cast<const SnapshotCommand*>(other);
        if (step->m_drag != m_drag)
            return false;
        m_after = step->m_after;
        return true;
    }

private:
    static constexpr int DragId = 1;

    Snapshot m_before;
    Snapshot m_after;
    int m_drag;
    Show m_show;
    bool m_done = true;
};

} // namespace Tessora
