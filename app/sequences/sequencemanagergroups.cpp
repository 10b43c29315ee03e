// The sequence manager's work on the groups of its sequences and on the
// group objects that show the map's shapes in them.

#include "app/sequences/sequencemanager.h"

#include "app/Actions/deleteaction.h"
#include "app/Actions/movetogroupsequenceaction.h"
#include "app/Actions/objecttodelete.h"
#include "app/Actions/sequenceaction.h"
#include "app/Actions/undoredoaction.h"
#include "app/Actions/undoredostack.h"
#include "app/canvasinvalidation.h"
#include "app/Groups/abstractgroupobject.h"
#include "app/Groups/groupbackend.h"
#include "app/Groups/groupcontent.h"
#include "app/Groups/groupobject.h"
#include "app/Groups/layerspanellink.h"
#include "src/core/base/calledonce.h"
#include "src/core/base/ovcheck.h"
#include "src/geometry/maps/groupobjectblueprint.h"
#include "src/geometry/maps/mappinggeoobject.h"
#include "src/geometry/maps/mappinggeoobjectblueprint.h"
#include "src/geometry/maps/guithreadposter.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

#define UNIT "app/sequences/sequencemanager"

namespace OV2 {

namespace {

UndoRedoStack* history()
{
    return UndoRedoStack::exists() ? UndoRedoStack::instance() : nullptr;
}

// Pushed on the history, which runs it; without one it runs at once.
void push(std::unique_ptr<UndoRedoAction> action, bool standsAlone = true)
{
    action->setStandsAlone(standsAlone);
    if (UndoRedoStack* stack = history()) {
        stack->pushAction(std::move(action));
        return;
    }
    std::shared_ptr<UndoRedoAction> kept(std::move(action));
    kept->redo([kept] {});
}

std::function<void()> g_playerShapeNotifier;

} // namespace

void SequenceManager::setPlayerShapeNotifier(std::function<void()> notifier)
{
    g_playerShapeNotifier = std::move(notifier);
}

void SequenceManager::addMappingGeoObjectFromBlueprint(MappingID map, const MappingGeoObjectBlueprint& blueprint,
                                                       const GroupChoice& groups,
                                                       std::function<void(MappingGeoObjectID)> completion,
                                                       GroupObjectBlueprints blueprints)
{
    auto report = [completion](MappingGeoObjectID shape) {
        if (completion)
            completion(shape);
    };
    if (!MappingManager::exists()) {
        report(MappingGeoObjectID());
        return;
    }
    MappingManager* maps = MappingManager::instance();
    maps->setAllSelected(map, false, false);
    if (blueprint.isPlayer() && g_playerShapeNotifier)
        g_playerShapeNotifier();
    const QPointer<SequenceManager> self(this);
    maps->addObjectFromBlueprint(
        [self, map, groups, report, blueprints](MappingGeoObjectID shape) {
            // The map may answer from another thread.
            GuiThreadPoster::deliver([self, map, groups, report, blueprints, shape] {
                if (!self || shape.value() == 0) {
                    if (shape.value() == 0)
                        qWarning() << "SequenceManager::addMappingGeoObjectFromBlueprint the map" << map.value()
                                   << "made no shape";
                    report(MappingGeoObjectID());
                    return;
                }
                self->addMappingGeoObjectToSequences(
                    map, shape, groups,
                    [map, shape, report] {
                        if (MappingManager::exists())
                            MappingManager::instance()->setMappingGeoObjectSelected(map, shape, true);
                        report(shape);
                    },
                    blueprints);
            });
        },
        map, blueprint);
}

// ---- groups

void SequenceManager::addGroupInSeq(SceneID sceneID, bool addActionUndo, bool transferSelectedObjects, int forceId,
                                    RenderGroupID requestedRid, GroupCallback callback)
{
    SequenceBackend* seq = findSequence(sceneID);
    if (!ov_verify(seq != nullptr, OV_CHECK_MSG(UNIT, QStringLiteral("No sequence with the SceneID %1").arg(sceneID.value())))
        || seq->groupCount() >= SequenceBlueprint::maxGroups) {
        if (callback)
            callback(nullptr);
        return;
    }
    struct Shared
    {
        int forcedId;
        RenderGroupID renderGroup;
        std::vector<TransferedObject> transfers;
        GroupCallback callback;
        // Where the carried shapes were in their groups.
        std::vector<GroupPlace> places;
    };
    auto state = std::make_shared<Shared>(Shared {forceId, requestedRid, {}, std::move(callback), {}});
    if (transferSelectedObjects)
        collectSelectedObjects(sceneID, state->transfers);
    QPointer<SequenceManager> self(this);

    auto add = [self, sceneID, state](const UndoRedoAction::Completion& done) {
        SequenceBackend* target = self ? self->findSequence(sceneID) : nullptr;
        auto finish = [state, done](OV_GroupContent* group) {
            if (state->callback) {
                GroupCallback first = std::move(state->callback);
                state->callback = nullptr;
                first(group);
            }
            done();
        };
        if (!target) {
            finish(nullptr);
            return;
        }
        state->places = groupPlacesInSequence(target->mappingId(), sceneID, state->transfers);
        target->addGroup(
            [self, sceneID, state, finish](OV_GroupContent* group) {
                if (!group || !self) {
                    finish(group);
                    return;
                }
                // A redo makes the same group again.
                state->forcedId = int(group->groupId);
                state->renderGroup = group->renderGroupID();
                const ObjectGuard<OV_GroupContent> guard = group->guard();
                self->moveObjectsToGroup(sceneID, group->groupId, state->transfers,
                                         [guard, finish] { finish(guard.get()); });
            },
            state->forcedId, state->renderGroup);
    };
    if (!addActionUndo) {
        add([] {});
        return;
    }
    auto remove = [self, sceneID, state](const UndoRedoAction::Completion& done) {
        if (!self || state->forcedId < 1) {
            done();
            return;
        }
        const quint32 added = quint32(state->forcedId);
        auto dropGroup = [self, sceneID, added, done] {
            if (self)
                self->deleteGroupInSeq(sceneID, added, false);
            done();
        };
        if (state->transfers.empty()) {
            dropGroup();
            return;
        }
        // Every object goes back to the group it came from, then the group goes.
        auto left = std::make_shared<std::size_t>(state->transfers.size());
        for (const TransferedObject& t : state->transfers)
            self->moveObjectsToGroup(sceneID, t.group, {TransferedObject {added, t.shape}}, [state, left, dropGroup] {
                if (--*left != 0)
                    return;
                // Each back at its former place in its group's order.
                restoreGroupPlaces(state->places);
                dropGroup();
            });
    };
    push(std::make_unique<SequenceLambdaAction>(sceneID, add, remove));
}

void SequenceManager::addGroupInSeq(SceneID sceneID, bool addActionUndo, bool transferSelectedObjects, int forceId,
                                    RenderGroupID requestedRid, std::function<void()> callback)
{
    addGroupInSeq(sceneID, addActionUndo, transferSelectedObjects, forceId, requestedRid,
                  GroupCallback([callback = std::move(callback)](OV_GroupContent*) {
                      if (callback)
                          callback();
                  }));
}

void SequenceManager::addGroupInCurrentSeq(bool addActionUndo, int forceId)
{
    if (m_editedSequence)
        addGroupInSeq(m_editedSequence->id(), addActionUndo, true, forceId, RenderGroupID(), GroupCallback());
}

void SequenceManager::deleteGroupInSeq(SceneID sceneID, GroupID idGroup, bool addActionUndo)
{
    const GroupID groupId = idGroup;
    SequenceBackend* seq = findSequence(sceneID);
    if (!ov_verify(seq != nullptr, OV_CHECK_MSG(UNIT, QStringLiteral("No sequence with the SceneID %1").arg(sceneID.value()))))
        return;
    if (!seq->hasGroupContent(groupId)) {
        qWarning().noquote() << "Trying to delete a non-existent group. GroupID:" << groupId;
        return;
    }
    if (seq->groupCount() <= 1)
        return;
    if (!addActionUndo) {
        seq->removeGroup(groupId, true);
        return;
    }
    OV_GroupContent* group = seq->getGroupContent(groupId);
    QPointer<SequenceManager> self(this);
    // The group's shapes leave the map first, in the same undo step; their
    // undo comes after the group's and puts their objects back in it.
    DeleteAction::Records shapes;
    for (const AbstractGroupObject* object : group->objects)
        if (object->shapeID().value() != 0)
            shapes.push_back(std::make_unique<ObjectToDelete>(seq->mappingId(), object->shapeID()));
    const bool withShapes = !shapes.empty();
    if (withShapes)
        push(std::make_unique<DeleteAction>(seq->mappingId(), std::move(shapes)));
    // Its objects come back with their shapes.
    const std::shared_ptr<GroupContentBlueprint> record = group->blueprint();
    record->groupObjects.clear();
    const int position = seq->groupPosition(groupId);
    auto drop = [self, sceneID, groupId](const UndoRedoAction::Completion& done) {
        SequenceBackend* target = self ? self->findSequence(sceneID) : nullptr;
        if (target && target->groupCount() > 1)
            target->removeGroup(groupId, false);
        done();
    };
    // The group comes back whole, objects and effects included, at its place.
    auto restore = [self, sceneID, groupId, record, position](const UndoRedoAction::Completion& done) {
        SequenceBackend* target = self ? self->findSequence(sceneID) : nullptr;
        if (!target || target->hasGroupContent(groupId)) {
            done();
            return;
        }
        const QPointer<SequenceBackend> back(target);
        target->addGroupFromBlueprint(record, [back, groupId, position, done](OV_GroupContent* g) {
            if (back && g)
                back->moveGroup(groupId, position);
            done();
        });
    };
    push(std::make_unique<SequenceLambdaAction>(sceneID, drop, restore), !withShapes);
}

void SequenceManager::deleteGroupInCurrentSeq(GroupID idGroup, bool addActionUndo)
{
    if (m_editedSequence)
        deleteGroupInSeq(m_editedSequence->id(), idGroup, addActionUndo);
}

void SequenceManager::moveGroupInSequence(SceneID sceneID, quint32 groupId, int newIndex,
                                          std::function<void()> completion, bool pushUndo)
{
    const SequenceBackend* target = findSequence(sceneID);
    if (!target || !target->hasGroupContent(groupId)) {
        // A stale identifier from the interface or a binding: no step.
        qWarning().noquote() << "Cannot move the group" << groupId << "of the sequence" << sceneID.value()
                             << ": no such sequence or group";
        if (completion)
            completion();
        return;
    }
    auto oldIndex = std::make_shared<int>(0);
    auto first = std::make_shared<std::function<void()>>(calledOnce(std::move(completion)));
    QPointer<SequenceManager> self(this);
    auto move = [self, sceneID, groupId, newIndex, oldIndex, first](const UndoRedoAction::Completion& done) {
        if (SequenceBackend* seq = self ? self->findSequence(sceneID) : nullptr) {
            const int at = seq->groupPosition(groupId);
            if (at >= 0) {
                *oldIndex = at;
                seq->moveGroup(groupId, newIndex);
            }
        }
        (*first)();
        done();
    };
    if (!pushUndo) {
        move([] {});
        return;
    }
    auto back = [self, sceneID, groupId, oldIndex](const UndoRedoAction::Completion& done) {
        if (self)
            self->moveGroupInSequence(sceneID, groupId, *oldIndex, {}, false);
        done();
    };
    push(std::make_unique<SequenceLambdaAction>(sceneID, move, back));
}

void SequenceManager::moveGroupInEditedSequence(quint32 groupId, int newIndex, std::function<void()> completion,
                                                bool pushUndo)
{
    if (m_editedSequence)
        moveGroupInSequence(m_editedSequence->id(), groupId, newIndex, std::move(completion), pushUndo);
}

void SequenceManager::collectSelectedObjects(SceneID sceneID, std::vector<TransferedObject>& out) const
{
    out.clear();
    const SequenceBackend* seq = findSequence(sceneID);
    if (!seq || !MappingManager::exists())
        return;
    const Mapping* map = MappingManager::instance()->mapping(seq->mappingId());
    if (!map)
        return;
    struct Entry
    {
        int groupPosition;
        qint64 key;
        TransferedObject object;
    };
    std::vector<Entry> entries;
    const std::vector<OV_GroupContent*> groups = seq->groupContents();
    for (MappingGeoObjectID shape : map->selectedMappingGeoObjectIDs()) {
        if (std::find(m_transfered.begin(), m_transfered.end(), shape) != m_transfered.end())
            continue;
        bool found = false;
        for (std::size_t i = 0; i < groups.size() && !found; ++i) {
            if (!groups[i]->containsMappingGeoObject(shape))
                continue;
            const MappingGeoObject* geo = map->mappingGeoObject(shape);
            const qint64 factor = geo && geo->mask() ? 1 : 1000000;
            entries.push_back({int(i), qint64(groups[i]->sublistIndexOf(shape)) * factor, {groups[i]->groupId, shape}});
            found = true;
        }
        ov_verify(found, OV_CHECK_MSG(UNIT, "Found no group containing given mgoid"));
    }
    // Back groups first; within a group, the back objects first (masks
    // after the shapes), so that adding them in turn to a new group's front
    // keeps their drawing order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.groupPosition != b.groupPosition)
            return a.groupPosition > b.groupPosition;
        return a.key > b.key;
    });
    for (const Entry& e : entries)
        out.push_back(e.object);
}

