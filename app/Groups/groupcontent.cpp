/*
 * Keeps the objects of one group, mirrors their order and lifetime on the render side, and turns
 * edits into undo steps. Adding is asynchronous: the render side makes a scene object, then
 * finishAdding files the group object on the GUI thread. The list of all objects, the shape and
 * mask sublists and the lookup tables must change together, and the cached shape places must be
 * dropped when shapes are moved or removed. Undo steps hold scene, group and shape identifiers and
 * find the group again when they run. Restoring a record sets the plain fields, then adds the
 * objects, then applies the effects, and last the properties and post-shaders.
 */
#include "app/Groups/groupcontent.h"

#include "app/Actions/undoredostack.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupeffectsblueprint.h"
#include "app/Groups/groupobject.h"
#include "app/Groups/grouppresetslink.h"
#include "app/Groups/layerspanellink.h"
#include "app/Groups/playergroupobject.h"
#include "app/Groups/sequenceslink.h"
#include "app/Groups/sequencelambdaaction.h"
#include "app/Help/ov_orvane.h"
#include "app/Sources/ov_shaderISF/postshaderlistbackend.h"
#include "src/core/base/ovcheck.h"
#include "src/core/glmanager.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/geometry/maps/guithreadposter.h"
#include "src/geometry/maps/mapping.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinghandle.h"
#include "src/geometry/maps/mappingmanager.h"
#include "src/ressource/animableparameterbackend.h"

#include <QDebug>
#include <QPointer>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <mutex>

using namespace OV2;

namespace {


// Guards the one panel access shared by all groups. It is not recursive, so no panel function may
// be called while it is held.
std::mutex& panelMutex()
{
    static std::mutex m;
    return m;
}

// Returns the shared object itself: hold panelMutex() for as long as the reference is used.
OV_GroupContent::EffectsPanelAccess& panelAccess()
{
    static OV_GroupContent::EffectsPanelAccess a;
    return a;
}

// Null covers three cases alike: no mapping manager, no such mapping, and no such shape in it.
MappingGeoObject* shapeOf(MappingID mapping, MappingGeoObjectID mgoid)
{
    if (!MappingManager::exists())
        return nullptr;
    Mapping* map = MappingManager::instance()->mapping(mapping);
    return map ? map->mappingGeoObject(mgoid) : nullptr;
}

GroupObject* asGroupObject(AbstractGroupObject* object)
{
    return dynamic_cast<GroupObject*>(object);
}

// A null object gives the default identifier.
MappingGeoObjectID idOf(const AbstractGroupObject* object)
{
    return object ? object->shapeID() : MappingGeoObjectID();
}

// Finds the group again when an undo step runs; null when it is gone.
OV_GroupContent* findGroup(SceneID scene, GroupID id)
{
    // The pointer leaves the callback it was taken in, so it is for immediate use and must not be
    // kept from one undo step to the next.
    OV_GroupContent* found = nullptr;
    SequencesLink::applyOnGroupOfSequence(scene, id, [&](OV_GroupContent& g) { found = &g; });
    return found;
}

void pushAction(std::unique_ptr<UndoRedoAction> action, bool alreadyDone)
{
    // Without an undo stack the edit still takes effect, but nothing is kept to undo it. An action
    // already done is then simply dropped.
    if (UndoRedoStack::exists())
        UndoRedoStack::instance()->pushAction(std::move(action), alreadyDone);
    else if (!alreadyDone)
        action->redo([] {});
}

} // namespace

// ---- construction

OV_GroupContent::OV_GroupContent(GroupID id, const QColor& color, SceneID scene, RenderGroupID renderGroup,
                                 MappingID mapping)
    : QObject(nullptr)
    , AbstractGroup(id, color)
    , m_renderGroup(renderGroup)
    , m_scene(scene)
    , m_mapping(mapping)
{
    // Made in the body, not in the initialiser list, because the backend reads the scene and
    // render group identifiers from this object while it is constructed.
    m_backend = new GroupBackend(this, &shapes);
    // A new group shows its shapes' outlines.
    m_backend->groupEffectsBackend()->toggleEffect(Effect::Border, true, [](bool) {});
    // Set directly and not through setName, so no signal is sent and the known prefix is not
    // refreshed. The prefix is made when the sequence's name is given to the backend. A group with
    // the identifier 3 is called "Group 3".
    name = QStringLiteral("Group ") + QString::number(id);
}

OV_GroupContent::~OV_GroupContent()
{
    {
        // This lock is taken again by removeAllGroupObjects and once more by each
        // removeGroupObject on the same thread, so the mutex must accept being locked again by its
        // holder.
        const ThreadAwareLocker guard(m_mutex);
        removeAllGroupObjects(true);
    }
    *m_destroyed = true;
    // The preset targets were made for this group and go while the backend still exists. The
    // backend goes last, since removing the objects above may still reach it.
    m_groupPresetTarget.reset();
    m_propertiesPresetTarget.reset();
    delete m_backend;
    m_backend = nullptr;
}

GroupPresetTarget* OV_GroupContent::groupPresetTarget() const
{
    // Made at the first request and owned by the group: callers must neither delete it nor keep it
    // longer than the group.
    if (!m_groupPresetTarget)
        m_groupPresetTarget = GroupPresetsLink::groupTarget(*const_cast<OV_GroupContent*>(this));
    return m_groupPresetTarget.get();
}

GroupPropertiesPresetTarget* OV_GroupContent::propertiesPresetTarget() const
{
    if (!m_propertiesPresetTarget)
        m_propertiesPresetTarget = GroupPresetsLink::propertiesTarget(*const_cast<OV_GroupContent*>(this));
    return m_propertiesPresetTarget.get();
}

GroupEffectsBackend* OV_GroupContent::groupEffectsBackend() const
{
    return m_backend ? m_backend->groupEffectsBackend() : nullptr;
}

