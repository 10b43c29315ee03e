/*
 * Lets the undoable actions work on sequences without knowing the manager: one final class
 * implements four interfaces over the single SequenceManager it refers to. Sequences, groups and
 * shapes are mostly named by identifier here, so an undo step can keep the identifier and have the
 * object looked up when it runs. Questions are const methods, apart from applyOnGroup, which runs
 * a given function on a group; changes that may finish later take a completion.
 */
#pragma once

// What the undoable actions reach of the sequences, answered by the
// sequence manager: the edited sequence and its choice, the sequences of a
// map, the groups and the shapes' group objects. The manager makes it and
// installs it for each of the actions' links, and takes it out when it goes.

#include "app/Actions/sequencegroupedits.h"
#include "app/Actions/sequencemaps.h"
#include "app/Actions/sequenceshapes.h"
#include "app/Actions/sequencetargets.h"

namespace OV2 {

class SequenceManager;

// Final, because the four interfaces are meant to be answered together by one object; an addition
// to one of them has to be implemented here or the class turns abstract and can no longer be made.
class SequenceActionLinks final : public SequenceTargets,
                                  public SequenceMaps,
                                  public SequenceGroupEdits,
                                  public SequenceShapes
{
public:
    // Only a reference is kept, so the manager has to outlive this object.
    explicit SequenceActionLinks(SequenceManager& manager);
    // Takes out every link that is still this one.
    ~SequenceActionLinks() override;

    // Apart from construction: an object that was made but not installed, or was replaced since,
    // leaves the present links alone when it is destroyed.
    void install();

    std::optional<Edited> edited() const override;
    std::vector<SceneID> sequencesShowing(MappingID map) const override;
    void editSequence(SceneID id) override;

    Records recordsOfSequencesShowing(MappingID map) const override;
    SceneID sceneOf(const SequenceBlueprint& record) const override;
    // The completion comes by const reference here and in rebuildSequence; work that finishes
    // after the call returns has to keep a copy of it.
    void switchSequenceToMapping(SceneID id, MappingID mapping, bool rebuildGroups, bool markModified,
                                 const std::function<void()>& completion) override;
    void rebuildSequence(const std::shared_ptr<SequenceBlueprint>& record,
                         const std::function<void()>& completion) override;

    bool applyOnGroup(SceneID id, quint32 groupId, const GroupFunction& function) const override;
    std::vector<Group> groupsOf(SceneID id) const override;
    std::optional<quint32> currentGroupOf(SceneID id) const override;
    void setCurrentGroup(SceneID id, quint32 groupId) override;
    void changeObjectOrder(SceneID id, quint32 groupId, MappingGeoObjectID shape, int index) override;
    void collectSelectedObjects(SceneID id, std::vector<TransferedObject>& out) const override;
    void moveSelectedFaceToFront() override;
    void moveObjectsToGroup(SceneID id, quint32 targetGroup, std::vector<TransferedObject> transfers,
                            std::function<void()> completion) override;
    // There are two answers: the returned value at once and the bool given to the completion,
    // which can come later.
    bool applyGroupEffectsBlueprint(SceneID id, quint32 groupId, std::shared_ptr<GroupEffectsBlueprint> blueprint,
                                    std::function<void(bool)> completion) override;

    void addMappingGeoObjectToSequences(MappingID map, MappingGeoObjectID shape, const GroupChoice& groups,
                                        std::function<void()> completion, GroupObjectBlueprints blueprints) override;
    void addMappingGeoObjectsToSequences(MappingID map, const std::vector<MappingGeoObjectID>& shapes,
                                         std::function<void()> completion) override;
    void addMappingGeoObjectFromBlueprint(MappingID map, const MappingGeoObjectBlueprint& blueprint,
                                          const GroupChoice& groups, std::function<void(MappingGeoObjectID)> completion,
                                          GroupObjectBlueprints blueprints) override;
    void restoreGroupObject(MappingGeoObjectID shape, SceneID id, quint32 groupId,
                            std::shared_ptr<GroupObjectBlueprint> blueprint, std::function<void()> completion) override;
    void setGroupObjectsVisible(SceneID id, quint32 groupId, const std::vector<MappingGeoObjectID>& shapes,
                                bool visible) override;

private:
    // A reference can't be null or rebound, which also leaves the class without assignment.
    SequenceManager& m_manager;
};

} // namespace OV2
