#include "app/sequences/sequencemanager.h"

#include "app/Groups/abstractgroupobject.h"
#include "app/Groups/groupcontent.h"
#include "app/mainwindow.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectview.h"
#include "src/geometry/maps/mappingpoint.h"

#include <QDebug>

#include <algorithm>
#include <atomic>

#define UNIT "app/sequences/sequencemanager"

namespace OV2 {

namespace {

// The map's own lock, when the map exists.
ThreadAwareLocker lockMapping(MappingID id)
{
    if (id.isNull() || !MappingManager::exists())
        return {};
    Mapping* map = MappingManager::instance()->mapping(id);
    return map ? map->lock() : ThreadAwareLocker();
}

// The group objects of the shape that draw in the scene.
template<class Test>
bool anyGroupObjectOf(const MappingGeoObject& shape, SceneID scene, const Test& test)
{
    for (MappingGeoObjectView* view : shape.views())
        if (const auto* groupObject = dynamic_cast<const AbstractGroupObject*>(view))
            if (groupObject->sceneID == scene && test(*groupObject))
                return true;
    return false;
}

bool hasEditedSequence()
{
    return SequenceManager::exists() && SequenceManager::instance()->editedSequence() != nullptr;
}

} // namespace

SequenceManager::SequenceManager()
{
    markAsInitialized();
}

SequenceManager::~SequenceManager()
{
    for (const auto& seq : m_sequences)
        emit sequenceAboutToBeDestroyed(seq.get());
    ThreadAwareLocker guard(m_mutex);
    m_editedSequence = nullptr;
    m_sequences.clear();
}

// ---- sequences

SequenceBackend* SequenceManager::addSequence(SceneID id)
{
    if (!ov_verify(!id.isNull(), OV_CHECK_MSG(UNIT, "A sequence needs a scene identifier")))
        return nullptr;
    if (!ov_verify(!findSequence(id), OV_CHECK_MSG(UNIT, QStringLiteral("Sequence with ID %1 already exists").arg(id.value()))))
        return nullptr;
    auto created = std::make_unique<SequenceBackend>(id);
    SequenceBackend* sequence = created.get();
    connect(sequence, &SequenceBackend::currentGroupChanged, this, &SequenceManager::currentGroupChanged);
    {
        ThreadAwareLocker guard(m_mutex);
        m_sequences.push_back(std::move(created));
    }
    emit sequencesListChanged();
    return sequence;
}

void SequenceManager::removeSequence(SceneID id)
{
    SequenceBackend* target = findSequence(id);
    if (!target)
        return;
    if (target == m_editedSequence)
        setEditedSequence(SceneID());
    emit sequenceAboutToBeDestroyed(target);
    std::unique_ptr<SequenceBackend> removed;
    {
        ThreadAwareLocker guard(m_mutex);
        const auto it = std::find_if(m_sequences.begin(), m_sequences.end(),
                                     [target](const std::unique_ptr<SequenceBackend>& s) { return s.get() == target; });
        removed = std::move(*it);
        m_sequences.erase(it);
    }
    // Deleted outside the lock: its own handlers may ask the manager.
    removed.reset();
    emit sequencesListChanged();
}

bool SequenceManager::hasSequence(SceneID id) const
{
    return findSequence(id) != nullptr;
}

bool SequenceManager::isSequenceAvailable(SceneID id) const
{
    if (const MainWindow* window = MainWindow::existing())
        if (window->isClosing())
            return false;
    const SequenceBackend* sequence = findSequence(id);
    return sequence && sequence->isInitialized();
}

SequenceBackend* SequenceManager::sequence(SceneID id) const
{
    return findSequence(id);
}

std::vector<SceneID> SequenceManager::sequenceIds() const
{
    ThreadAwareLocker guard = lock();
    std::vector<SceneID> ids;
    ids.reserve(m_sequences.size());
    for (const auto& s : m_sequences)
        ids.push_back(s->id());
    return ids;
}

SequenceBackend* SequenceManager::findSequence(SceneID id) const
{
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
    SequenceBackend* target = findSequence(id);
    if (target == m_editedSequence)
        return;
    emit editedSequenceAboutToChange();
    SequenceBackend* previous = m_editedSequence;
    {
        // Other threads read the pointer under this lock.
        ThreadAwareLocker guard(m_mutex);
        m_editedSequence = target;
    }
    if (previous)
        emit sequenceUnedited(previous->id());
    emit editedSequenceChanged();
    emit currentGroupChanged();
}

// ---- access

ThreadAwareLocker SequenceManager::lockIfNotGuiThread(const std::function<ThreadAwareLocker()>& take)
{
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
    const ThreadAwareLocker managerLock = lock();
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
    bool ran = false;
    applyOnSequence(id, [&](SequenceBackend& sequence) {
        if (!sequence.hasGroupContent(groupId))
            return;
        OV_GroupContent* group = sequence.getGroupContent(groupId);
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

bool SequenceManager::isVisibleInEditedSequence(const MappingPoint& point) const
{
    bool mapFound = false;
    bool visible = false;
    applyOnEditedSequence([&](SequenceBackend& edited) {
        if (!MappingManager::exists())
            return;
        mapFound = MappingManager::instance()->applyToMapping(edited.mappingId(), [&](Mapping& map) {
            for (MappingGeoObjectID id : point.mappingGeoObjectIDs()) {
                const MappingGeoObject* shape = map.mappingGeoObject(id);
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
        if (warnings.fetch_add(1, std::memory_order_relaxed) < 20)
            qWarning("SequenceManager::isVisibleInEditedSequence Current mappingID is not ok !");
        return false;
    }
    return visible;
}

bool SequenceManager::isObjectVisibleInEditedSequence(const MappingGeoObject& shape) const
{
    bool visible = false;
    applyOnEditedSequence([&](SequenceBackend& edited) { visible = isObjectVisibleInSequence(edited.id(), shape); });
    return visible;
}

bool SequenceManager::isObjectVisibleInSequence(SceneID id, const MappingGeoObject& shape) const
{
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
            return groupObject.renderGroupID == group && (!needsVisible || groupObject.visible);
        });
    });
    return inGroup;
}

void SequenceManager::completeEditorAccess(Mapping::EditorAccess& access)
{
    access.isPointVisible = [](const MappingPoint& point) {
        return !hasEditedSequence() || SequenceManager::instance()->isVisibleInEditedSequence(point);
    };
    access.isShapeVisible = [](const MappingGeoObject& shape) {
        return !hasEditedSequence() || SequenceManager::instance()->isObjectVisibleInEditedSequence(shape);
    };
    access.isInCurrentGroup = [](const MappingGeoObject& shape) {
        return hasEditedSequence() && SequenceManager::instance()->isInCurrentGroupOfEditedSequence(shape);
    };
}

void SequenceManager::completeMappingServices(MappingManager::Services& services)
{
    services.editedSequence = [](quint32& sequenceId, MappingID& mappingId) {
        if (!SequenceManager::exists())
            return false;
        return SequenceManager::instance()->applyOnEditedSequence([&](SequenceBackend& edited) {
            sequenceId = edited.id().value();
            mappingId = edited.mappingId();
        });
    };
}

} // namespace OV2