bool OV_GroupContent::isSelectedInEditedSequence() const
{
    bool selected = false;
    // Compared by address, and false when no sequence is being edited or it has no current group.
    SequencesLink::applyOnCurrentGroupOfEditedSequence([&](OV_GroupContent& current) { selected = &current == this; });
    return selected;
}

// The caller owns the guard and must keep it for as long as it uses the result, because the scene
// is looked up under that lock. Null when there is no manager, no scene, or no such render group
// in the scene.
RenderGroup* OV_GroupContent::renderGroup(ThreadAwareLocker& guard) const
{
    GLManager* manager = mappingGLManager();
    if (!manager)
        return nullptr;
    Scene* scene = manager->scene(m_scene, guard);
    if (!scene || !scene->renderGroups().contains(m_renderGroup))
        return nullptr;
    return scene->renderGroup(m_renderGroup);
}

// ---- AbstractGroup

void OV_GroupContent::setOrder(int o, bool notify)
{
    // An unchanged order stops here, so nothing is posted to the render side.
    if (!takeOrder(o, notify))
        return;
    if (GLManager* manager = mappingGLManager())
        manager->setRenderGroupOrder(m_scene, m_renderGroup, o);
}

// Records the order and does not move the render group, which setOrder adds. It suits a caller
// whose render side already has the order. Returns whether the order changed.
bool OV_GroupContent::takeOrder(int o, bool notify)
{
    if (o == order)
        return false;
    order = o;
    // With notify false neither the panel nor the backend's listeners hear of the change, so the
    // caller has to inform them if they need it. The panel receives the order as unsigned, so it
    // must not be negative.
    if (notify) {
        if (LayersPanelLink* c = LayersPanelLink::installed())
            c->groupOrderChanged(m_scene.value(), groupId, uint(o));
        emit m_backend->orderChanged(o);
    }
    return true;
}

void OV_GroupContent::setName(const QString& n)
{
    if (n == name)
        return;
    name = n;
    // Before the signal: actions connected to nameChanged ask for their name at once, and on other
    // threads that name comes from the known prefix.
    m_backend->refreshKnownPrefix();
    emit m_backend->nameChanged(n);
}

void OV_GroupContent::setColor(const QColor& c)
{
    if (c == color)
        return;
    color = c;
    emit m_backend->colorChanged(c);
    // The signal reaches the backend's listeners only; the canvas is asked to repaint separately.
    repaintCanvas();
}

void OV_GroupContent::setFolded(bool f)
{
    // Emitting nothing for an unchanged value keeps a two-way binding from calling back and forth.
    // The other fold setters do the same.
    if (f == folded)
        return;
    folded = f;
    emit m_backend->foldedChanged(f);
}

void OV_GroupContent::setMasksFolded(bool f)
{
    if (f == masksFolded)
        return;
    masksFolded = f;
    emit m_backend->masksFoldedChanged(f);
}

void OV_GroupContent::setShapesFolded(bool f)
{
    if (f == shapesFolded)
        return;
    shapesFolded = f;
    emit m_backend->shapesFoldedChanged(f);
}

void OV_GroupContent::renderGroupPropertyChanged(int property, int value)
{
    // Told from the render side: the backend's signals belong here.
    const ObjectGuard<OV_GroupContent> self = guard();
    // The guard is resolved on arrival, since the group may be destroyed while the call is on its
    // way.
    GuiThreadPoster::deliver([self, property, value] {
        OV_GroupContent* group = self.get();
        if (group && group->m_backend)
            group->m_backend->onRenderGroupPropertyChanged(property, value);
    });
}

// ---- lookups

bool OV_GroupContent::containsGroupObject(const AbstractGroupObject* object) const
{
    // Only the address is looked up and the object is not read, so a pointer to an object already
    // deleted can be asked about.
    return m_members.count(object) != 0;
}

bool OV_GroupContent::containsGroupObject(const GroupObject* object) const
{
    return containsGroupObject(static_cast<const AbstractGroupObject*>(object));
}

// Null when the shape is not in the group, and also when its entry is not a GroupObject.
GroupObject* OV_GroupContent::findGroupObject(MappingGeoObjectID mgoid) const
{
    const auto it = m_byShape.find(mgoid.value());
    return it == m_byShape.end() ? nullptr : asGroupObject(it->second);
}

// Gives the place counted from the back of the shapes: with A, B, C front first, C is 0, B is 1
// and A is 2. An object that is not among the shapes, such as a mask, gets 0.
bool OV_GroupContent::placeFromBack(const AbstractGroupObject& object, quint32& index) const
{
    // Rebuilt in one pass at the first question after a move or a removal, so that asking for
    // every shape's place does not walk the list once for each.
    if (!m_shapePlacesValid) {
        m_shapePlaces.clear();
        quint32 place = 0;
        for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
            m_shapePlaces[*it] = place++;
        m_shapePlacesValid = true;
    }
    const auto it = m_shapePlaces.find(&object);
    index = it == m_shapePlaces.end() ? 0 : it->second;
    return true;
}

GroupObject* OV_GroupContent::getGroupObject(MappingGeoObjectID mgoid) const
{
    // Unlike findGroupObject this reports a missing object, but it still returns null, so the
    // result needs a test.
    GroupObject* found = findGroupObject(mgoid);
    ov_verify(found != nullptr, OV_CHECK_MSG("app/Groups/groupcontent", QStringLiteral("Could not getGroupObject : no group object with id ")
                                                        + QString::number(mgoid.value())));
    return found;
}

bool OV_GroupContent::containsMappingGeoObject(MappingGeoObjectID mgoid) const
{
    return findGroupObject(mgoid) != nullptr;
}

GroupObject* OV_GroupContent::groupObject(SceneObjectID soid) const
{
    // A walk through all objects, as there is no table by scene object. A missing one is reported
    // and gives null; hasGroupObject asks the same question without the report.
    for (AbstractGroupObject* o : objects)
        if (o->sceneObjectID == soid)
            return asGroupObject(o);
    ov_verify(false, OV_CHECK_MSG("app/Groups/groupcontent", QStringLiteral("Could not find such groupObject")));
    return nullptr;
}

