#include "MorphologyEditCommand.h"

#include <utility>

namespace Tessora {

namespace {

// The id of moves, the only commands that merge.
constexpr int MoveId = 1;

} // namespace

MorphologyEditCommand::MorphologyEditCommand(const QString& text, MorphologySnapshot before,
                                             MorphologySnapshot after, int drag, Show show)
    : QUndoCommand(text), m_before(std::move(before)), m_after(std::move(after)), m_drag(drag),
      m_show(std::move(show))
{
}

void MorphologyEditCommand::undo()
{
    m_show(m_before);
    m_done = false;
}

void MorphologyEditCommand::redo()
{
    if (!m_done)
        m_show(m_after);
    m_done = true;
}

int MorphologyEditCommand::id() const
{
    return m_drag < 0 ? -1 : MoveId;
}

bool MorphologyEditCommand::mergeWith(const QUndoCommand* other)
{
    const auto* move = static_cast<const MorphologyEditCommand*>(other);
    if (move->m_drag != m_drag)
        return false;
    m_after = move->m_after;
    return true;
}

} // namespace Tessora
