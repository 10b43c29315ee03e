/*
 * Owns the sequences and the grids that place them, tracks which sequence and which grid are
 * edited, and drives creation, removal, clipboard, undo and project loading. Creation goes through
 * createSequence, which obtains a scene from the installed service, builds the SequenceBackend,
 * places it in a grid and answers through a callback once its groups are initialized; follow-up
 * work belongs in that callback. m_sequences and m_editedSequence are written under m_mutex, and
 * off the GUI thread the access functions lock manager, sequence, then map. Undo steps find a
 * sequence again by its SceneID, because undo and redo rebuild the object.
 */
#include "app/sequences/sequencemanager.h"

#include "app/projectloadnotes.h"

#include "app/sequences/netsynchronizer.h"
#include "app/sequences/sequenceactionlinks.h"
#include "app/sequences/sequencedisplayer.h"
#include "src/core/base/uniquename.h"
#include "src/core/glmanager.h"
#include "src/geometry/maps/mappinghandle.h"

#include "app/canvasinvalidation.h"

#include "app/Actions/undoredoaction.h"
#include "app/Actions/undoredostack.h"
#include "app/Groups/abstractgroupobject.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/layerspanellink.h"
#include "app/Groups/sequenceslink.h"
#include "app/Help/ov_helperfunction.h"
#include "app/windowservices.h"
#include "app/sharedconstants.h"
#include "src/ressource/assignableaction.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectview.h"
#include "src/geometry/maps/mappingpoint.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSettings>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>

#define UNIT "app/sequences/sequencemanager"

namespace OV2 {

namespace {

// The map's own lock, when the map exists.
ThreadAwareLocker lockMapping(MappingID id)
{
    // A default-made locker stands for "nothing held", so callers can keep the result without
    // testing whether there was a map.
    if (id.isNull() || !MappingManager::exists())
        return {};
    Mapping* map = MappingManager::instance()->mapping(id);
    return map ? map->lock() : ThreadAwareLocker();
}

// The group objects of the shape that draw in the scene.
template<class Test>
bool anyGroupObjectOf(const MappingGeoObject& shape, SceneID scene, const Test& test)
{
    // A shape's views can belong to several scenes and need not be group objects: the cast drops
    // the other kinds and sceneID keeps the search to one scene. The first match ends it.
    for (MappingGeoObjectView* view : shape.views())
        if (const auto* groupObject = dynamic_cast<const AbstractGroupObject*>(view))
            if (groupObject->sceneID == scene && test(*groupObject))
                return true;
    return false;
}

// Lets completeEditorAccess tell "no sequence is edited" from "not visible in the edited one",
// which the query functions both answer with false.
bool hasEditedSequence()
{
    return SequenceManager::exists() && SequenceManager::instance()->editedSequence() != nullptr;
}

} // namespace

namespace {

// Shared by the whole file rather than held by a manager, so detached functions can reach it
// without one. Any of its functions may be empty, hence the test before each use.
SequenceManager::SceneService g_scenes;
std::function<void()> g_modified;
// fetch_add hands out the old value, so scenes without a render side get 1, 2, 3 and so on. A
// requested identifier does not advance the count.
std::atomic<quint32> g_nextLocalScene {1};

// The answer comes whenever the service gives it, or within this very call when there is no
// service, so callers must be ready for both.
void addSceneFor(SceneID requested, std::vector<RenderGroupID> groups, SequenceManager::SceneService::Created created)
{
    if (g_scenes.addScene) {
        g_scenes.addScene(requested, std::move(groups), std::move(created));
        return;
    }
    // No render side: identifiers are counted here, no group is made.
    created(requested.isNull() ? SceneID(g_nextLocalScene.fetch_add(1)) : requested, {});
}

// Back on the GUI thread, with the application's call when the program runs.
void onGuiThread(std::function<void()> fun)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application there is no event loop to post to: the work is dropped, not run.
    if (!app)
        return;
    // On the GUI thread the work is done before this returns; from another thread it is queued and
    // the caller goes on before it has run.
    if (QThread::currentThread() == app->thread()) {
        fun();
        return;
    }
    // The application is the context, so nothing ties queued work to the manager's life. That is
    // why callers capture a QPointer and test it inside the work.
    QMetaObject::invokeMethod(app, std::move(fun), Qt::QueuedConnection);
}

// Null when no stack exists; the undoable operations then act directly and leave no record.
UndoRedoStack* undoStack()
{
    return UndoRedoStack::exists() ? UndoRedoStack::instance() : nullptr;
}

} // namespace

void SequenceManager::setSceneService(SceneService service)
{
    // The service is replaced as a whole, and scenes made through the former one are later removed
    // through the new one. Install it before the first sequence is created.
    g_scenes = std::move(service);
}

SequenceManager::SceneService SequenceManager::sceneServiceOf(GLManager* manager)
{
    SceneService scenes;
    // These functions keep the raw pointer, so the service must be replaced before that GLManager
    // is destroyed. With no groups to make, the one-argument answer is adapted by adding an empty
    // list.
    scenes.addScene = [manager](SceneID requested, std::vector<RenderGroupID> groups, SceneService::Created created) {
        if (groups.empty())
            manager->addScene([created = std::move(created)](SceneID id) { created(id, {}); }, requested);
        else
            manager->addSceneWithRenderGroups(std::move(created), requested, std::move(groups));
    };
    scenes.removeScene = [manager](SceneID id) { manager->removeScene(id); };
    scenes.reserveScene = [manager] { return manager->reserveSceneId(); };
    scenes.reserveRenderGroup = [manager](SceneID scene) { return manager->reserveRenderGroupId(scene); };
    return scenes;
}

void SequenceManager::setModifiedNotifier(std::function<void()> notifier)
{
    // An empty function is accepted and turns the notice off.
    g_modified = std::move(notifier);
}

void SequenceManager::markProjectModified()
{
    if (g_modified)
        g_modified();
}

namespace {

// A bound trigger of the sequencer: any value runs it.
std::unique_ptr<AssignableAction> triggerAction(const QString& name, std::function<void()> run)
{
    return std::make_unique<FloatAssignableAction>([run](SceneID, int, float) { run(); }, [name] { return name; },
                                                   std::make_unique<RangedSettings>(0.0f, 1.0f),
                                                   FloatAssignableAction::Registration());
}

// The groups reach their sequences through the manager that exists.
class ManagerSequencesLink final : public SequencesLink
{
protected:
    // The answer is false when no manager exists, the same as when the group is not found, so
    // groups handle both cases alike.
    bool groupOfSequence(SceneID scene, quint32 groupId, const GroupFunction& function) const override
    {
        return SequenceManager::exists() && SequenceManager::instance()->applyOnGroupOfSequence(scene, groupId, function);
    }
    bool groupOfEditedSequence(quint32 groupId, const GroupFunction& function) const override
    {
        return SequenceManager::exists() && SequenceManager::instance()->applyOnGroupOfEditedSequence(groupId, function);
    }
    bool currentGroupOfEditedSequence(const GroupFunction& function) const override
    {
        return SequenceManager::exists() && SequenceManager::instance()->applyOnCurrentGroupOfEditedSequence(function);
    }
    QString sequenceName(SceneID scene) const override { return SequenceManager::sequenceNameOf(scene); }
    // Through the layers panel when one is installed, so that its rows
    // follow; on the sequence directly otherwise.
    void select(OV_GroupContent& group) override
    {
        if (!SequenceManager::exists())
            return;
        SequenceManager::instance()->applyOnEditedSequence([&group](SequenceBackend& edited) {
            // A group of another sequence must not become current in the edited one, so the
            // request is ignored unless the scenes match.
            if (edited.id() != group.sceneID())
                return;
            if (LayersPanelLink* c = LayersPanelLink::installed())
                c->selectGroup(group.groupBackend());
            else
                edited.setCurrentGroupContent(&group, group.renderGroupID());
        });
    }
};

// A static object, so the pointer given to SequencesLink::install stays valid while a manager
// lives. It has no state of its own and looks the manager up at each call.
ManagerSequencesLink managerSequencesLink;

} // namespace