bool OV_GroupContent::hasGroupObject(SceneObjectID soid) const
{
    return std::any_of(objects.begin(), objects.end(), [soid](AbstractGroupObject* o) { return o->sceneObjectID == soid; });
}

// The index counts within the object's own sublist, so a shape and a mask can both be at 0.
// Returns -1 when the shape is in neither.
int OV_GroupContent::sublistIndexOf(MappingGeoObjectID mgoid) const
{
    for (const std::list<AbstractGroupObject*>* list : {&shapes, &masks}) {
        int i = 0;
        for (AbstractGroupObject* o : *list) {
            if (idOf(o) == mgoid)
                return i;
            ++i;
        }
    }
    return -1;
}

// ---- objects

void OV_GroupContent::addGroupObject(MappingGeoObjectID mgoid, std::function<void()> done, SceneObjectID requested,
                                     std::shared_ptr<const GroupObjectBlueprint> blueprint)
{
    // An empty done becomes a function that does nothing, so every path can call it untested. It
    // is shared because the callbacks holding it are copied on their way between threads.
    auto finish = std::make_shared<std::function<void()>>(done ? std::move(done) : std::function<void()>([] {}));
    MappingGeoObject* shape = shapeOf(m_mapping, mgoid);
    GLManager* manager = mappingGLManager();
    // With no shape or no manager nothing is added, yet done still runs. It carries no result: a
    // caller that needs to know must look the object up, as restoreFromBlueprint does.
    if (!shape || !manager) {
        (*finish)();
        return;
    }
    const ObjectGuard<OV_GroupContent> self = guard();
    // The call returns before anything is filed. The scene object is made on the render side, and
    // the rest is posted to the GUI thread, where the lists are changed.
    manager->addSceneObject(
        [self, mgoid, blueprint, finish](SceneObjectID soid) {
            GuiThreadPoster::post([self, mgoid, soid, blueprint, finish] {
                // The group may be gone by now; done must run all the same, since a restore counts
                // these calls.
                OV_GroupContent* group = self.get();
                if (!group) {
                    (*finish)();
                    return;
                }
                group->finishAdding(mgoid, soid, blueprint, [finish] { (*finish)(); });
            });
        },
        shape->geoObjectId(), m_scene, m_renderGroup, -1, requested);
}

void OV_GroupContent::finishAdding(MappingGeoObjectID mgoid, SceneObjectID soid,
                                   std::shared_ptr<const GroupObjectBlueprint> blueprint, std::function<void()> done)
{
    MappingGeoObject* shape = shapeOf(m_mapping, mgoid);
    // The shape went away, or the group already shows it, while the render
    // side made the scene object.
    if (!shape || findGroupObject(mgoid)) {
        // The scene object now serves no group object and is taken off again. An identifier of 0
        // means that none was made.
        if (GLManager* manager = mappingGLManager(); manager && soid.value() != 0)
            manager->removeSceneObject(m_scene, m_renderGroup, soid);
        done();
        return;
    }
    GroupObject* object = nullptr;
    {
        // Held only while the lists and tables change; the panel and the effects are told after
        // the block, without it.
        const ThreadAwareLocker lockGuard(m_mutex);
        const ObjectGuard<OV_GroupContent> self = guard();
        const SceneID scene = m_scene;
        const GroupID id = groupId;
        // Finds the object again by both identifiers. After rebuildGroupObjectLater the same shape
        // has a new scene object, so a locator holding the old one gives null and not the
        // replacement.
        GroupObject::Locator locator = [self, scene, id, soid, mgoid]() -> GroupObject* {
            GroupObject* found = nullptr;
            auto search = [&](OV_GroupContent& g) {
                if (g.hasGroupObject(soid))
                    found = g.findGroupObject(mgoid);
            };
            // The search did not run when the sequence does not hold this group, for instance
            // before it is placed there. The guard then leads to the group directly.
            bool ran = SequencesLink::applyOnGroupOfSequence(scene, id, search);
            if (!ran)
                if (OV_GroupContent* g = self.get())
                    search(*g);
            return found;
        };
        if (shape->isPlayer())
            object = new PlayerGroupObject(this, locator, mgoid, m_mapping, m_scene, m_renderGroup, soid, groupId, 0, true);
        else
            object = new GroupObject(this, locator, mgoid, m_mapping, m_scene, m_renderGroup, soid, groupId, 0, true);
        // The render side put the new scene object in front already, which
        // moved every other one back by one place: the orders follow without
        // a move each (a move per object per added shape made opening 10,000
        // shapes post 50 million moves).
        std::list<AbstractGroupObject*>& sublist = sublistOf(object->isMask());
        // A sublist with orders 0, 1, 2 becomes 1, 2, 3, and the newcomer takes 0, which keeps
        // each order equal to the index in the list.
        for (AbstractGroupObject* o : sublist)
            ++o->order;
        object->order = 0;
        objects.push_front(object);
        m_members.insert(object);
        m_byShape[mgoid.value()] = object;
        sublist.push_front(object);
        // A newcomer in front leaves every other place from the back as it was, so the cache stays
        // valid with one entry added. With three shapes before, the list now holds four and the
        // new one is at place 3.
        if (&sublist == &shapes && m_shapePlacesValid)
            m_shapePlaces[object] = quint32(shapes.size() - 1);
        // If the object starts to be deleted from elsewhere, the group takes it out of its lists
        // through this signal.
        connect(object, &GroupObject::aboutToBeDeleted, this, &OV_GroupContent::onGroupObjectAboutToBeDeleted);
    }
    // Told after the object is filed, so a listener that looks it up in the group finds it.
    if (LayersPanelLink* c = LayersPanelLink::installed())
        c->groupObjectAdded(m_scene.value(), groupId, mgoid.value(), *object, soid.value(), object->order,
                            object->name(), object->isClipped(), object->visible, object->isLocked(),
                            object->isSelected());
    // Attaching the effects can finish later, and the object may be deleted meanwhile. The pointer
    // is then null and done is called directly.
    const QPointer<GroupObject> added(object);
    auto then = [added, blueprint, done](bool) {
        if (blueprint && added)
            added->initFromBlueprint(blueprint, done);
        else
            done();
    };
    // The record is applied only once the effects are attached. Without an effects backend the
    // same continuation runs at once.
    if (GroupEffectsBackend* effects = groupEffectsBackend())
        effects->attachGroupObject(*object, then);
    else
        then(false);
}

