/*
 * Carries the layers panel's requests to the edited sequence and its map, and the model's news
 * back to the view as signals. News comes in through a link object that the controller installs
 * for the code below it, and the same link forwards that code's commands to the slots here.
 * Commands run at once or through a queue that gives each its own turn of the event loop; hiding,
 * locking and deleting become actions on the undo stack. Changes to objects also lead to a
 * recomputation of the group and header states. The lookup helpers quietly skip the work when a
 * manager, sequence or map is absent.
 */
#include "app/layers/sceneviewcontroller.h"

#include "app/Actions/applygroupeffectsaction.h"
#include "app/Actions/canvaseditmakers.h"
#include "app/Actions/editmenuactions.h"
#include "app/Actions/hideshowaction.h"
#include "app/Actions/lockunlockaction.h"
#include "app/Actions/mappingundoservices.h"
#include "app/Actions/movetogroupsequenceaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupobject.h"
#include "app/Groups/layerspanellink.h"
#include "app/usermessages.h"
#include "app/windowservices.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequencemanager.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/geometry/maps/mappingpoint.h"

#include <QDebug>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <memory>

// The layers, properties and slice selector documents.
static void initLayersResources() { Q_INIT_RESOURCE(layers); }

namespace OV2 {

namespace {

SequenceManager* sequences() { return SequenceManager::exists() ? SequenceManager::instance() : nullptr; }
MappingManager* maps() { return MappingManager::exists() ? MappingManager::instance() : nullptr; }

// The edited sequence; null without one.
SequenceBackend* editedSequence()
{
    SequenceManager* s = sequences();
    return s ? s->editedSequence() : nullptr;
}

// The sequence of that id; null, with a warning, when there is none.
SequenceBackend* sequenceOrWarn(uint sceneId)
{
    SequenceManager* s = sequences();
    SequenceBackend* sequence = s ? s->sequence(SceneID(sceneId)) : nullptr;
    if (!sequence)
        qWarning().noquote() << "Could not find sequence with id" << sceneId;
    return sequence;
}

// A view flag set to `on`, its change signal emitted only when it changes.
void setViewFlag(SceneViewController* controller, bool& flag, bool on, void (SceneViewController::*changed)(bool))
{
    if (on == flag)
        return;
    flag = on;
    emit(controller->*changed)(on);
}

// One set of canvas hooks for the whole program, made on first use. A hook may be empty, so the
// callers test it before the call.
SceneViewController::Canvas& installedCanvas()
{
    static SceneViewController::Canvas canvas;
    return canvas;
}

// Callers of this helper and the two after it capture locals by reference and read them straight
// afterwards, so f has to run before the call returns. When f does not run, those locals keep
// their starting values.
void onEditedGroup(uint groupId, const std::function<void(OV_GroupContent&)>& f)
{
    if (SequenceManager* s = sequences())
        s->applyOnGroupOfEditedSequence(groupId, f);
}

void onEditedSequence(const std::function<void(SequenceBackend&)>& f)
{
    if (SequenceManager* s = sequences())
        s->applyOnEditedSequence(f);
}

void onEditedMap(const std::function<void(Mapping&)>& f)
{
    if (MappingManager* m = maps())
        m->applyToCurrentMapping(f);
}

// Above 0 while the pushes of one command make one undo step; then each
// push after the first joins it.
int joiningPushes = 0;
// Whether the command now running has already pushed an action.
bool joinedFirst = false;

void push(std::unique_ptr<UndoRedoAction> action)
{
    // A null action is dropped before the joining state is touched, so the next real push still
    // begins the undo step.
    if (!UndoRedoStack::exists() || !action)
        return;
    if (joiningPushes > 0) {
        // The first push begins a step and the later ones join it: a command over three groups
        // pushes true, false, false, and one undo takes back all three.
        action->setStandsAlone(!joinedFirst);
        joinedFirst = true;
    }
    UndoRedoStack::instance()->pushAction(std::move(action));
}

// The pushes that run makes are one undo step.
void asOneStep(const std::function<void()>& run)
{
    // Only the outermost call starts a new step. A nested call finds the counter above 0 and
    // leaves the flag alone, so its pushes join the outer step.
    if (joiningPushes++ == 0)
        joinedFirst = false;
    run();
    --joiningPushes;
}

bool isLockedObject(const AbstractGroupObject& o)
{
    // An object that is not a GroupObject counts as unlocked, so its presence makes an "all
    // locked" answer false.
    const auto* g = dynamic_cast<const GroupObject*>(&o);
    return g && g->isLocked();
}

bool isVisibleObject(const AbstractGroupObject& o) { return o.visible; }

std::list<MappingGeoObjectID> selectedShapeIds(const Mapping& map)
{
    std::list<MappingGeoObjectID> ids;
    for (const MappingGeoObject* shape : map.selectedMappingGeoObjects())
        ids.push_back(shape->id());
    return ids;
}

// Hides or shows the shapes ids(map) names in the edited map: one undo step
// of the edited sequence; nothing without an edited sequence.
template<class Ids>
void pushHideShow(bool visible, Ids&& ids)
{
    SequenceBackend* edited = editedSequence();
    if (!edited)
        return;
    const SceneID scene = edited->id();
    // The ids are asked for inside the callback because they may come from the map's selection, as
    // they do with selectedShapeIds.
    onEditedMap([&](Mapping& map) {
        push(std::make_unique<HideShowAction>(map.mappingID(), scene, visible, ids(map)));
    });
}

// Runs f with the relay's fields read from the object at the moment of the
// change; nothing once it is gone.
template<class Signal, class Value>
void relay(SceneViewController* controller, const GroupObject* object, Signal signal, Value value, bool editedOnly)
{
    // The caller chooses the scope: order and visibility are relayed for objects of any sequence,
    // while lock, selection, name and clipping pass only for the edited one.
    if (editedOnly) {
        SequenceManager* s = sequences();
        if (!s || !s->editedSequence() || s->editedSequence()->id() != object->sceneID)
            return;
    }
    emit(controller->*signal)(object->sceneID.value(), object->groupID, LayersPanelLink::objectTypeName(*object),
                              object->sceneObjectID.value(), value);
}

// The groups' and sequences' news become this controller's signals, and
// their commands its slots.
class ControllerLink final : public LayersPanelLink
{
public:
    explicit ControllerLink(SceneViewController& c) : m_c(c) {}