SequenceManager::SequenceManager()
{
    // Comes first, so that groups made from here on can reach their sequences.
    SequencesLink::install(&managerSequencesLink);
    // There is a grid, and it is the edited one, before the actions that step through grids can be
    // triggered.
    addDefaultSequencesGrid();
    createAssignableInterface();
    m_actionLinks = std::make_unique<SequenceActionLinks>(*this);
    m_actionLinks->install();
    markAsInitialized();
}

bool SequenceManager::initialMasterShadersClipping()
{
    const QSettings store;
    // The second key counts when the first is absent: a stored false under the first wins over a
    // true under the second, and with neither the answer is false. The keys must stay letter for
    // letter, or choices already saved are lost.
    return store.value(QStringLiteral("defaultSequenceShadersClippping"),
                       store.value(QStringLiteral("ClipOutputEnabled"), false))
        .toBool();
}

void SequenceManager::toggleMasterShadersClipping(bool clipped)
{
    // Kept here as well as in the GL manager: clipMasterShaders compares against it, and it
    // changes even when there is no GL manager to tell.
    m_masterShadersClipped = clipped;
    if (GLManager* manager = mappingGLManager())
        manager->setMasterShadersClipping(clipped);
    emit masterShadersClippingChanged();
}

void SequenceManager::clipMasterShaders(bool clipped)
{
    // An unchanged value would leave an undo step that does nothing.
    if (clipped == m_masterShadersClipped)
        return;
    // Makes the action for one state. The manager is looked up when the action runs, since the
    // stack may keep it longer than the manager lives.
    auto clip = [](bool on) {
        return [on] {
            if (SequenceManager::exists())
                SequenceManager::instance()->toggleMasterShadersClipping(on);
        };
    };
    // The stack carries out the change as part of the push, so the direct call belongs to the
    // other branch. For a change to true, the action sets true and its undo sets false.
    if (UndoRedoStack* stack = undoStack())
        stack->pushAction(UndoRedoLambdaAction::immediate(clip(clipped), clip(!clipped)));
    else
        toggleMasterShadersClipping(clipped);
}

void SequenceManager::createAssignableInterface()
{
    using Action = SharedConstants::SequenceManagerAction;
    // A trigger queued from another thread may arrive after the manager is gone; the QPointer is
    // then null and the trigger is dropped.
    QPointer<SequenceManager> self(this);
    // Bindings may trigger from their own threads: the work runs here.
    auto onGui = [self](void (SequenceManager::*member)()) {
        // Two layers: the outer function runs on the trigger's thread and just hands over, the
        // inner one runs on the GUI thread. self is tested in the inner one, because the manager
        // could go between the two.
        return [self, member] {
            onGuiThread([self, member] {
                if (self)
                    (self.data()->*member)();
            });
        };
    };
    auto blackout = onGui(&SequenceManager::unsetDisplayedSequence);
    AssignableInterfaceBase::Actions actions;
    // The enum value is the index, and sendBlackoutFeedback uses the same one, so the feedback
    // reaches the action bound here.
    actions[int(Action::Blackout)] = triggerAction(QStringLiteral("Sequencer / Blackout"), blackout);
    actions[int(Action::PreviousTab)] = triggerAction(
        QStringLiteral("Sequencer / Tabs / Select Previous"), onGui(&SequenceManager::previousSequencesGrid));
    actions[int(Action::NextTab)] = triggerAction(QStringLiteral("Sequencer / Tabs / Select Next"),
                                                                      onGui(&SequenceManager::nextSequencesGrid));
    actions[int(Action::SelectGroupAbove)] = triggerAction(
        QStringLiteral("SelectedSeq / Groups / Select Above"), onGui(&SequenceManager::selectGroupAboveCurrentActive));
    actions[int(Action::SelectGroupBelow)] = triggerAction(
        QStringLiteral("SelectedSeq / Groups / Select Below"), onGui(&SequenceManager::selectGroupBelowCurrentActive));
    auto interface = std::make_unique<AssignableInterface<SharedConstants::SequenceManagerAction>>();
    interface->setActions(std::move(actions));
    m_assignableInterface = std::move(interface);
}

void SequenceManager::followDisplayer(SequenceDisplayer* displayer)
{
    if (!displayer)
        return;
    // Sequences made before the displayer mirror it from now on.
    for (const auto& seq : m_sequences)
        seq->followDisplayer(displayer);
    const QPointer<SequenceDisplayer> guarded(displayer);
    connect(displayer, &SequenceDisplayer::displayedSequenceChanged, this, [this, guarded] {
        if (guarded)
            sendBlackoutFeedback(guarded->displayedSceneId());
    });
    // The signal tells changes, not the state the displayer is already in, so that state is sent
    // once now.
    sendBlackoutFeedback(displayer->displayedSceneId());
}

void SequenceManager::sendBlackoutFeedback(SceneID displayed) const
{
    // Blackout is lit when nothing is displayed: a null scene sends 1.0, a real one 0.0. The
    // interface is absent before createAssignableInterface and after the destructor has dropped
    // it.
    if (m_assignableInterface)
        m_assignableInterface->feedback(int(SharedConstants::SequenceManagerAction::Blackout),
                                        QVariant(displayed.isNull() ? 1.0f : 0.0f));
}

AssignableInterfaceBase* SequenceManager::assignableInterface() const
{
    return m_assignableInterface.get();
}

PostshaderListBackend* SequenceManager::masterShadersListBackend() const
{
    // The list belongs to the window services, so it is asked for each time and is null while they
    // do not exist.
    const WindowServices* window = WindowServices::existing();
    return window ? window->masterShadersListBackend() : nullptr;
}

SequenceManager::~SequenceManager()
{
    // Links and callbacks go first, so they cannot call in while the sequences are being taken
    // down.
    m_actionLinks.reset();
    // The distributor may capture this and use the call handle below, so it is dropped before the
    // handle.
    m_distributeEdited = nullptr;
    m_editedSequenceCall.reset();
    m_assignableInterface.reset();
    // Grids go before the sequences they refer to, so no grid is left with deleted ones in its
    // cells.
    m_grids.clear();
    m_editedGrid = nullptr;
    // Told while the sequences are still listed, so a handler can look up any of them.
    for (const auto& seq : m_sequences)
        emit sequenceAboutToBeDestroyed(seq.get());
    // The list is emptied under the lock but its content is destroyed after it: other threads see
    // the full list or none, and no sequence destructor runs with the mutex held.
    std::vector<std::unique_ptr<SequenceBackend>> gone;
    {
        ThreadAwareLocker guard(m_mutex);
        // Cleared in the same locked step, so no thread finds an edited sequence that the list no
        // longer holds.
        m_editedSequence = nullptr;
        gone.swap(m_sequences);
    }
    gone.clear();
    // Last: the groups going above still find their sequence's others.
    SequencesLink::install(nullptr);
}

// ---- sequences

SequenceBackend* SequenceManager::addSequence(SceneID id)
{
    // Both refusals here return null, which createSequence treats as a failed creation.
    if (!ov_verify(!id.isNull(), OV_CHECK_MSG(UNIT, "A sequence needs a scene identifier")))
        return nullptr;
    // Lookups go by identifier and stop at the first match, so a second sequence under the same
    // one could not be reached.
    if (!ov_verify(!findSequence(id), OV_CHECK_MSG(UNIT, QStringLiteral("Sequence with ID %1 already exists").arg(id.value()))))
        return nullptr;
    auto created = std::make_unique<SequenceBackend>(id);
    SequenceBackend* sequence = created.get();
    connect(sequence, &SequenceBackend::currentGroupChanged, this, &SequenceManager::currentGroupChanged);
    // Capturing the raw pointer works because the sender is that same sequence: Qt drops the
    // connection when it is destroyed.
    connect(sequence, &SequenceBackend::markedAsDraftChanged, this,
            [this, sequence] { emit sequenceMarkedAsDraft(sequence->id(), sequence->isMarkedAsDraft()); });
    connect(sequence, &SequenceBackend::initialized, this, [this, sequence] {
        // Compared when the signal arrives, because the edited sequence may have changed since the
        // connection was made.
        if (sequence == m_editedSequence)
            emit editedSequenceInitialized();
    });
    {
        ThreadAwareLocker guard(m_mutex);
        // The manager owns the sequence from here. The lock covers just this step, and the
        // announcements below run without it.
        m_sequences.push_back(std::move(created));
    }
    // The layers panel makes the sequence's page now, before its groups and
    // their shapes are announced: a page made later would list the groups
    // (asked for by the page) but none of the shapes already placed in them.
    if (LayersPanelLink* layers = LayersPanelLink::installed())
        layers->sceneAdded(id.value());
    emit sequencesListChanged();
    return sequence;
}