void OV_GroupContent::removeGroupObject(MappingGeoObjectID mgoid, bool removeFromScene, bool maskStateChanged)
{
    const ThreadAwareLocker lockGuard(m_mutex);
    const auto found = m_byShape.find(mgoid.value());
    // An unknown shape is ignored, so asking twice for the same one does no harm;
    // removeAllGroupObjects depends on this.
    if (found == m_byShape.end())
        return;
    AbstractGroupObject* object = found->second;
    // Searched from the back, where removing a whole group takes them from.
    const auto back = std::find(objects.rbegin(), objects.rend(), object);
    if (back == objects.rend())
        return;
    // A reverse iterator's base() points one element further on, so it is advanced first: the
    // result is the forward iterator to the object itself.
    const auto it = std::next(back).base();
    GroupObject* groupObject = asGroupObject(object);
    // Told while the object is still in every list, so the panel can still look it up.
    if (LayersPanelLink* c = LayersPanelLink::installed())
        c->groupObjectSoonRemoved(m_scene.value(), groupId, *object, object->sceneObjectID.value(), maskStateChanged);
    // When the mask state has just changed, the object already answers with the new kind while it
    // is still filed under the old one. A shape turned into a mask says it is a mask but stands
    // among the shapes, so the answer is inverted.
    const bool filedAsMask = maskStateChanged ? !object->isMask() : object->isMask();
    std::list<AbstractGroupObject*>* list = &sublistOf(filedAsMask);
    const auto inList = [&list, object] {
        const auto r = std::find(list->rbegin(), list->rend(), object);
        return r == list->rend() ? list->end() : std::next(r).base();
    };
    auto at = inList();
    if (at == list->end()) {
        // Filed under the other kind after all: keep the lists whole.
        ov_verify(false, OV_CHECK_MSG("app/Groups/groupcontent", QStringLiteral("Did not find object in sublist")));
        list = &sublistOf(!filedAsMask);
        at = inList();
    }
    if (at != list->end()) {
        m_shapePlacesValid = false;
        // The objects behind the removed one each move up a place: taking order 1 out of 0, 1, 2,
        // 3 turns the last two into 1 and 2. The test against 0 keeps an order from going below
        // zero.
        at = list->erase(at);
        for (; at != list->end(); ++at)
            if (GroupObject* g = asGroupObject(*at))
                g->setOrder(g->order > 0 ? g->order - 1 : 0, false, false);
    }
    if (groupObject) {
        // Disconnected before the notice is sent, or the signal would come back here and remove
        // the same object a second time.
        disconnect(groupObject, &GroupObject::aboutToBeDeleted, this, &OV_GroupContent::onGroupObjectAboutToBeDeleted);
        groupObject->notifyAboutToBeDeleted();
        // Deleted later and not at once: its scene object identifier is still read below, and its
        // own code may be what called this method.
        groupObject->deleteLater();
    }
    m_members.erase(*it);
    // By its key again: the signals above may have run other code.
    if (const auto entry = m_byShape.find(mgoid.value()); entry != m_byShape.end() && entry->second == object)
        m_byShape.erase(entry);
    objects.erase(it);
    // False when the scene object is to be left alone, as when the object's own deletion led here.
    if (removeFromScene)
        if (GLManager* manager = mappingGLManager())
            manager->removeSceneObject(m_scene, m_renderGroup, object->sceneObjectID);
}

void OV_GroupContent::removeAllGroupObjects(bool removeFromScene)
{
    const ThreadAwareLocker lockGuard(m_mutex);
    // Each sublist from its back: the last object of a list leaves none
    // behind it to move up a place, and is found first. From the front,
    // every removal moved each later object (a render-side move apiece), a
    // square of the group's size: closing a map of 10,000 shapes took
    // minutes.
    std::vector<MappingGeoObjectID> ids;
    // Identifiers are gathered before the first removal, because each removal changes the lists
    // walked here.
    for (const std::list<AbstractGroupObject*>* list : {&shapes, &masks})
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            ids.push_back(idOf(*it));
    // The full list names the same shapes once more, to catch an object that stood in neither
    // sublist. Those already removed are ignored on the second request.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        ids.push_back(idOf(*it));
    for (MappingGeoObjectID id : ids)
        removeGroupObject(id, removeFromScene, false);
}

void OV_GroupContent::deleteShapesFromMap()
{
    const ThreadAwareLocker lockGuard(m_mutex);
    // Copied first, since removing a shape from the map may come back to this group and change its
    // object list. Nothing is taken out of the group's lists here.
    std::vector<MappingGeoObjectID> ids;
    for (AbstractGroupObject* o : objects)
        ids.push_back(idOf(o));
    if (!MappingManager::exists())
        return;
    for (MappingGeoObjectID id : ids)
        MappingManager::instance()->removeMappingGeoObject(m_mapping, id);
}

