#pragma once

#include "MorphologyListLayout.h"

#include <QDialog>
#include <QList>
#include <QTimer>
#include <map>
#include <memory>

class QAbstractItemView;
class QDialogButtonBox;
class QGraphicsItem;
class QGraphicsRectItem;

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
    // The rows whose items exist now, top to bottom.
    QList<int> builtRows() const;
public slots:
    // Builds the rows near the visible part of the list and drops the far ones.
    void updateBuiltRows();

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

    // Measures every row under a progress dialog; false when aborted.
    bool layOutList();
    QString caption(int row, const Morphology& morphology) const;
    void buildRow(int row);
    void dropRow(int row);
    void readSettings();
    void writeSettings();

    QAbstractItemView* m_morphologyTable;
    DB* m_db;
    bool m_aborted = false;
    ZoomGraphicsView* m_view;
    QDialogButtonBox* m_buttonBox;
    QList<int> m_ids;
    MorphologyListLayout m_layout;
    // Spans the whole list, so that the view scrolls over rows not yet built.
    QGraphicsRectItem* m_extent = nullptr;
    std::map<int, BuiltRow> m_built;
    QTimer m_updateTimer;
    bool m_shown = false;
};

} // namespace Tessora
