#pragma once

#include "ZoomGraphicsView.h"

#include <QHash>
#include <functional>
#include <memory>

class QMenu;
class QUndoStack;

namespace Tessora {

class Digit;
class Joint;
class Link;
class MGJoint;
class MGLink;
class Morphology;
class MorphologySnapshot;

// The morphology graph editor: every joint, link, digit and nerve of one
// morphology as a graph item, laid out from the records' distances and
// angles, with the editing commands in a context menu that depends on the
// selection. Every change ends with signMorphologyChanged().
class MorphoGraphView : public ZoomGraphicsView
{
    Q_OBJECT

public:
    // The morphology is not owned and may be null.
    MorphoGraphView(Morphology* morphology, QWidget* parent);
    ~MorphoGraphView() override;

    Morphology* morphology() const { return m_morphology; }
    MGJoint* jointItem(const Joint* joint) const { return m_joints.value(joint); }
    MGLink* linkItem(const Link* link) const;

    // Fills the context menu for the current selection; empty without a
    // morphology.
    QMenu* fillContextMenu();

    // Called by the items when the user moves one of them.
    void itemMoved();

    // Every edit made here, and those its owner records, can be undone back
    // to the morphology as the editor got it.
    QUndoStack* undoStack() const { return m_undoStack; }
    // Records what changed in the morphology since the last edit as one
    // command; nothing when nothing changed.
    void recordEdit(const QString& text);
    // While stored records are being laid out, items show them without
    // writing anything back.
    bool isLayingOut() const { return m_layingOut; }
    // While the scene is being emptied, items skip rebuilding their levers.
    bool isClearing() const { return m_clearing; }

signals:
    void signMorphologyChanged();

public slots:
    void clear();

private slots:
    void contextMenuCalled(const QPoint& pos);
    void createFirstLink();
    void addLink2Selec();
    void changeLinkType2SelecLink();
    void changeLinkSide2SelecLinks();
    void changeLinkNumBones2SelecLink();
    void addDigit2SelecLink();
    void addNerve2SelecLink();
    void addNervePoint2SelecNervePoint();
    void invertSelectedLinks();
    void reverseSelectedLinks();
    void reverseSelectedDigits();
    void changeNumBones2SelecDigits();
    void connectSelectedJoints();
    void deleteSelection();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void createMenus();
    void addLinkTypeEntries();
    bool offersDigits() const;
    bool fillLinkBonesMenu(const Link* link);
    void rebuild();
    void clearScene();
    MGJoint* addJointItem(Joint* joint, const QPointF& pos);
    MGLink* addLinkItem(Link* link);
    template <class Item> QList<Item*> selected() const;
    // Applies a change to the selected links' or digits' records, redraws
    // their items and announces the change.
    void editSelectedLinks(const QString& text,
                           const std::function<void(const QList<Link*>&)>& edit);
    void editSelectedDigits(const QString& text,
                            const std::function<void(const QList<Digit*>&)>& edit);
    int senderData() const;
    // Records a command's edit and announces it.
    void finishEdit(const QString& text);
    // Undo and redo: the morphology becomes state and the scene is rebuilt.
    void showState(const MorphologySnapshot& state);
    void pushEdit(const QString& text, int drag);

    Morphology* m_morphology;
    QGraphicsScene* m_scene;
    QHash<const Joint*, MGJoint*> m_joints;
    bool m_building = false;
    bool m_layingOut = false;
    bool m_clearing = false;
    QUndoStack* m_undoStack;
    // The morphology after the last recorded edit.
    std::unique_ptr<MorphologySnapshot> m_settled;
    // Numbers the drags, so that the moves of one merge into one command.
    int m_drag = 0;

    QMenu* m_menu;
    QMenu* m_createLinkMenu;
    QMenu* m_addLinkMenu;
    QMenu* m_changeLinkTypeMenu;
    QMenu* m_changeLinkSideMenu;
    QMenu* m_changeLinkBonesMenu;
    QMenu* m_changeDigitTypeMenu;
    QAction* m_invertAction;
    QAction* m_reverseLinksAction;
    QAction* m_connectJointsAction;
    QAction* m_addDigitAction;
    QAction* m_reverseDigitsAction;
    QAction* m_addNerveAction;
    QAction* m_addNervePointAction;
    QAction* m_deleteAction;
};

} // namespace Tessora
