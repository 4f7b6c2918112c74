#include "MorphoGraphView.h"

#include "Catalogue.h"
#include "Category.h"
#include "Digit.h"
#include "GeometryLimits.h"
#include "Joint.h"
#include "Link.h"
#include "LinkSubJoint.h"
#include "LinkType.h"
#include "MGDigit.h"
#include "MGJoint.h"
#include "MGLink.h"
#include "MGNerve.h"
#include "MGNervePoint.h"
#include "MorphoGraphEditing.h"
#include "Morphology.h"
#include "MorphologySnapshot.h"
#include "Nerve.h"
#include "Prompt.h"
#include "SnapshotCommand.h"

#include <QGraphicsScene>
#include <QMenu>
#include <QUndoStack>
#include <functional>
#include <iterator>
#include <tuple>

namespace Tessora {

namespace {

QIcon silk(const char* name)
{
    return QIcon(QStringLiteral(":/Images/famfamfam_silk_icons/%1.png").arg(QLatin1String(name)));
}

// The link types each category offers, with the bullet that marks them; an Id
// of 0 separates groups.
struct LinkTypeEntry
{
    int id;
    const char* bullet;
};

QList<LinkTypeEntry> linkTypeEntries(int categoryId)
{
    switch (categoryId) {
    case 1:
        return {{1, "bullet_red"},  {2, "bullet_black"}, {3, "bullet_blue"},
                {0, nullptr},       {4, "bullet_red"},   {5, "bullet_black"},
                {6, "bullet_blue"}, {0, nullptr},        {19, "bullet_orange"}};
    case 2:
        return {{7, "bullet_red"},   {8, "bullet_black"}, {9, "bullet_blue"},
                {0, nullptr},        {10, "bullet_red"},  {11, "bullet_black"},
                {12, "bullet_blue"}, {0, nullptr},        {20, "bullet_orange"}};
    case 3:
        return {{13, "bullet_red"},    {14, "bullet_black"}, {15, "bullet_blue"},
                {16, "bullet_red"},    {17, "bullet_black"}, {18, "bullet_blue"},
                {23, "bullet_red"},    {22, "bullet_black"}, {0, nullptr},
                {21, "bullet_orange"}, {24, "bullet_pink"}};
    case 4:
        return {{27, "bullet_red"},   {28, "bullet_black"},  {29, "bullet_blue"},
                {30, "bullet_red"},   {31, "bullet_black"},  {32, "bullet_blue"},
                {0, nullptr},         {33, "bullet_orange"}, {34, "bullet_pink"},
                {35, "bullet_purple"}};
    case 5:
        return {{36, "bullet_red"},    {37, "bullet_black"}, {38, "bullet_blue"},
                {39, "bullet_red"},    {40, "bullet_black"}, {41, "bullet_blue"},
                {42, "bullet_red"},    {43, "bullet_black"}, {0, nullptr},
                {44, "bullet_orange"}, {45, "bullet_pink"}};
    default:
        return {};
    }
}

struct DigitTypeEntry
{
    const char* caption;
    const char* bullet;
};

const DigitTypeEntry DigitTypes[] = {
    {"No-bone digit", "bullet_white"},  {"One-bone digit", "bullet_orange"},
    {"Two-bone digit", "bullet_red"},   {"Three-bone digit", "bullet_green"},
    {"Four-bone digit", "bullet_blue"}, {"Five-bone digit", "bullet_black"},
};

// How far from its joint or link a new link's items stand.
constexpr double NewLinkReach = 200;
constexpr double NewBranchReach = 150;

template <class Item, class Record>
QList<Record*> records(const QList<Item*>& items, Record* (Item::*record)() const)
{
    QList<Record*> result;
    for (const Item* item : items)
        result.append((item->*record)());
    return result;
}

} // namespace

MorphoGraphView::MorphoGraphView(Morphology* morphology, QWidget* parent)
    : ZoomGraphicsView(parent, true), m_morphology(morphology), m_scene(new QGraphicsScene(this)),
      m_undoStack(new QUndoStack(this))
{
    replaceScene(m_scene);
    setDragMode(QGraphicsView::RubberBandDrag);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &MorphoGraphView::contextMenuCalled);
    createMenus();
    if (m_morphology) {
        rebuild();
        m_settled = std::make_unique<MorphologySnapshot>(m_morphology);
    }
}

MorphoGraphView::~MorphoGraphView()
{
    clearScene();
}

