/*
 * Answers calls made through four installable interfaces (SequenceTargets, SequenceMaps,
 * SequenceGroupEdits and SequenceShapes) by passing them to one SequenceManager. Callers reach the
 * object through each interface's installed pointer, so install() has to run first, and the
 * destructor withdraws the pointers that are still its own. Most methods forward directly; the
 * others look a sequence up by id, read it and return plain ids or records. An id the manager does
 * not find gives an empty result in those lookups. The manager must outlive this object, since
 * every call goes through it.
 */
#include "app/sequences/sequenceactionlinks.h"

#include "app/Groups/groupcontent.h"
#include "app/sequences/sequencebackend.h"
#include "app/sequences/sequenceblueprint.h"
#include "app/sequences/sequencemanager.h"

namespace OV2 {

SequenceActionLinks::SequenceActionLinks(SequenceManager& manager) : m_manager(manager) {}

// Each pointer is cleared only while it still names this object. If a second instance was
// installed after this one, destroying this one leaves the second in place; clearing
// unconditionally would disconnect it.
SequenceActionLinks::~SequenceActionLinks()
{
    if (SequenceTargets::installed() == this)
        SequenceTargets::install(nullptr);
    if (SequenceMaps::installed() == this)
        SequenceMaps::install(nullptr);
    if (SequenceGroupEdits::installed() == this)
        SequenceGroupEdits::install(nullptr);
    if (SequenceShapes::installed() == this)
        SequenceShapes::install(nullptr);
}

// Separate from the constructor, so a newly built object receives no calls until this runs. It
// replaces whatever was installed before, without keeping it for later.
void SequenceActionLinks::install()
{
    SequenceTargets::install(this);
    SequenceMaps::install(this);
    SequenceGroupEdits::install(this);
    SequenceShapes::install(this);
}

// ---- the edited sequence

std::optional<SequenceTargets::Edited> SequenceActionLinks::edited() const
{
    std::optional<Edited> out;
    // The lambda writes to a local by reference, so it has to run before this call returns. If it
    // does not run, the result stays empty.
    m_manager.applyOnEditedSequence([&](SequenceBackend& seq) { out = Edited {seq.id(), seq.mappingId()}; });
    return out;
}

std::vector<SceneID> SequenceActionLinks::sequencesShowing(MappingID map) const
{
    std::vector<SceneID> out;
    // Each id is looked up again and skipped when no sequence comes back. Results keep the order
    // of sequenceIds().
    for (SceneID id : m_manager.sequenceIds())
        if (const SequenceBackend* seq = m_manager.sequence(id); seq && seq->mappingId() == map)
            out.push_back(id);
    return out;
}

void SequenceActionLinks::editSequence(SceneID id)
{
    // A null id never clears the edited sequence, and choosing the one already edited does
    // nothing.
    if (id.isNull() || m_manager.isEditedSequence(id))
        return;
    m_manager.setEditedSequence(id);
    // The first call may leave the edited sequence unchanged, so the outcome is checked and the
    // local setter used only when the id still is not the edited one.
    if (!m_manager.isEditedSequence(id))
        m_manager.setEditedSequenceLocally(id);
}

// ---- the sequences of a map

SequenceMaps::Records SequenceActionLinks::recordsOfSequencesShowing(MappingID map) const
{
    Records out;
    for (SceneID id : sequencesShowing(map))
        if (const SequenceBackend* seq = m_manager.sequence(id))
            out.push_back(seq->blueprint());
    return out;
}

SceneID SequenceActionLinks::sceneOf(const SequenceBlueprint& record) const { return record.sceneId; }

void SequenceActionLinks::switchSequenceToMapping(SceneID id, MappingID mapping, bool rebuildGroups, bool markModified,
                                                  const std::function<void()>& completion)
{
    // The completion arrives by const reference, unlike the moved ones further down: code that
    // needs it after this call returns must hold its own copy.
    m_manager.switchSequenceToMapping(id, mapping, rebuildGroups, markModified, completion);
}

void SequenceActionLinks::rebuildSequence(const std::shared_ptr<SequenceBlueprint>& record,
                                          const std::function<void()>& completion)
{
    // The record must not be null: its own sceneId decides which sequence is rebuilt.
    m_manager.initSequenceFromBlueprint(record->sceneId, record, completion);
}

// ---- groups

bool SequenceActionLinks::applyOnGroup(SceneID id, quint32 groupId, const GroupFunction& function) const
{
    return m_manager.applyOnGroupOfSequence(id, groupId, function);
}

std::vector<SequenceGroupEdits::Group> SequenceActionLinks::groupsOf(SceneID id) const
{
    // An unknown id and a sequence without groups both give an empty list, so callers cannot tell
    // them apart.
    std::vector<Group> out;
    if (const SequenceBackend* seq = m_manager.sequence(id))
        for (const OV_GroupContent* g : seq->groupContents())
            out.push_back({g->groupId, g->name});
    return out;
}

std::optional<quint32> SequenceActionLinks::currentGroupOf(SceneID id) const
{
    const SequenceBackend* seq = m_manager.sequence(id);
    const OV_GroupContent* group = seq ? seq->currentGroupContent() : nullptr;
    // Empty when either the sequence or its current group is absent. Group id 0 would still come
    // back as a value, distinct from none.
    return group ? std::optional<quint32>(group->groupId) : std::nullopt;
}

void SequenceActionLinks::setCurrentGroup(SceneID id, quint32 groupId)
{
    m_manager.applyOnSequence(id, [groupId](SequenceBackend& seq) {
        // A group the sequence does not have leaves the current group as it was.
        if (seq.hasGroupContent(groupId))
            seq.setCurrentGroup(groupId);
    });
}

void SequenceActionLinks::changeObjectOrder(SceneID id, quint32 groupId, MappingGeoObjectID shape, int index)
{
    m_manager.applyOnGroupOfSequence(id, groupId,
                                     [shape, index](OV_GroupContent& g) { g.changeObjectOrder(shape, index, false); });
}

void SequenceActionLinks::collectSelectedObjects(SceneID id, std::vector<TransferedObject>& out) const
{
    m_manager.collectSelectedObjects(id, out);
}

void SequenceActionLinks::moveSelectedFaceToFront() { m_manager.moveSelectedFaceToFront(); }

void SequenceActionLinks::moveObjectsToGroup(SceneID id, quint32 targetGroup, std::vector<TransferedObject> transfers,
                                             std::function<void()> completion)
{
    // Both arguments were taken by value, so moving them on avoids copying the transfer list a
    // second time.
    m_manager.moveObjectsToGroup(id, targetGroup, std::move(transfers), std::move(completion));
}

bool SequenceActionLinks::applyGroupEffectsBlueprint(SceneID id, quint32 groupId,
                                                     std::shared_ptr<GroupEffectsBlueprint> blueprint,
                                                     std::function<void(bool)> completion)
{
    return m_manager.applyGroupEffectsBlueprint(id, groupId, std::move(blueprint), std::move(completion));
}

// ---- the shapes' group objects

void SequenceActionLinks::addMappingGeoObjectToSequences(MappingID map, MappingGeoObjectID shape,
                                                         const GroupChoice& groups, std::function<void()> completion,
                                                         GroupObjectBlueprints blueprints)
{
    m_manager.addMappingGeoObjectToSequences(map, shape, groups, std::move(completion), std::move(blueprints));
}

void SequenceActionLinks::addMappingGeoObjectsToSequences(MappingID map, const std::vector<MappingGeoObjectID>& shapes,
                                                          std::function<void()> completion)
{
    m_manager.addMappingGeoObjectsToSequences(map, shapes, std::move(completion));
}

void SequenceActionLinks::addMappingGeoObjectFromBlueprint(MappingID map, const MappingGeoObjectBlueprint& blueprint,
                                                           const GroupChoice& groups,
                                                           std::function<void(MappingGeoObjectID)> completion,
                                                           GroupObjectBlueprints blueprints)
{
    // This returns nothing, so the caller learns the shape's id only through the completion's
    // argument.
    m_manager.addMappingGeoObjectFromBlueprint(map, blueprint, groups, std::move(completion), std::move(blueprints));
}

void SequenceActionLinks::restoreGroupObject(MappingGeoObjectID shape, SceneID id, quint32 groupId,
                                             std::shared_ptr<GroupObjectBlueprint> blueprint,
                                             std::function<void()> completion)
{
    // The shape comes before the sequence id here, the reverse of changeObjectOrder.
    m_manager.restoreGroupObject(shape, id, groupId, std::move(blueprint), std::move(completion));
}

void SequenceActionLinks::setGroupObjectsVisible(SceneID id, quint32 groupId,
                                                 const std::vector<MappingGeoObjectID>& shapes, bool visible)
{
    m_manager.setGroupObjectsVisible(id, groupId, shapes, visible);
}

} // namespace OV2
