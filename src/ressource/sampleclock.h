#pragma once

// Per-frame clock of sampled ressources: the render worker ticks it once per
// rendered frame, and every sampled ressource registered with it advances and
// pushes its value to its clients. It also carries the render-clock time (ms)
// that the sampled ressources read, so the LFO arithmetic can be driven by an
// injected time. Render thread only.

#include <QObject>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace OV2 {

class SampledRessource;

// A QObject without members of its own, so that it answers qobject_cast.
class SampleClock : public QObject
{
    Q_OBJECT

public:
    using Sampler = std::function<void()>;
    using TimeSource = std::function<double()>;

    SampleClock() = default;
    // Registered ressources are not touched, only forgotten.
    ~SampleClock() override;


    // Returns a key for remove(); the sampler runs on every tick.
    std::uint64_t add(Sampler sampler);
    bool remove(std::uint64_t key);

    // On every tick: sample(), then push value() to the clients. A ressource
    // is registered once (by the ressource manager).
    void addSampledRessource(SampledRessource* ressource);
    // Returns false (with a logged check) when it was not registered.
    bool removeSampledRessource(SampledRessource* ressource);
    bool hasSampledRessource(const SampledRessource* ressource) const;

    // Reads the time source (when set), then advances every registered
    // sampler once, in registration order. A sampler may remove itself or
    // others while the tick runs.
    void tick();
    // The same at a given render-clock time (the time source is not read).
    void tickAt(double ms);

    // The render-clock time, in milliseconds since its last reset.
    double time() const { return m_time; }
    void setTime(double ms) { m_time = ms; }
    // Read at the start of every tick, e.g. the renderer's clock.
    void setTimeSource(TimeSource source) { m_timeSource = std::move(source); }

    std::uint64_t tickCount() const { return m_ticks; }
    std::size_t size() const;

private:
    void run();

    struct Entry
    {
        std::uint64_t key = 0;
        Sampler sampler;
    };
    std::vector<Entry> m_samplers;
    // Added during a tick: the running loop must not see m_samplers grow.
    std::vector<Entry> m_added;
    std::unordered_map<const SampledRessource*, std::uint64_t> m_sampled;
    TimeSource m_timeSource;
    double m_time = 0.0;
    std::uint64_t m_nextKey = 1;
    std::uint64_t m_ticks = 0;
    bool m_ticking = false;
    bool m_removedWhileTicking = false;
};

} // namespace OV2