MGLink* MorphoGraphView::linkItem(const Link* link) const
{
    if (const MGJoint* from = m_joints.value(link->fromJoint()))
        for (MGLink* item : from->linkItems())
            if (item->link() == link)
                return item;
    return nullptr;
}

void MorphoGraphView::itemMoved()
{
    if (m_building)
        return;
    pushEdit(tr("Move"), m_drag);
    emit signMorphologyChanged();
}

void MorphoGraphView::recordEdit(const QString& text)
{
    pushEdit(text, -1);
}

void MorphoGraphView::pushEdit(const QString& text, int drag)
{
    if (!m_morphology || !m_settled)
        return;
    MorphologySnapshot now(m_morphology);
    if (now == *m_settled)
        return;
    auto* command = new SnapshotCommand<MorphologySnapshot>(
        text, *m_settled, now, drag, [this](const MorphologySnapshot& state) { showState(state); });
    *m_settled = std::move(now);
    m_undoStack->push(command);
}

void MorphoGraphView::finishEdit(const QString& text)
{
    recordEdit(text);
    emit signMorphologyChanged();
}

void MorphoGraphView::showState(const MorphologySnapshot& state)
{
    state.restore(m_morphology);
    *m_settled = state;
    clearScene();
    rebuild();
    emit signMorphologyChanged();
}

void MorphoGraphView::clear()
{
    clearScene();
    m_undoStack->clear();
    m_settled.reset();
    m_morphology = nullptr;
}

void MorphoGraphView::clearScene()
{
    m_clearing = true;
    m_scene->clear();
    m_joints.clear();
    m_clearing = false;
}

void MorphoGraphView::createMenus()
{
    m_menu = new QMenu(this);
    const auto submenu = [this](const char* caption, const char* icon) {
        auto* menu = new QMenu(QString::fromLatin1(caption), this);
        menu->setIcon(silk(icon));
        return menu;
    };
    const auto action = [this](const QString& caption, const char* icon,
                               void (MorphoGraphView::*slot)()) {
        auto* result = new QAction(silk(icon), caption, this);
        connect(result, &QAction::triggered, this, slot);
        return result;
    };
    m_createLinkMenu = submenu("Create link", "add");
    m_addLinkMenu = submenu("Add link", "pill_add");
    m_changeLinkTypeMenu = submenu("Change link type", "pill_go");
    m_changeLinkSideMenu = submenu("Change link side", "arrow_switch");
    m_changeLinkBonesMenu = submenu("Change link bones", "ruby");
    m_changeDigitTypeMenu = submenu("Change digit type", "pill_go");
    for (const auto& [caption, icon, side] :
         {std::tuple{"Left", "bullet_red", 0}, std::tuple{"Right", "bullet_green", 1}}) {
        QAction* entry = m_changeLinkSideMenu->addAction(silk(icon), QString::fromLatin1(caption));
        entry->setData(side);
        connect(entry, &QAction::triggered, this, &MorphoGraphView::changeLinkSide2SelecLinks);
    }
    m_invertAction = action(tr("Invert"), "arrow_undo", &MorphoGraphView::invertSelectedLinks);
    m_reverseLinksAction =
        action(tr("Reverse"), "arrow_rotate_clockwise", &MorphoGraphView::reverseSelectedLinks);
    m_connectJointsAction =
        action(tr("Connect joints"), "connect", &MorphoGraphView::connectSelectedJoints);
    m_addDigitAction = action(tr("Add digit"), "thumb_up", &MorphoGraphView::addDigit2SelecLink);
    m_reverseDigitsAction =
        action(tr("Reverse"), "arrow_rotate_clockwise", &MorphoGraphView::reverseSelectedDigits);
    m_addNerveAction =
        action(tr("Add nerve"), "bullet_green", &MorphoGraphView::addNerve2SelecLink);
    m_addNervePointAction = action(tr("Add nerve point"), "bullet_green",
                                   &MorphoGraphView::addNervePoint2SelecNervePoint);
    m_deleteAction = action(tr("Delete selection"), "delete", &MorphoGraphView::deleteSelection);
    bindDeleteKey(m_deleteAction);
    // The menu is built by hand; held by the view, the action hears its key.
    addAction(m_deleteAction);
    for (int bones = 0; bones < int(std::size(DigitTypes)); ++bones) {
        QAction* entry = m_changeDigitTypeMenu->addAction(
            silk(DigitTypes[bones].bullet), QString::fromLatin1(DigitTypes[bones].caption));
        entry->setData(bones);
        connect(entry, &QAction::triggered, this, &MorphoGraphView::changeNumBones2SelecDigits);
    }
    addLinkTypeEntries();
}