    void groupObjectAdded(uint sceneId, uint groupId, uint mgoid, const AbstractGroupObject& object, uint soid,
                          uint order, const QString& name, bool isClipped, bool isVisible, bool isLocked,
                          bool isSelected) override
    {
        // The relays are in place before the announcement, so a change made by a slot of that
        // signal is already passed on.
        if (const auto* g = dynamic_cast<const GroupObject*>(&object))
            relayChangesOf(g);
        emit m_c.groupObjectAdded(sceneId, groupId, mgoid, LayersPanelLink::objectTypeName(object), soid, order,
                                  name, isClipped, isVisible, isLocked, isSelected);
    }
    void groupObjectSoonRemoved(uint sceneId, uint groupId, const AbstractGroupObject& object, uint soid,
                                bool changedMaskState) override
    {
        emit m_c.groupObjectSoonRemoved(sceneId, groupId, LayersPanelLink::objectTypeName(object), soid,
                                        changedMaskState);
    }
    void groupOrderChanged(uint sceneId, uint groupId, uint order) override
    {
        emit m_c.groupOrderChanged(sceneId, groupId, order);
    }
    void objectHoveredInCanvas(uint sceneId, uint groupId, const QString& type, uint soid, bool hovered) override
    {
        emit m_c.groupObjectIsHoveredInCanvasChanged(sceneId, groupId, type, soid, hovered);
    }
    void sceneAdded(uint sceneId) override { emit m_c.sceneAdded(sceneId); }
    void groupAdded(uint sceneId, GroupBackend* backend) override { emit m_c.groupAdded(sceneId, backend); }
    void groupSoonRemoved(uint sceneId, uint groupId) override { emit m_c.groupSoonRemoved(sceneId, groupId); }
    void activeGroupChanged(uint sceneId, uint groupId) override { emit m_c.activeGroupChanged(sceneId, groupId); }

    void clearSelection() override { m_c.clearSelection(); }
    void selectGroup(GroupBackend* backend) override { m_c.selectGroup(backend); }
    void setGroupLocked(uint groupId, bool locked) override { m_c.setGroupLocked(groupId, locked); }
    void setMasksLocked(uint groupId, bool locked) override { m_c.setMasksLocked(groupId, locked); }
    void setShapesLocked(uint groupId, bool locked) override { m_c.setShapesLocked(groupId, locked); }
    void setGroupVisible(uint groupId, bool visible) override { m_c.setGroupVisible(groupId, visible); }
    void setMasksVisible(uint groupId, bool visible) override { m_c.setMasksVisible(groupId, visible); }
    void setShapesVisible(uint groupId, bool visible) override { m_c.setShapesVisible(groupId, visible); }

    void moveSelectionToGroup(uint groupId) override { m_c.moveSelectionToGroup(groupId); }
    void addNewGroup() override { m_c.addNewGroup(); }
    void useSelectionAsMask() override { m_c.useSelectionAsMask(); }
    void useSelectionAsShape() override { m_c.useSelectionAsShape(); }
    void showAllObjectsOfAllGroups() override { m_c.showAllObjectsOfAllGroups(); }
    void hideAllObjectsOfAllGroups() override { m_c.hideAllObjectsOfAllGroups(); }
    void moveSelectionForward() override { m_c.moveSelectionForward(); }
    void moveSelectionBackward() override { m_c.moveSelectionBackward(); }
    void moveSelectionToFront() override { m_c.moveSelectionToFront(); }
    void moveSelectionToBack() override { m_c.moveSelectionToBack(); }
    void changeClipModeForSelectedPlayers(bool clipped) override { m_c.changeClipModeForSelectedPlayers(clipped); }
    void rotateSelection(float angleRad) override { m_c.rotateSelection(angleRad); }
    void createSymmetryFromSelection(uint direction) override { m_c.createSymmetryFromSelection(direction); }

    bool showSubLists() const override { return m_c.showSubLists(); }
    void followShowSubLists(QObject* context, std::function<void(bool)> changed) override
    {
        // With context as the receiver, the connection ends when either it or the controller is
        // destroyed, so followers need not disconnect.
        QObject::connect(&m_c, &SceneViewController::showSubListsChanged, context, std::move(changed));
    }
    void followSelection(QObject* context, std::function<void()> changed) override
    {
        // Copied here and moved only on the next line: a move here would leave the second
        // connection with an empty function. Followers are called for a new active group as well
        // as for a selection change.
        QObject::connect(&m_c, &SceneViewController::groupObjectIsSelectedChanged, context, changed);
        QObject::connect(&m_c, &SceneViewController::activeGroupChanged, context, std::move(changed));
    }

private:
    // The object's changes become the controller's signals, each reading
    // the object's placement when it comes. The object is the one the group
    // announces, not one looked up by its identifiers: a sequence being
    // opened announces its objects before the manager finds its groups.
    void relayChangesOf(const GroupObject* object)
    {
        // One set of relays per object: an object announced again (a view
        // filled anew) would otherwise relay each change once more.
        if (m_relayed.contains(object))
            return;
        // Held as a plain QObject pointer because destroyed is emitted by the base destructor,
        // when the GroupObject part is already gone. The key is only compared and is not
        // dereferenced.
        const QObject* key = object;
        m_relayed.insert(key);
        SceneViewController* c = &m_c;
        // Forgetting a dead object matters because a new one can be given the same address, and
        // would then be taken for an object already relayed.
        QObject::connect(object, &QObject::destroyed, c, [this, key] { m_relayed.remove(key); });
        QObject::connect(object, &GroupObject::orderChanged, c, [c, object](uint order) {
            relay(c, object, &SceneViewController::groupObjectOrderChanged, order, false);
        });
        QObject::connect(object, &GroupObject::visibleChanged, c, [c, object](bool on) {
            relay(c, object, &SceneViewController::groupObjectIsVisibleChanged, on, false);
        });
        QObject::connect(object, &GroupObject::lockedChanged, c, [c, object](bool on) {
            relay(c, object, &SceneViewController::groupObjectIsLockedChanged, on, true);
        });
        QObject::connect(object, &GroupObject::selectedChanged, c, [c, object](bool on) {
            relay(c, object, &SceneViewController::groupObjectIsSelectedChanged, on, true);
        });
        QObject::connect(object, &GroupObject::nameChanged, c, [c, object](const QString& name) {
            relay(c, object, &SceneViewController::groupObjectNameChanged, name, true);
        });
        QObject::connect(object, &GroupObject::clippedChanged, c, [c, object](bool on) {
            relay(c, object, &SceneViewController::groupObjectIsClippedChanged, on, true);
        });
    }

