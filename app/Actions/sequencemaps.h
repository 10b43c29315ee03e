#pragma once

// The sequences as the map actions see them: a map removed takes its
// sequences to another map first, and its undo rebuilds them from the
// records kept. The sequence manager installs its link when it is made and
// takes it out when it goes; while none is installed no sequence is kept or
// moved.

#include "src/core/base/ids.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace OV2 {

struct SequenceBlueprint;

class SequenceMaps
{
public:
    using Records = std::vector<std::shared_ptr<SequenceBlueprint>>;

    virtual ~SequenceMaps() = default;

    // The installed link, or null. install(nullptr) takes it out.
    static SequenceMaps* installed() { return s_installed.load(std::memory_order_acquire); }
    static void install(SequenceMaps* link) { s_installed.store(link, std::memory_order_release); }

    // The record of each sequence that shows the map, in the manager's order.
    virtual Records recordsOfSequencesShowing(MappingID map) const = 0;
    virtual SceneID sceneOf(const SequenceBlueprint& record) const = 0;
    // The sequence shows the other map; the completion runs once.
    virtual void switchSequenceToMapping(SceneID id, MappingID mapping, bool rebuildGroups, bool markModified,
                                         const std::function<void()>& completion) = 0;
    // The record's sequence is made again from it, groups included; the
    // completion runs once.
    virtual void rebuildSequence(const std::shared_ptr<SequenceBlueprint>& record,
                                 const std::function<void()>& completion) = 0;

private:
    // Read off the GUI thread too; set on the GUI thread.
    static inline std::atomic<SequenceMaps*> s_installed {nullptr};
};

} // namespace OV2