void SequenceManager::moveObjectsToGroup(SceneID sceneID, quint32 targetGroup, std::vector<TransferedObject> transfers,
                                         std::function<void()> completion)
{
    auto finish = calledOnce(std::move(completion));
    SequenceBackend* seq = findSequence(sceneID);
    if (transfers.empty() || !seq || !seq->hasGroupContent(targetGroup)) {
        finish();
        return;
    }
    OV_GroupContent* target = seq->getGroupContent(targetGroup);
    auto left = std::make_shared<std::size_t>(transfers.size());
    auto countDown = [left, finish] {
        if (--*left != 0)
            return;
        markCanvasDirty();
        finish();
    };
    QPointer<SequenceManager> self(this);
    for (const TransferedObject& t : transfers) {
        OV_GroupContent* source = seq->hasGroupContent(t.group) ? seq->getGroupContent(t.group) : nullptr;
        GroupObject* object = source ? source->findGroupObject(t.shape) : nullptr;
        if (source == target || !object) {
            ov_verify(source != nullptr, OV_CHECK_MSG(UNIT, "Could not find such group"));
            countDown();
            continue;
        }
        m_transfered.push_back(t.shape);
        std::shared_ptr<const GroupObjectBlueprint> record(object->groupObjectBlueprint());
        source->removeGroupObject(t.shape, true, false);
        const ObjectGuard<OV_GroupContent> guard = target->guard();
        const MappingGeoObjectID shape = t.shape;
        target->addGroupObject(
            shape,
            [self, guard, shape, countDown] {
                OV_GroupContent* g = guard.get();
                if (self && g && g->containsMappingGeoObject(shape)) {
                    auto it = std::find(self->m_transfered.begin(), self->m_transfered.end(), shape);
                    if (ov_verify(it != self->m_transfered.end(), OV_CHECK_MSG(UNIT, "Did not find transfered in list")))
                        self->m_transfered.erase(it);
                }
                countDown();
            },
            SceneObjectID(), record);
    }
}