    SceneViewController& m_c;
    // The group objects whose changes are relayed.
    QSet<const QObject*> m_relayed;
};

} // namespace

SceneViewController::SceneViewController()
    : m_link(std::make_unique<ControllerLink>(*this))
{
    // The link is owned by this controller but reached by others through the installed pointer, so
    // the destructor has to take it out before the member is destroyed.
    LayersPanelLink::install(m_link.get());
    LayersViewOptions::install(this);
    initLayersResources();
    // Direct connections: the recomputation for a leaving object runs while
    // it is still in its group (it is left out by its soid).
    connect(this, &SceneViewController::groupObjectAdded, this,
            [this](uint sceneId, uint groupId) { recomputeHeaderSoon(sceneId, groupId); });
    connect(this, &SceneViewController::groupObjectSoonRemoved, this,
            [this](uint sceneId, uint groupId, const QString&, uint soid) {
                // Both states are worked out now, with the object's soid left out. The soid is
                // passed because the object still counts among the group's objects at this moment.
                recomputeHeader(sceneId, groupId, true, soid);
                recomputeHeader(sceneId, groupId, false, soid);
            });
    connect(this, &SceneViewController::groupObjectIsVisibleChanged, this,
            [this](uint sceneId, uint groupId) { recomputeHeaderSoon(sceneId, groupId); });
    connect(this, &SceneViewController::groupObjectIsLockedChanged, this,
            [this](uint sceneId, uint groupId) { recomputeHeaderSoon(sceneId, groupId); });
    connect(this, &SceneViewController::groupObjectIsSelectedChanged, this, &SceneViewController::expandOnSelection);
    if (OV2::WindowServices* window = OV2::WindowServices::existing()) {
        const QPointer<SceneViewController> self(this);
        // A view loaded once the sequences are up connects the model itself,
        // before its first frame.
        window->runWhenInitialized([self] {
            // onViewIsInitialized may have connected the model already; a second connection would
            // announce each change of sequence twice.
            if (self && !self->isInitialized())
                self->connectModel();
        });
    } else {
        connectModel();
    }
}

SceneViewController::~SceneViewController()
{
    // Takes out only its own registration, so a link installed by another controller in the
    // meantime stays in place.
    if (LayersPanelLink::installed() == m_link.get())
        LayersPanelLink::install(nullptr);
    if (LayersViewOptions::installed() == this)
        LayersViewOptions::install(nullptr);
}

// Replaces the whole set of hooks at once; a default-made Canvas takes them all out.
void SceneViewController::setCanvas(Canvas canvas) { installedCanvas() = std::move(canvas); }

void SceneViewController::connectModel()
{
    if (SequenceManager* s = sequences()) {
        // The signal connected below reports later changes only, so the sequence already being
        // edited is announced here.
        if (SequenceBackend* edited = s->editedSequence())
            emit activeSceneChanged(edited->id().value());
        connect(s, &SequenceManager::editedSequenceChanged, this, [this] {
            if (SequenceManager* m = sequences())
                if (SequenceBackend* edited = m->editedSequence())
                    emit activeSceneChanged(edited->id().value());
        });
        // The id is read while the sequence still exists, and the view receives just that number,
        // with no pointer to hold on to.
        connect(s, &SequenceManager::sequenceAboutToBeDestroyed, this, [this](const SequenceBackend* sequence) {
            if (sequence)
                emit sceneSoonRemoved(sequence->id().value());
        });
    }
    markAsInitialized();
}

// ---- properties

void SceneViewController::setShowSubLists(bool show)
{
    setViewFlag(this, m_showSubLists, show, &SceneViewController::showSubListsChanged);
}

void SceneViewController::setIsReduced(bool reduced)
{
    setViewFlag(this, m_isReduced, reduced, &SceneViewController::isReducedChanged);
}

void SceneViewController::setEnableRightClick(bool enabled)
{
    setViewFlag(this, m_enableRightClick, enabled, &SceneViewController::enableRightClickChanged);
}

void SceneViewController::setExpandOnClick(bool on)
{
    setViewFlag(this, m_expandOnClick, on, &SceneViewController::expandOnClickChanged);
}

void SceneViewController::setAutoScroll(bool on)
{
    setViewFlag(this, m_autoScroll, on, &SceneViewController::autoScrollChanged);
}

// ---- the view's life cycle

void SceneViewController::onViewIsInitialized()
{
    // The announcement may wait for the window, and the controller may be gone by then.
    const QPointer<SceneViewController> self(this);
    auto announce = [self] {
        if (!self)
            return;
        SequenceManager* s = sequences();
        if (!s)
            return;
        // Sequences are listed before the active one is named, so the final activeSceneChanged
        // refers to a scene the view has been told about.
        for (SceneID id : s->sequenceIds())
            emit self->sceneAdded(id.value());
        // A view built after the window came up missed the first edited
        // sequence's announcement.
        if (SequenceBackend* edited = s->editedSequence())
            emit self->activeSceneChanged(edited->id().value());
    };
    // The first sequence exists with the window: the view lists it in its
    // first frame rather than in one drawn once the window is up.
    if (sequences()) {
        if (!isInitialized())
            connectModel();
        // connectModel emits activeSceneChanged on its own; this emits it again once the sequences
        // are listed.
        announce();
    } else if (OV2::WindowServices* window = OV2::WindowServices::existing()) {
        window->runWhenInitialized(announce);
    } else {
        announce();
    }
}

// Announces the groups of one sequence again, in the order the sequence holds them. The sequence
// need not be the edited one.
void SceneViewController::fillScene(uint sceneId)
{
    SequenceBackend* sequence = sequenceOrWarn(sceneId);
    if (!sequence)
        return;
    for (OV_GroupContent* group : sequence->groupContents())
        emit groupAdded(sceneId, group->groupBackend());
}

// Sends the current state of each object as if it had just changed, so that a view filled late
// catches up. The signals reach this controller's own handlers too: the lock and visibility ones
// put the group on the list for recomputation.
void SceneViewController::updateScene(uint sceneId)
{
    SequenceBackend* sequence = sequenceOrWarn(sceneId);
    if (!sequence)
        return;
    for (OV_GroupContent* group : sequence->groupContents()) {
        for (AbstractGroupObject* o : group->allGroupObjects()) {
            auto* g = dynamic_cast<GroupObject*>(o);
            if (!g)
                continue;
            const QString type = LayersPanelLink::objectTypeName(*g);
            const uint soid = g->sceneObjectID.value();
            emit groupObjectIsLockedChanged(sceneId, group->groupId, type, soid, g->isLocked());
            emit groupObjectIsVisibleChanged(sceneId, group->groupId, type, soid, g->visible);
            emit groupObjectNameChanged(sceneId, group->groupId, type, soid, g->name());
            emit groupObjectIsClippedChanged(sceneId, group->groupId, type, soid, g->isClipped());
            emit groupObjectIsSelectedChanged(sceneId, group->groupId, type, soid, g->isSelected());
        }
    }
}

void SceneViewController::recomputeHeaderSoon(uint sceneId, uint groupId)
{
    // Each recomputation reads every object of the sequence: a filled
    // sequence or a "Show All" changes every object in one turn, and reads
    // them all once.
    const bool scheduled = !m_dueHeaders.empty();
    // The set drops duplicates: ten changed objects of one group leave one pair. A set that is not
    // empty also means a timer is already pending, which is why that was read before this
    // insertion.
    m_dueHeaders.emplace(sceneId, groupId);
    if (!scheduled)
        QTimer::singleShot(0, this, [this] { recomputeDueHeaders(); });
}

void SceneViewController::recomputeDueHeaders()
{
    // The pairs are taken out before any signal is emitted, so a request made by a slot during the
    // loop lands in an empty set and gets a timer of its own. The clear is needed because a
    // moved-from set has no guaranteed content.
    const std::set<std::pair<uint, uint>> due = std::move(m_dueHeaders);
    m_dueHeaders.clear();
    for (const auto& [sceneId, groupId] : due) {
        // A pair does not record which state changed, so both are worked out again.
        recomputeHeader(sceneId, groupId, true);
        recomputeHeader(sceneId, groupId, false);
    }
}

// Works out whether all objects of the sequence, and all masks and shapes of one group, share a
// state, then emits the result. A nonzero leaving is the soid of an object to leave out, as it is
// about to go.
void SceneViewController::recomputeHeader(uint sceneId, uint groupId, bool visibleState, uint leaving)
{
    SequenceBackend* edited = editedSequence();
    // Also drops a request whose sequence stopped being the edited one before the timer fired.
    if (!edited || edited->id().value() != sceneId)
        return;
    const auto test = visibleState ? isVisibleObject : isLockedObject;
    // Starting from true makes an empty section, or a sequence without objects, count as both all
    // visible and all locked.
    bool all = true;
    bool masks = true;
    bool shapes = true;
    OV_GroupContent* named = nullptr;
    // Each group is visited, not just the named one, because the header state spans the whole
    // sequence.
    for (OV_GroupContent* group : edited->groupContents()) {
        const bool isNamed = group->groupId == groupId;
        if (isNamed)
            named = group;
        for (const AbstractGroupObject* o : group->allGroupObjects()) {
            // The soid is compared inside the named group only; 0 means that nothing is leaving.
            if (leaving != 0 && isNamed && o->sceneObjectID.value() == leaving)
                continue;
            const bool result = test(*o);
            all = all && result;
            // Masks and shapes are tallied apart. A named group with a visible mask and a hidden
            // shape ends with masks true, shapes false and all false.
            if (isNamed)
                (o->isMask() ? masks : shapes) &= result;
        }
    }
    // Null when the group was removed between the request and this call; the header state is still
    // emitted.
    if (named) {
        if (visibleState)
            named->emitVisibilityStates(masks, shapes);
        else
            named->emitLockStates(masks, shapes);
    }
    if (visibleState)
        emit headerIsVisibleChanged(sceneId, all);
    else
        emit headerIsLockedChanged(sceneId, all);
}

void SceneViewController::expandOnSelection(uint sceneId, uint groupId, const QString& type, bool isSelected)
{
    if (!isSelected || !m_expandOnClick)
        return;
    SequenceManager* s = sequences();
    // The folding calls below look the group up in the edited sequence, so a group id from another
    // sequence could open the wrong group.
    if (!s || !s->editedSequence() || s->editedSequence()->id().value() != sceneId)
        return;
    // Both levels are opened, since an unfolded section inside a folded group would stay hidden. A
    // type other than "mask" falls to the shapes section.
    changeGroupFoldingState(groupId, false);
    if (type == QLatin1String("mask"))
        changeGroupMasksSectionFoldingState(groupId, false);
    else
        changeGroupShapesSectionFoldingState(groupId, false);
}

// ---- deferred commands

void SceneViewController::deferAction(std::function<void()> command)
{
    // A command issued from inside a running command is part of it and runs in place. Queued, it
    // would run only after the rest of the outer command, and behind any request already waiting.
    if (m_actionRunning) {
        command();
        return;
    }
    // Every request waits its turn: a burst (a controller's repeated
    // messages) runs in the order it came, one command per turn.
    m_deferred.push_back(std::move(command));
    // A size of 1 means the queue was empty and no timer is pending. With more entries,
    // runNextDeferred arms the timer for the next one itself.
    if (m_deferred.size() == 1)
        QTimer::singleShot(0, Qt::PreciseTimer, this, [this] { runNextDeferred(); });
}

void SceneViewController::runNextDeferred()
{
    if (m_deferred.empty())
        return;
    std::function<void()> command = std::move(m_deferred.front());
    // Raised around the call only, so that requests made outside a command go through the queue.
    m_actionRunning = true;
    command();
    m_actionRunning = false;
    // The entry leaves the queue after its command has run, and a new timer is armed only if
    // others wait. Three requests therefore take three turns of the event loop.
    m_deferred.pop_front();
    if (!m_deferred.empty())
        QTimer::singleShot(0, Qt::PreciseTimer, this, [this] { runNextDeferred(); });
}

// ---- groups

void SceneViewController::selectGroup(GroupBackend* backend)
{
    if (!backend)
        return;
    // Has to come before the signal: the properties panel shows a group only while no shape is
    // selected, so announcing the group first would leave the panel as it was.
    clearSelection();
    emit groupSelected(backend);
    const uint id = uint(backend->id());
    SequenceManager* s = sequences();
    if (!s)
        return;
    OV_GroupContent* group = backend->group();
    // Uses the group's own sequence, which need not be the edited one.
    s->applyOnSequence(group->sceneID(), [group, id](SequenceBackend& sequence) {
        // Confirms that the sequence holds this very group under that id before making it current.
        if (sequence.getGroupContent(id) == group)
            sequence.setCurrentGroupContent(group, group->renderGroupID());
    });
}

// Only changes the current group: unlike selectGroup, it keeps the selection, emits no
// groupSelected itself and looks in the edited sequence alone.
void SceneViewController::setActiveGroup(uint groupId)
{
    onEditedSequence([groupId](SequenceBackend& sequence) {
        if (OV_GroupContent* group = sequence.getGroupContent(groupId))
            sequence.setCurrentGroupContent(group, group->renderGroupID());
    });
}

void SceneViewController::addNewGroup()
{
    // Tells a missing map, where nothing is done, from a map with an empty selection, where an
    // empty group is still added.
    bool withMap = false;
    bool selection = false;
    onEditedMap([&](Mapping& map) {
        withMap = true;
        selection = !map.selectedMappingGeoObjects().empty();
    });
    if (!withMap)
        return;
    if (selection)
        moveSelectionToNewGroup();
    else if (SequenceManager* s = sequences())
        s->addGroupInCurrentSeq(true, -1);
}

void SceneViewController::removeGroup(uint groupId)
{
    // Queued, so a request from outside a running command returns to its caller before the group
    // is deleted. The edited sequence is looked up when the command runs.
    deferAction([groupId] {
        onEditedSequence([groupId](SequenceBackend& sequence) {
            if (SequenceManager* s = sequences())
                s->deleteGroupInSeq(sequence.id(), groupId, true);
        });
    });
}

void SceneViewController::renameGroup(uint groupId, const QString& name)
{
    onEditedGroup(groupId, [name](OV_GroupContent& g) { g.groupBackend()->setName(name); });
}

void SceneViewController::changeGroupColor(uint groupId, const QColor& color)
{
    onEditedGroup(groupId, [color](OV_GroupContent& g) { g.groupBackend()->setColor(color); });
}

void SceneViewController::copyGroupEffectsTo(uint srcGroupId, uint dstGroupId)
{
    onEditedSequence([srcGroupId, dstGroupId](SequenceBackend& sequence) {
        // Both groups must belong to the edited sequence, hence the same sequence id twice; if
        // either is missing, no undo step is made.
        if (sequence.getGroupContent(srcGroupId) && sequence.getGroupContent(dstGroupId))
            push(std::make_unique<CopyGroupEffectsAction>(sequence.id(), srcGroupId, sequence.id(), dstGroupId));
    });
}

void SceneViewController::resetGroupEffects(uint groupId) { resetEditedGroupEffects(groupId); }

void SceneViewController::resetAllGroupEffects() { resetAllEditedGroupsEffects(); }

void SceneViewController::forEachGroup(const std::function<void(uint)>& f)
{
    // The ids are copied out before f runs, so f can change the sequence's groups without
    // upsetting the loop.
    std::vector<uint> ids;
    onEditedSequence([&ids](SequenceBackend& sequence) {
        for (const OV_GroupContent* group : sequence.groupContents())
            ids.push_back(group->groupId);
    });
    for (uint id : ids)
        f(id);
}

void SceneViewController::changeAllGroupsFoldingState(bool folded)
{
    forEachGroup([this, folded](uint id) { changeGroupFoldingState(id, folded); });
}

void SceneViewController::changeGroupFoldingState(uint groupId, bool folded)
{
    onEditedGroup(groupId, [folded](OV_GroupContent& g) { g.setFolded(folded); });
}

void SceneViewController::changeGroupMasksSectionFoldingState(uint groupId, bool folded)
{
    onEditedGroup(groupId, [folded](OV_GroupContent& g) { g.setMasksFolded(folded); });
}

void SceneViewController::changeGroupShapesSectionFoldingState(uint groupId, bool folded)
{
    onEditedGroup(groupId, [folded](OV_GroupContent& g) { g.setShapesFolded(folded); });
}

// Shared by all the group moves: target gets the group's present position and the group count and
// returns the wanted position, 0 being the front. It is called when the queued command runs, so
// two quick moves in a row each start from where the group then is.
void SceneViewController::moveGroupTo(uint groupId, const std::function<int(int, int)>& target)
{
    deferAction([groupId, target] {
        SequenceManager* s = sequences();
        if (!s)
            return;
        int position = -1;
        int count = 0;
        s->applyOnEditedSequence([&](SequenceBackend& sequence) {
            const std::vector<OV_GroupContent*> groups = sequence.groupContents();
            count = int(groups.size());
            for (int i = 0; i < count; ++i)
                if (groups[size_t(i)]->groupId == groupId)
                    position = i;
        });
        // Still -1 when there is no edited sequence or it lacks that group.
        if (position < 0)
            return;
        const int to = target(position, count);
        // Moves past either end are dropped here, so the callers need no checks. With three
        // groups, moving position 0 forward gives -1 and position 2 backward gives 3, and neither
        // does anything; position 2 forward gives 1.
        if (to < 0 || to >= count || to == position)
            return;
        s->moveGroupInEditedSequence(groupId, to, {}, true);
    });
}

void SceneViewController::changeGroupOrder(uint groupId, uint order)
{
    moveGroupTo(groupId, [order](int, int) { return int(order); });
}

void SceneViewController::moveGroupToFront(uint groupId)
{
    moveGroupTo(groupId, [](int, int) { return 0; });
}

void SceneViewController::moveGroupToBack(uint groupId)
{
    moveGroupTo(groupId, [](int, int count) { return count - 1; });
}

void SceneViewController::moveGroupForward(uint groupId)
{
    moveGroupTo(groupId, [](int p, int) { return p - 1; });
}

void SceneViewController::moveGroupBackward(uint groupId)
{
    moveGroupTo(groupId, [](int p, int) { return p + 1; });
}

void SceneViewController::changeSelectedGroupsOrder(uint order)
{
    uint current = 0;
    // Needed because a current value of 0 would not tell a missing current group from a group
    // whose id is 0.
    bool found = false;
    if (SequenceManager* s = sequences())
        s->applyOnCurrentGroupOfEditedSequence([&](OV_GroupContent& g) {
            current = g.groupId;
            found = true;
        });
    if (found)
        changeGroupOrder(current, order);
}

// ---- visibility and lock

std::list<quint32> SceneViewController::groupObjectIds(uint groupId, const std::function<bool(const AbstractGroupObject&)>& test)
{
    // Collects the ids the map knows the shapes by, not the soids used in the signals. An unknown
    // group gives an empty list.
    std::list<quint32> ids;
    onEditedGroup(groupId, [&](OV_GroupContent& g) {
        for (const AbstractGroupObject* o : g.allGroupObjects())
            if (test(*o))
                ids.push_back(o->shapeID().value());
    });
    return ids;
}

namespace {
bool anyObject(const AbstractGroupObject&) { return true; }
bool maskObject(const AbstractGroupObject& o) { return o.isMask(); }
bool shapeObject(const AbstractGroupObject& o) { return !o.isMask(); }

// The edited sequence where it holds that group, else null.
SequenceBackend* editedSequenceHolding(uint groupId)
{
    // Without this check, an id of a group outside the edited sequence would give an empty list of
    // objects and still push an undo step.
    SequenceBackend* edited = editedSequence();
    return edited && edited->getGroupContent(groupId) ? edited : nullptr;
}

std::list<MappingGeoObjectID> asShapeIds(const std::list<quint32>& ids)
{
    std::list<MappingGeoObjectID> shapes;
    for (quint32 id : ids)
        shapes.push_back(MappingGeoObjectID(id));
    return shapes;
}
} // namespace

void SceneViewController::setVisibleForGroupObjects(uint groupId, bool visible,
                                                    const std::function<bool(const AbstractGroupObject&)>& test)
{
    SequenceBackend* edited = editedSequenceHolding(groupId);
    if (!edited)
        return;
    const SceneID scene = edited->id();
    // The objects are listed before the action is made, so the action holds a fixed list of ids,
    // whatever joins the group later.
    const std::list<quint32> ids = groupObjectIds(groupId, test);
    onEditedMap([&](Mapping& map) {
        push(std::make_unique<HideShowAction>(map.mappingID(), scene, visible, asShapeIds(ids)));
    });
}

void SceneViewController::setLockedForGroupObjects(uint groupId, bool locked,
                                                   const std::function<bool(const AbstractGroupObject&)>& test)
{
    SequenceBackend* edited = editedSequenceHolding(groupId);
    if (!edited)
        return;
    const std::list<quint32> ids = groupObjectIds(groupId, test);
    // Takes the map alone, without the scene id that the hide and show action is given.
    onEditedMap([&](Mapping& map) { push(std::make_unique<LockUnlockAction>(map.mappingID(), locked, asShapeIds(ids))); });
}

void SceneViewController::setGroupVisible(uint groupId, bool visible) { setVisibleForGroupObjects(groupId, visible, anyObject); }
void SceneViewController::setShapesVisible(uint groupId, bool visible) { setVisibleForGroupObjects(groupId, visible, shapeObject); }
void SceneViewController::setMasksVisible(uint groupId, bool visible) { setVisibleForGroupObjects(groupId, visible, maskObject); }
void SceneViewController::setGroupLocked(uint groupId, bool locked) { setLockedForGroupObjects(groupId, locked, anyObject); }
void SceneViewController::setShapesLocked(uint groupId, bool locked) { setLockedForGroupObjects(groupId, locked, shapeObject); }
void SceneViewController::setMasksLocked(uint groupId, bool locked) { setLockedForGroupObjects(groupId, locked, maskObject); }

// One click of the panel's header: one undo step for all the groups.
void SceneViewController::showAllObjectsOfAllGroups()
{
    asOneStep([this] { forEachGroup([this](uint id) { setGroupVisible(id, true); }); });
}

void SceneViewController::hideAllObjectsOfAllGroups()
{
    asOneStep([this] { forEachGroup([this](uint id) { setGroupVisible(id, false); }); });
}

void SceneViewController::lockAllObjectsOfAllGroups()
{
    asOneStep([this] { forEachGroup([this](uint id) { setGroupLocked(id, true); }); });
}

void SceneViewController::unlockAllObjectsOfAllGroups()
{
    asOneStep([this] { forEachGroup([this](uint id) { setGroupLocked(id, false); }); });
}

// ---- objects

void SceneViewController::renameGroupObject(uint mgoid, const QString& name)
{
    // maps() cannot be null here: the callback is itself run through that manager.
    onEditedMap([&](Mapping& map) { maps()->renameMappingGeoObject(map.mappingID(), MappingGeoObjectID(mgoid), name); });
}

void SceneViewController::setIsSelectedGroupObject(uint mgoid, bool isSelected)
{
    onEditedMap([&](Mapping& map) {
        maps()->setMappingGeoObjectSelected(map.mappingID(), MappingGeoObjectID(mgoid), isSelected);
    });
}

void SceneViewController::setIsVisibleGroupObject(uint mgoid, bool isVisible)
{
    // A single id wrapped as the list that pushHideShow expects; the map is not needed to find it.
    pushHideShow(isVisible, [mgoid](const Mapping&) {
        return std::list<MappingGeoObjectID>{MappingGeoObjectID(mgoid)};
    });
}

void SceneViewController::setIsLockedGroupObject(uint mgoid, bool isLocked)
{
    onEditedMap([&](Mapping& map) {
        push(std::make_unique<LockUnlockAction>(map.mappingID(), isLocked,
                                                std::list<MappingGeoObjectID>{MappingGeoObjectID(mgoid)}));
    });
}

void SceneViewController::setGroupObjectClipped(uint mgoid, bool isClipped)
{
    onEditedMap([&](Mapping& map) { setShapesFlag(map.mappingID(), {MappingGeoObjectID(mgoid)}, ShapeFlag::Clipped, isClipped); });
}

void SceneViewController::changeGroupObjectOrder(uint groupId, uint mgoid, uint order)
{
    // The group is looked up when the command runs, so earlier commands in the queue have already
    // taken effect, and a group gone by then is skipped.
    deferAction([groupId, mgoid, order] {
        onEditedGroup(groupId, [mgoid, order](OV_GroupContent& g) { g.changeObjectOrder(MappingGeoObjectID(mgoid), int(order)); });
    });
}

void SceneViewController::resetCenterForGroupObject(uint mgoid)
{
    deferAction([mgoid] { resetEditedShapeCentre(MappingGeoObjectID(mgoid)); });
}

void SceneViewController::hoverGroupObjectInCanvas(uint groupId, uint sceneObjectId, bool hovered)
{
    const Canvas& canvas = installedCanvas();
    if (!canvas.highlight)
        return;
    onEditedGroup(groupId, [&](OV_GroupContent& g) {
        // Looked up by scene object id, unlike the commands around it, which take the shape's id
        // in the map.
        if (GroupObject* object = g.groupObject(SceneObjectID(sceneObjectId)))
            canvas.highlight(object, hovered);
    });
}

// ---- selection

void SceneViewController::clearSelection()
{
    onEditedMap([](Mapping& map) { maps()->setAllSelected(map.mappingID(), false, true); });
}

void SceneViewController::selectAllObjects()
{
    onEditedMap([](Mapping& map) { maps()->setAllSelected(map.mappingID(), true, true); });
}

void SceneViewController::selectAllMaskObjects(uint groupId, bool isSelected)
{
    // The ids are copied out first, so whatever reacts to a selection change cannot disturb the
    // walk over the group's objects.
    const std::list<quint32> ids = groupObjectIds(groupId, maskObject);
    onEditedMap([&](Mapping& map) {
        for (quint32 id : ids)
            maps()->setMappingGeoObjectSelected(map.mappingID(), MappingGeoObjectID(id), isSelected);
    });
}

void SceneViewController::selectAllShapeObjects(uint groupId, bool isSelected)
{
    const std::list<quint32> ids = groupObjectIds(groupId, shapeObject);
    onEditedMap([&](Mapping& map) {
        for (quint32 id : ids)
            maps()->setMappingGeoObjectSelected(map.mappingID(), MappingGeoObjectID(id), isSelected);
    });
}

void SceneViewController::selectToObject(uint groupId, uint firstId, uint secondId)
{
    // The combined position: masks first, then the shapes after them.
    std::vector<std::pair<quint32, int>> positions;
    onEditedGroup(groupId, [&](OV_GroupContent& g) {
        // Masks and shapes each count their order from their own start, so shapes are shifted by
        // the number of masks. With two masks, the shape of order 0 gets position 2, and a range
        // from mask 1 to that shape covers positions 1 and 2.
        const int maskCount = int(g.masks.size());
        for (const AbstractGroupObject* o : g.allGroupObjects())
            positions.emplace_back(o->shapeID().value(), o->isMask() ? int(o->order) : maskCount + int(o->order));
    });
    auto positionOf = [&](quint32 id) {
        for (const auto& [mgoid, position] : positions)
            if (mgoid == id)
                return position;
        return -1;
    };
    const int a = positionOf(firstId);
    const int b = positionOf(secondId);
    // Both ends are checked before the selection is touched, so an unknown id leaves it as it was.
    if (a < 0 || b < 0) {
        qWarning().noquote() << "Could not find GroupObject with given mgoid";
        return;
    }
    // The two ends may come in either order, from above or from below.
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    onEditedMap([&](Mapping& map) {
        // The old selection is dropped first, so only the objects of the range end up selected.
        maps()->setAllSelected(map.mappingID(), false, false);
        for (const auto& [mgoid, position] : positions)
            if (position >= low && position <= high)
                maps()->setMappingGeoObjectSelected(map.mappingID(), MappingGeoObjectID(mgoid), true);
    });
}

void SceneViewController::removeSelection()
{
    deferAction([] {
        onEditedMap([](Mapping& map) {
            std::vector<MappingGeoObjectID> shapes;
            for (const MappingGeoObject* shape : map.selectedMappingGeoObjects())
                if (!shape->locked())
                    shapes.push_back(shape->id());
            const CanvasEditActions& actions = CanvasEditActions::installed();
            // With nothing left to delete, or no installed maker for the action, no undo step is
            // made.
            if (shapes.empty() || !actions.deleteObjects)
                return;
            push(actions.deleteObjects(map.mappingID(), shapes, {}, {}));
        });
    });
}

namespace {
void hideOrShowSelection(bool visible)
{
    // The function itself is passed, not its result: it is called with the edited map at the
    // moment the action is made.
    pushHideShow(visible, selectedShapeIds);
}

void lockOrUnlockSelection(bool locked)
{
    onEditedMap([&](Mapping& map) {
        push(std::make_unique<LockUnlockAction>(map.mappingID(), locked, selectedShapeIds(map)));
    });
}

void deferOnEditedSequence(SceneViewController& controller, void (SequenceBackend::*move)())
{
    // The member function is kept and called on the sequence that is edited when the command runs.
    // The four moves below differ only in the function they pass.
    controller.deferAction([move] { onEditedSequence([move](SequenceBackend& s) { (s.*move)(); }); });
}
} // namespace

void SceneViewController::hideSelection() { hideOrShowSelection(false); }
void SceneViewController::showSelection() { hideOrShowSelection(true); }
void SceneViewController::lockSelection() { lockOrUnlockSelection(true); }
void SceneViewController::unlockSelection() { lockOrUnlockSelection(false); }

void SceneViewController::moveSelectionForward() { deferOnEditedSequence(*this, &SequenceBackend::moveSelectedFaceForward); }
void SceneViewController::moveSelectionBackward() { deferOnEditedSequence(*this, &SequenceBackend::moveSelectedFaceBackward); }
void SceneViewController::moveSelectionToFront() { deferOnEditedSequence(*this, &SequenceBackend::moveSelectedFaceToFront); }
void SceneViewController::moveSelectionToBack() { deferOnEditedSequence(*this, &SequenceBackend::moveSelectedFaceToBack); }

void SceneViewController::transferSelectionToGroup(uint dstGroupId, std::function<void()> completion)
{
    // The completion is moved into the callback and may be empty, which the test inside allows
    // for. The moved objects that the callback receives are not used.
    MoveToGroupSequenceAction::moveSelectedObjectsToGroup(
        dstGroupId, [completion = std::move(completion)](std::vector<TransferedObject>&) {
            if (completion)
                completion();
        });
}

void SceneViewController::moveSelectionToGroup(uint dstGroupId)
{
    deferAction([this, dstGroupId] { transferSelectionToGroup(dstGroupId, {}); });
}

void SceneViewController::moveSelectionToGroupBelow(uint dstGroupId, int groupObjectId)
{
    deferAction([this, dstGroupId, groupObjectId] {
        // Shared by all copies of the callback, so the placement below happens at most once
        // however often the callback is called.
        auto done = std::make_shared<bool>(false);
        transferSelectionToGroup(dstGroupId, [done, dstGroupId, groupObjectId] {
            if (*done)
                return;
            *done = true;
            onEditedGroup(dstGroupId, [groupObjectId](OV_GroupContent& g) {
                // An id of -1 means there is no object to place the selection after, so it goes to
                // the front of the group.
                if (groupObjectId == -1)
                    g.moveSelectionToFront();
                else
                    g.moveSelectionAfter(MappingGeoObjectID(quint32(groupObjectId)));
            });
        });
    });
}

void SceneViewController::moveSelectionToNewGroup()
{
    deferAction([this] {
        if (SequenceManager* s = sequences())
            s->addGroupInCurrentSeq(true, -1);
        // Cleared after the group is added and not before, so that addGroupInCurrentSeq still runs
        // with the selection in place.
        clearSelection();
    });
}

void SceneViewController::moveAllGroupObjects(uint srcGroupId, uint dstGroupId)
{
    deferAction([this, srcGroupId, dstGroupId] {
        // The transfer works on the selection, so the source group's masks and shapes are selected
        // first. Afterwards they are looked up in the destination, since that is where they now
        // belong, and deselected there. All the steps belong to one queued command, so no other
        // queued command runs between them.
        selectAllMaskObjects(srcGroupId, true);
        selectAllShapeObjects(srcGroupId, true);
        transferSelectionToGroup(dstGroupId, {});
        selectAllMaskObjects(dstGroupId, false);
        selectAllShapeObjects(dstGroupId, false);
    });
}

void SceneViewController::useSelectionAsMask()
{
    // The flag is false for masks and true for shapes.
    deferAction([] { useEditedSelectionAs(false); });
}

void SceneViewController::useSelectionAsShape()
{
    deferAction([] { useEditedSelectionAs(true); });
}

void SceneViewController::rotateSelection(float angleRad) { rotateEditedSelection(angleRad); }

void SceneViewController::createSymmetryFromSelection(uint dir) { mirrorEditedSelection(dir); }

// Converts the enum for the overload that takes a plain number, which is the form ControllerLink
// passes on.
void SceneViewController::createSymmetryFromSelection(Direction direction)
{
    createSymmetryFromSelection(uint(direction));
}

void SceneViewController::toggleEditMode(bool editMode)
{
    // Does nothing while no canvas has supplied this hook.
    if (const Canvas& canvas = installedCanvas(); canvas.setEditMode)
        canvas.setEditMode(editMode);
}

void SceneViewController::changeClipModeForSelectedPlayers(bool clipped)
{
    onEditedMap([clipped](Mapping& map) {
        // Only players are gathered, so other shapes in a mixed selection keep their clip state.
        std::vector<MappingGeoObjectID> players;
        for (const MappingGeoObject* shape : map.selectedMappingGeoObjects())
            if (shape->isPlayer())
                players.push_back(shape->id());
        setShapesFlag(map.mappingID(), players, ShapeFlag::Clipped, clipped);
    });
}

// ---- the view's messages

void SceneViewController::warningMaximumGroupNumberReached()
{
    if (WindowServices* window = WindowServices::existing())
        window->warnMaximumGroupsReached();
}

void SceneViewController::addToGroupWarning(uint) {}
void SceneViewController::deleteLockWarning(uint) {}
void SceneViewController::displayModeExplication() {}

} // namespace OV2
