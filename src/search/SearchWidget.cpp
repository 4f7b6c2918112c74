/*
 * Builds the search tab and runs its searches. search() turns the type, field, operator and text
 * inputs into a statement with buildSearchStatement, runs it inside one read scope and shows the
 * owned result model, or emits databaseCorrupted when nothing usable came back. The Kinds table
 * maps the type box index to the signals that New, Copy, Edit and Delete emit for the list tab of
 * that kind; afterwards the last search runs again so the rows show the change. m_resultModel is
 * owned here and freed only through dropResult, and an empty m_lastStatement means nothing has
 * been searched since the type last changed.
 */
#include "SearchWidget.h"

#include "DB.h"
#include "DataTableView.h"
#include "DatabaseMessages.h"
#include "ListKind.h"
#include "ListModel.h"
#include "NaturalSortProxyModel.h"
#include "Prompt.h"
#include "SearchResultOrder.h"
#include "SearchStatement.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlError>
#include <QTimer>
#include <QVBoxLayout>

// Marks a literal for extraction under the widget's translation context without translating it;
// tr() translates it where it is used, since tr() of this Q_OBJECT class uses that same context.
#define SEARCH_TEXT(text) QT_TRANSLATE_NOOP("Tessora::SearchWidget", text)

namespace Tessora {

namespace {

// What differs between the six kinds of element a search finds.
struct Kind
{
    // Untranslated nouns for the status text after a search, such as "experiment" and
    // "experiments".
    const char* singular;
    const char* plural;
    // Pointers to this widget's own signals, emitted through this->* so one code path serves every
    // kind.
    void (SearchWidget::*newElement)();
    void (SearchWidget::*copy)(int);
    void (SearchWidget::*edit)(int);
    void (SearchWidget::*remove)(int);
};

// Indexed by the type box index, so the entries must follow the order of searchTypeLabels.
const Kind Kinds[] = {
    {SEARCH_TEXT("experiment"), SEARCH_TEXT("experiments"), &SearchWidget::newExperiment,
     &SearchWidget::copyExperiment, &SearchWidget::editExperiment, &SearchWidget::deleteExperiment},
    {SEARCH_TEXT("manipulation"), SEARCH_TEXT("manipulations"), &SearchWidget::newManipulation,
     &SearchWidget::copyManipulation, &SearchWidget::editManipulation,
     &SearchWidget::deleteManipulation},
    {SEARCH_TEXT("morphology"), SEARCH_TEXT("morphologies"), &SearchWidget::newMorphology,
     &SearchWidget::copyMorphology, &SearchWidget::editMorphology, &SearchWidget::deleteMorphology},
    {SEARCH_TEXT("treatment"), SEARCH_TEXT("treatments"), &SearchWidget::newTreatment,
     &SearchWidget::copyTreatment, &SearchWidget::editTreatment, &SearchWidget::deleteTreatment},
    {SEARCH_TEXT("species"), SEARCH_TEXT("species"), &SearchWidget::newSpecies,
     &SearchWidget::copySpecies, &SearchWidget::editSpecies, &SearchWidget::deleteSpecies},
    {SEARCH_TEXT("publication"), SEARCH_TEXT("publications"), &SearchWidget::newPublication,
     &SearchWidget::copyPublication, &SearchWidget::editPublication,
     &SearchWidget::deletePublication},
};

// How long the search button shows pressed when Return starts a search.
constexpr int PressFeedbackMs = 100;

} // namespace

// The type box is filled before its signal is connected, so typeChanged cannot run while
// m_resultView does not exist yet; typeChanged(0) at the end does the first fill of the field box
// instead.
SearchWidget::SearchWidget(DB* db, QWidget* parent) : QWidget(parent), m_db(db)
{
    m_typeBox = new QComboBox(this);
    m_fieldBox = new QComboBox(this);
    m_operatorBox = new QComboBox(this);
    m_textEdit = new QLineEdit(this);
    m_typeBox->setObjectName(QStringLiteral("typeBox"));
    m_fieldBox->setObjectName(QStringLiteral("fieldBox"));
    m_operatorBox->setObjectName(QStringLiteral("operatorBox"));
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    for (const char* label : searchTypeLabels())
        m_typeBox->addItem(tr(label));
    for (const char* label : searchOperatorLabels())
        m_operatorBox->addItem(tr(label));
    connect(m_typeBox, &QComboBox::currentIndexChanged, this, &SearchWidget::typeChanged);
    // Changing the field only updates the hint text; it does not drop the current result.
    connect(m_fieldBox, &QComboBox::currentIndexChanged, this, &SearchWidget::offerFieldValues);

    m_searchButton = new QPushButton(tr("Search"), this);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_searchButton->setDefault(true);
    // qOverload picks the no-argument search(), because search is overloaded.
    connect(m_searchButton, &QPushButton::clicked, this, qOverload<>(&SearchWidget::search));

    m_resultView = new DataTableView(this);
    m_resultView->setObjectName(QStringLiteral("resultView"));
    connect(m_resultView, &DataTableView::doubleClicked, this, &SearchWidget::editSelected);

    m_newButton = new QPushButton(tr("&New"), this);
    m_copyButton = new QPushButton(tr("&Copy"), this);
    m_editButton = new QPushButton(tr("&Edit"), this);
    m_deleteButton = new QPushButton(tr("&Delete"), this);
    m_newButton->setObjectName(QStringLiteral("newButton"));
    m_copyButton->setObjectName(QStringLiteral("copyButton"));
    m_editButton->setObjectName(QStringLiteral("editButton"));
    m_deleteButton->setObjectName(QStringLiteral("deleteButton"));
    // Copy, Edit and Delete stay disabled until selectionChanged sees a selection.
    m_copyButton->setEnabled(false);
    m_editButton->setEnabled(false);
    m_deleteButton->setEnabled(false);
    auto* buttons = new QDialogButtonBox(this);
    for (QPushButton* button : {m_newButton, m_copyButton, m_editButton, m_deleteButton})
        buttons->addButton(button, QDialogButtonBox::ActionRole);
    connect(m_newButton, &QPushButton::clicked, this, &SearchWidget::newElement);
    connect(m_copyButton, &QPushButton::clicked, this, &SearchWidget::copySelected);
    connect(m_editButton, &QPushButton::clicked, this, &SearchWidget::editSelected);
    connect(m_deleteButton, &QPushButton::clicked, this, &SearchWidget::deleteSelected);

    auto* inputs = new QHBoxLayout;
    inputs->addWidget(m_typeBox);
    inputs->addWidget(new QLabel(tr("with"), this));
    inputs->addWidget(m_fieldBox);
    inputs->addWidget(m_operatorBox);
    inputs->addWidget(m_textEdit, 1);
    inputs->addWidget(m_searchButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(inputs);
    layout->addWidget(m_resultView);
    layout->addWidget(buttons);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &SearchWidget::contextMenuCalled);
    connect(m_resultView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SearchWidget::selectionChanged);

    // One menu per type index; at() throws if a ListKind index falls outside the six menus.
    for (QMenu*& menu : m_resultMenus)
        menu = new QMenu(this);
    const QIcon find(QStringLiteral(":/Images/famfamfam_silk_icons/find.png"));
    for (const ListKind& kind : ListKind::all())
        for (const ListKind::CrossSearch& cross : kind.crossSearches) {
            const QString text =
                QCoreApplication::translate("Tessora::ElementListWidget", cross.resultMenuText());
            QAction* action = m_resultMenus.at(kind.index)->addAction(find, text);
            connect(action, &QAction::triggered, this,
                    [this, cross] { crossSearch(cross.typeIndex, cross.fieldIndex); });
        }
    // The CSV export is added after every cross search, so it is always the last entry.
    for (QMenu* menu : m_resultMenus) {
        menu->addSeparator();
        menu->addAction(m_resultView->exportCsvAction());
    }

    typeChanged(0);
}

SearchWidget::~SearchWidget()
{
    // The body runs before child widgets are destroyed, so the view still exists and is detached
    // before the model is freed.
    clearList();
}

// The model is detached from the view before it is deleted, so the view never holds a freed model;
// the empty selection then disables Copy, Edit and Delete.
void SearchWidget::dropResult()
{
    m_resultView->setListModel(nullptr, 1, Qt::AscendingOrder);
    delete m_resultModel;
    m_resultModel = nullptr;
    selectionChanged();
}

void SearchWidget::typeChanged(int index)
{
    // Clearing m_lastStatement stops rerun and refreshList from repeating a search made for the
    // previous type.
    dropResult();
    m_lastStatement.clear();
    m_fieldBox->clear();
    for (const char* label : searchFieldLabels(index))
        m_fieldBox->addItem(tr(label));
}

void SearchWidget::offerFieldValues()
{
    // A field of a few fixed values names them.
    const bool kinds = searchesActionKind(m_typeBox->currentIndex(), m_fieldBox->currentIndex());
    // For an action kind field the hint lists the accepted values, joined as "a, b, c".
    m_textEdit->setPlaceholderText(kinds ? searchActionKinds().join(QStringLiteral(", "))
                                         : QString());
}

void SearchWidget::search()
{
    dropResult();
    const int type = m_typeBox->currentIndex();
    const int field = m_fieldBox->currentIndex();
    const QString text = m_textEdit->text();
    // The tree searches read several statements before the result's: all of
    // them see the file as it was when the search began.
    const DB::ReadScope snapshot(m_db);
    if (m_db)
        m_db->clearReadFailure();
    const std::optional<SearchStatement> statement =
        buildSearchStatement(type, field, m_operatorBox->currentIndex(), text, m_db);
    // The earlier result is already dropped, so the view stays empty after the message.
    if (!statement) {
        Prompt::instance()->message(this, Prompt::Icon::Information, tr("Not implemented"),
                                    tr("Sorry, this type of search is not implemented yet."),
                                    QMessageBox::Cancel);
        return;
    }
    // These are recorded before the run, so refreshList and rerun repeat the search even when this
    // run gives no model.
    m_lastStatement = statement->text;
    m_resultType = type;
    m_resultField = field;

    // Without an open database the model stays null and the code below reports corruption.
    if (m_db && m_db->isOpen()) {
        m_resultModel = runSearchStatement(m_db, *statement, text);
        // A result built from a table that could not be read is no result.
        if (m_resultModel->lastError().isValid() || m_db->readFailed()) {
            delete m_resultModel;
            m_resultModel = nullptr;
        }
    }
    m_resultView->setListModel(m_resultModel, 1, Qt::AscendingOrder);
    if (!m_resultModel) {
        emit databaseCorrupted();
        emit numEleChanged(0, QString(), QString());
        return;
    }
    // Sorts in the order the header's sort indicator currently shows.
    sortSearchResult(m_resultView->proxyModel(),
                     m_resultView->horizontalHeader()->sortIndicatorOrder());
    const Kind& kind = Kinds[type];
    // For example, 3 rows of the first type give 3, "experiment found" and "experiments found".
    emit numEleChanged(m_resultModel->rowCount(), tr(kind.singular) + tr(" found"),
                       tr(kind.plural) + tr(" found"));
}

void SearchWidget::search(int typeIndex, int fieldIndex, int op, const QString& text)
{
    // The type is set first, because changing it refills the field box; setting the field earlier
    // would be lost.
    m_typeBox->setCurrentIndex(typeIndex);
    m_fieldBox->setCurrentIndex(fieldIndex);
    m_operatorBox->setCurrentIndex(op);
    m_textEdit->setText(text);
    search();
}

void SearchWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The button only shows the press: a real animated click would run the
    // search a second time when it completes.
    m_searchButton->setDown(true);
    // The timer's context is the button, so the reset is dropped if the button is destroyed first.
    QTimer::singleShot(PressFeedbackMs, m_searchButton,
                       [button = m_searchButton] { button->setDown(false); });
    search();
    // Accepting keeps the key from reaching the parent widget.
    event->accept();
}