void SequenceManager::selectGroupAboveCurrentActive()
{
    applyOnEditedSequence([](SequenceBackend& seq) {
        const std::vector<OV_GroupContent*> groups = seq.groupContents();
        OV_GroupContent* current = seq.currentGroupContent();
        const auto it = std::find(groups.begin(), groups.end(), current);
        LayersPanelLink* layers = LayersPanelLink::installed();
        if (!current || it == groups.end() || it == groups.begin() || !layers)
            return;
        layers->selectGroup((*(it - 1))->groupBackend());
    });
}

void SequenceManager::selectGroupBelowCurrentActive()
{
    applyOnEditedSequence([](SequenceBackend& seq) {
        const std::vector<OV_GroupContent*> groups = seq.groupContents();
        OV_GroupContent* current = seq.currentGroupContent();
        const auto it = std::find(groups.begin(), groups.end(), current);
        LayersPanelLink* layers = LayersPanelLink::installed();
        if (!current || it == groups.end() || it + 1 == groups.end() || !layers)
            return;
        layers->selectGroup((*(it + 1))->groupBackend());
    });
}

void SequenceManager::moveSelectedFaceForward()
{
    if (m_editedSequence)
        m_editedSequence->moveSelectedFaceForward();
}

void SequenceManager::moveSelectedFaceBackward()
{
    if (m_editedSequence)
        m_editedSequence->moveSelectedFaceBackward();
}