void OV_GroupContent::rebuildGroupObjectLater(MappingGeoObjectID mgoid, std::function<void()> done)
{
    auto finish = std::make_shared<std::function<void()>>(done ? std::move(done) : std::function<void()>([] {}));
    // A group destroyed first drops the call; the shape still finishes.
    auto ran = std::make_shared<bool>(false);
    QObject* context = this;
    // Runs at the next turn of the event loop, so the object asking for its own rebuild is not
    // removed while its code is still running.
    QTimer::singleShot(0, context, [this, mgoid, finish, ran] {
        *ran = true;
        // The last true says that the shape has already changed kind, so the object is searched in
        // the sublist of its old kind. Adding it again files it under the new one, in front.
        removeGroupObject(mgoid, true, true);
        addGroupObject(mgoid, [finish] { (*finish)(); });
    });
    connect(this, &QObject::destroyed, [finish, ran] {
        if (!*ran)
            (*finish)();
    });
}

void OV_GroupContent::setGroupObjectVisible(GroupObject* object, bool visible)
{
    if (!object)
        return;
    // A shape being hidden is deselected first, so no selection is left on something that cannot
    // be seen. Showing it again does not select it.
    if (!visible && MappingManager::exists())
        MappingManager::instance()->setMappingGeoObjectSelected(m_mapping, object->mappingGeoObjectID(), false);
    object->setVisible(visible);
}

void OV_GroupContent::setObjectsVisible(const std::vector<MappingGeoObjectID>& mgoids, bool visible)
{
    // Walks a copy, because a change of visibility can run code that alters the list. Identifiers
    // of shapes outside the group are passed over.
    for (AbstractGroupObject* o : std::list<AbstractGroupObject*>(objects))
        if (std::find(mgoids.begin(), mgoids.end(), idOf(o)) != mgoids.end())
            setGroupObjectVisible(asGroupObject(o), visible);
}

void OV_GroupContent::emitLockStates(bool masksLocked, bool shapesLocked)
{
    // The caller gives the two states; they are not worked out from the objects here. The overall
    // state is their conjunction.
    emit m_backend->masksLockedChanged(masksLocked);
    emit m_backend->shapesLockedChanged(shapesLocked);
    emit m_backend->lockedChanged(masksLocked && shapesLocked);
}

void OV_GroupContent::emitVisibilityStates(bool masksVisible, bool shapesVisible)
{
    emit m_backend->masksVisibleChanged(masksVisible);
    emit m_backend->shapesVisibleChanged(shapesVisible);
    emit m_backend->visibleChanged(masksVisible && shapesVisible);
}

void OV_GroupContent::onGroupObjectAboutToBeDeleted(const GroupObject& groupObject)
{
    // Reached when the deletion starts outside removeGroupObject, which disconnects this slot
    // before its own notice.
    removeGroupObject(groupObject.mappingGeoObjectID(), false, false);
}

void OV_GroupContent::renumber(std::list<AbstractGroupObject*>& list)
{
    // Called after every move within a sublist.
    m_shapePlacesValid = false;
    // Starts at the size and is lowered before each use: in a list of three the back object gets
    // 2, then 1, then 0. An empty list never enters the loop, so the unsigned index does not wrap.
    quint32 index = quint32(list.size());
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        --index;
        // The second argument is true just for the objects whose order really changes, so the
        // others are not reported as moved.
        if (GroupObject* g = asGroupObject(*it))
            g->setOrder(index, index != g->order, false);
    }
}

void OV_GroupContent::renumberSublists()
{
    renumber(masks);
    renumber(shapes);
}

void OV_GroupContent::repaintCanvas()
{
    std::function<void()> repaint;
    {
        // The function is copied under the mutex and called after it is released, since it may ask
        // for the panel access itself and would then block on the same mutex.
        std::lock_guard<std::mutex> guard(panelMutex());
        repaint = panelAccess().repaintCanvas;
    }
    if (repaint)
        repaint();
}

// ---- records

std::shared_ptr<GroupContentBlueprint> OV_GroupContent::blueprint() const
{
    auto record = std::make_shared<GroupContentBlueprint>();
    record->groupId = int(groupId);
    record->renderGroupID = m_renderGroup;
    record->name = name;
    record->color = color;
    record->folded = folded;
    record->masksFolded = masksFolded;
    record->shapesFolded = shapesFolded;
    std::shared_ptr<GroupPropertiesBlueprint> properties;
    if (GroupEffectsBackend* effects = groupEffectsBackend()) {
        // The four as the render group holds them, read at once.
        const std::array<int, 4> shown = effects->renderGroupProperties();
        properties = std::make_shared<GroupPropertiesBlueprint>(shown[2] != 0, shown[3] != 0);
        properties->blendMode = shown[0];
        properties->msaaCorrection = shown[1] != 0;
        record->groupEffects = std::make_shared<GroupEffectsBlueprint>(*effects);
    } else {
        properties = std::make_shared<GroupPropertiesBlueprint>();
    }
    if (m_backend->opacity())
        properties->opacityAnimableParameters = m_backend->opacity()->blueprint();
    // Asks for a list that exists already; the other getter would make one merely to record that
    // it is empty.
    if (PostshaderListBackend* list = m_backend->madePostshadersList())
        properties->postshaders = list->blueprints();
    record->properties = properties;
    // Shapes first, then masks, each front first. restoreFromBlueprint counts on this order and
    // walks it backwards.
    for (const std::list<AbstractGroupObject*>* list : {&shapes, &masks})
        for (AbstractGroupObject* o : *list)
            if (GroupObject* g = asGroupObject(o))
                record->groupObjects.push_back(std::shared_ptr<GroupObjectBlueprint>(g->blueprint()));
    return record;
}

