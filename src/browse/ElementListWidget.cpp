/*
 * Implements the list tab shared by every element kind. The constructor binds one ListModel to the
 * view's sorting proxy for good. refreshList fills that model from the kind's statement, and
 * m_model is set only while the model holds a list that was read without error; clearList empties
 * it after a failure. New, Copy and Edit load a record whole, hand it to the kind's ElementEditor
 * through FormSaver, then refresh and reselect by Id. Delete runs every selected Id through
 * deleteElement inside one transaction. selectionChanged recomputes the button states after any
 * change to the selection, the rows or writability.
 */
#include "ElementListWidget.h"

#include "CategoryPrompt.h"
#include "DB.h"
#include "DBElement.h"
#include "DataTableView.h"
#include "DatabaseMessages.h"
#include "FormSaver.h"
#include "ListModel.h"
#include "NaturalSortProxyModel.h"
#include "Prompt.h"
#include "WebLink.h"

#include <QAction>
#include <QCursor>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSqlError>
#include <QVBoxLayout>
#include <memory>

namespace Tessora {

// m_editor is null for a kind without an editor, and every command checks it before use.
ElementListWidget::ElementListWidget(const ListKind& kind, DB* db, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_editor(ElementEditor::of(kind.index)), m_db(db),
      m_rows(new ListModel(this)), m_view(new DataTableView(this))
{
    // The statement is only set here; refreshList runs it.
    m_rows->setStatement(m_kind.statement(), {});
    m_view->proxyModel()->setSourceModel(m_rows);
    // The columns are sized once the tab has hidden those it does not show.
    m_view->setFitsNumberColumnsOnShow(false);
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ElementListWidget::selectionChanged);
    // Only kinds with a URL column track the mouse, to show a hand cursor over web addresses and
    // open them on a click.
    if (m_kind.urlColumn >= 0) {
        setMouseTracking(true);
        m_view->setMouseTracking(true);
        connect(m_view, &QAbstractItemView::clicked, this, &ElementListWidget::tableClicked);
        connect(m_view, &QAbstractItemView::entered, this, &ElementListWidget::tableEntered);
        // Moving from the rows onto the empty part of the viewport resets the cursor that
        // tableEntered may have set.
        connect(m_view, &QAbstractItemView::viewportEntered, m_view->viewport(),
                &QWidget::unsetCursor);
    }

    m_newButton = new QPushButton(tr("&New"));
    m_copyButton = new QPushButton(tr("&Copy"));
    m_editButton = new QPushButton(tr("&Edit"));
    m_deleteButton = new QPushButton(tr("&Delete"));
    // Nothing is selected yet; selectionChanged enables these later.
    m_editButton->setEnabled(false);
    m_deleteButton->setEnabled(false);
    auto* buttons = new QDialogButtonBox;
    for (QPushButton* button : {m_newButton, m_copyButton, m_editButton, m_deleteButton})
        buttons->addButton(button, QDialogButtonBox::ActionRole);
    connect(m_newButton, &QPushButton::clicked, this, &ElementListWidget::newElement);
    connect(m_copyButton, &QPushButton::clicked, this, &ElementListWidget::copySelected);
    connect(m_editButton, &QPushButton::clicked, this, &ElementListWidget::editSelected);
    connect(m_view, &QAbstractItemView::doubleClicked, this, &ElementListWidget::editSelected);
    connect(m_deleteButton, &QPushButton::clicked, this, &ElementListWidget::deleteSelected);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    layout->addWidget(buttons);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            &ElementListWidget::contextMenuCalled);

    m_contextMenu = new QMenu(this);
    const QIcon find(QStringLiteral(":/Images/famfamfam_silk_icons/find.png"));
    for (const ListKind::CrossSearch& cross : m_kind.crossSearches) {
        auto* action = new QAction(find, tr(cross.text), this);
        m_contextMenu->addAction(action);
        // cross is captured by value, so each action keeps its own type and field indexes after
        // the loop ends.
        connect(action, &QAction::triggered, this,
                [this, cross] { requestSearch(cross.typeIndex, cross.fieldIndex); });
        m_searchActions.append(action);
    }
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(m_view->exportCsvAction());
}