void SequenceManager::moveSelectedFaceToFront()
{
    if (m_editedSequence)
        m_editedSequence->moveSelectedFaceToFront();
}

void SequenceManager::moveSelectedFaceToBack()
{
    if (m_editedSequence)
        m_editedSequence->moveSelectedFaceToBack();
}

// ---- shapes in sequences

void SequenceManager::addMappingGeoObjectToSequences(MappingID map, MappingGeoObjectID shape, const GroupChoice& groups,
                                                     std::function<void()> completion, GroupObjectBlueprints blueprints)
{
    addPendingShapeCreation(map, shape);
    QPointer<SequenceManager> self(this);
    auto finish = calledOnce([self, map, shape, completion] {
        if (self)
            self->removePendingShapeCreation(map, shape);
        if (completion)
            completion();
    });
    std::vector<SequenceBackend*> targets;
    for (const auto& seq : m_sequences)
        if (seq->mappingId() == map)
            targets.push_back(seq.get());
    if (targets.empty()) {
        finish();
        return;
    }
    auto left = std::make_shared<std::size_t>(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        SequenceBackend* seq = targets[i];
        OV_GroupContent* group = nullptr;
        const auto chosen = groups.find(seq->id());
        if (chosen != groups.end() && seq->hasGroupContent(chosen->second))
            group = seq->getGroupContent(chosen->second);
        if (!group)
            group = seq->currentGroupContent();
        auto countDown = [left, finish] {
            if (--*left == 0)
                finish();
        };
        if (!ov_verify(group != nullptr, OV_CHECK_MSG(UNIT, "Group is nullptr, meaning that no current group is set"))) {
            countDown();
            continue;
        }
        std::shared_ptr<const GroupObjectBlueprint> record;
        SceneObjectID requested;
        if (blueprints && !blueprints->empty()) {
            std::shared_ptr<GroupObjectBlueprint> match;
            for (const auto& b : *blueprints)
                if (b && b->sceneID == seq->id()) {
                    match = b;
                    break;
                }
            if (!match)
                match = (*blueprints)[std::min(i, blueprints->size() - 1)];
            if (match) {
                record = std::shared_ptr<const GroupObjectBlueprint>(match->clone());
                requested = match->sceneObjectID;
            }
        }
        group->addGroupObject(shape, countDown, requested, record);
    }
}

