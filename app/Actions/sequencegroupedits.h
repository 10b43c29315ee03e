#pragma once

// The groups of the sequences as the actions see them: a group found by its
// sequence and identifier, the groups of a sequence and its current one,
// shapes carried from group to group, and a group's effects replaced by a
// record. The sequence manager installs its link when it is made and takes
// it out when it goes; while none is installed no group is found and each
// completion runs at once.

#include "src/core/base/ids.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class OV_GroupContent;

namespace OV2 {

class GroupEffectsBlueprint;

// One shape's object to carry from the group that holds it to another.
struct TransferedObject
{
    quint32 group;
    MappingGeoObjectID shape;
    bool operator==(const TransferedObject& o) const { return group == o.group && shape == o.shape; }
};

class SequenceGroupEdits
{
public:
    using GroupFunction = std::function<void(OV_GroupContent&)>;
    struct Group
    {
        quint32 id;
        QString name;
    };

    virtual ~SequenceGroupEdits() = default;

    // The installed link, or null. install(nullptr) takes it out.
    static SequenceGroupEdits* installed() { return s_installed.load(std::memory_order_acquire); }
    static void install(SequenceGroupEdits* link) { s_installed.store(link, std::memory_order_release); }

    // Whether the sequence has that group and the function ran on it.
    virtual bool applyOnGroup(SceneID id, quint32 groupId, const GroupFunction& function) const = 0;
    // The sequence's groups front to back (none for an unknown sequence).
    virtual std::vector<Group> groupsOf(SceneID id) const = 0;
    virtual std::optional<quint32> currentGroupOf(SceneID id) const = 0;
    // The group becomes the sequence's current one when the sequence has it.
    virtual void setCurrentGroup(SceneID id, quint32 groupId) = 0;
    // The shape's object takes that place in its sublist's drawing order (0
    // in front), as no undo step of its own; nothing when the sequence or
    // the group is gone.
    virtual void changeObjectOrder(SceneID id, quint32 groupId, MappingGeoObjectID shape, int index) = 0;

    // The selected shapes of the sequence's map with the group that holds
    // each, back groups first and back objects first within a group.
    virtual void collectSelectedObjects(SceneID id, std::vector<TransferedObject>& out) const = 0;
    // The edited sequence's selected shapes go to the front of their group,
    // as an undo step of their own.
    virtual void moveSelectedFaceToFront() = 0;
    virtual void moveObjectsToGroup(SceneID id, quint32 targetGroup, std::vector<TransferedObject> transfers,
                                    std::function<void()> completion) = 0;

    // Hands the record to the effects of that group of the sequence; the
    // completion runs once, with false (and the result is false) when the
    // sequence or the group is gone.
    virtual bool applyGroupEffectsBlueprint(SceneID id, quint32 groupId,
                                            std::shared_ptr<GroupEffectsBlueprint> blueprint,
                                            std::function<void(bool)> completion) = 0;

private:
    // Read off the GUI thread too; set on the GUI thread.
    static inline std::atomic<SequenceGroupEdits*> s_installed {nullptr};
};

} // namespace OV2