void SequenceManager::eraseSequence(SceneID id, const std::function<void()>& completion)
{
    SequenceBackend* target = findSequence(id);
    // An absent sequence counts as erased, so an undo step waiting for the completion still goes
    // on.
    if (!target) {
        if (completion)
            completion();
        return;
    }
    // The editor must leave the sequence before it is deleted. With sequences 3, 5 and 7, erasing
    // an edited 3 moves to 5, and erasing an edited 5 moves to 3. During clear() no successor is
    // chosen, since it would be erased next.
    if (target == m_editedSequence) {
        SceneID other;
        if (!m_clearing)
            for (const auto& s : m_sequences)
                if (s.get() != target) {
                    other = s->id();
                    break;
                }
        // With no other sequence, the null identifier finds nothing and the edited sequence
        // becomes null.
        changeEditedSequence(findSequence(other));
    }
    // Told while it is still in its cell: the playback engine's last
    // feedback for it (shown no more) names it by its grid.
    emit sequenceAboutToBeDestroyed(target);
    // The cell is emptied before the deletion, so the grid keeps no pointer to a deleted sequence.
    if (const std::optional<Cell> cell = cellOfSequence(id))
        if (SequencesGrid* g = grid(cell->grid))
            g->takeSequenceAt(cell->coordinates);
    std::unique_ptr<SequenceBackend> removed;
    {
        ThreadAwareLocker guard(m_mutex);
        const auto it = std::find_if(m_sequences.begin(), m_sequences.end(),
                                     [target](const std::unique_ptr<SequenceBackend>& s) { return s.get() == target; });
        // Relies on the target still being listed: handlers of the signals above must not erase it
        // themselves.
        removed = std::move(*it);
        m_sequences.erase(it);
    }
    // Deleted outside the lock: its own handlers may ask the manager.
    removed.reset();
    // Asked for after the sequence is destroyed, so its groups go while their scene has not yet
    // been told to.
    if (g_scenes.removeScene)
        g_scenes.removeScene(id);
    emit sequencesListChanged();
    // Comes last, when the list, the grid and the signals already reflect the removal.
    if (completion)
        completion();
}

void SequenceManager::createSequence(SequenceCallback callback, Cell cell, bool doNotEdit,
                                     std::shared_ptr<const SequenceBlueprint> blueprint)
{
    // A record from a load, an undo or a redo keeps its own scene identifier. One from the
    // clipboard had it cleared by setClipboard, so it gets a new scene.
    const SceneID requested = blueprint ? blueprint->sceneId : SceneID();
    // A record's groups get their render groups in the scene's own task.
    std::vector<RenderGroupID> renderGroups;
    if (blueprint)
        for (const std::shared_ptr<GroupContentBlueprint>& g : SequenceBackend::restorableGroups(*blueprint))
            renderGroups.push_back(g->renderGroupID);
    QPointer<SequenceManager> self(this);
    // Runs at once for a scene reserved below, or on the GUI thread once the service answers. The
    // second case outlives this call, so everything is captured by value.
    auto build = [self, callback, cell, doNotEdit, blueprint](SceneID id, const std::vector<RenderGroupID>& made) {
        SequenceBackend* created = nullptr;
        // A manager that is gone, a null scene and an identifier already in use all end in the
        // failure branch.
        if (self && !id.isNull() && !self->findSequence(id))
            created = self->addSequence(id);
        if (!created) {
            qWarning() << "SequenceManager::createSequence no sequence for the scene" << id.value();
            // The render groups made with the scene would have no group to own them, so they are
            // removed here.
            if (GLManager* gl = mappingGLManager(); gl && !id.isNull())
                for (RenderGroupID g : made)
                    if (!g.isNull())
                        gl->removeRenderGroup(id, g);
            // A failure is answered too: loadFromBlueprint counts the answers and an undo step
            // waits for its own.
            if (callback)
                callback(nullptr);
            return;
        }
        MappingID map;
        // A new sequence shares the map of the edited one, or starts on a new map when none is
        // edited. Without a map manager the identifier stays null. For a record, this variable is
        // not used.
        if (!blueprint) {
            if (self->m_editedSequence)
                map = self->m_editedSequence->mappingId();
            else if (MappingManager::exists())
                map = MappingManager::instance()->addNewMapping();
        }
        // Placement: the cell's grid, else the first free cell of the
        // first grid (made when there is none). A cell outside every grid
        // comes from a damaged record, already told with the load.
        SequencesGrid* target = SequencesGridLimits::allows(cell.coordinates) ? self->grid(cell.grid) : nullptr;
        // The fallback serves an unknown grid, coordinates out of range and a cell that
        // placeSequence declines. duplicateSequence depends on it, as it asks for a neighbouring
        // cell without checking it.
        if (!target || !target->placeSequence(cell.coordinates, created)) {
            if (self->m_grids.empty())
                self->addDefaultSequencesGrid();
            self->m_grids.front()->placeSequenceInFirstFreeCell(created);
        }
        // Its Play and Edit actions, named after the grid that holds it.
        const std::optional<Cell> placed = self->cellOfSequence(id);
        // Comes after the placement because the names need the grid. A sequence that found no cell
        // passes a null grid.
        created->createAssignableInterface(placed ? placed->grid : SequencesGridID());
        const SceneID sid = id;
        auto ready = [self, callback, doNotEdit, sid] {
            // Looked up again by identifier, because the sequence may have been erased while its
            // groups were being made. The callback then gets null.
            SequenceBackend* seq = self ? self->findSequence(sid) : nullptr;
            if (!seq) {
                if (callback)
                    callback(nullptr);
                return;
            }
            // Done before the announcement, so a handler of sequenceAdded already finds the new
            // sequence as the edited one.
            if (!doNotEdit)
                self->changeEditedSequence(seq);
            emit self->sequenceAdded(seq);
            emit self->sequencesListChanged();
            if (callback)
                callback(seq);
        };
        if (blueprint) {
            // A copy, since the record is shared: the clipboard or an undo step may build from it
            // again under another identifier.
            SequenceBlueprint own = *blueprint;
            own.sceneId = id;
            // Without render groups from the scene's task, the groups
            // ask for their own.
            created->initializeFromBlueprint(
                own, ready, made.empty() ? std::nullopt : std::optional<std::vector<RenderGroupID>>(made));
        } else {
            created->initializeNew(map, ready, made.empty() ? RenderGroupID() : made.front());
        }
    };
    // A new sequence, or a record's copy, names its scene here: the sequence
    // is built while the render thread makes the scene, not after, and a new
    // one's first group is placed at once under the render group named with
    // it. Render groups a record cannot ask for under their own identifiers
    // (none, or one twice) wait for theirs.
    std::set<RenderGroupID> distinct(renderGroups.begin(), renderGroups.end());
    // Distinct groups such as 4 and 5 give a set of two for a list of two. A repeated 4 shrinks
    // the set to one, and a null group is found by count(), so both of those wait for the answer.
    // A record that asks for its own scene identifier waits as well.
    const bool named = (!blueprint || (distinct.size() == renderGroups.size() && !distinct.count(RenderGroupID())))
                       && requested.isNull() && g_scenes.addScene && g_scenes.reserveScene;
    const SceneID reserved = named ? g_scenes.reserveScene() : SceneID();
    // A null answer leaves the list empty, and the first group then asks for its own render group.
    if (!reserved.isNull() && !blueprint && g_scenes.reserveRenderGroup)
        if (const RenderGroupID first = g_scenes.reserveRenderGroup(reserved); !first.isNull())
            renderGroups.push_back(first);
    if (!reserved.isNull()) {
        addSceneFor(reserved, renderGroups, [self, reserved, renderGroups](SceneID id, std::vector<RenderGroupID> made) {
            // Same scene and same groups in the same order: the sequence was built on exactly
            // these, so nothing is left to do.
            if (id == reserved && made == renderGroups)
                return;
            // Not made as named: the sequence built on that scene goes,
            // once built (an answer may come before the build).
            QCoreApplication* app = QCoreApplication::instance();
            if (!app)
                return;
            // Queued even from the GUI thread, unlike onGuiThread: an answer given within
            // addSceneFor would otherwise look for the sequence before build() has made it.
            QMetaObject::invokeMethod(app, [self, reserved, id] {
                qWarning().noquote() << "SequenceManager::createSequence: the render side did not make the scene"
                                     << reserved.value();
                // A scene made under another identifier has no sequence that would ever remove it.
                if (!id.isNull() && id != reserved && g_scenes.removeScene)
                    g_scenes.removeScene(id);
                if (self && self->findSequence(reserved))
                    self->eraseSequence(reserved);
            }, Qt::QueuedConnection);
        });
        // The scene's task wakes the render thread; the groups' commands
        // wake it once, after the build.
        GLManager* gl = mappingGLManager();
        // Holds until the end of this block, past build(). It is optional because there may be no
        // GL manager.
        std::optional<TaskQueue::WakeUpHold> hold;
        if (gl)
            hold.emplace(gl->taskQueue());
        build(reserved, renderGroups);
        return;
    }
    // Here the sequence waits for its scene. The answer is moved to the GUI thread, where the
    // lists are changed.
    addSceneFor(requested, std::move(renderGroups), [build](SceneID id, std::vector<RenderGroupID> made) {
        onGuiThread([build, id, made] { build(id, made); });
    });
}

