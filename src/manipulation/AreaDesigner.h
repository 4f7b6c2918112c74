#pragma once

#include "ManipulationAction.h"
#include "ManipulationItem.h"
#include "ZoomGraphicsView.h"

#include <QList>
#include <memory>

class QGraphicsItem;
class QGraphicsItemGroup;
class QGraphicsPathItem;
class QGraphicsPolygonItem;
class QGraphicsScene;

namespace Tessora {

class ActionAreaPoint;
class AreaEdits;
class AreaPoint;
class ClipPathItem;
class RelocateAction;
struct AreaDesignerStyle;

// The designer of a remove, crop, irradiation or relocate action: the piece the
// action receives, its polygon with a handle per vertex, and a veil that shows
// what the action takes away or marks. The relocate designer also shows the
// graft, made by the product's own rule, which the user drags and turns. One
// class for the four kinds; a table gives what differs. Every edit is written
// into the action at once, through an AreaEdits.
class AreaDesigner : public ZoomGraphicsView
{
    Q_OBJECT

public:
    // kind is Remove, Crop, Irradiation or Relocate; the pieces start from the
    // cartoons that cartoons makes.
    AreaDesigner(ManipulationAction::Kind kind, QWidget* parent,
                 const CartoonBuilder& cartoons = morphologyCartoons());
    ~AreaDesigner() override;

    ManipulationAction::Kind kind() const;
    ManipulationAction* action() const { return m_action; }
    // Where the edits go; not owned. Without one they are applied at once.
    void setEdits(AreaEdits* edits);

    const QList<AreaPoint*>& handles() const { return m_handles; }
    // The dashed outline of the polygon and the veil, as drawn.
    QPolygonF outline() const;
    QPolygonF veil() const;
    // The relocate's graft: the group the user drags and turns, and the clip
    // that holds the piece inside the polygon. Null for the other kinds.
    QGraphicsItemGroup* graftGroup() const { return m_graftGroup; }
    ClipPathItem* graftClip() const { return m_graftClip; }

signals:
    // After each edit made here.
    void areaChanged();

public slots:
    // Shows action (of the designer's kind), or nothing when null.
    void setAreaAction(Tessora::ManipulationAction* action);
    // Redraws the polygon and graft from the action after a change made
    // elsewhere (an undo, say).
    void reload();
    void clear();

private slots:
    void updateActions();
    void createSquare();
    void addPoint();
    void removeSelectedPoints();
    void reverseGraft();
    // Asks the graft's angle and turns it there about its centre.
    void rotateGraft();
    void pointDragged(Tessora::ActionAreaPoint* point, const QPointF& position);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void createActions();
    void loadPiece();
    void syncHandles();
    void redrawArea();
    void rebuildGraft();
    void areaEdited();
    void graftMoved();
    RelocateAction* relocate() const;
    QList<AreaPoint*> selectedHandles() const;
    bool isOverGraft(const QPoint& viewPos) const;
    bool isOverHandle(const QPoint& viewPos) const;
    // Whether a left press at viewPos would start a turn of the graft: on the
    // empty background, with nothing selected.
    bool canTurnFrom(const QPoint& viewPos) const;
    void showCursorFor(const QPoint& viewPos);
    double angleFromGraft(const QPointF& scenePos) const;
    // The graft turns and flips about its centre: the middle of the cut area
    // it holds, wherever the placement puts it.
    QPointF graftCentre() const;
    QPointF vectKeepingCentre(double rotationDegrees, bool reversed) const;
    void turnGraftTo(double rotationDegrees);

    const AreaDesignerStyle& m_style;
    CartoonBuilder m_cartoons;
    ManipulationAction* m_action = nullptr;
    std::unique_ptr<AreaEdits> m_ownEdits;
    AreaEdits* m_edits;

    QAction* m_squareAction;
    QAction* m_addPointAction;
    QAction* m_removePointAction;
    QAction* m_removePointsAction;
    QAction* m_reverseGraftAction = nullptr;
    QAction* m_rotateGraftAction = nullptr;

    // The input piece, built once: shown directly, and for a relocate held in
    // a scene of its own and drawn as the piece and again as the graft.
    QGraphicsItem* m_piece = nullptr;
    std::shared_ptr<QGraphicsScene> m_heldPiece;
    QGraphicsItem* m_heldRoot = nullptr;
    QGraphicsItemGroup* m_graftGroup = nullptr;
    ClipPathItem* m_graftClip = nullptr;

    QGraphicsPolygonItem* m_veil;
    QList<AreaPoint*> m_handles;
    QGraphicsPolygonItem* m_outline;
    // The scene angle the turn of the graft started from; -1 when not turning.
    double m_rotationStart = -1;
};

} // namespace Tessora