void OV_GroupContent::restoreFromBlueprint(const std::shared_ptr<GroupContentBlueprint>& record,
                                           std::function<void()> done)
{
    auto finish = std::make_shared<std::function<void()>>(done ? std::move(done) : std::function<void()>([] {}));
    if (!ov_verify(record != nullptr, OV_CHECK_MSG("app/Groups/groupcontent", QStringLiteral("No group record to restore")))) {
        (*finish)();
        return;
    }
    // The group's own setters are used, so listeners are told but no undo steps are added.
    setName(record->name);
    setColor(record->color);
    setFolded(record->folded);
    setMasksFolded(record->masksFolded);
    setShapesFolded(record->shapesFolded);

    const ObjectGuard<OV_GroupContent> self = guard();
    // Runs when all the objects are in. The effects are applied first, and their completion starts
    // the properties, so the restore ends with the render-group settings and post-shaders.
    auto applyRest = [self, record, finish] {
        OV_GroupContent* group = self.get();
        if (!group) {
            (*finish)();
            return;
        }
        GroupEffectsBackend* effects = group->groupEffectsBackend();
        auto properties = [self, record, finish](bool) {
            if (OV_GroupContent* g = self.get())
                g->applyBlueprint(record, [finish] { (*finish)(); });
            else
                (*finish)();
        };
        if (effects && record->groupEffects)
            effects->applyBlueprint(record->groupEffects, properties);
        else
            properties(false);
    };
    // With no objects there would be no call to count, and the rest would never start, so it is
    // run directly.
    if (record->groupObjects.empty()) {
        applyRest();
        return;
    }
    // Starts the rest after as many calls as there are object records. Each record must therefore
    // call it once on whichever path it takes, including the ones that fail.
    std::function<void()> counted = metaCallback(int(record->groupObjects.size()), std::move(applyRest), false);
    // Each object added goes to the front, so the records are taken from the last to the first:
    // for A, B, C front first, C is added, then B, then A, which ends in front again.
    for (auto it = record->groupObjects.rbegin(); it != record->groupObjects.rend(); ++it) {
        const std::shared_ptr<GroupObjectBlueprint> objectRecord = *it;
        if (!objectRecord) {
            counted();
            continue;
        }
        addGroupObject(
            objectRecord->mappingGeoObjectID,
            [self, objectRecord, counted] {
                OV_GroupContent* group = self.get();
                GroupObject* object = group ? group->findGroupObject(objectRecord->mappingGeoObjectID) : nullptr;
                // Either the group is gone or nothing was added for this shape. The record counts
                // as handled, or the restore would stay unfinished.
                if (!object) {
                    counted();
                    return;
                }
                group->setGroupObjectVisible(object, objectRecord->visible);
                object->initFromBlueprint(objectRecord, counted);
            },
            objectRecord->sceneObjectID);
    }
}

void OV_GroupContent::applyBlueprint(const std::shared_ptr<GroupContentBlueprint>& record, std::function<void()> done)
{
    auto finish = std::make_shared<std::function<void()>>(done ? std::move(done) : std::function<void()>([] {}));
    const std::shared_ptr<GroupPropertiesBlueprint> properties = record ? record->properties : nullptr;
    if (!properties) {
        (*finish)();
        return;
    }
    // Done once the blend mode is shown and the post-shaders are rebuilt: a
    // capture right after sees the applied values.
    auto pending = std::make_shared<int>(2);
    // Two calls are due, one from the render-group settings and one from the post-shaders. A
    // branch with nothing to do makes its call itself, or done would never run.
    auto part = [finish, pending] {
        if (--*pending == 0)
            (*finish)();
    };
    if (GroupEffectsBackend* effects = groupEffectsBackend()) {
        effects->applyRenderGroupSettings(properties->blendMode, properties->msaaCorrection,
                                          properties->effectsClipping, properties->shadersClipping, part);
        // A record without an opacity leaves the present one alone. This step is not among the two
        // that done waits for.
        if (properties->opacityAnimableParameters && m_backend->opacity())
            m_backend->opacity()->applyBlueprint(*properties->opacityAnimableParameters);
    } else {
        part();
    }
    // A group without a list gets one for a record that holds post-shaders;
    // an empty record leaves it unmade (it has nothing to clear).
    const bool none = std::none_of(properties->postshaders.begin(), properties->postshaders.end(),
                                   [](const std::shared_ptr<PostShaderBlueprint>& p) { return p != nullptr; });
    // An existing list is loaded even from an empty record, because that is what clears it.
    PostshaderListBackend* list =
        none && !m_backend->madePostshadersList() ? nullptr : m_backend->postshadersListBackend();
    if (list)
        list->loadFromBlueprints(properties->postshaders, part);
    else
        part();
}

// ---- order inside a sublist

int OV_GroupContent::moveObject(MappingGeoObjectID mgoid, int index)
{
    // Returns the place the object had before, which undo steps use to move it back. A shape that
    // is not in the group is treated as one of the shapes and then refused by moveObjectInSublist.
    GroupObject* object = findGroupObject(mgoid);
    const bool mask = object ? object->isMask() : false;
    std::list<AbstractGroupObject*>& list = sublistOf(mask);
    // Tested before the clamp, whose upper bound would be -1 for an empty list, below its lower
    // one, and std::clamp does not allow that.
    if (!ov_verify(!list.empty(), OV_CHECK_MSG("app/Groups/groupcontent", QStringLiteral("List is empty"))))
        return 0;
    const int last = int(list.size()) - 1;
    return moveObjectInSublist(mgoid, std::clamp(index, 0, last));
}

int OV_GroupContent::moveObjectInSublist(MappingGeoObjectID mgoid, int index)
{
    GroupObject* object = findGroupObject(mgoid);
    std::list<AbstractGroupObject*>& list = sublistOf(object ? object->isMask() : false);
    const auto it = std::find(list.begin(), list.end(), static_cast<AbstractGroupObject*>(object));
    if (!ov_verify(object && it != list.end(), OV_CHECK_MSG("app/Groups/groupcontent", QStringLiteral("Did not find such object in group"))))
        return 0;
    const int last = int(list.size()) - 1;
    const int p = int(std::distance(list.begin(), it));
    index = std::clamp(index, 0, last);
    // Already there: neither renumbered nor repainted.
    if (index == p)
        return p;
    list.erase(it);
    // The index counts the list without the object, so after the insertion it stands exactly
    // there. Moving B to 2 in A, B, C, D leaves A, C, D, and inserting before D gives A, C, B, D.
    auto to = list.begin();
    std::advance(to, index);
    list.insert(to, object);
    renumber(list);
    repaintCanvas();
    return p;
}