void MorphoGraphView::addLinkTypeEntries()
{
    const Category* category = m_morphology ? m_morphology->category() : nullptr;
    const std::pair<QMenu*, void (MorphoGraphView::*)()> menus[] = {
        {m_createLinkMenu, &MorphoGraphView::createFirstLink},
        {m_addLinkMenu, &MorphoGraphView::addLink2Selec},
        {m_changeLinkTypeMenu, &MorphoGraphView::changeLinkType2SelecLink}};
    for (const LinkTypeEntry& entry : linkTypeEntries(category ? category->id() : 0)) {
        const LinkType* type = Catalogue::linkType(entry.id);
        for (const auto& [menu, slot] : menus) {
            if (!entry.bullet) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(silk(entry.bullet), type ? type->name() : QString());
            action->setData(entry.id);
            connect(action, &QAction::triggered, this, slot);
        }
    }
}

bool MorphoGraphView::offersDigits() const
{
    const Category* category = m_morphology ? m_morphology->category() : nullptr;
    return category && (category->id() == 1 || category->id() == 2);
}

bool MorphoGraphView::fillLinkBonesMenu(const Link* link)
{
    m_changeLinkBonesMenu->clear();
    const int most = Catalogue::maxNumBones(link->linkType() ? link->linkType()->id() : 0);
    if (most <= 0)
        return false;
    for (int bones = 0; bones <= most; ++bones) {
        QAction* entry = m_changeLinkBonesMenu->addAction(
            silk(bones == link->numBones() ? "bullet_red" : "bullet_black"),
            QString::number(bones));
        entry->setData(bones);
        connect(entry, &QAction::triggered, this, &MorphoGraphView::changeLinkNumBones2SelecLink);
    }
    return true;
}

template <class Item> QList<Item*> MorphoGraphView::selected() const
{
    QList<Item*> items;
    for (QGraphicsItem* item : m_scene->selectedItems())
        if (auto* wanted = dynamic_cast<Item*>(item))
            items.append(wanted);
    return items;
}

int MorphoGraphView::senderData() const
{
    const auto* action = qobject_cast<const QAction*>(sender());
    return action ? action->data().toInt() : 0;
}

QMenu* MorphoGraphView::fillContextMenu()
{
    m_menu->clear();
    if (!m_morphology)
        return m_menu;
    const QList<QGraphicsItem*> items = m_scene->selectedItems();
    if (items.isEmpty()) {
        if (m_morphology->joints().isEmpty())
            m_menu->addMenu(m_createLinkMenu);
        else
            m_menu->addActions({fitAction(), saveImageAction()});
        return m_menu;
    }
    const QList<MGJoint*> joints = selected<MGJoint>();
    const QList<MGLink*> links = selected<MGLink>();
    const QList<MGDigit*> digits = selected<MGDigit>();
    const QList<MGNervePoint*> points = selected<MGNervePoint>();
    const bool one = items.size() == 1;
    if (one && !joints.isEmpty()) {
        m_menu->addMenu(m_addLinkMenu);
    } else if (one && !links.isEmpty()) {
        m_menu->addMenu(m_addLinkMenu);
        m_menu->addMenu(m_changeLinkTypeMenu);
        m_menu->addMenu(m_changeLinkSideMenu);
        if (fillLinkBonesMenu(links.first()->link()))
            m_menu->addMenu(m_changeLinkBonesMenu);
        if (offersDigits())
            m_menu->addAction(m_addDigitAction);
        m_menu->addAction(m_addNerveAction);
        m_menu->addAction(m_reverseLinksAction);
        m_menu->addAction(m_invertAction);
    } else if (one && !points.isEmpty()) {
        m_menu->addAction(m_addNervePointAction);
    } else if (!one && joints.size() == items.size()) {
        m_menu->addAction(m_connectJointsAction);
    } else if (!one && links.size() == items.size()) {
        m_menu->addMenu(m_changeLinkSideMenu);
        m_menu->addAction(m_reverseLinksAction);
        m_menu->addAction(m_invertAction);
    } else if (digits.size() == items.size() && offersDigits()) {
        m_menu->addMenu(m_changeDigitTypeMenu);
        m_menu->addAction(m_reverseDigitsAction);
    }
    m_menu->addSeparator();
    m_menu->addAction(m_deleteAction);
    return m_menu;
}

void MorphoGraphView::contextMenuCalled(const QPoint& pos)
{
    if (!m_morphology)
        return;
    fillContextMenu()->popup(viewport()->mapToGlobal(pos));
}