void SequenceManager::addMappingGeoObjectsToSequences(MappingID map, const std::vector<MappingGeoObjectID>& shapes,
                                                      std::function<void()> completion)
{
    auto finish = calledOnce(std::move(completion));
    if (shapes.empty()) {
        finish();
        return;
    }
    auto left = std::make_shared<std::size_t>(shapes.size());
    for (MappingGeoObjectID shape : shapes)
        addMappingGeoObjectToSequences(map, shape, {}, [left, finish] {
            if (--*left == 0)
                finish();
        });
}

void SequenceManager::restoreGroupObject(MappingGeoObjectID shape, SceneID sceneID, quint32 groupId,
                                         std::shared_ptr<GroupObjectBlueprint> blueprint, std::function<void()> completion)
{
    SequenceBackend* seq = findSequence(sceneID);
    if (!ov_verify(seq != nullptr, OV_CHECK_MSG(UNIT, QStringLiteral("No sequence with the SceneID %1").arg(sceneID.value())))
        || !seq->hasGroupContent(groupId)) {
        // The caller's chain still ends: an undo must not wait for a group
        // that is gone.
        if (completion)
            completion();
        return;
    }
    std::shared_ptr<const GroupObjectBlueprint> record;
    if (blueprint)
        record = std::shared_ptr<const GroupObjectBlueprint>(blueprint->clone());
    seq->getGroupContent(groupId)->addGroupObject(shape, completion ? std::move(completion) : [] {}, SceneObjectID(),
                                                  record);
}

