/*
 * Runs the manipulation editor: a header with the name and the undo history, the action tree on
 * the left, and on the right a row of panes. Only one pane is shown at a time: the resultant piece
 * when no action is selected, otherwise the designer of the selected action's kind. Every change
 * from the tree, the designers or the name goes through recordEdit, which compares a snapshot with
 * m_settled and pushes an undo command only when the two differ. Undo and redo come back through
 * showState. Ok accepts only after the name, the geometry and the morphology selectors pass their
 * checks.
 */
#include "ManipulationForm.h"

#include "AreaDesigner.h"
#include "DB.h"
#include "DialogGeometry.h"
#include "GeometryLimits.h"
#include "JoinAction.h"
#include "JoinDesigner.h"
#include "Manipulation.h"
#include "ManipulationGraphView.h"
#include "ManipulationView.h"
#include "Morphology.h"
#include "MorphologyAction.h"
#include "MorphologyActionDesigner.h"
#include "Prompt.h"
#include "RecordFormHeader.h"
#include "RecordedAreaEdits.h"
#include "ReverseAction.h"
#include "ReverseDesigner.h"
#include "SnapshotCommand.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace Tessora {

namespace {

using Kind = ManipulationAction::Kind;

const char* const SettingsGroup = "ManipulationForm";

// The area kinds, in the order of their panes.
constexpr Kind AreaKinds[] = {Kind::Remove, Kind::Crop, Kind::Relocate, Kind::Irradiation};

} // namespace

// m_settled starts as a snapshot of the manipulation as given, the state the first recorded edit
// is compared against.
ManipulationForm::ManipulationForm(Manipulation* manipulation, DB* db, QWidget* parent)
    : QDialog(parent, Qt::Window), m_manipulation(manipulation), m_db(db),
      m_undoStack(new QUndoStack(this)), m_settled(manipulation)
{
    resize(600, 600);
    if (m_manipulation->id() > 0) {
        setWindowTitle(tr("Edit manipulation"));
        // Kept so that Ok lets a stored manipulation keep its own name in the uniqueness check.
        m_storedName = m_manipulation->name();
    } else {
        setWindowTitle(tr("New manipulation"));
    }

    m_header = std::make_unique<RecordFormHeader>(this, m_manipulation->category(),
                                                  m_manipulation->name());
    m_graphView = new ManipulationGraphView(m_manipulation, m_db, this);
    createDesigners();
    m_header->addHistory(m_undoStack);

    auto* graphSide = new QWidget;
    auto* graphLayout = new QVBoxLayout(graphSide);
    graphLayout->setContentsMargins(0, 0, 0, 0);
    graphLayout->addWidget(new QLabel(tr("Manipulation:")));
    graphLayout->addWidget(m_graphView);
    m_splitter = new QSplitter(Qt::Horizontal);
    m_splitter->setOpaqueResize(false);
    m_splitter->addWidget(graphSide);
    m_splitter->addWidget(createPanes());
    m_splitter->setStretchFactor(0, 2);
    m_splitter->setStretchFactor(1, 3);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_header->row());
    layout->addSpacing(10);
    layout->addWidget(m_splitter);
    layout->addSpacing(10);
    layout->addWidget(buttons);

    connect(nameEdit(), &QLineEdit::editingFinished, this, &ManipulationForm::nameChanged);
    connect(m_graphView, &ManipulationGraphView::signActionSelecChanged, this,
            &ManipulationForm::actionSelecChanged);
    connect(m_graphView, &ManipulationGraphView::signManipulationGraphChanged, m_view,
            &ManipulationView::updateManipulation);
    // This is connected after the view's update, so the piece is redrawn before the change is
    // recorded.
    connect(m_graphView, &ManipulationGraphView::signManipulationGraphChanged, this,
            [this] { recordEdit(tr("Change actions")); });
    connect(m_morphologyDesigner, &MorphologyActionDesigner::morphologyChanged, this,
            &ManipulationForm::morphologyHasChanged);
    connect(m_morphologyDesigner, &MorphologyActionDesigner::morphologySelectedChanged, this,
            [this] { recordEdit(tr("Change morphology")); });
    connect(buttons, &QDialogButtonBox::accepted, this, &ManipulationForm::formAccepted);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // At first only the pane with no kind, the resultant piece, is visible.
    for (const Pane& pane : std::as_const(m_panes))
        pane.widget->setVisible(!pane.kind);
    m_view->setManipulation(m_manipulation);
    // The action tree needs room to branch: two fifths of the width, shared
    // as the dialog grows, unless the user set the shares before.
    layout->activate();
    // The layout was activated just before, so the splitter has its real width here rather than
    // its width before layout.
    const int width = m_splitter->width();
    // Example: a width of 600 gives 240 and 360. The second share takes the remainder, so the two
    // always add up to the width.
    m_splitter->setSizes({width * 2 / 5, width - width * 2 / 5});
    DialogGeometry::restore(this, SettingsGroup, size(), m_splitter);
}