void OV_GroupContent::moveObjectAfter(MappingGeoObjectID mgoid, MappingGeoObjectID target)
{
    GroupObject* object = findGroupObject(mgoid);
    if (!object)
        return;
    std::list<AbstractGroupObject*>& list = sublistOf(object->isMask());
    const auto it = std::find(list.begin(), list.end(), static_cast<AbstractGroupObject*>(object));
    if (it == list.end())
        return;
    const int p = int(std::distance(list.begin(), it));
    int n = 0;
    if (target.value() != 0)
        if (GroupObject* t = findGroupObject(target); t && t->isMask() == object->isMask()) {
            const auto at = std::find(list.begin(), list.end(), static_cast<AbstractGroupObject*>(t));
            if (at != list.end())
                n = int(std::distance(list.begin(), at));
        }
    // Taking the object out shifts what stood behind it. In A, B, C, D, moving D after A has p 3
    // and n 0, so it goes to 1: A, D, B, C. Moving A after C has p 0 and n 2; C slips to 1 once A
    // is out, so 2 is right: B, C, A, D.
    int destination = p > n ? n + 1 : n;
    destination = std::clamp(destination, 0, int(list.size()) - 1);
    // This also covers an object given as its own target, which stays where it is.
    if (destination == p)
        return;
    list.erase(it);
    auto to = list.begin();
    std::advance(to, destination);
    list.insert(to, object);
    renumber(list);
}

void OV_GroupContent::changeObjectOrder(MappingGeoObjectID mgoid, int index, bool undoable)
{
    if (!undoable) {
        if (findGroupObject(mgoid)) {
            moveObject(mgoid, index);
            renumberSublists();
        }
        return;
    }
    // Found again by identifier each time: the group may be gone by then.
    const SceneID scene = m_scene;
    const GroupID id = groupId;
    // Filled by each redo and read by the undo, which are separate functions and so share it
    // through a pointer. Moving an object from 3 to 0 stores 3, and undo moves it back to 3.
    auto previous = std::make_shared<int>(0);
    auto redo = [scene, id, mgoid, index, previous](std::function<void()> done) {
        if (OV_GroupContent* group = findGroup(scene, id); group && group->findGroupObject(mgoid)) {
            *previous = group->moveObject(mgoid, index);
            group->renumberSublists();
        }
        done();
    };
    auto undo = [scene, id, mgoid, previous](std::function<void()> done) {
        if (OV_GroupContent* group = findGroup(scene, id); group && group->findGroupObject(mgoid)) {
            group->moveObject(mgoid, *previous);
            group->renumberSublists();
        }
        done();
    };
    // Pushed as not yet done, so this call also makes the first move.
    pushAction(std::make_unique<SequenceLambdaAction>(scene, redo, undo), false);
}

// The result follows the list of all objects, newest first, and is not sorted by order. Shapes and
// masks are mixed in it, and each order counts within the object's own sublist.
void OV_GroupContent::selectedObjectOrders(std::vector<OrderedMgoid>& out) const
{
    for (AbstractGroupObject* o : objects)
        if (GroupObject* g = asGroupObject(o); g && g->isSelected())
            out.push_back({idOf(o), int(o->order)});
}

// Works from the orders recorded now, not from those met while moving, so earlier moves of the
// same step do not alter where later objects go. indexOf may return a place outside the list,
// since moveObject clamps it.
void OV_GroupContent::reorderSelection(std::function<int(int)> indexOf, bool doReversed, bool invertForUndo)
{
    auto recorded = std::make_shared<std::vector<OrderedMgoid>>();
    selectedObjectOrders(*recorded);
    const bool undoReversed = invertForUndo ? !doReversed : doReversed;
    const SceneID scene = m_scene;
    const GroupID id = groupId;
    // The direction matters because each move shifts the objects between the old place and the new
    // one.
    auto walk = [recorded](bool reversed, const std::function<void(const OrderedMgoid&)>& f) {
        if (reversed)
            std::for_each(recorded->rbegin(), recorded->rend(), f);
        else
            std::for_each(recorded->begin(), recorded->end(), f);
    };
    auto redo = [scene, id, walk, doReversed, indexOf](std::function<void()> done) {
        if (OV_GroupContent* group = findGroup(scene, id)) {
            walk(doReversed, [&](const OrderedMgoid& e) {
                // Shapes removed from the group since the step was made are skipped.
                if (group->findGroupObject(e.mgoid))
                    group->moveObject(e.mgoid, indexOf(e.order));
            });
            group->renumberSublists();
        }
        done();
    };
    Q_UNUSED(undoReversed)
    pushReorder(recorded, std::move(redo));
}

void OV_GroupContent::moveSelectionForward()
{
    // The front object asks for -1 and is clamped to 0, so it stays in front.
    reorderSelection([](int o) { return o - 1; }, false, false);
}

void OV_GroupContent::moveSelectionBackward()
{
    reorderSelection([](int o) { return o + 1; }, true, true);
}

void OV_GroupContent::moveSelectionToFront()
{
    // Walked in reverse, so the first recorded object is moved last and ends in front: with X, Y
    // recorded, Y goes to 0, then X goes to 0, giving X, Y.
    reorderSelection([](int) { return 0; }, true, false);
}

void OV_GroupContent::moveSelectionToBack()
{
    // INT_MAX is clamped to the last place. Walked forwards, X goes to the back and then Y goes
    // behind it, which keeps X before Y.
    reorderSelection([](int) { return INT_MAX; }, false, true);
}