void MorphoGraphView::rebuild()
{
    m_building = true;
    m_layingOut = true;
    m_joints.clear();
    if (!GeometryLimits::problems(*m_morphology).isEmpty()) {
        m_layingOut = false;
        m_building = false;
        return;
    }
    const QHash<const Joint*, QPointF> positions = MorphoGraphEditing::layout(m_morphology);
    for (Joint* joint : m_morphology->joints())
        addJointItem(joint, positions.value(joint));
    for (Link* link : m_morphology->links())
        addLinkItem(link);
    m_layingOut = false;
    m_building = false;
}

MGJoint* MorphoGraphView::addJointItem(Joint* joint, const QPointF& pos)
{
    auto* item = new MGJoint(joint, this);
    m_scene->addItem(item);
    item->setPos(pos);
    m_joints.insert(joint, item);
    return item;
}

MGLink* MorphoGraphView::addLinkItem(Link* link)
{
    MGJoint* from = m_joints.value(link->fromJoint());
    MGJoint* to = m_joints.value(link->toJoint());
    if (!from || !to)
        return nullptr;
    QList<MGJoint*> subJoints;
    for (const LinkSubJoint* subJoint : link->subJoints())
        if (MGJoint* item = m_joints.value(subJoint->joint()))
            subJoints.append(item);
    auto* item = new MGLink(from, to, link, subJoints);
    m_scene->addItem(item);
    for (Digit* digit : link->digits())
        new MGDigit(item, digit, this);
    for (Nerve* nerve : link->nerves())
        new MGNerve(item, nerve, this);
    return item;
}

void MorphoGraphView::createFirstLink()
{
    if (!m_morphology)
        return;
    MorphoGraphEditing::createFirstLink(m_morphology, Catalogue::linkType(senderData()));
    clearScene();
    rebuild();
    finishEdit(tr("Create link"));
}

void MorphoGraphView::addLink2Selec()
{
    LinkType* type = Catalogue::linkType(senderData());
    const QList<MGJoint*> joints = selected<MGJoint>();
    const QList<MGLink*> links = selected<MGLink>();
    m_building = true;
    if (joints.size() == 1) {
        MGJoint* start = joints.first();
        if (Link* link = MorphoGraphEditing::addLinkToJoint(start->joint(), type)) {
            addJointItem(link->toJoint(),
                         start->pos() + NewLinkReach * MorphoGraphEditing::direction(link->ang()));
            addLinkItem(link);
        }
    } else if (links.size() == 1) {
        MGLink* host = links.first();
        if (LinkSubJoint* subJoint = MorphoGraphEditing::addLinkToLink(host->link(), type)) {
            Link* branch = subJoint->joint()->links().first();
            const QPointF step = NewBranchReach * MorphoGraphEditing::direction(subJoint->ang());
            MGJoint* start = addJointItem(subJoint->joint(), host->pos() + step);
            addJointItem(branch->toJoint(), start->pos() + step);
            host->attachSubJointItem(start);
            addLinkItem(branch);
        }
    }
    keepInView();
    m_building = false;
    finishEdit(tr("Add link"));
}

void MorphoGraphView::changeLinkType2SelecLink()
{
    const QList<MGLink*> links = selected<MGLink>();
    if (links.size() == 1) {
        MorphoGraphEditing::changeLinkType(links.first()->link(),
                                           Catalogue::linkType(senderData()));
        links.first()->refresh();
    }
    finishEdit(tr("Change link type"));
}

void MorphoGraphView::changeLinkNumBones2SelecLink()
{
    const QList<MGLink*> links = selected<MGLink>();
    if (links.size() == 1) {
        MorphoGraphEditing::setLinkNumBones(links.first()->link(), senderData());
        links.first()->refresh();
    }
    finishEdit(tr("Change link bones"));
}

void MorphoGraphView::changeLinkSide2SelecLinks()
{
    const bool side = senderData() != 0;
    editSelectedLinks(tr("Change link side"), [side](const QList<Link*>& links) {
        MorphoGraphEditing::setLinkSide(links, side);
    });
}

void MorphoGraphView::invertSelectedLinks()
{
    editSelectedLinks(tr("Invert"), &MorphoGraphEditing::invertLinks);
}

void MorphoGraphView::reverseSelectedLinks()
{
    editSelectedLinks(tr("Reverse"), &MorphoGraphEditing::reverseLinks);
}

void MorphoGraphView::editSelectedLinks(const QString& text,
                                        const std::function<void(const QList<Link*>&)>& edit)
{
    const QList<MGLink*> links = selected<MGLink>();
    edit(records(links, &MGLink::link));
    for (MGLink* link : links)
        link->refresh();
    finishEdit(text);
}