ManipulationForm::~ManipulationForm()
{
    DialogGeometry::save(this, SettingsGroup, m_splitter);
    // The designers show actions that the undo history may hold alone.
    m_graphView->disconnect(this);
    // A dialog destroyed while shown hides in QDialog's destructor, after this
    // class's members are gone; the name field would then report its lost
    // focus to a half-destroyed form.
    nameEdit()->disconnect(this);
}

void ManipulationForm::createDesigners()
{
    // The area and join designers report their edits through this callback, with a flag that marks
    // steps of a drag.
    m_edits = std::make_unique<RecordedAreaEdits>(
        [this](const QString& text, bool dragStep) { recordEdit(text, dragStep); });
    m_view = new ManipulationView(this);
    m_morphologyDesigner = new MorphologyActionDesigner(m_db, m_manipulation->category(), this);
    for (Kind kind : AreaKinds) {
        auto* designer = new AreaDesigner(kind, this);
        designer->setEdits(m_edits.get());
        // Presses on each designer's drawing surface are counted in eventFilter.
        designer->viewport()->installEventFilter(this);
        m_areaDesigners.append(designer);
    }
    m_joinDesigner = new JoinDesigner(this);
    m_joinDesigner->setEdits(m_edits.get());
    m_joinDesigner->viewport()->installEventFilter(this);
    m_reverseDesigner = new ReverseDesigner(this);
}

QWidget* ManipulationForm::createPanes()
{
    auto* panes = new QWidget;
    auto* layout = new QHBoxLayout(panes);
    layout->setContentsMargins(0, 0, 0, 0);
    addPane(tr("Resultant piece:"), m_view, std::nullopt, nullptr, [] {});
    addPane(
        tr("Morphology selector:"), m_morphologyDesigner, Kind::Morphology,
        [this](ManipulationAction* action) {
            m_morphologyDesigner->setMorphologyAction(static_cast<MorphologyAction*>(action));
        },
        [this] { m_morphologyDesigner->clear(); });
    // These captions are marked for translation here and translated by tr when each pane is made.
    // Their order matches AreaKinds and m_areaDesigners, so one index picks all three.
    const char* const areaCaptions[] = {QT_TR_NOOP("Remove action:"), QT_TR_NOOP("Crop action:"),
                                        QT_TR_NOOP("Relocate action:"),
                                        QT_TR_NOOP("Irradiation action:")};
    auto addAreaPane = [&](int index) {
        AreaDesigner* designer = m_areaDesigners.at(index);
        addPane(
            tr(areaCaptions[index]), designer, AreaKinds[index],
            [designer](ManipulationAction* action) { designer->setAreaAction(action); },
            [designer] { designer->clear(); });
    };
    // Panes are laid out in the order they are added: piece, morphology, remove, crop, join,
    // relocate, irradiation, reverse.
    addAreaPane(0);
    addAreaPane(1);
    addPane(
        tr("Join action:"), m_joinDesigner, Kind::Join,
        [this](ManipulationAction* action) {
            m_joinDesigner->setJoinAction(static_cast<JoinAction*>(action));
        },
        [this] { m_joinDesigner->clear(); });
    addAreaPane(2);
    addAreaPane(3);
    addPane(
        tr("Reverse action:"), m_reverseDesigner, Kind::Reverse,
        [this](ManipulationAction* action) {
            m_reverseDesigner->setReverseAction(static_cast<ReverseAction*>(action));
        },
        [this] { m_reverseDesigner->clear(); });
    for (const Pane& pane : std::as_const(m_panes))
        layout->addWidget(pane.widget);
    return panes;
}

