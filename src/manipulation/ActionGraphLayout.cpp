#include "ActionGraphLayout.h"

namespace Tessora {

namespace {

constexpr qreal LevelStep = 75;
constexpr qreal LeafSpacing = 50;

} // namespace

QHash<const ManipulationAction*, int> leafCounts(ManipulationAction* root)
{
    QHash<const ManipulationAction*, int> counts;
    QList<std::pair<ManipulationAction*, bool>> pending{{root, false}};
    while (!pending.isEmpty()) {
        const auto [action, inputsCounted] = pending.takeLast();
        if (!action || counts.contains(action))
            continue;
        if (!inputsCounted) {
            pending.append({action, true});
            for (int i = 0; i < action->inputCount(); ++i)
                pending.append({action->input(i), false});
            continue;
        }
        int count = action->inputCount() == 0 ? 1 : 0;
        for (int i = 0; i < action->inputCount(); ++i)
            count += counts.value(action->input(i), 0);
        counts.insert(action, count);
    }
    return counts;
}

ActionGraphLayout ActionGraphLayout::of(ManipulationAction* root)
{
    ActionGraphLayout layout;
    if (!root)
        return layout;
    layout.leafCounts = Tessora::leafCounts(root);
    QList<Node> pending{{root, QPointF(0, 0), nullptr}};
    while (!pending.isEmpty()) {
        const Node node = pending.takeLast();
        layout.nodes.append(node);
        ManipulationAction* action = node.action;
        const QPointF below = node.position + QPointF(0, LevelStep);
        if (action->kind() == ManipulationAction::Kind::Join) {
            ManipulationAction* first = action->input(0);
            ManipulationAction* second = action->input(1);
            // Pushed second first so that the first branch comes out first.
            if (second) {
                const qreal shift = LeafSpacing * layout.leafCounts.value(second, 0);
                pending.append({second, below + QPointF(shift, 0), action});
            }
            if (first) {
                const qreal shift = LeafSpacing * layout.leafCounts.value(first, 0);
                pending.append({first, below - QPointF(shift, 0), action});
            }
        } else if (action->inputCount() == 1 && action->input(0)) {
            pending.append({action->input(0), below, action});
        }
    }
    return layout;
}

QString actionCaption(ManipulationAction::Kind kind)
{
    using Kind = ManipulationAction::Kind;
    switch (kind) {
    case Kind::Morphology:
        return QStringLiteral("Morph");
    case Kind::Remove:
        return QStringLiteral("Remove");
    case Kind::Crop:
        return QStringLiteral("Crop");
    case Kind::Join:
        return QStringLiteral("Join");
    case Kind::Irradiation:
        return QStringLiteral("Irrad");
    case Kind::Reverse:
        return QStringLiteral("Reverse");
    case Kind::Relocate:
        return QStringLiteral("Reloc");
    }
    return QString();
}

} // namespace Tessora