ElementListWidget::~ElementListWidget()
{
    clearList();
}

void ElementListWidget::refreshList(int selectId)
{
    // Later loads refresh the model in place and put back the order the user chose, instead of
    // resetting the view.
    if (m_model) {
        // Ordered as a fresh list clicked on the column the header shows: a
        // reload must not turn the order of rows equal in that column into
        // Id order.
        NaturalSortProxyModel* proxy = m_view->proxyModel();
        const QHeaderView* header = m_view->horizontalHeader();
        const bool grouped = proxy->isGrouped();
        // Read before the reload, which resets the header.
        const int column = header->sortIndicatorSection();
        const Qt::SortOrder order = header->sortIndicatorOrder();
        // Cleared first, so that readFailed afterwards reflects only this reload.
        m_db->clearReadFailure();
        m_view->reloadListModel([this] { m_db->refreshModel(m_model); },
                                [this, proxy, grouped, column, order] {
                                    // A grouped list takes the kind's initial order again; any
                                    // other list gets back the header's column and direction.
                                    if (grouped)
                                        m_kind.applyInitialOrder(proxy);
                                    else
                                        m_kind.applyOrder(proxy, column, order);
                                });
        // A list that could not be read again (a damaged file, a server that
        // went away) is not a list without rows.
        if (m_model->lastError().isValid() || m_db->readFailed()) {
            clearList();
            emit databaseCorrupted();
            return;
        }
    } else {
        // First load: the model is filled before the view gets it. If that fails, m_model stays
        // null, so the next call takes this branch again.
        m_db->refreshModel(m_rows);
        if (m_rows->lastError().isValid()) {
            emit databaseCorrupted();
            return;
        }
        m_model = m_rows;
        // A fresh list is sorted ascending by the name column and grouped by the kind's group
        // column when it has one.
        m_view->setListModel(m_model, m_kind.nameColumn, Qt::AscendingOrder, m_kind.groupColumn);
    }
    applyLayout();
    // rowOfId gives a row of the list model, which is what selectRow expects; the view maps it
    // through the proxy itself.
    if (selectId != 0)
        m_view->selectRow(DB::rowOfId(m_model, selectId));
    // Reloading drops the selection without a selection signal.
    selectionChanged();
    // The count is taken from the list model, so it includes every row the model holds.
    emit numEleChanged(m_model->rowCount(), tr(m_kind.singular), tr(m_kind.plural));
}

void ElementListWidget::applyLayout()
{
    QHeaderView* header = m_view->horizontalHeader();
    // columnOrder lists logical sections in the wanted visual order, and each one is moved into
    // its slot from left to right. For the order [0, 2, 1], section 2 moves from visual 2 to
    // visual 1, which pushes section 1 to visual 2.
    const QList<int> order = m_kind.columnOrder(m_model->columnCount());
    for (int visual = 0; visual < order.size(); ++visual)
        header->moveSection(header->visualIndex(order.at(visual)), visual);
    // Column 0, the Id, is always hidden, whatever the kind's own hidden columns are.
    m_view->hideColumn(0);
    for (int column : m_kind.hiddenColumns)
        m_view->hideColumn(column);
    if (m_kind.sizing == ListKind::Sizing::Contents)
        m_view->fitColumnsToSample();
    else
        m_view->fitNumberColumns();
}

void ElementListWidget::clearList()
{
    // Nulled first, so that currentRow and currentId report no row from here on.
    m_model = nullptr;
    // No columns and no rows: the table shows nothing.
    m_rows->setRows({}, {});
    selectionChanged();
}

QModelIndex ElementListWidget::currentRow() const
{
    const QModelIndex current = m_view->proxyModel()->mapToSource(m_view->currentIndex());
    // An index from any model other than m_model is rejected, which also covers a cleared list.
    if (!m_model || current.row() < 0 || current.column() < 0 || current.model() != m_model)
        return {};
    return current;
}