void SearchWidget::refreshList(int selectId)
{
    if (m_lastStatement.isEmpty()) {
        // Nothing searched yet: the status must not go on counting the
        // elements of the tab shown before.
        emit numEleChanged(0, QString(), QString());
        return;
    }
    search();
    // A selectId of 0 asks for no selection; an id missing from the new result selects nothing.
    if (m_resultModel && selectId != 0) {
        const int row = DB::rowOfId(m_resultModel, selectId);
        if (row >= 0)
            m_resultView->selectRow(row);
    }
}

void SearchWidget::clearList()
{
    if (!m_resultModel)
        return;
    dropResult();
}

void SearchWidget::setWritable(bool writable)
{
    m_writable = writable;
    m_newButton->setEnabled(writable);
    selectionChanged();
}

void SearchWidget::selectionChanged()
{
    // Copy and Edit need exactly one row; Delete takes any number.
    const int selected = m_resultView->selectionModel()->selectedRows().size();
    m_copyButton->setEnabled(m_writable && selected == 1);
    m_editButton->setEnabled(m_writable && selected == 1);
    m_deleteButton->setEnabled(m_writable && selected >= 1);
}

int SearchWidget::currentResultRow() const
{
    if (!m_resultModel)
        return -1;
    // The view shows a sorting proxy, so its index is mapped back to a row of the result model.
    const QModelIndex current =
        m_resultView->proxyModel()->mapToSource(m_resultView->currentIndex());
    // Rejects an index that belongs to a model other than the current result.
    return current.isValid() && current.model() == m_resultModel ? current.row() : -1;
}