void ManipulationForm::addPane(const QString& caption, QWidget* designer, std::optional<Kind> kind,
                               std::function<void(ManipulationAction*)> show,
                               std::function<void()> clear)
{
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(caption));
    layout->addWidget(designer);
    // A pane is found again by its kind; show loads an action into its designer and clear empties
    // it.
    m_panes.append({widget, kind, std::move(show), std::move(clear)});
}

QLineEdit* ManipulationForm::nameEdit() const
{
    return m_header->nameEdit();
}

QToolButton* ManipulationForm::undoButton() const
{
    return m_header->undoButton();
}

QToolButton* ManipulationForm::redoButton() const
{
    return m_header->redoButton();
}

// Null when no area designer has that kind, as for Join or Morphology.
AreaDesigner* ManipulationForm::areaDesigner(Kind kind) const
{
    for (AreaDesigner* designer : m_areaDesigners)
        if (designer->kind() == kind)
            return designer;
    return nullptr;
}

// Returns the first pane whose kind equals kind; an empty kind finds the resultant piece's pane,
// the only one added without a kind.
QWidget* ManipulationForm::pane(std::optional<Kind> kind) const
{
    for (const Pane& pane : m_panes)
        if (pane.kind == kind)
            return pane.widget;
    return nullptr;
}

bool ManipulationForm::eventFilter(QObject* watched, QEvent* event)
{
    // Each press on a watched viewport raises the count. The event itself is passed on to
    // QDialog's filter.
    if (event->type() == QEvent::MouseButtonPress)
        ++m_press;
    return QDialog::eventFilter(watched, event);
}

void ManipulationForm::recordEdit(const QString& text, bool dragStep)
{
    ManipulationSnapshot now(m_manipulation);
    // A change that leaves the snapshot equal to the settled one is not recorded, so no empty undo
    // step appears.
    if (now == m_settled)
        return;
    // The command holds the states before and after. Drag steps carry the current press count and
    // other edits carry -1, so the steps of one press share a number.
    auto* command = new SnapshotCommand<ManipulationSnapshot>(
        text, m_settled, now, dragStep ? m_press : -1,
        [this](const ManipulationSnapshot& state) { showState(state); });
    // m_settled moves on only after the command has taken it as its before-state.
    m_settled = std::move(now);
    m_undoStack->push(command);
}

void ManipulationForm::showState(const ManipulationSnapshot& state)
{
    ManipulationAction* selected = m_graphView->selectedAction();
    state.restore(m_manipulation, m_db);
    // The restored state becomes the new baseline, so the next edit is compared with what is shown
    // after the undo or redo.
    m_settled = state;
    // Without this, the field's next editingFinished would see a differing text and record a
    // rename back to it.
    if (nameEdit()->text() != m_manipulation->name())
        nameEdit()->setText(m_manipulation->name());
    m_graphView->setManipulation(m_manipulation);
    // The former selection is selected again only when it still belongs to this manipulation;
    // otherwise the panes go back to the piece.
    if (selected && selected->manipulation() == m_manipulation)
        m_graphView->selectAction(selected);
    else
        actionSelecChanged(nullptr);
}

void ManipulationForm::actionSelecChanged(ManipulationAction* selected)
{
    // A designer would draw values no picture can hold, and clipping an
    // absurd area could take hours: such a manipulation shows its tree only.
    ManipulationAction* action =
        selected && GeometryLimits::problems(*m_manipulation).isEmpty() ? selected : nullptr;
    for (const Pane& pane : std::as_const(m_panes)) {
        // The piece pane and the pane of the selected action's kind are skipped; every other
        // designer is hidden and emptied. Example: selecting a Crop action leaves only the crop
        // pane, which the last loop then shows with that action.
        if (!pane.kind || (action && *pane.kind == action->kind()))
            continue;
        pane.widget->hide();
        pane.clear();
    }
    QWidget* piece = pane();
    // With no action, or with one the geometry limits rule out, the piece view shows the whole
    // manipulation.
    if (!action) {
        piece->show();
        m_view->setManipulation(m_manipulation);
        return;
    }
    // The piece view is cleared while a designer takes its place.
    piece->hide();
    m_view->clear();
    for (const Pane& pane : std::as_const(m_panes)) {
        if (pane.kind == action->kind()) {
            pane.widget->show();
            pane.show(action);
        }
    }
}

