#pragma once

#include "ElementEditor.h"
#include "ListKind.h"

#include <QList>
#include <QModelIndex>
#include <QWidget>

class QAction;
class QMenu;
class QPushButton;

namespace Tessora {

class DataTableView;
class DB;
class DBElement;
class ListModel;

// A tab listing the elements of one kind: the naturally sorted table, the
// buttons, deletion guarded by the in-use checks, the status count and the
// cross searches of the context menu, and the New, Copy and Edit commands of
// the kinds that have an ElementEditor. The six tabs differ only by their
// ListKind and by the names of their public slots.
class ElementListWidget : public QWidget
{
    Q_OBJECT

public:
    ElementListWidget(const ListKind& kind, DB* db, QWidget* parent = nullptr);
    ~ElementListWidget() override;

    const ListKind& kind() const { return m_kind; }
    DataTableView* view() const { return m_view; }
    // Null until the first refreshList and after clearList.
    ListModel* listModel() const { return m_model; }

    // Whether New, Copy, Edit and Delete may change the library; when not,
    // they are disabled and a double-click opens nothing.
    void setWritable(bool writable);
    bool isWritable() const { return m_writable; }

public slots:
    // Reloads the list and selects the row of selectId unless it is 0.
    void refreshList(int selectId);
    void clearList();

signals:
    void databaseCorrupted();
    void search(int typeIndex, int fieldIndex, int op, const QString& text);
    void numEleChanged(int num, const QString& eleName, const QString& eleNameP);

protected:
    // The delete slot of every kind: removes the element unless an in-use
    // check finds it still used, which is reported instead. Neither asks nor
    // refreshes. An element that cannot be read is reported and dooms the
    // transaction the deletion runs in; false then.
    bool deleteElement(int id);
    // The view's current index mapped to the list model; invalid when none.
    QModelIndex currentRow() const;
    // The new, copy and edit slots of every kind. Each opens the kind's
    // editor and saves the record when the user accepts it; a failed save is
    // reported and the editor opens again on the same record, so that nothing
    // is lost. The copy slot returns the Id of the stored copy, 0 when nothing
    // was stored. Nothing happens for a kind without an editor.
    void newElement();
    int copyElement(int id);
    void editElement(int id);

    QPushButton* m_newButton;
    QPushButton* m_copyButton;
    QPushButton* m_editButton;
    QPushButton* m_deleteButton;

private slots:
    void selectionChanged();
    void copySelected();
    void editSelected();
    void deleteSelected();
    void contextMenuCalled(const QPoint& pos);
    void tableClicked(const QModelIndex& index);
    void tableEntered(const QModelIndex& index);

private:
    // Emits search for the current row's name; nothing without a current row.
    void requestSearch(int typeIndex, int fieldIndex);
    // Hidden columns, column order and sizing: set again after every reload,
    // because reloading the model resets the header.
    void applyLayout();
    QString textAt(const QModelIndex& sourceIndex) const;
    // The current row's Id; 0 when there is none.
    int currentId() const;
    // The record of id as stored; null, with a message, when it cannot be
    // read whole.
    std::unique_ptr<DBElement> loadReadable(int id);
    // Edits the record until it is saved or the user gives up; the saved Id,
    // or 0.
    int editAndSave(DBElement* record, ElementEditor::Mode mode);

    const ListKind& m_kind;
    const ElementEditor* m_editor;
    DB* m_db;
    bool m_writable = true;
    // The rows of the list, shown by the view from the start: attaching a
    // model to the view's proxy costs more than showing a few hundred rows,
    // so it is done once, not at every first showing.
    ListModel* m_rows;
    // m_rows while it holds the list; null until the first refreshList and
    // after clearList.
    ListModel* m_model = nullptr;
    DataTableView* m_view;
    QMenu* m_contextMenu;
    QList<QAction*> m_searchActions;
};

} // namespace Tessora