void SequenceManager::createSequenceAt(SequenceCallback callback, Cell cell,
                                       std::shared_ptr<const SequenceBlueprint> blueprint, bool pushUndo)
{
    bool hasMap = false;
    if (MappingManager::exists()) {
        MappingManager* maps = MappingManager::instance();
        // The result tells whether there is a current map; without one the creation is refused and
        // the callback gets null.
        hasMap = maps->applyToCurrentMapping([maps](Mapping& map) { maps->setAllSelected(map.mappingID(), false, true); });
    }
    if (!hasMap) {
        if (callback)
            callback(nullptr);
        return;
    }
    emit editedSequenceAboutToChange();
    // The creation's own record: empty until the first creation, then the
    // sequence as it was when last removed, under the same identifier.
    auto remembered = std::make_shared<std::shared_ptr<const SequenceBlueprint>>();
    QPointer<SequenceManager> self(this);
    auto create = [self, callback, cell, blueprint, remembered](const UndoRedoAction::Completion& done) {
        // The stack may keep this longer than the manager lives. done is called even then, so the
        // stack is not left waiting.
        if (!self) {
            done();
            return;
        }
        emit self->editedSequenceAboutToChange();
        self->createSequence(
            [callback, remembered, done](SequenceBackend* seq) {
                // Taken once, to fix the identifier. A record with no scene may be built as scene
                // 12; the redo then rebuilds scene 12, so later steps on the stack that name 12
                // still find it.
                if (seq && !*remembered)
                    *remembered = seq->blueprint();
                if (callback)
                    callback(seq);
                done();
            },
            cell, false, *remembered ? *remembered : blueprint);
    };
    auto remove = [self, remembered](const UndoRedoAction::Completion& done) {
        if (!self || !*remembered) {
            done();
            return;
        }
        const SceneID id = (*remembered)->sceneId;
        // The record is taken again just before the erasure, so that a redo brings the sequence
        // back with what changed since its creation.
        if (SequenceBackend* seq = self->findSequence(id)) {
            *remembered = seq->blueprint();
            self->eraseSequence(id, done);
            return;
        }
        done();
    };
    if (pushUndo && undoStack()) {
        // The push runs create, so there is nothing more to do here; the callback comes from
        // inside it.
        undoStack()->pushAction(std::make_unique<UndoRedoLambdaAction>(create, remove));
        return;
    }
    // Without a stack, create runs once with a completion that does nothing.
    create([] {});
}

void SequenceManager::createFirstSequence(SequenceCallback callback)
{
    // No record and no chosen cell: createSequence finds the place and makes the result the edited
    // sequence. This leaves no undo step.
    createSequence(callback, Cell {}, false, nullptr);
}

void SequenceManager::addSequenceAt(SequencesGridID sgid, QPoint coord, bool displayAfterCreation)
{
    QPointer<SequenceManager> self(this);
    createSequenceAt(
        [displayAfterCreation](SequenceBackend* seq) {
            // seq is null when the creation failed. The callback belongs to the step and runs at
            // each redo, so a redo displays the sequence again too.
            if (seq && displayAfterCreation)
                seq->setAsDisplayed();
        },
        Cell {sgid, coord}, nullptr, true);
}

void SequenceManager::unsetDisplayedSequence()
{
    // A null sequence makes the displayer show nothing, and its change signal then lights the
    // Blackout feedback.
    if (SequenceDisplayer::exists())
        SequenceDisplayer::instance()->displaySequence(nullptr);
}

bool SequenceManager::isEditedSequenceSameThanDisplayed() const
{
    // A missing displayer counts as nothing displayed. With nothing edited either, both pointers
    // are null and the answer is true.
    const SequenceBackend* displayed =
        SequenceDisplayer::exists() ? SequenceDisplayer::instance()->displayedSequence() : nullptr;
    return displayed == m_editedSequence;
}

void SequenceManager::removeSequence(SceneID sceneID, bool addActionUndo)
{
    // The last sequence stays: with one left the request is ignored, except while clear() empties
    // the project.
    if (!m_clearing && m_sequences.size() < 2)
        return;
    SequenceBackend* target = findSequence(sceneID);
    // A sequence whose initialization has not ended is not removed this way; eraseSequence itself
    // has no such test.
    if (!target || !target->isInitialized())
        return;
    if (!addActionUndo || !undoStack()) {
        eraseSequence(sceneID);
        return;
    }
    // What the undo needs, taken now: no lock is held across the push.
    const std::optional<Cell> cell = cellOfSequence(sceneID);
    // The copy carries the scene identifier, so the undo brings the sequence back under it and
    // steps that name it stay valid.
    const std::shared_ptr<const SequenceBlueprint> copy = target->blueprint();
    // What was bound to the sequence, its settings and its groups goes with
    // their actions; the undo binds it again to the actions made anew.
    std::vector<Binding> saved;
    for (const BindingDescription& d : target->bindings()) {
        Binding b = BindingControllerBase::current().getBinding(d.commandId);
        // Commands with nothing bound are left out, so an empty list lets the undo finish without
        // touching the bindings.
        if (!b.isEmpty())
            saved.push_back(std::move(b));
    }
    auto bindings = std::make_shared<const std::vector<Binding>>(std::move(saved));
    QPointer<SequenceManager> self(this);
    undoStack()->pushAction(std::make_unique<UndoRedoLambdaAction>(
        [self, sceneID](const UndoRedoAction::Completion& done) {
            if (!self) {
                done();
                return;
            }
            // Goes by identifier, because after an undo the sequence is a new object.
            self->eraseSequence(sceneID, done);
        },
        [self, cell, copy, bindings](const UndoRedoAction::Completion& done) {
            if (!self) {
                done();
                return;
            }
            self->createSequence(
                [done, bindings](SequenceBackend*) {
                    // Bindings are applied in this callback because the actions they refer to
                    // belong to the new sequence and exist by now.
                    if (bindings->empty()) {
                        done();
                        return;
                    }
                    // done waits for the bindings too, so the next undo step does not start in
                    // between.
                    BindingControllerBase::current().applyBindings(*bindings, [done](std::vector<Binding> unmatched) {
                        if (!unmatched.empty())
                            qWarning().noquote() << "Some bindings are not restored after undoing sequence deletion";
                        done();
                    });
                },
                cell.value_or(Cell {}), false, copy);
        }));
}

std::optional<SequenceManager::Cell> SequenceManager::cellOfSequence(SceneID id) const
{
    // Positions are asked of the grids, in order, and the first hit wins. A sequence in no grid
    // gives no cell, a case clear() also provides for.
    for (const auto& g : m_grids)
        if (const std::optional<QPoint> p = g->coordinatesOf(id))
            return Cell {g->id(), *p};
    return std::nullopt;
}

