#pragma once

// Per-frame clock of sampled ressources: the render worker ticks it once per
// rendered frame, and every sampled ressource registered with it advances and
// pushes its value to its clients. Render thread only.

#include <cstdint>
#include <functional>
#include <vector>

namespace OV2 {

class SampleClock
{
public:
    using Sampler = std::function<void()>;

    // Returns a key for remove(); the sampler runs on every tick.
    std::uint64_t add(Sampler sampler);
    bool remove(std::uint64_t key);

    // Advances every registered sampler once, in registration order. A
    // sampler may remove itself or others while the tick runs.
    void tick();

    std::uint64_t tickCount() const { return m_ticks; }
    std::size_t size() const { return m_samplers.size() + m_added.size(); }

private:
    struct Entry
    {
        std::uint64_t key = 0;
        Sampler sampler;
    };
    std::vector<Entry> m_samplers;
    // Added during a tick: the running loop must not see m_samplers grow.
    std::vector<Entry> m_added;
    std::uint64_t m_nextKey = 1;
    std::uint64_t m_ticks = 0;
    bool m_ticking = false;
    bool m_removedWhileTicking = false;
};

} // namespace OV2
