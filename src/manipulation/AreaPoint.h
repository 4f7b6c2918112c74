#pragma once

#include <QGraphicsEllipseItem>
#include <QObject>

namespace Tessora {

class ActionAreaPoint;

// The handle of one vertex of an area polygon: a small yellow disc of the same
// size at any zoom, dragged to move the vertex.
class AreaPoint : public QObject, public QGraphicsEllipseItem
{
    Q_OBJECT

public:
    enum
    {
        Type = UserType + 162
    };

    explicit AreaPoint(ActionAreaPoint* point, QGraphicsItem* parent = nullptr);

    int type() const override { return Type; }
    ActionAreaPoint* areaPoint() const { return m_point; }
    // Puts the handle on its vertex without announcing a move.
    void place();

signals:
    // The user drags the handle to position; the vertex is not written yet.
    void dragged(Tessora::ActionAreaPoint* point, const QPointF& position);

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;

private:
    ActionAreaPoint* m_point;
    bool m_placing = false;
};

} // namespace Tessora