void SequenceManager::setGroupObjectsVisible(SceneID sceneID, quint32 groupId,
                                             const std::vector<MappingGeoObjectID>& shapes, bool visible)
{
    SequenceBackend* seq = findSequence(sceneID);
    if (!ov_verify(seq != nullptr, OV_CHECK_MSG(UNIT, QStringLiteral("No sequence with the SceneID %1").arg(sceneID.value())))
        || !seq->hasGroupContent(groupId))
        return;
    seq->setObjectsFlag(seq->getGroupContent(groupId)->renderGroupID(), shapes, visible);
}

bool SequenceManager::applyGroupEffectsBlueprint(SceneID sceneID, quint32 groupId,
                                                 std::shared_ptr<GroupEffectsBlueprint> blueprint,
                                                 std::function<void(bool)> completion)
{
    SequenceBackend* seq = findSequence(sceneID);
    if (!seq || !seq->hasGroupContent(groupId)) {
        if (completion)
            completion(false);
        return false;
    }
    return seq->applyGroupEffectsBlueprint(seq->getGroupContent(groupId)->renderGroupID(), std::move(blueprint),
                                           std::move(completion));
}

std::vector<GroupObject*> SequenceManager::selectedPlayersOfEditedSequence() const
{
    std::vector<GroupObject*> out;
    const SequenceBackend* seq = m_editedSequence;
    if (!seq || !MappingManager::exists())
        return out;
    const Mapping* map = MappingManager::instance()->mapping(seq->mappingId());
    if (!map)
        return out;
    const std::vector<OV_GroupContent*> groups = seq->groupContents();
    for (MappingGeoObjectID shape : map->selectedMappingGeoObjectIDs()) {
        const MappingGeoObject* geo = map->mappingGeoObject(shape);
        if (!geo || !geo->isPlayer())
            continue;
        for (OV_GroupContent* g : groups)
            if (GroupObject* object = g->findGroupObject(shape)) {
                out.push_back(object);
                break;
            }
    }
    return out;
}

SequenceBackend* SequenceManager::sequenceWithPlayer(const GroupObject* player) const
{
    if (!ov_verify(player && player->kind() == int(MappingGeoObjectKind::Player),
                   OV_CHECK_MSG(UNIT, "The object asked for is not a player")))
        return nullptr;
    for (const auto& seq : m_sequences)
        for (const OV_GroupContent* group : seq->groupContents())
            if (group->containsGroupObject(player))
                return seq.get();
    ov_verify(false, OV_CHECK_MSG(UNIT, "Could not find player in any sequence"));
    return nullptr;
}

void SequenceManager::findSequenceWithPlayer(const GroupObject* player)
{
    sequenceWithPlayer(player);
}

} // namespace OV2