void ManipulationForm::morphologyHasChanged(int morphologyId)
{
    // Other selectors of the same morphology load it anew so that they show its saved state. The
    // designer's own action is left as it is.
    reloadSelectorsOf(morphologyId);
    // A copied or new morphology is now the selector's.
    recordEdit(tr("Change morphology"));
    // The Id is passed on to listeners outside the form.
    emit morphologyChanged(morphologyId);
}

void ManipulationForm::reloadSelectorsOf(int morphologyId)
{
    const ManipulationAction* shown = m_morphologyDesigner->morphologyAction();
    for (ManipulationAction* action : m_manipulation->actions()) {
        if (action == shown || action->kind() != Kind::Morphology || !action->morphology() ||
            action->morphology()->id() != morphologyId)
            continue;
        // A fresh Morphology is built from the Id and replaces the one the selector held.
        static_cast<MorphologyAction*>(action)->setMorphology(new Morphology(morphologyId, m_db));
    }
}

void ManipulationForm::reject()
{
    // A name typed but not yet confirmed is an edit too.
    nameChanged();
    if (m_header->mayClose())
        QDialog::reject();
}

void ManipulationForm::nameChanged()
{
    // Only a text that differs from the name changes the name and records a Rename step.
    if (nameEdit()->text() == m_manipulation->name())
        return;
    m_manipulation->setName(nameEdit()->text());
    recordEdit(tr("Rename"));
}

ManipulationAction* ManipulationForm::unstoredSelector() const
{
    // With no root there are no actions to check. Only actions in the root's subtree are walked.
    if (!m_manipulation->rootAction())
        return nullptr;
    for (ManipulationAction* action : m_manipulation->rootAction()->subtree()) {
        // A damaged library's selector may name a morphology row that is gone.
        if (action->kind() == Kind::Morphology &&
            (!action->morphology() || action->morphology()->id() <= 0 ||
             !m_db->exists(QStringLiteral("Morphology"), QStringLiteral("Id"),
                           action->morphology()->id())))
            return action;
    }
    return nullptr;
}

void ManipulationForm::formAccepted()
{
    // The edit reports its text when it loses focus; Ok may come first.
    nameChanged();
    const QString name = m_manipulation->name();
    const RecordFormHeader::NameTexts texts{
        tr("The name of a manipulation cannot be left blank. Please, specify a name for the "
           "manipulation."),
        tr("Manipulation with same name found"),
        tr("The database already contains a manipulation with the same name in this category. "
           "Please, specify a different name for this manipulation.")};
    // A stored manipulation whose name is unchanged may keep that name without counting as a
    // duplicate. The geometry check runs only after the name passes.
    if (!m_header->acceptsName(m_db, "Manipulation", m_manipulation->category(), name,
                               m_manipulation->id() > 0 && name == m_storedName, texts) ||
        !m_header->acceptsGeometry(GeometryLimits::problems(*m_manipulation)))
        return;
    // Such a selector would make the save fail: the library has no
    // morphology of the category to start from.
    if (ManipulationAction* selector = unstoredSelector()) {
        Prompt::instance()->message(
            this, Prompt::Icon::Warning, tr("Morphology not stored"),
            tr("A morphology selector of this manipulation has no stored morphology. Please, "
               "choose a morphology of the category for it, or create one with New."),
            QMessageBox::Ok);
        // Selecting the selector brings up its designer, where the user can pick a morphology.
        m_graphView->selectAction(selector);
        return;
    }
    // Once every check passes, the dialog is only accepted here; nothing is saved at this point.
    accept();
}

} // namespace Tessora
