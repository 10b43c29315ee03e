#pragma once

// The objects a map's shapes have in the groups of the sequences, as the
// shape actions make, restore and show or hide them. The sequence manager
// installs its link when it is made and takes it out when it goes; while
// none is installed a shape gets no group object.

#include "src/core/base/ids.h"

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace OV2 {

class GroupObjectBlueprint;
class MappingGeoObjectBlueprint;

class SequenceShapes
{
public:
    // Per sequence, the group that receives a new object (else the current).
    using GroupChoice = std::unordered_map<SceneID, quint32>;
    using GroupObjectBlueprints = std::shared_ptr<const std::vector<std::shared_ptr<GroupObjectBlueprint>>>;

    virtual ~SequenceShapes() = default;

    // The installed link, or null. install(nullptr) takes it out.
    static SequenceShapes* installed() { return s_installed.load(std::memory_order_acquire); }
    static void install(SequenceShapes* link) { s_installed.store(link, std::memory_order_release); }

    // The group objects of an existing shape, one in every sequence of the
    // map. Each completion runs once.
    virtual void addMappingGeoObjectToSequences(MappingID map, MappingGeoObjectID shape, const GroupChoice& groups,
                                                std::function<void()> completion,
                                                GroupObjectBlueprints blueprints) = 0;
    virtual void addMappingGeoObjectsToSequences(MappingID map, const std::vector<MappingGeoObjectID>& shapes,
                                                 std::function<void()> completion) = 0;
    // A new shape of the map from its record, with its objects in every
    // sequence of the map, the one selected shape once made; the completion
    // gets the shape (0 when the map could not make it).
    virtual void addMappingGeoObjectFromBlueprint(MappingID map, const MappingGeoObjectBlueprint& blueprint,
                                                  const GroupChoice& groups,
                                                  std::function<void(MappingGeoObjectID)> completion,
                                                  GroupObjectBlueprints blueprints) = 0;
    // Nothing but the completion when the sequence or the group is gone.
    virtual void restoreGroupObject(MappingGeoObjectID shape, SceneID id, quint32 groupId,
                                    std::shared_ptr<GroupObjectBlueprint> blueprint,
                                    std::function<void()> completion) = 0;
    virtual void setGroupObjectsVisible(SceneID id, quint32 groupId, const std::vector<MappingGeoObjectID>& shapes,
                                        bool visible) = 0;

private:
    // Read off the GUI thread too; set on the GUI thread.
    static inline std::atomic<SequenceShapes*> s_installed {nullptr};
};

} // namespace OV2
