#include "MorphologyListViewerForm.h"

#include "Category.h"
#include "DialogGeometry.h"
#include "MorphoGraphEditing.h"
#include "MorphoGraphView.h"
#include "Morphology.h"
#include "MorphologyCartoon.h"
#include "MorphologyItem.h"
#include "SceneImage.h"
#include "ZoomGraphicsView.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPen>
#include <QScreen>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>

namespace Tessora {

namespace {

const char* const SettingsGroup = "MorphologyListViewerForm";

// The rest are laid out while the viewer is open, in slices this long (ms)
// so that it keeps answering.
constexpr int SliceMs = 30;
// Rows built beyond the visible part of the list, in screen heights, and how
// far the view may move before they are dropped again.
constexpr double BuildMargin = 1;
constexpr double KeepMargin = 3;
// Beyond this many rows, only those on screen are built.
constexpr int MaxBuiltRows = 200;
// How far a row's drawing may reach beyond its bounds: the cartoon's outline
// is stroked 2 wide around the tissues.
constexpr double OutlineSpill = 2;
// Room for a vertical scroll bar beside the widest row.
constexpr int ViewSlack = 40;

// Arial, 16 points bold as a screen shows it (96 dpi), in pixels, so that the
// caption keeps its size in vector pictures.
QFont captionFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(21);
    font.setBold(true);
    return font;
}

struct Pictures
{
    QRectF graph;
    QSizeF cartoon;
};

// The sizes of a morphology's pictures, computed without building them: the
// graph editor's items and the cartoon's tissues as their items bound them.
Pictures measure(const Morphology* morphology)
{
    Pictures pictures;
    pictures.graph = MorphoGraphEditing::graphBounds(morphology);
    QRectF tissues;
    const MorphologyCartoon cartoon(*morphology);
    for (const CartoonTissue& tissue : cartoon.tissues())
        tissues |= tissue.outline.controlPointRect().translated(tissue.pos);
    pictures.cartoon = tissues.size();
    return pictures;
}

// The part of the scene the view shows.
QRectF visibleArea(const ZoomGraphicsView* view)
{
    return view->mapToScene(view->viewport()->rect()).boundingRect();
}

} // namespace

MorphologyListViewerForm::MorphologyListViewerForm(QAbstractItemView* morphologyTable, DB* db,
                                                   QWidget* parent)
    : QDialog(parent), m_morphologyTable(morphologyTable), m_db(db),
      m_captionMetrics(captionFont()),
      m_captionMargin(2 * QGraphicsTextItem().document()->documentMargin())
{
    setWindowFlags(windowFlags() | Qt::Window);
    resize(800, 700);
    setWindowTitle(tr("Morphology list viewer"));

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::accept);

    m_view = new ZoomGraphicsView(this, false);
    m_view->setObjectName(QStringLiteral("listView"));
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(m_buttonBox);

    m_layoutTimer.setInterval(0);
    connect(&m_layoutTimer, &QTimer::timeout, this, &MorphologyListViewerForm::layOutSlice);
    m_updateTimer.setSingleShot(true);
    m_updateTimer.setInterval(0);
    connect(&m_updateTimer, &QTimer::timeout, this, &MorphologyListViewerForm::updateBuiltRows);
    for (QScrollBar* bar : {m_view->horizontalScrollBar(), m_view->verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, &MorphologyListViewerForm::scheduleUpdate);
        connect(bar, &QScrollBar::rangeChanged, this, &MorphologyListViewerForm::scheduleUpdate);
    }
    m_view->viewport()->installEventFilter(this);
    // The view's own "Save image..." would save only the rows built now.
    disconnect(m_view->saveImageAction(), nullptr, m_view, nullptr);
    connect(m_view->saveImageAction(), &QAction::triggered, this,
            &MorphologyListViewerForm::saveImage);
    m_rows.scene = m_view->scene();

    m_aborted = !layOutFirstRows();
    if (!m_aborted && !isLaidOut())
        m_layoutTimer.start();
    const QMargins margins = layout->contentsMargins();
    const QScreen* shownOn = screen();
    resize(fittingSize(m_layout.bounds().width(),
                       margins.left() + margins.right() + 2 * m_view->frameWidth(), size(),
                       shownOn ? shownOn->availableGeometry().size() : size()));
    DialogGeometry::restore(this, SettingsGroup, size());
}

MorphologyListViewerForm::~MorphologyListViewerForm()
{
    DialogGeometry::save(this, SettingsGroup);
    // The view outlives this object's own members: it must not call back.
    m_view->viewport()->removeEventFilter(this);
    m_view->horizontalScrollBar()->disconnect(this);
    m_view->verticalScrollBar()->disconnect(this);
    dropAllRows(m_rows);
    m_view->scene()->clear();
}