void SearchWidget::rerun()
{
    if (!m_lastStatement.isEmpty())
        search();
}

void SearchWidget::newElement()
{
    if (!m_writable)
        return;
    // typeChanged drops the result whenever the type box changes, so its index is also the type of
    // the rows shown.
    emit(this->*Kinds[m_typeBox->currentIndex()].newElement)();
    rerun();
    m_resultView->setFocus();
}

void SearchWidget::copySelected()
{
    const int row = currentResultRow();
    if (!m_writable || row < 0)
        return;
    emit(this->*Kinds[m_typeBox->currentIndex()].copy)(DB::idAtRow(m_resultModel, row));
    rerun();
    // Reselects the same row position, not the new copy.
    if (m_resultModel)
        m_resultView->selectRow(row);
    m_resultView->setFocus();
}

void SearchWidget::editSelected()
{
    const int row = currentResultRow();
    if (!m_writable || row < 0)
        return;
    const int id = DB::idAtRow(m_resultModel, row);
    emit(this->*Kinds[m_typeBox->currentIndex()].edit)(id);
    if (!m_lastStatement.isEmpty()) {
        // The edited element is found again by id, because re-sorting can move its row or the edit
        // can drop it from the result.
        search();
        const int found = m_resultModel ? DB::rowOfId(m_resultModel, id) : -1;
        if (found >= 0)
            m_resultView->selectRow(found);
    }
    m_resultView->setFocus();
}

