/*
 * Keeps one learn-mode switch per protocol slot and passes each change on to the learnables
 * registered with it. The flag is atomic for readers on other threads; the member list has no
 * lock, so it stays on one thread.
 */
#include "src/ressource/learnmodeswitch.h"

#include "src/core/base/ovcheck.h"

#include <algorithm>

namespace OV2 {

LearnModeSwitch& LearnModeSwitch::of(LearnProtocol protocol)
{
    static LearnModeSwitch switches[MaxLearnProtocols];
    // Out-of-range values are clamped to a valid slot: 9 gives slot 7 and -1 gives slot 0.
    return switches[std::clamp(int(protocol), 0, MaxLearnProtocols - 1)];
}

bool LearnModeSwitch::anyLearningActive()
{
    for (int protocol = 0; protocol < MaxLearnProtocols; ++protocol)
        if (of(LearnProtocol(protocol)).isLearningActive())
            return true;
    return false;
}

void LearnModeSwitch::setLearningActive(bool on)
{
    // Stored before the walk, so a member that reads the switch in setLearning() finds the new
    // value.
    m_learningActive.store(on, std::memory_order_release);
    // A learnable may go away while it follows the switch: walk a copy.
    const std::vector<Member*> members = m_instances;
    for (Member* member : members)
        if (std::find(m_instances.begin(), m_instances.end(), member) != m_instances.end())
            member->setLearning(on);
    if (!on && !m_instances.empty() && m_learningStopped)
        m_learningStopped();
}

void LearnModeSwitch::addInstance(Member* member)
{
    // Null and an already listed member are ignored, so one removal is enough.
    if (member && std::find(m_instances.begin(), m_instances.end(), member) == m_instances.end())
        m_instances.push_back(member);
}

void LearnModeSwitch::removeInstance(Member* member)
{
    const auto it = std::find(m_instances.begin(), m_instances.end(), member);
    if (!ov_assert(it != m_instances.end(),
                   OV_CHECK_MSG("src/interface/learnablecounter", "Cannot find such learnable to remove")))
        return;
    m_instances.erase(it);
}

} // namespace OV2