bool MorphologyListViewerForm::layOutFirstRows()
{
    const QAbstractItemModel* model = m_morphologyTable ? m_morphologyTable->model() : nullptr;
    const int n = model ? model->rowCount() : 0;
    for (int row = 0; row < n; ++row)
        m_ids.append(model->data(model->index(row, 0)).toInt());
    m_extent = m_view->scene()->addRect(QRectF(), Qt::NoPen, Qt::NoBrush);
    std::unique_ptr<Prompt::Progress> progress =
        Prompt::instance()->progress(parentWidget(), windowTitle(), tr("Drawing limbs..."), n);
    // The first screen shows at 1:1 at most a screen's height of rows, and the
    // rows a screen below it are built with it.
    const QScreen* shownOn = screen();
    const double firstRows =
        (1 + BuildMargin) * (shownOn ? shownOn->availableGeometry().height() : height());
    while (!isLaidOut() && m_layout.bounds().height() < firstRows) {
        layOutRow();
        progress->setValue(m_layout.count() - 1);
        if (progress->wasCanceled())
            return false;
    }
    showLaidOutRows();
    return true;
}

bool MorphologyListViewerForm::layOutAll(Prompt::Progress* progress)
{
    while (!isLaidOut()) {
        layOutRow();
        progress->setValue(m_layout.count() - 1);
        if (progress->wasCanceled())
            return false;
    }
    m_layoutTimer.stop();
    showLaidOutRows();
    return true;
}

void MorphologyListViewerForm::layOutSlice()
{
    QElapsedTimer slice;
    slice.start();
    while (!isLaidOut() && slice.elapsed() < SliceMs)
        layOutRow();
    showLaidOutRows();
    if (isLaidOut())
        m_layoutTimer.stop();
}

void MorphologyListViewerForm::layOutRow()
{
    const int row = m_layout.count();
    Morphology morphology(m_ids.at(row), m_db);
    const Pictures pictures = measure(&morphology);
    const QString text = caption(row, morphology);
    m_layout.append(pictures.graph, pictures.cartoon,
                    QSizeF(m_captionMetrics.horizontalAdvance(text) + m_captionMargin,
                           m_captionMetrics.height() + m_captionMargin));
}

QSize MorphologyListViewerForm::fittingSize(double rowsWidth, int frame, const QSize& current,
                                            const QSize& screen)
{
    const QSize wanted(int(std::ceil(rowsWidth)) + frame + ViewSlack, current.height());
    return wanted.boundedTo(screen * 0.9).expandedTo(current);
}

void MorphologyListViewerForm::showLaidOutRows()
{
    m_extent->setRect(m_layout.bounds());
    m_view->scene()->setSceneRect(m_layout.bounds());
    scheduleUpdate();
}

void MorphologyListViewerForm::scheduleUpdate()
{
    // Restarting would put the update off for as long as layout slices keep
    // coming.
    if (!m_updateTimer.isActive())
        m_updateTimer.start();
}

QString MorphologyListViewerForm::caption(int row, const Morphology& morphology) const
{
    return QStringLiteral("%1. %2 - %3")
        .arg(row + 1)
        .arg(morphology.category() ? morphology.category()->name() : QString(), morphology.name());
}

QList<int> MorphologyListViewerForm::builtRows() const
{
    QList<int> rows;
    for (const auto& [row, built] : m_rows.built)
        rows.append(row);
    return rows;
}

void MorphologyListViewerForm::updateBuiltRows()
{
    if (m_layout.count() == 0)
        return;
    const QRectF visible = visibleArea(m_view);
    const double height = visible.height();
    const QList<int> keep = m_layout.rowsBetween(visible.top() - KeepMargin * height,
                                                 visible.bottom() + KeepMargin * height);
    dropRowsBut(m_rows, keep);
    // Zoomed far out, the rows on screen are built, and none around them.
    QList<int> near = m_layout.rowsBetween(visible.top() - BuildMargin * height,
                                           visible.bottom() + BuildMargin * height);
    if (near.size() > MaxBuiltRows)
        near = m_layout.rowsBetween(visible.top(), visible.bottom());
    buildRows(m_rows, near);
}