void SequenceManager::setClipboard(std::shared_ptr<SequenceBlueprint> blueprint)
{
    const bool wasFilled = bool(m_clipboard);
    // The identifier is dropped so that each paste asks for a new scene. Kept, it would clash with
    // the source sequence, and addSequence would refuse it.
    if (blueprint)
        blueprint->sceneId = SceneID();
    m_clipboard = std::move(blueprint);
    // Announced when the clipboard goes from empty to filled or back; replacing one copy by
    // another is silent.
    if (wasFilled != bool(m_clipboard))
        emit hasSequenceInClipboardChanged();
}

void SequenceManager::copySequence(SceneID sceneID)
{
    SequenceBackend* seq = findSequence(sceneID);
    if (!ov_verify(seq != nullptr, OV_CHECK_MSG(UNIT, QStringLiteral("copySequence: no sequence %1").arg(sceneID.value()))))
        return;
    setClipboard(seq->blueprint());
}

void SequenceManager::cutSequence(SceneID sceneID)
{
    if (!ov_verify(findSequence(sceneID) != nullptr,
                   OV_CHECK_MSG(UNIT, QStringLiteral("cutSequence: no sequence %1").arg(sceneID.value()))))
        return;
    // Copied first, since the blueprint comes from the live sequence. removeSequence keeps the
    // last sequence, so cutting that one amounts to copying it.
    copySequence(sceneID);
    removeSequence(sceneID, true);
}

void SequenceManager::pasteSequenceAt(SequencesGridID sgid, QPoint coord)
{
    if (!m_clipboard)
        return;
    // The record stays in the clipboard, so it can be pasted again. A later setClipboard replaces
    // the pointer and not the record, which leaves this undo step as it is.
    createSequenceAt({}, Cell {sgid, coord}, m_clipboard, true);
}

void SequenceManager::duplicateSequence(SceneID sceneID)
{
    SequenceBackend* seq = findSequence(sceneID);
    if (!ov_verify(seq != nullptr,
                   OV_CHECK_MSG(UNIT, QStringLiteral("duplicateSequence: no sequence %1").arg(sceneID.value()))))
        return;
    // Goes through the clipboard because its setter clears the scene identifier; the clipboard is
    // emptied at the end.
    setClipboard(seq->blueprint());
    Cell cell = cellOfSequence(sceneID).value_or(Cell {});
    // One column to the right: (3, 2) becomes (4, 2). Whether that cell can be used is left to
    // createSequence.
    cell.coordinates.rx() += 1;
    // Keeps the record alive for the creation and its undo step once the clipboard is emptied.
    const std::shared_ptr<const SequenceBlueprint> copy = m_clipboard;
    createSequenceAt({}, cell, copy, true);
    setClipboard(nullptr);
}

void SequenceManager::markSequenceAsDraft(SceneID sceneID, bool draft, bool pushAsUndoRedoAction)
{
    if (!findSequence(sceneID))
        return;
    QPointer<SequenceManager> self(this);
    auto mark = [self, sceneID](bool value) {
        if (!self)
            return;
        // Looked up at each run, because an undo or redo may meet a sequence rebuilt under the
        // same identifier.
        self->applyOnSequence(sceneID, [value](SequenceBackend& seq) {
            // A draft is never displayed: the display stops first.
            if (value && seq.isDisplayed())
                SequenceDisplayer::instance()->displaySequence(nullptr);
            seq.markAsDraft(value);
        });
    };
    if (pushAsUndoRedoAction && undoStack()) {
        // The undo sets the opposite of the value asked for, not a state read beforehand, so a
        // caller is expected to ask for a real change.
        undoStack()->pushAction(UndoRedoLambdaAction::immediate([mark, draft] { mark(draft); },
                                                                [mark, draft] { mark(!draft); }));
        return;
    }
    mark(draft);
}

// ---- grids

SequencesGrid* SequenceManager::insertGrid(SequencesGridID id, QSize size, const QString& name)
{
    auto created = std::make_unique<SequencesGrid>(id, size);
    SequencesGrid* g = created.get();
    // Wired before it is named or listed, so the grid has its owner's functions when setName runs.
    wireGrid(*g);
    m_grids.push_back(std::move(created));
    // Keeps the counter above identifiers read from a file. Loading grid 7 with the counter at 3
    // moves it to 8, and loading grid 2 next leaves it at 8, so a new grid cannot reuse either.
    m_nextGridId = std::max(m_nextGridId, id.value() + 1);
    g->setName(name);
    emit sequencesGridsChanged();
    return g;
}

void SequenceManager::wireGrid(SequencesGrid& g)
{
    SequencesGrid::Owner owner;
    QPointer<SequenceManager> self(this);
    owner.allSequences = [self] { return self ? self->sequenceIds() : std::vector<SceneID>(); };
    owner.removeSequenceWithUndo = [self](SceneID id) {
        if (self)
            self->removeSequence(id, true);
    };
    // The asking grid is skipped, so setting a grid's own name again is no conflict.
    owner.isNameTaken = [self](const SequencesGrid* asking, const QString& name) {
        if (!self)
            return false;
        for (const auto& other : self->m_grids)
            if (other.get() != asking && other->name() == name)
                return true;
        return false;
    };
    owner.select = [self](SequencesGridID id) {
        // Runs at once on the manager's thread and is queued from another one, so m_editedGrid
        // changes on the manager's thread.
        if (self)
            QMetaObject::invokeMethod(self, [self, id] {
                if (self)
                    self->setEditedSequencesGrid(id);
            });
    };
    owner.markModified = [] {
        if (g_modified)
            g_modified();
    };
    g.setOwner(std::move(owner));
}

std::vector<SequencesGrid*> SequenceManager::grids() const
{
    std::vector<SequencesGrid*> out;
    for (const auto& g : m_grids)
        out.push_back(g.get());
    return out;
}

SequencesGrid* SequenceManager::grid(SequencesGridID id) const
{
    // A null identifier means no grid, and createSequence counts on the null result to fall back
    // to the first grid.
    if (id.isNull())
        return nullptr;
    for (const auto& g : m_grids)
        if (g->id() == id)
            return g.get();
    return nullptr;
}

SequencesGridID SequenceManager::addDefaultSequencesGrid()
{
    SequencesGrid* g = insertGrid(SequencesGridID(m_nextGridId), QSize(10, 10), QString::fromLatin1(defaultGridName));
    setEditedSequencesGrid(g->id());
    return g->id();
}

SequencesGridID SequenceManager::addNewSequencesGrid()
{
    // The size is read before the insertion: with two grids the new one is named "Tab 3". The
    // number follows the count of grids, not the identifier.
    SequencesGrid* g = insertGrid(SequencesGridID(m_nextGridId), QSize(10, 10),
                                  QStringLiteral("Tab %1").arg(m_grids.size() + 1));
    setEditedSequencesGrid(g->id());
    return g->id();
}

SequencesGrid* SequenceManager::addSequencesGrid(const SequencesGridBlueprint& blueprint)
{
    // A damaged record of the file is left out, and the operator told.
    QString error = blueprint.loadingError();
    // An error of the record itself comes first; the duplicate identifier is tested when there is
    // none.
    if (error.isEmpty() && grid(blueprint.id))
        error = QStringLiteral("The grid \"%1\" has the identifier %2 of another grid")
                    .arg(blueprint.name)
                    .arg(blueprint.id.value());
    if (!error.isEmpty()) {
        qWarning().noquote() << "Project loading error:" << error;
        if (ProjectLoadNotes* notes = ProjectLoadNotes::installed())
            notes->addLeftOut(error);
        // The load goes on. Sequences whose grid does not exist are placed in the first grid by
        // createSequence.
        return nullptr;
    }
    return insertGrid(blueprint.id, blueprint.size, blueprint.name);
}