void OV_GroupContent::moveSelectionAfter(MappingGeoObjectID target)
{
    GroupObject* targetObject = findGroupObject(target);
    if (!targetObject) {
        // An unknown target leaves a warning and no undo step.
        qWarning().noquote() << QStringLiteral("Could not find group object with mgoid %1 !").arg(target.value());
        return;
    }
    auto recorded = std::make_shared<std::vector<OrderedMgoid>>();
    selectedObjectOrders(*recorded);
    // The target as the sole selected object has nowhere to go, so no empty step enters the
    // history.
    if (recorded->size() == 1 && recorded->front().mgoid == target)
        return;
    const int targetOrder = int(targetObject->order);
    const bool allBefore = std::all_of(recorded->begin(), recorded->end(),
                                       [targetOrder](const OrderedMgoid& e) { return e.order < targetOrder; });
    const SceneID scene = m_scene;
    const GroupID id = groupId;
    // Each object is put directly behind the target, so the one handled last ends nearest to it.
    // For X, Y, T with X recorded first, X gives Y, T, X and then Y gives T, Y, X.
    auto redo = [scene, id, recorded, target](std::function<void()> done) {
        if (OV_GroupContent* group = findGroup(scene, id))
            for (const OrderedMgoid& e : *recorded)
                group->moveObjectAfter(e.mgoid, target);
        done();
    };
    Q_UNUSED(allBefore)
    pushReorder(recorded, std::move(redo));
}

void OV_GroupContent::pushReorder(std::shared_ptr<const std::vector<OrderedMgoid>> recorded,
                                  std::function<void(std::function<void()>)> redo)
{
    const SceneID scene = m_scene;
    const GroupID id = groupId;
    // Undo restores the recorded places as a whole and does not replay the moves backwards, so it
    // fits any redo that only reorders these objects.
    auto undo = [scene, id, recorded](std::function<void()> done) {
        if (OV_GroupContent* group = findGroup(scene, id)) {
            group->restoreOrders(*recorded);
            group->renumberSublists();
        }
        done();
    };
    pushAction(std::make_unique<SequenceLambdaAction>(scene, std::move(redo), undo), false);
}

void OV_GroupContent::restoreOrders(const std::vector<OrderedMgoid>& recorded)
{
    // Moving the objects back one by one lands some of them off by one when
    // another recorded object still stands in front: take them all out
    // first, then put each at its index, lowest first.
    std::vector<std::pair<OrderedMgoid, AbstractGroupObject*>> entries;
    // A shape that has left the group is dropped here, and the others are still put back.
    for (const OrderedMgoid& e : recorded)
        if (GroupObject* o = findGroupObject(e.mgoid))
            entries.emplace_back(e, o);
    // Lowest first, so that everything in front of a place is back before that place is used. If B
    // at 1 and D at 3 were moved to the front of A, B, C, D, taking them out leaves A, C; B at 1
    // gives A, B, C, and D at 3 goes to the end.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.first.order < b.first.order; });
    for (const auto& [e, o] : entries)
        sublistOf(o->isMask()).remove(o);
    for (const auto& [e, o] : entries) {
        std::list<AbstractGroupObject*>& list = sublistOf(o->isMask());
        auto at = list.begin();
        // The size itself is allowed as a place, meaning behind the last object. The clamp also
        // covers a list that has become shorter since the orders were recorded.
        std::advance(at, std::clamp(e.order, 0, int(list.size())));
        list.insert(at, o);
    }
    renumberSublists();
    repaintCanvas();
}

void OV_GroupContent::setEffectsPanelAccess(EffectsPanelAccess access)
{
    std::lock_guard<std::mutex> guard(panelMutex());
    panelAccess() = std::move(access);
}

OV_GroupContent::EffectsPanelAccess OV_GroupContent::effectsPanelAccess()
{
    // Returns a copy, so the caller can use the functions without holding the mutex.
    std::lock_guard<std::mutex> guard(panelMutex());
    return panelAccess();
}

void OV_GroupContent::pushGroupUndoAction(GroupEdit redo, GroupEdit undo, bool alreadyDone)
{
    const SceneID scene = m_scene;
    const GroupID id = groupId;
    // Turns an edit of a group into a step that carries identifiers and looks the group up at each
    // run. The edit receives the completion and has to call it.
    auto wrap = [scene, id](GroupEdit edit) {
        return [scene, id, edit](std::function<void()> done) {
            OV_GroupContent* group = findGroup(scene, id);
            // A group that is gone completes at once, so the history moves on.
            if (!group || !edit) {
                done();
                return;
            }
            edit(*group, done);
        };
    };
    pushAction(std::make_unique<SequenceLambdaAction>(scene, wrap(std::move(redo)), wrap(std::move(undo))), alreadyDone);
}

void OV_GroupContent::pushEffectsUndoAction(GroupEdit redo, GroupEdit undo, bool alreadyDone)
{
    EffectsPanelAccess panel;
    {
        std::lock_guard<std::mutex> guard(panelMutex());
        panel = panelAccess();
    }
    // Read when the step is made, so undo and redo return to the category shown at the time of the
    // edit, whatever is shown by then. It is 0 when no panel gave access.
    const int category = panel.shownCategory ? panel.shownCategory() : 0;
    auto showing = [category, panel](GroupEdit edit) -> GroupEdit {
        return [category, panel, edit](OV_GroupContent& group, std::function<void()> done) {
            // A hidden panel is left alone. Each function is tested because the access may have
            // been set with some of them empty.
            if (panel.isVisible && panel.isVisible() && panel.switchToCategory)
                panel.switchToCategory(category);
            // Tested here because the wrapper itself is never empty: the test for an empty edit in
            // pushGroupUndoAction cannot see through it.
            if (edit)
                edit(group, std::move(done));
            else
                done();
        };
    };
    pushGroupUndoAction(showing(std::move(redo)), showing(std::move(undo)), alreadyDone);
}
