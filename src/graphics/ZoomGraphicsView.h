#pragma once

#include <QGraphicsView>

class QAction;

namespace Tessora {

// One of the embedded 16 x 16 Silk menu icons, by file name without ".png".
QIcon silkIcon(const char* name);

// The base of every graphics view: shows its scene with the y axis pointing
// up, zooms with Ctrl + mouse wheel, refits itself on resize and offers
// "Save image..." in its context menu.
class ZoomGraphicsView : public QGraphicsView
{
    Q_OBJECT

public:
    ZoomGraphicsView(QWidget* parent, bool fitOnResize);
    ~ZoomGraphicsView() override;

    // Back to 1:1 with y up; the scene rectangle becomes the items' bounds,
    // and content larger than the view is shrunk to fit (never enlarged).
    void fitView();

    // After an edit: the view stays where it is, so that nothing moves under
    // the pointer, unless the drawing has left it, which then fits it again.
    void keepInView();
    // A picture that only shows something (a product, a preview) is enlarged
    // to fill the view as well; editors are never enlarged.
    void setFillsView(bool fills) { m_fills = fills; }

    QAction* saveImageAction() const { return m_saveImageAction; }
    // "Fit to window" (Ctrl+0): fitView on demand.
    QAction* fitAction() const { return m_fitAction; }

public slots:
    void saveImage();

protected:
    // Replaces the view's scene; the old one is deleted, the new one is owned.
    void replaceScene(QGraphicsScene* scene);
    // The Delete key triggers action while the view has the focus and holds
    // the action.
    static void bindDeleteKey(QAction* action);

    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QGraphicsScene* m_scene;
    QAction* m_saveImageAction;
    QAction* m_fitAction;
    bool m_fitOnResize;
    bool m_fills = false;
    bool m_ctrlHeld = false;
    bool m_fitting = false;
};

} // namespace Tessora
