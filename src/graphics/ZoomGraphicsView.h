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

    QAction* saveImageAction() const { return m_saveImageAction; }

public slots:
    void saveImage();

protected:
    // Replaces the view's scene; the old one is deleted, the new one is owned.
    void replaceScene(QGraphicsScene* scene);

    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QGraphicsScene* m_scene;
    QAction* m_saveImageAction;
    bool m_fitOnResize;
    bool m_ctrlHeld = false;
    bool m_fitting = false;
};

} // namespace Tessora