void SequenceManager::loadFromBlueprint(const SequencerBlueprint& blueprint, std::function<void()> completion)
{
    // Shared, because every record's callback holds it and the last answer calls it. An absent
    // completion becomes one that does nothing.
    auto finish = std::make_shared<std::function<void()>>(completion ? std::move(completion) : [] {});
    for (const SequencesGridBlueprint& g : blueprint.grids)
        if (addSequencesGrid(g))
            emit sequencesGridsChanged();
    // The lines below and the placement of the sequences need a first grid, even when every grid
    // record was left out.
    if (m_grids.empty())
        addDefaultSequencesGrid();
    emit sequencesGridsChanged();
    setEditedSequencesGrid(m_grids.front()->id());
    std::vector<std::shared_ptr<SequenceBlueprint>> records;
    // A sequence holds at most maxGroups groups: its loader leaves those past
    // them out, and the load's one message lists them.
    for (const std::shared_ptr<SequenceBlueprint>& s : blueprint.sequences)
        if (s)
            records.push_back(s);
    // With no record no callback would ever come, so the completion is called here.
    if (records.empty()) {
        (*finish)();
        return;
    }
    QPointer<SequenceManager> self(this);
    // Counts the answers still awaited, failures included: three records give 2, 1, 0 in whatever
    // order they come. It is full before the first creation, since a creation may answer at once.
    auto left = std::make_shared<std::size_t>(records.size());
    auto created = [self, left, finish](SequenceBackend*) {
        if (--*left != 0)
            return;
        // Chosen when every record has been answered. The records are created with doNotEdit, so
        // loading does not move the editor from one sequence to the next.
        if (self)
            for (const auto& g : self->m_grids)
                if (SequenceBackend* first = g->findFirstSequence([](const SequenceBackend*) { return true; }, false)) {
                    self->setEditedSequencesGrid(g->id());
                    self->setEditedSequence(first->id());
                    break;
                }
        (*finish)();
    };
    for (const std::shared_ptr<SequenceBlueprint>& record : records) {
        // A record without a position keeps the null grid and takes the first free cell of the
        // first grid.
        Cell cell {SequencesGridID(), QPoint()};
        if (record->position)
            cell = Cell {record->position->gridId, record->position->coordinates};
        createSequence(created, cell, true, record);
    }
}

void SequenceManager::setEditedSequencesGrid(SequencesGridID sgid)
{
    SequencesGrid* g = grid(sgid);
    // An unknown identifier leaves the edited grid as it was.
    if (!g) {
        qWarning().noquote() << QStringLiteral("Try to set current edited sequence grid with ID %1 but no grid exists with this ID.")
                                    .arg(sgid.value());
        return;
    }
    if (g == m_editedGrid)
        return;
    m_editedGrid = g;
    emit editedSequencesGridChanged();
}

void SequenceManager::nextSequencesGrid()
{
    if (m_grids.empty())
        return;
    const auto it = std::find_if(m_grids.begin(), m_grids.end(), [this](const auto& g) { return g.get() == m_editedGrid; });
    // Wraps around: with three grids, index 1 gives 2 and index 2 gives (2 + 1) % 3 = 0. With no
    // edited grid it starts at the first.
    const std::size_t next = it == m_grids.end() ? 0 : (std::size_t(it - m_grids.begin()) + 1) % m_grids.size();
    setEditedSequencesGrid(m_grids[next]->id());
}

void SequenceManager::previousSequencesGrid()
{
    if (m_grids.empty())
        return;
    const auto it = std::find_if(m_grids.begin(), m_grids.end(), [this](const auto& g) { return g.get() == m_editedGrid; });
    const std::size_t n = m_grids.size();
    // n is added before 1 is taken away because the type is unsigned: from index 0 of three, (0 +
    // 3 - 1) % 3 = 2. With no edited grid it starts at the last.
    const std::size_t prev = it == m_grids.end() ? n - 1 : (std::size_t(it - m_grids.begin()) + n - 1) % n;
    setEditedSequencesGrid(m_grids[prev]->id());
}

void SequenceManager::removeSequencesGrid(SequencesGridID sgid)
{
    SequencesGrid* g = grid(sgid);
    if (!g)
        return;
    // A grid that holds every sequence cannot go, as the project must keep at least one. clear()
    // lifts this rule.
    if (!m_clearing && g->areAllSequencesInGrid())
        return;
    // The identifiers are collected first; each removal pushes an undo
    // action and waits for it, so no lock is held meanwhile.
    std::vector<SceneID> ids;
    for (const SequenceBackend* s : g->sequences())
        ids.push_back(s->id());
    for (SceneID id : ids)
        removeSequence(id, true);
    // Looked up again, because the removals run handlers and undo steps that may have taken the
    // grid away.
    g = grid(sgid);
    if (!g)
        return;
    if (g == m_editedGrid) {
        // The move is made while the grid is still listed, since nextSequencesGrid works out the
        // next one from its position.
        if (!m_clearing && m_grids.size() > 1)
            nextSequencesGrid();
        // Still the same grid when clearing or when it was the last one; the pointer must not
        // outlive it.
        if (m_editedGrid == g)
            m_editedGrid = nullptr;
    }
    std::unique_ptr<SequencesGrid> gone;
    const auto it = std::find_if(m_grids.begin(), m_grids.end(), [g](const auto& o) { return o.get() == g; });
    gone = std::move(*it);
    m_grids.erase(it);
    emit sequencesGridsChanged();
    // Views may still hold it until they refresh.
    gone.release()->deleteLater();
}

void SequenceManager::clear(bool withDefault, const std::function<void()>& completion)
{
    // While set, the last sequence and the last filled grid may be removed, and eraseSequence
    // picks no successor.
    m_clearing = true;
    m_editedGrid = nullptr;
    // Done before any removal, so the editor is not moved from sequence to sequence on the way.
    changeEditedSequence(nullptr);
    setClipboard(nullptr);
    // The identifiers are copied because each removal changes m_grids.
    std::vector<SequencesGridID> ids;
    for (const auto& g : m_grids)
        ids.push_back(g->id());
    for (SequencesGridID id : ids)
        removeSequencesGrid(id);
    // Sequences in no grid go too.
    for (SceneID id : sequenceIds())
        eraseSequence(id);
    // This ends with no grid and no sequence; createSequence makes a grid when it next needs one.
    if (!withDefault) {
        m_clearing = false;
        if (completion)
            completion();
        return;
    }
    addDefaultSequencesGrid();
    QPointer<SequenceManager> self(this);
    // The flag stays set until this creation has answered, which it also does on failure.
    createSequence(
        [self, completion](SequenceBackend*) {
            if (self)
                self->m_clearing = false;
            if (completion)
                completion();
        },
        Cell {}, false, nullptr);
}

QList<QObject*> SequenceManager::gridsForQml() const
{
    // A snapshot of pointers that the manager still owns: it is to be asked for again after
    // sequencesGridsChanged.
    QList<QObject*> out;
    for (const auto& g : m_grids)
        out.append(g.get());
    return out;
}

QList<QObject*> SequenceManager::sequencesForQml() const
{
    // Also a snapshot, outdated by sequencesListChanged.
    QList<QObject*> out;
    for (const auto& s : m_sequences)
        out.append(s.get());
    return out;
}

bool SequenceManager::hasSequence(SceneID id) const
{
    return findSequence(id) != nullptr;
}

bool SequenceManager::isSequenceAvailable(SceneID id) const
{
    // Once the window is closing, every sequence counts as unavailable, which also stops
    // applyOnSequence and what is built on it.
    if (const OV2::WindowServices* window = OV2::WindowServices::existing())
        if (window->isClosing())
            return false;
    const SequenceBackend* sequence = findSequence(id);
    // Being listed is not enough: createSequence lists a sequence before its groups are
    // initialized.
    return sequence && sequence->isInitialized();
}

void SequenceManager::initSequenceFromBlueprint(SceneID id, const std::shared_ptr<SequenceBlueprint>& blueprint,
                                                const std::function<void()>& completion)
{
    SequenceBackend* seq = sequence(id);
    if (!seq || !blueprint) {
        qDebug().noquote() << QStringLiteral("SequenceManager::initSequenceFromBlueprint : no such sequence %1")
                                  .arg(id.value());
        // The completion is called here too, so it does not tell success from failure.
        if (completion)
            completion();
        return;
    }
    // The groups already there go first, or the record's groups would be added to them.
    seq->clearGroups();
    seq->initializeFromBlueprint(*blueprint, completion);
}

