/*
 * Runs the registered samplers in order on each tick and keeps the list stable while they change
 * it. A sampled ressource is one sampler entry plus a key in m_sampled and a back pointer,
 * m_clock; the three are set and cleared together. During a tick, additions wait in m_added and
 * removals only empty their entry; run() settles both after its loop.
 */
#include "src/ressource/sampleclock.h"

#include "src/core/base/ovcheck.h"
#include "src/ressource/sampledressource.h"

#include <algorithm>

namespace OV2 {

// Clears the back pointers, as a ressource that outlives the clock would otherwise call into it
// from its destructor.
SampleClock::~SampleClock()
{
    for (auto& entry : m_sampled)
        const_cast<SampledRessource*>(entry.first)->m_clock = nullptr;
}

std::uint64_t SampleClock::add(Sampler sampler)
{
    // Keys start at 1 and are not reused, so an old key cannot hit a newer sampler.
    const std::uint64_t key = m_nextKey++;
    (m_ticking ? m_added : m_samplers).push_back(Entry{key, std::move(sampler)});
    return key;
}

bool SampleClock::remove(std::uint64_t key)
{
    // Sampler added and removed within one tick: it never runs, and the loop does not walk
    // m_added, so erasing is fine.
    auto added = std::find_if(m_added.begin(), m_added.end(), [key](const Entry& e) { return e.key == key; });
    if (added != m_added.end()) {
        m_added.erase(added);
        return true;
    }
    auto it = std::find_if(m_samplers.begin(), m_samplers.end(), [key](const Entry& e) { return e.key == key; });
    // An emptied entry counts as gone, so a second remove() in the same tick returns false.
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

void SampleClock::addSampledRessource(SampledRessource* ressource)
{
    if (!ressource)
        return;
    // A second entry would sample and push twice per tick.
    if (m_sampled.count(ressource))
        return;
    ressource->m_clock = this;
    m_sampled[ressource] = add([ressource] {
        ressource->sample();
        ressource->pushValue(ressource->value());
    });
}

bool SampleClock::removeSampledRessource(SampledRessource* ressource)
{
    const auto it = m_sampled.find(ressource);
    if (!ov_verify(it != m_sampled.end(),
                   OV_CHECK_MSG("src/ressource/sampleclock", "Did not find such sampled ressource")))
        return false;
    remove(it->second);
    m_sampled.erase(it);
    ressource->m_clock = nullptr;
    return true;
}

bool SampleClock::hasSampledRessource(const SampledRessource* ressource) const
{
    return m_sampled.count(ressource) != 0;
}

void SampleClock::tick()
{
    if (m_timeSource)
        m_time = m_timeSource();
    run();
}

void SampleClock::tickAt(double ms)
{
    m_time = ms;
    run();
}

void SampleClock::run()
{
    m_ticking = true;
    // Samplers added during the tick start with the next one.
    for (std::size_t i = 0; i < m_samplers.size(); ++i) {
        if (m_samplers[i].sampler) {
            // A copy: the sampler may remove itself while it runs.
            const Sampler sampler = m_samplers[i].sampler;
            sampler();
        }
    }
    m_ticking = false;
    if (m_removedWhileTicking) {
        m_samplers.erase(std::remove_if(m_samplers.begin(), m_samplers.end(),
                                        [](const Entry& e) { return !e.sampler; }),
                         m_samplers.end());
        m_removedWhileTicking = false;
    }
    // Appended after the sweep, which keeps registration order: A, B, C with B removed and D added
    // becomes A, C, D.
    for (Entry& e : m_added)
        m_samplers.push_back(std::move(e));
    m_added.clear();
    ++m_ticks;
}

// Counts waiting samplers and skips emptied ones, so it is also right in mid-tick.
std::size_t SampleClock::size() const
{
    std::size_t n = m_added.size();
    for (const Entry& e : m_samplers)
        if (e.sampler)
            ++n;
    return n;
}

} // namespace OV2