QString ElementListWidget::textAt(const QModelIndex& sourceIndex) const
{
    return m_model->data(sourceIndex).toString();
}

void ElementListWidget::setWritable(bool writable)
{
    m_writable = writable;
    m_newButton->setEnabled(writable);
    selectionChanged();
}

void ElementListWidget::selectionChanged()
{
    // Copy and Edit need exactly one selected row and Delete at least one; none of them is enabled
    // while the library is not writable.
    const qsizetype selected = m_view->selectionModel()->selectedRows().size();
    m_copyButton->setEnabled(m_writable && selected == 1);
    m_editButton->setEnabled(m_writable && selected == 1);
    m_deleteButton->setEnabled(m_writable && selected >= 1);
}

int ElementListWidget::currentId() const
{
    const QModelIndex current = currentRow();
    return current.isValid() ? DB::idAtRow(m_model, current.row()) : 0;
}

void ElementListWidget::newElement()
{
    if (!m_editor || !m_writable)
        return;
    Category* category = nullptr;
    if (m_editor->asksCategory) {
        category = CategoryPrompt::ask(this);
        if (!category)
            return;
    }
    // The record lives only for this call; editAndSave stores it, and an Id of 0 or less means
    // nothing was stored.
    const std::unique_ptr<DBElement> record = m_editor->create(category, m_db);
    const int id = editAndSave(record.get(), ElementEditor::Mode::New);
    if (id <= 0)
        return;
    if (m_editor->selectsNew) {
        refreshList(id);
        m_view->setFocus(Qt::OtherFocusReason);
    } else {
        refreshList(0);
    }
}

int ElementListWidget::copyElement(int id)
{
    if (!m_editor || !m_writable)
        return 0;
    // A record that cannot be read whole is never copied; the copy is opened in Copy mode and
    // stored as a new record.
    const std::unique_ptr<DBElement> record = loadReadable(id);
    if (!record)
        return 0;
    const std::unique_ptr<DBElement> copy = m_kind.copyRecord(*record);
    return editAndSave(copy.get(), ElementEditor::Mode::Copy);
}

void ElementListWidget::editElement(int id)
{
    if (!m_editor || !m_writable)
        return;
    // Reloading after someone else's save opens the dialog again on what is
    // stored now.
    FormSaver::Opened opened;
    // Each pass loads the record twice: one copy is edited, and the other is kept untouched as
    // what the dialog opened on. The loop repeats only when FormSaver asks for a reload and the
    // row still exists, so a record deleted meanwhile ends it.
    do {
        const std::unique_ptr<DBElement> record = loadReadable(id);
        std::unique_ptr<DBElement> asOpened = record ? m_kind.loadRecord(m_db, id) : nullptr;
        // loadReadable checks only the first load, so readFailed is tested again to cover the
        // second.
        if (!record || m_db->readFailed())
            return;
        opened = FormSaver::openedAs(m_kind.table, std::move(asOpened));
        FormSaver::saveOpened(
            record.get(), m_db, this, m_editor->word, m_kind.table,
            [this, &record] {
                return m_editor->edit(record.get(), m_db, this, ElementEditor::Mode::Edit);
            },
            &opened);
    } while (opened.reload &&
             m_db->exists(QString::fromLatin1(m_kind.table), QStringLiteral("Id"), id));
}

std::unique_ptr<DBElement> ElementListWidget::loadReadable(int id)
{
    // The wait cursor is shown only for the duration of the load.
    setCursor(Qt::WaitCursor);
    m_db->clearReadFailure();
    std::unique_ptr<DBElement> record = m_kind.loadRecord(m_db, id);
    unsetCursor();
    // Part of a record is not the record: editing or deleting it would drop
    // the rest from the file.
    if (!m_db->readFailed())
        return record;
    DatabaseMessages::reportFailedRead(this, m_db);
    return nullptr;
}

int ElementListWidget::editAndSave(DBElement* record, ElementEditor::Mode mode)
{
    return FormSaver::saveEdited(
        record, m_db, this, m_editor->word, m_kind.table,
        [this, record, mode] { return m_editor->edit(record, m_db, this, mode); });
}