void SequenceManager::switchSequenceToMapping(SceneID id, MappingID mapping, bool rebuildGroups, bool markModified,
                                              const std::function<void()>& completion)
{
    SequenceBackend* seq = sequence(id);
    if (!seq) {
        qDebug().noquote() << QStringLiteral("SequenceManager::switchSequenceToMapping : no such sequence %1")
                                  .arg(id.value());
        // Called for an unknown sequence as well, so a chain of switches does not stop here.
        if (completion)
            completion();
        return;
    }
    seq->switchToMapping(mapping, rebuildGroups, markModified, completion);
}

SequenceBackend* SequenceManager::sequence(SceneID id) const
{
    return findSequence(id);
}

QString SequenceManager::sequenceNameOf(SceneID id)
{
    // Can be asked at any time: a missing manager or sequence gives an empty name.
    SequenceBackend* sequence = exists() ? instance()->sequence(id) : nullptr;
    return sequence ? sequence->name() : QString();
}

std::vector<SceneID> SequenceManager::sequenceIds() const
{
    // The result holds identifiers, so it stays usable after the lock is released. clear() erases
    // sequences while going through it.
    ThreadAwareLocker guard = lock();
    std::vector<SceneID> ids;
    ids.reserve(m_sequences.size());
    for (const auto& s : m_sequences)
        ids.push_back(s->id());
    return ids;
}

QString SequenceManager::uniqueSequenceName(const QString& requested, SceneID except) const
{
    ThreadAwareLocker guard = lock();
    // The sequence named by except is left out of the comparison, so it can keep its own name when
    // it is renamed.
    return uniqueCountedName(requested, [&](const QString& name) {
        return std::any_of(m_sequences.begin(), m_sequences.end(),
                           [&](const auto& s) { return s->id() != except && s->name() == name; });
    });
}

SequenceBackend* SequenceManager::findSequence(SceneID id) const
{
    // Takes no lock itself: off the GUI thread the caller must already hold lock(), as
    // applyOnSequence does.
    if (id.isNull())
        return nullptr;
    for (const auto& s : m_sequences)
        if (s->id() == id)
            return s.get();
    return nullptr;
}

// ---- the edited sequence

bool SequenceManager::isEditedSequence(SceneID id) const
{
    return m_editedSequence && m_editedSequence->id() == id;
}

void SequenceManager::setEditedSequence(SceneID id)
{
    // Clearing the choice stays local; it is not sent through the distributor.
    if (id.isNull()) {
        changeEditedSequence(nullptr);
        return;
    }
    if (m_distributeEdited) {
        // The distributor decides whether the choice is sent or applied here, so nothing is
        // changed after it. The value is built as a 32-bit unsigned one, the type
        // editedSequenceReceiver accepts.
        m_distributeEdited(netsync::Args {netsync::Value(std::uint32_t(id.value()))});
        return;
    }
    setEditedSequenceLocally(id);
}

void SequenceManager::setEditedSequenceLocally(SceneID id)
{
    // A choice that arrives while the window is closing, from the network for instance, is
    // ignored.
    if (const OV2::WindowServices* window = OV2::WindowServices::existing())
        if (window->isClosing())
            return;
    SequenceBackend* target = findSequence(id);
    if (!ov_verify(target != nullptr, OV_CHECK_MSG(UNIT, "Trying to set current sequence from invalid SceneID !")))
        return;
    changeEditedSequence(target);
}

void SequenceManager::reeditSequence(SceneID id)
{
    // Forgets the current choice, since changeEditedSequence returns early on an unchanged target.
    // The same sequence is then announced as newly edited, without sequenceUnedited, because there
    // is no previous one by then.
    if (m_editedSequence && m_editedSequence->id() == id) {
        ThreadAwareLocker guard(m_mutex);
        m_editedSequence = nullptr;
    }
    setEditedSequence(id);
}

void SequenceManager::onNetSynchronizerInitialized()
{
    if (!NetSynchronizer::exists())
        return;
    NetSynchronizer* sync = NetSynchronizer::instance();
    // The new handle replaces the one held, which lets go of its name.
    m_editedSequenceCall =
        sync->registerDistributedFunction(QStringLiteral("/setEditedSequence"), false, editedSequenceReceiver());
    // While synchronisation is off the choice is made here at once.
    const QPointer<NetSynchronizer> session(sync);
    // Captures this, which the destructor allows for by dropping the function early. The state of
    // the session is tested at each call, as it may end or be switched off later.
    m_distributeEdited = [this, session](const netsync::Args& args) {
        if (session && session->isEnabled() && m_editedSequenceCall) {
            m_editedSequenceCall->call(args);
            return;
        }
        const std::uint32_t* id = args.empty() ? nullptr : std::get_if<std::uint32_t>(&args.front());
        if (id)
            setEditedSequenceLocally(SceneID(*id));
    };
}

void SequenceManager::setEditedSequenceDistributor(std::function<void(const netsync::Args&)> distribute)
{
    // Replaces whatever onNetSynchronizerInitialized set. An empty function makes
    // setEditedSequence act locally.
    m_distributeEdited = std::move(distribute);
}

std::function<void(const netsync::Args&)> SequenceManager::editedSequenceReceiver()
{
    QPointer<SequenceManager> self(this);
    return [self](const netsync::Args& args) {
        // get_if gives null for another type, so a missing or differently typed first argument is
        // refused with a warning.
        const std::uint32_t* id = args.empty() ? nullptr : std::get_if<std::uint32_t>(&args.front());
        if (!id) {
            qWarning("SequenceManager: \"/setEditedSequence\" needs a 32-bit unsigned scene identifier");
            return;
        }
        const SceneID scene(*id);
        // Ends in the local setter: setEditedSequence would distribute the received choice once
        // more.
        onGuiThread([self, scene] {
            if (self)
                self->setEditedSequenceLocally(scene);
        });
    };
}

void SequenceManager::changeEditedSequence(SequenceBackend* target)
{
    if (target == m_editedSequence)
        return;
    // Sent before the pointer changes, so handlers still find the former sequence as the edited
    // one.
    emit editedSequenceAboutToChange();
    SequenceBackend* previous = m_editedSequence;
    {
        // Other threads read the pointer under this lock.
        ThreadAwareLocker guard(m_mutex);
        m_editedSequence = target;
    }
    // The previous sequence is still alive here, because eraseSequence calls this before deleting
    // it.
    if (previous)
        emit sequenceUnedited(previous->id());
    emit editedSequenceChanged();
    // The current group is that of the edited sequence, so it changes along with it.
    emit currentGroupChanged();
}

// ---- access

ThreadAwareLocker SequenceManager::lockIfNotGuiThread(const std::function<ThreadAwareLocker()>& take)
{
    // The GUI thread makes the changes, so it can read without the lock; its writes still take
    // m_mutex for the other threads. take is a function so that no lock is even tried here.
    if (ThreadAwareLocker::currentThreadKind() == ThreadAwareLocker::ThreadKind::Gui)
        return {};
    return take();
}

ThreadAwareLocker SequenceManager::lock() const
{
    return lockIfNotGuiThread([this] { return ThreadAwareLocker(m_mutex); });
}

bool SequenceManager::applyOnSequence(SceneID id, const SequenceFunction& function) const
{
    if (!ov_verify(bool(function), OV_CHECK_MSG(UNIT, "Empty function given to applyOnSequence")))
        return false;
    // Manager, sequence, map: the other access functions keep this order, so two threads cannot
    // each hold what the other waits for. All three are held while the function runs.
    const ThreadAwareLocker managerLock = lock();
    // Tested under the manager's lock, so for another thread the sequence cannot leave the list
    // between this test and its use.
    if (!isSequenceAvailable(id))
        return false;
    SequenceBackend* target = findSequence(id);
    const ThreadAwareLocker sequenceLock = lockIfNotGuiThread([target] { return target->lock(); });
    const ThreadAwareLocker mapLock = lockIfNotGuiThread([target] { return lockMapping(target->mappingId()); });
    function(*target);
    return true;
}