void SearchWidget::deleteSelected()
{
    if (!m_writable || !m_resultModel)
        return;
    const QModelIndexList selected = m_resultView->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    if (!Prompt::instance()->confirm(this, tr("Warning"),
                                     tr("This action will completely delete the selected elements "
                                        "from the database! Are you sure?")))
        return;
    // Ids are collected before any removal, while the selected rows still match the model.
    QList<int> ids;
    for (const QModelIndex& index : selected)
        ids.append(
            DB::idAtRow(m_resultModel, m_resultView->proxyModel()->mapToSource(index).row()));
    const Kind& kind = Kinds[m_typeBox->currentIndex()];
    // All removals share one transaction; a failed commit is reported as a lock.
    m_db->beginTransaction();
    for (const int id : ids)
        emit(this->*kind.remove)(id);
    // An element that could not be read has been reported by its tab.
    if (!m_db->commitTransaction())
        DatabaseMessages::reportLock(this, m_db);
    rerun();
    m_resultView->setFocus();
}

void SearchWidget::contextMenuCalled(const QPoint& /*pos*/)
{
    if (currentResultRow() < 0)
        return;
    // The position argument is ignored; the menu opens at the cursor.
    m_resultMenus.at(m_typeBox->currentIndex())->popup(QCursor::pos());
}

void SearchWidget::crossSearch(int targetType, int targetField)
{
    const int row = currentResultRow();
    if (row < 0)
        return;
    // Uses the type and field that produced the shown rows, not the boxes, which may have changed
    // since that search.
    const int column = searchNameColumn(m_resultType, m_resultField);
    const QString text = m_resultModel->index(row, column).data().toString();
    // Looks for an exact match on the found element's name.
    search(targetType, targetField, EqualTo, text);
}

} // namespace Tessora
