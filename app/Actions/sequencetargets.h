#pragma once

// The sequences as the actions see them when they bring their target into
// the editor: which sequence is edited and the map it shows, which sequences
// show a map, and the choice of the edited sequence. The sequence manager
// installs its link when it is made and takes it out when it goes; while
// none is installed no action switches the editor.

#include "src/core/base/ids.h"

#include <atomic>
#include <optional>
#include <vector>

namespace OV2 {

class SequenceTargets
{
public:
    struct Edited
    {
        SceneID scene;
        MappingID mapping;
    };

    virtual ~SequenceTargets() = default;

    // The installed link, or null. install(nullptr) takes it out.
    static SequenceTargets* installed() { return s_installed.load(std::memory_order_acquire); }
    static void install(SequenceTargets* link) { s_installed.store(link, std::memory_order_release); }

    // The edited sequence and its map, when there is one and it is ready.
    virtual std::optional<Edited> edited() const = 0;
    // The sequences that show the map, in the manager's order.
    virtual std::vector<SceneID> sequencesShowing(MappingID map) const = 0;
    // Makes the sequence the edited one here and now: the choice still goes
    // to the other computers of a session. A null or edited one: nothing.
    virtual void editSequence(SceneID id) = 0;

private:
    // Read off the GUI thread too; set on the GUI thread.
    static inline std::atomic<SequenceTargets*> s_installed {nullptr};
};

} // namespace OV2