bool SequenceManager::applyOnEditedSequence(const SequenceFunction& function) const
{
    // Held across the nested call, so the edited sequence cannot be erased between reading its
    // identifier and using it. That call asks for the lock again, so the same thread must be able
    // to take it twice.
    const ThreadAwareLocker managerLock = lock();
    if (!m_editedSequence)
        return false;
    return applyOnSequence(m_editedSequence->id(), function);
}

bool SequenceManager::applyOnCurrentGroupOfEditedSequence(const GroupFunction& function) const
{
    if (!ov_verify(bool(function), OV_CHECK_MSG(UNIT, "Empty function given to applyOnCurrentGroupOfEditedSequence")))
        return false;
    const ThreadAwareLocker managerLock = lock();
    SequenceBackend* edited = m_editedSequence;
    if (!edited || !isSequenceAvailable(edited->id()))
        return false;
    const ThreadAwareLocker sequenceLock = lockIfNotGuiThread([edited] { return edited->lock(); });
    // Read once the sequence's lock is held. With no current group the function does not run and
    // the answer is false.
    OV_GroupContent* group = edited->currentGroupContent();
    if (!group)
        return false;
    const ThreadAwareLocker mapLock = lockIfNotGuiThread([edited] { return lockMapping(edited->mappingId()); });
    function(*group);
    return true;
}

bool SequenceManager::applyOnGroupOfSequence(SceneID id, quint32 groupId, const GroupFunction& function) const
{
    if (!ov_verify(bool(function), OV_CHECK_MSG(UNIT, "Empty function given to applyOnGroupOfSequence")))
        return false;
    // applyOnSequence answers true as soon as the sequence is available, so a missing group has to
    // be told apart here.
    bool ran = false;
    applyOnSequence(id, [&](SequenceBackend& sequence) {
        if (!sequence.hasGroupContent(groupId))
            return;
        OV_GroupContent* group = sequence.getGroupContent(groupId);
        // The group's lock comes fourth, after manager, sequence and map.
        const ThreadAwareLocker groupLock = lockIfNotGuiThread([group] { return group->lock(); });
        function(*group);
        ran = true;
    });
    return ran;
}

bool SequenceManager::applyOnGroupOfEditedSequence(quint32 groupId, const GroupFunction& function) const
{
    const ThreadAwareLocker managerLock = lock();
    if (!m_editedSequence)
        return false;
    return applyOnGroupOfSequence(m_editedSequence->id(), groupId, function);
}

// ---- what the maps ask

void SequenceManager::addPendingShapeCreation(MappingID map, MappingGeoObjectID shape)
{
    {
        ThreadAwareLocker guard(m_pendingMutex);
        const PendingShapeCreation pair(map, shape);
        // A pair is listed once, so a single removal ends the pending state however often it was
        // added.
        if (std::find(m_pendingShapeCreations.begin(), m_pendingShapeCreations.end(), pair)
            != m_pendingShapeCreations.end())
            return;
        m_pendingShapeCreations.push_back(pair);
    }
    // The canvas shows the shape as pending until its group objects exist.
    markCanvasDirty();
}

void SequenceManager::removePendingShapeCreation(MappingID map, MappingGeoObjectID shape)
{
    {
        ThreadAwareLocker guard(m_pendingMutex);
        const PendingShapeCreation pair(map, shape);
        const auto it = std::find(m_pendingShapeCreations.begin(), m_pendingShapeCreations.end(), pair);
        // Nothing changed for an unknown pair, so no repaint is asked for.
        if (it == m_pendingShapeCreations.end())
            return;
        m_pendingShapeCreations.erase(it);
    }
    markCanvasDirty();
}

const std::vector<SequenceManager::PendingShapeCreation>&
SequenceManager::lockPendingShapeCreations(ThreadAwareLocker& wrapper) const
{
    // The caller's locker takes the lock so that it outlasts this call. The reference returned is
    // good to read while that locker holds it.
    wrapper = ThreadAwareLocker(m_pendingMutex);
    return m_pendingShapeCreations;
}

bool SequenceManager::isVisibleInEditedSequence(const MappingPoint& point) const
{
    bool mapFound = false;
    bool visible = false;
    applyOnEditedSequence([&](SequenceBackend& edited) {
        if (!MappingManager::exists())
            return;
        // mapFound stays false with no available edited sequence, no map manager or no such map;
        // each leads to the warning below.
        mapFound = MappingManager::instance()->applyToMapping(edited.mappingId(), [&](Mapping& map) {
            for (MappingGeoObjectID id : point.mappingGeoObjectIDs()) {
                const MappingGeoObject* shape = map.mappingGeoObject(id);
                // One visible shape is enough to show the point, and the search stops there. An
                // identifier the map does not know is skipped.
                if (shape && isObjectVisibleInSequence(edited.id(), *shape)) {
                    visible = true;
                    return;
                }
            }
        });
    });
    if (!mapFound) {
        // Asked for every point on every repaint: the log gets a few lines.
        static std::atomic<int> warnings{0};
        // fetch_add returns the count before the call, so 0 to 19 pass and twenty lines are
        // written at most. Relaxed order is enough, as nothing else depends on the counter.
        if (warnings.fetch_add(1, std::memory_order_relaxed) < 20)
            qWarning("SequenceManager::isVisibleInEditedSequence Current mappingID is not ok !");
        return false;
    }
    return visible;
}

bool SequenceManager::isObjectVisibleInEditedSequence(const MappingGeoObject& shape) const
{
    bool visible = false;
    // The result stays false when nothing is edited; completeEditorAccess tests that case
    // beforehand because it wants true there.
    applyOnEditedSequence([&](SequenceBackend& edited) { visible = isObjectVisibleInSequence(edited.id(), shape); });
    return visible;
}

bool SequenceManager::isObjectVisibleInSequence(SceneID id, const MappingGeoObject& shape) const
{
    // One visible group object is enough, whichever group of the scene holds it.
    return anyGroupObjectOf(shape, id, [](const AbstractGroupObject& groupObject) { return groupObject.visible; });
}

bool SequenceManager::isInCurrentGroupOfEditedSequence(const MappingGeoObject& shape) const
{
    bool inGroup = false;
    applyOnEditedSequence([&](SequenceBackend& edited) {
        const ThreadAwareLocker sequenceLock = lockIfNotGuiThread([&edited] { return edited.lock(); });
        if (!edited.hasCurrentGroup())
            return;
        const RenderGroupID group = edited.currentGroupId();
        // A player counts once the group holds it; a curve only while it is
        // shown there.
        const bool needsVisible = !shape.isPlayer();
        inGroup = anyGroupObjectOf(shape, edited.id(), [&](const AbstractGroupObject& groupObject) {
            // In the current group, a hidden curve gives false and a hidden player gives true.
            return groupObject.renderGroupID == group && (!needsVisible || groupObject.visible);
        });
    });
    return inGroup;
}

void SequenceManager::completeEditorAccess(Mapping::EditorAccess& access)
{
    // These functions capture nothing and look the manager up at each call, so they can be kept
    // whether or not one exists.
    access.isPointVisible = [](const MappingPoint& point) {
        return !hasEditedSequence() || SequenceManager::instance()->isVisibleInEditedSequence(point);
    };
    access.isShapeVisible = [](const MappingGeoObject& shape) {
        return !hasEditedSequence() || SequenceManager::instance()->isObjectVisibleInEditedSequence(shape);
    };
    // The default is the reverse of the two above: with nothing edited, shapes are visible but
    // none is in a current group.
    access.isInCurrentGroup = [](const MappingGeoObject& shape) {
        return hasEditedSequence() && SequenceManager::instance()->isInCurrentGroupOfEditedSequence(shape);
    };
}

void SequenceManager::completeMappingServices(MappingManager::Services& services)
{
    services.editedSequence = [](quint32& sequenceId, MappingID& mappingId) {
        if (!SequenceManager::exists())
            return false;
        // Both values are read in one locked call, so they belong to the same sequence. When the
        // answer is false, the two references are left untouched.
        return SequenceManager::instance()->applyOnEditedSequence([&](SequenceBackend& edited) {
            sequenceId = edited.id().value();
            mappingId = edited.mappingId();
        });
    };
}

} // namespace OV2