void MorphologyListViewerForm::saveImage()
{
    const ImageTarget target = askImageTarget(this);
    const QString& fileName = target.fileName;
    if (fileName.isEmpty())
        return;
    std::unique_ptr<Prompt::Progress> progress = Prompt::instance()->progress(
        this, windowTitle(), tr("Drawing limbs..."), int(m_ids.size()));
    // The picture's size is the whole list's.
    if (!layOutAll(progress.get()))
        return;
    progress->setLabelText(tr("Saving image..."));
    // The rows are built, strip by strip, in a scene of their own, so that the
    // view goes on showing what it shows.
    QGraphicsScene scene;
    SceneRows rows{&scene, {}};
    bool changed = false;
    const auto fill = [&](double low, double high) {
        const QList<int> wanted = m_layout.rowsBetween(low - OutlineSpill, high + OutlineSpill);
        dropRowsBut(rows, wanted);
        changed = !buildRows(rows, wanted);
        if (!wanted.isEmpty())
            progress->setValue(wanted.last());
        return !changed && !progress->wasCanceled();
    };
    QString error, note;
    const bool saved =
        renderStripsToFile(&scene, m_layout.bounds(), fileName, fill, &error, target.dpi, &note);
    dropAllRows(rows);
    progress.reset();
    if (changed)
        error = tr("The list changed in the library while it was drawn. Please, save it again.");
    if (saved)
        reportImageNote(this, note);
    else if (!error.isEmpty())
        reportImageFailure(this, fileName, error);
}

void MorphologyListViewerForm::dropRowsBut(SceneRows& rows, const QList<int>& kept)
{
    QList<int> others;
    for (const auto& [row, built] : rows.built)
        if (!std::binary_search(kept.begin(), kept.end(), row))
            others.append(row);
    for (int row : std::as_const(others))
        dropRow(rows, row);
}

bool MorphologyListViewerForm::buildRows(SceneRows& rows, const QList<int>& wanted)
{
    for (int row : wanted) {
        if (!rows.built.count(row) && !buildRow(rows, row)) {
            layOutAgainFrom(row);
            return false;
        }
    }
    return true;
}

void MorphologyListViewerForm::layOutAgainFrom(int row)
{
    dropAllRows(m_rows);
    m_layout.truncate(row);
    layOutRow();
    showLaidOutRows();
    if (!isLaidOut())
        m_layoutTimer.start();
}

void MorphologyListViewerForm::dropAllRows(SceneRows& rows)
{
    while (!rows.built.empty())
        dropRow(rows, rows.built.begin()->first);
}

bool MorphologyListViewerForm::buildRow(SceneRows& rows, int row)
{
    auto morphology = std::make_unique<Morphology>(m_ids.at(row), m_db);
    // Edited or deleted in the library since it was laid out, it would be
    // drawn over its neighbours.
    const Pictures pictures = measure(morphology.get());
    if (!m_layout.fits(row, pictures.graph, pictures.cartoon))
        return false;
    BuiltRow& built = rows.built[row];
    built.morphology = std::move(morphology);
    built.graphView = std::make_unique<MorphoGraphView>(built.morphology.get(), nullptr);

    auto* items = new QGraphicsRectItem;
    items->setPen(Qt::NoPen);
    items->setFlag(QGraphicsItem::ItemHasNoContents);
    rows.scene->addItem(items);
    built.items = items;

    // The graph's items keep their places relative to each other: they only
    // change parents, and can no longer be moved or selected.
    auto* graph = new QGraphicsRectItem(items);
    graph->setPen(Qt::NoPen);
    graph->setFlag(QGraphicsItem::ItemHasNoContents);
    graph->setPos(m_layout.graphOffset(row));
    // Other flags stay: a lever's line stacks behind its joint.
    const QList<QGraphicsItem*> graphItems = built.graphView->scene()->items();
    for (QGraphicsItem* item : graphItems)
        item->setFlags(item->flags() &
                       ~(QGraphicsItem::ItemIsMovable | QGraphicsItem::ItemIsSelectable |
                         QGraphicsItem::ItemIsFocusable));
    // Out of the editor's scene first: Qt cannot move an item between scenes
    // by giving it a parent in the other one.
    for (QGraphicsItem* item : graphItems)
        if (!item->parentItem()) {
            built.graphView->scene()->removeItem(item);
            item->setParentItem(graph);
        }

    auto* cartoon = new MorphologyItem(built.morphology.get(), items);
    cartoon->centerOnBounds();
    cartoon->setPos(m_layout.cartoonPos(row));

    auto* text = new QGraphicsTextItem(caption(row, *built.morphology), items);
    text->setFont(captionFont());
    text->setTransform(QTransform::fromScale(1, -1));
    text->setPos(m_layout.captionPos(row));
    return true;
}

void MorphologyListViewerForm::dropRow(SceneRows& rows, int row)
{
    const auto it = rows.built.find(row);
    if (it == rows.built.end())
        return;
    // The graph items go while their editor and records still exist.
    delete it->second.items;
    rows.built.erase(it);
}

void MorphologyListViewerForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The first row is at the top of the list.
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->minimum());
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->minimum());
    scheduleUpdate();
}

bool MorphologyListViewerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        scheduleUpdate();
    return QDialog::eventFilter(watched, event);
}

} // namespace Tessora