void ElementListWidget::copySelected()
{
    const int id = currentId();
    // Writability is checked later, in copyElement.
    if (!m_editor || id == 0)
        return;
    const int copy = copyElement(id);
    if (copy != 0)
        refreshList(copy);
    // The focus returns to the table even when nothing was copied.
    m_view->setFocus(Qt::OtherFocusReason);
}

void ElementListWidget::editSelected()
{
    const int id = currentId();
    if (!m_editor || !m_writable || id == 0)
        return;
    editElement(id);
    // The list is refreshed and the row reselected even if the edit was cancelled.
    refreshList(id);
    m_view->setFocus(Qt::OtherFocusReason);
}

bool ElementListWidget::deleteElement(int id)
{
    const std::unique_ptr<DBElement> record = loadReadable(id);
    if (!record) {
        // Rolling back the caller's transaction means none of the batch is kept. Returning false
        // stops deleteSelected's loop.
        m_db->rollbackTransaction();
        return false;
    }
    // The first check that finds the Id still in use reports it and keeps the record. Returning
    // true lets the batch go on with the other Ids.
    for (const ListKind::InUseCheck& check : m_kind.inUseChecks) {
        if (m_db->exists(QString::fromLatin1(check.table), QString::fromLatin1(check.column), id)) {
            Prompt::instance()->critical(this, tr(check.title),
                                         tr(check.before) + m_kind.recordName(*record) +
                                             tr(check.after));
            return true;
        }
    }
    record->remove();
    return true;
}

void ElementListWidget::deleteSelected()
{
    // These are proxy indexes; each is mapped back to the list model before its Id is read.
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    if (!m_writable || rows.isEmpty())
        return;
    if (!Prompt::instance()->confirm(this, tr("Warning"), tr(m_kind.confirmation)))
        return;
    QList<int> ids;
    // All Ids are collected before any deletion, since deleting and refreshing change the rows.
    for (const QModelIndex& row : rows)
        ids.append(DB::idAtRow(m_model, m_view->proxyModel()->mapToSource(row).row()));
    m_db->beginTransaction();
    bool reported = false;
    for (int id : std::as_const(ids)) {
        if (!deleteElement(id)) {
            reported = true;
            break;
        }
    }
    // reported skips a second message when a failed read has already been shown.
    if (!m_db->commitTransaction() && !reported)
        DatabaseMessages::reportFailedWrite(this, m_db, tr("Nothing was deleted."));
    // The list is reloaded whatever the outcome, so the rows match what is now stored.
    refreshList(0);
    m_view->setFocus();
}

void ElementListWidget::contextMenuCalled(const QPoint&)
{
    // The menu appears only over a current row, because every search in it uses that row's name.
    if (currentRow().isValid())
        m_contextMenu->popup(QCursor::pos());
}

void ElementListWidget::requestSearch(int typeIndex, int fieldIndex)
{
    const QModelIndex current = currentRow();
    if (!current.isValid())
        return;
    // The search text is the current row's name column, whichever column was right-clicked.
    emit search(typeIndex, fieldIndex, 1, textAt(m_model->index(current.row(), m_kind.nameColumn)));
}

void ElementListWidget::tableClicked(const QModelIndex& index)
{
    const QModelIndex clicked = m_view->proxyModel()->mapToSource(index);
    // Only a click in the URL column opens a link, using that cell's text.
    if (clicked.isValid() && clicked.column() == m_kind.urlColumn)
        WebLink::open(textAt(clicked));
}

void ElementListWidget::tableEntered(const QModelIndex& index)
{
    const QModelIndex entered = m_view->proxyModel()->mapToSource(index);
    // The hand cursor appears only over a URL cell holding a web address; any other cell resets
    // the cursor.
    if (entered.isValid() && entered.column() == m_kind.urlColumn &&
        WebLink::isWebAddress(textAt(entered)))
        m_view->viewport()->setCursor(Qt::PointingHandCursor);
    else
        m_view->viewport()->unsetCursor();
}

} // namespace Tessora
