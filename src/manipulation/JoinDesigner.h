#pragma once

#include "ManipulationItem.h"
#include "ZoomGraphicsView.h"

#include <QList>
#include <QRectF>
#include <memory>

namespace Tessora {

class AreaEdits;
class JoinAction;

// The designer of a join: its two input pieces, the second one movable. The
// user drags the second piece into place and turns it by dragging beside it;
// its position and turn are the join's vect() and rot(), written through an
// AreaEdits at every step, so the picture is the join's product.
class JoinDesigner : public ZoomGraphicsView
{
    Q_OBJECT

public:
    explicit JoinDesigner(QWidget* parent = nullptr,
                          const CartoonBuilder& cartoons = morphologyCartoons());
    ~JoinDesigner() override;

    // Where the edits go; not owned. Without one they are applied at once.
    void setEdits(AreaEdits* edits);

    JoinAction* joinAction() const { return m_join; }
    ManipulationItem* firstPiece() const { return m_piece1; }
    ManipulationItem* secondPiece() const { return m_piece2; }

signals:
    // After each change written into the join.
    void joinChanged();

public slots:
    void setJoinAction(Tessora::JoinAction* joinAction);
    void clear();

private slots:
    void productChanged(const QList<QRectF>& region);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CartoonBuilder m_cartoons;
    std::unique_ptr<AreaEdits> m_ownEdits;
    AreaEdits* m_edits;
    JoinAction* m_join = nullptr;
    ManipulationItem* m_piece1 = nullptr;
    ManipulationItem* m_piece2 = nullptr;
    // The scene angle the turn in progress has reached; -1 when not turning.
    double m_rotationStart = -1;
};

} // namespace Tessora
