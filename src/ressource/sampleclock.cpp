#include "src/ressource/sampleclock.h"

#include <algorithm>

namespace OV2 {

std::uint64_t SampleClock::add(Sampler sampler)
{
    const std::uint64_t key = m_nextKey++;
    (m_ticking ? m_added : m_samplers).push_back(Entry{key, std::move(sampler)});
    return key;
}

bool SampleClock::remove(std::uint64_t key)
{
    auto added = std::find_if(m_added.begin(), m_added.end(), [key](const Entry& e) { return e.key == key; });
    if (added != m_added.end()) {
        m_added.erase(added);
        return true;
    }
    auto it = std::find_if(m_samplers.begin(), m_samplers.end(), [key](const Entry& e) { return e.key == key; });
    if (it == m_samplers.end() || !it->sampler)
        return false;
    if (m_ticking) {
        // Erasing would shift the entries under the running loop.
        it->sampler = nullptr;
        m_removedWhileTicking = true;
    } else {
        m_samplers.erase(it);
    }
    return true;
}

void SampleClock::tick()
{
    m_ticking = true;
    // Samplers added during the tick start with the next one.
    for (std::size_t i = 0; i < m_samplers.size(); ++i) {
        if (m_samplers[i].sampler)
            m_samplers[i].sampler();
    }
    m_ticking = false;
    if (m_removedWhileTicking) {
        m_samplers.erase(std::remove_if(m_samplers.begin(), m_samplers.end(),
                                        [](const Entry& e) { return !e.sampler; }),
                         m_samplers.end());
        m_removedWhileTicking = false;
    }
    for (Entry& e : m_added)
        m_samplers.push_back(std::move(e));
    m_added.clear();
    ++m_ticks;
}

} // namespace OV2
