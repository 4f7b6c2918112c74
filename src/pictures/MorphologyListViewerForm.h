#pragma once

#include "MorphologyListLayout.h"
#include "Prompt.h"

#include <QDialog>
#include <QFontMetricsF>
#include <QList>
#include <QTimer>
#include <map>
#include <memory>

class QAbstractItemView;
class QDialogButtonBox;
class QGraphicsItem;
class QGraphicsRectItem;
class QGraphicsScene;

namespace Tessora {

class DB;
class MorphoGraphView;
class Morphology;
class ZoomGraphicsView;

// Draws every morphology of the Morphologies tab, in the tab's order, as its
// graph and cartoon with a numbered caption, one below the other.
//
// The whole list is laid out once from the sizes of the pictures; the items
// themselves are built only for the rows near the part of the list on
// screen and dropped again when the view moves far from them, so that a
// library of tens of thousands of morphologies costs no more memory than a
// few screens of them.
class MorphologyListViewerForm : public QDialog
{
    Q_OBJECT

public:
    MorphologyListViewerForm(QAbstractItemView* morphologyTable, DB* db, QWidget* parent);
    ~MorphologyListViewerForm() override;

    // True when the user aborted the drawing: the viewer is then to be
    // discarded.
    bool aborted() const { return m_aborted; }

    ZoomGraphicsView* view() const { return m_view; }
    const MorphologyListLayout& listLayout() const { return m_layout; }
    // True once every row has its place; until then the rows further down
    // are laid out while the viewer is open.
    bool isLaidOut() const { return m_layout.count() == m_ids.size(); }
    // The size a viewer opens with: wide enough for rows of rowsWidth and the
    // frame around them, within nine tenths of the screen, and never smaller
    // than current.
    static QSize fittingSize(double rowsWidth, int frame, const QSize& current,
                             const QSize& screen);
    // The rows whose items exist now, top to bottom.
    QList<int> builtRows() const;
public slots:
    // Builds the rows near the visible part of the list and drops the far ones.
    void updateBuiltRows();
    // Saves the whole list as one picture, in the order of the rows: "Save
    // image..." of the list's view.
    void saveImage();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The items of one row, and what they need while they exist.
    struct BuiltRow
    {
        std::unique_ptr<Morphology> morphology;
        // Keeps the graph items' editor alive: the items refer to it.
        std::unique_ptr<MorphoGraphView> graphView;
        QGraphicsItem* items = nullptr;
    };
    // The rows built in one scene: the view's, or a picture's being saved.
    struct SceneRows
    {
        QGraphicsScene* scene = nullptr;
        std::map<int, BuiltRow> built;
    };

    // Lays out the rows the first screen needs under a progress dialog; false
    // when aborted.
    bool layOutFirstRows();
    // Lays out every row left, under the progress dialog; false when aborted.
    bool layOutAll(Prompt::Progress* progress);
    // Lays out further rows for a while.
    void layOutSlice();
    void layOutRow();
    // Lets the view scroll over every row laid out so far.
    void showLaidOutRows();
    // Updates the built rows once the events waiting now are handled.
    void scheduleUpdate();
    QString caption(int row, const Morphology& morphology) const;
    // False, building nothing, when the row's morphology no longer has the
    // sizes it was laid out with.
    bool buildRow(SceneRows& rows, int row);
    void dropRow(SceneRows& rows, int row);
    void dropRowsBut(SceneRows& rows, const QList<int>& kept);
    // Stops at a row that changed, and lays the list out again from there.
    bool buildRows(SceneRows& rows, const QList<int>& wanted);
    void layOutAgainFrom(int row);
    void dropAllRows(SceneRows& rows);

    QAbstractItemView* m_morphologyTable;
    DB* m_db;
    bool m_aborted = false;
    ZoomGraphicsView* m_view;
    QDialogButtonBox* m_buttonBox;
    QList<int> m_ids;
    MorphologyListLayout m_layout;
    // Spans the whole list, so that the view scrolls over rows not yet built.
    QGraphicsRectItem* m_extent = nullptr;
    SceneRows m_rows;
    QTimer m_layoutTimer;
    QTimer m_updateTimer;
    const QFontMetricsF m_captionMetrics;
    // The text item's frame around its text, both sides.
    double m_captionMargin = 0;
    bool m_shown = false;
};

} // namespace Tessora