void MorphoGraphView::addDigit2SelecLink()
{
    const QList<MGLink*> links = selected<MGLink>();
    if (links.size() == 1) {
        new MGDigit(links.first(), MorphoGraphEditing::addDigit(links.first()->link()), this);
        keepInView();
    }
    finishEdit(tr("Add digit"));
}

void MorphoGraphView::reverseSelectedDigits()
{
    editSelectedDigits(tr("Reverse digits"), &MorphoGraphEditing::reverseDigits);
}

void MorphoGraphView::changeNumBones2SelecDigits()
{
    const int bones = senderData();
    editSelectedDigits(tr("Change digit type"), [bones](const QList<Digit*>& digits) {
        MorphoGraphEditing::setDigitNumBones(digits, bones);
    });
}

void MorphoGraphView::editSelectedDigits(const QString& text,
                                         const std::function<void(const QList<Digit*>&)>& edit)
{
    const QList<MGDigit*> digits = selected<MGDigit>();
    edit(records(digits, &MGDigit::digit));
    for (MGDigit* digit : digits)
        digit->update();
    finishEdit(text);
}

void MorphoGraphView::addNerve2SelecLink()
{
    const QList<MGLink*> links = selected<MGLink>();
    if (links.size() == 1) {
        new MGNerve(links.first(), MorphoGraphEditing::addNerve(links.first()->link()), this);
        keepInView();
    }
    finishEdit(tr("Add nerve"));
}

void MorphoGraphView::addNervePoint2SelecNervePoint()
{
    const QList<MGNervePoint*> points = selected<MGNervePoint>();
    if (points.size() == 1) {
        MGNervePoint* parent = points.first();
        parent->addChildPoint(MorphoGraphEditing::addNervePoint(parent->point()));
        keepInView();
    }
    finishEdit(tr("Add nerve point"));
}

void MorphoGraphView::connectSelectedJoints()
{
    const QList<MGJoint*> joints = selected<MGJoint>();
    QList<QPointF> positions;
    for (const MGJoint* joint : joints)
        positions.append(joint->pos());
    for (Link* link :
         MorphoGraphEditing::connectJoints(records(joints, &MGJoint::joint), positions))
        addLinkItem(link);
    finishEdit(tr("Connect joints"));
}

void MorphoGraphView::deleteSelection()
{
    if (!m_morphology)
        return;
    const qsizetype count = m_scene->selectedItems().size();
    const QList<MGLink*> links = selected<MGLink>();
    const QList<MGDigit*> digits = selected<MGDigit>();
    const QList<MGNervePoint*> points = selected<MGNervePoint>();
    MorphoGraphEditing::Deletion deletion;
    deletion.links = records(links, &MGLink::link);
    deletion.digits = records(digits, &MGDigit::digit);
    deletion.points = records(points, &MGNervePoint::point);
    deletion.joints = records(selected<MGJoint>(), &MGJoint::joint);
    deletion = MorphoGraphEditing::completeDeletion(deletion);
    if (!MorphoGraphEditing::keepsConnected(m_morphology, deletion)) {
        Prompt::instance()->critical(
            this, tr("Morphology disconnected"),
            tr("The deletion of the selected element%1 makes the morphology disconnected, which "
               "is not allowed.")
                .arg(count > 1 ? QStringLiteral("s") : QString()));
        return;
    }
    MorphoGraphEditing::remove(m_morphology, deletion);

    qDeleteAll(digits);
    // A point may go with a selected point above it: the records tell, since
    // its item may already be gone.
    QSet<const NervePoint*> gonePoints;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (gonePoints.contains(deletion.points.at(i)))
            continue;
        MGNervePoint* point = points.at(i);
        for (const MGNervePoint* below : point->subtree())
            gonePoints.insert(below->point());
        if (point->parentPoint())
            delete point;
        else
            delete point->nerveItem();
    }
    qDeleteAll(links);
    for (const Joint* joint : std::as_const(deletion.joints))
        delete m_joints.take(joint);
    finishEdit(tr("Delete selection"));
}

void MorphoGraphView::mousePressEvent(QMouseEvent* event)
{
    // Each press starts a drag of its own.
    ++m_drag;
    ZoomGraphicsView::mousePressEvent(event);
}

void MorphoGraphView::mouseReleaseEvent(QMouseEvent* event)
{
    ZoomGraphicsView::mouseReleaseEvent(event);
    keepInView();
}

} // namespace Tessora
