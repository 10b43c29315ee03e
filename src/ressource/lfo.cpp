#include "src/ressource/lfo.h"

#include "src/core/base/ovcheck.h"
#include "src/ressource/sampleclock.h"

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {

// Fractional part made non-negative.
double wrap(double x)
{
    double f = x - std::trunc(x);
    if (!(f >= 0.0))
        f += 1.0;
    return f >= 1.0 ? 0.0 : f;
}

} // namespace

LFO::LFO(float frequency, float a, float b)
    : m_frequency(frequency)
{
    setRange(std::min(a, b), std::max(a, b));
    LFO::advance();
    setBeforePushHook([this] {
        m_savedBasePhase = m_basePhase;
        m_savedPhase = m_phase;
    });
    setPerClientHook([this](AnyValue& value) {
        setBasePhase(m_basePhase + m_interSetPhaseStep);
        value = this->value();
    });
    setAfterPushHook([this] {
        m_basePhase = m_savedBasePhase;
        m_phase = m_savedPhase;
    });
}

void LFO::advance()
{
    // In double precision: the clock counts milliseconds for hours, and a
    // float product would lose the phase's resolution long before that.
    const double t = clock() ? clock()->time() : 0.0;
    // The clock went back (a reset, an export starting): cycles restart.
    if (t < m_lastTime)
        m_continuity = 0.0;
    m_lastTime = t;
    setBasePhase(static_cast<float>(wrap(t * double(m_frequency) * 0.001 + m_continuity)));
}

void LFO::setBasePhase(float x)
{
    m_basePhase = static_cast<float>(wrap(x));
    const float old = m_phase;
    m_phase = static_cast<float>(std::fabs(wrap(double(m_basePhase) + double(m_phaseOffset))));
    if (old > m_phase) {
        // A callback may remove callbacks: walk a copy.
        const std::vector<CycleCallback> callbacks = m_cycleCallbacks;
        for (const CycleCallback& c : callbacks)
            if (c.callback)
                c.callback();
        onCycle();
    }
}

void LFO::setRange(float minimum, float maximum)
{
    m_centre = (minimum + maximum) * 0.5f;
    m_amplitude = std::fabs(maximum - m_centre);
}

void LFO::setMin(float x, bool push)
{
    const float max = maximum();
    setRange(x <= max ? x : max, max);
    if (push)
        pushValue(value());
}

void LFO::setMax(float x, bool push)
{
    const float min = minimum();
    setRange(min, x > min ? x : min);
    if (push)
        pushValue(value());
}

void LFO::setFrequency(float hz)
{
    // The phase stays where it is at the change and runs on at the new
    // rate: a speed or tempo change never makes the wave jump.
    const double t = clock() ? clock()->time() : 0.0;
    const double now = wrap(t * double(m_frequency) * 0.001 + m_continuity);
    m_frequency = hz;
    m_continuity = wrap(now - t * double(hz) * 0.001);
    advance();
}

void LFO::setPhaseOffset(float cycles)
{
    m_phaseOffset = cycles;
    const double p = double(cycles) + double(m_basePhase);
    m_phase = static_cast<float>(p - std::trunc(p));
}

void LFO::addCycleCallback(const void* owner, std::function<void()> callback)
{
    m_cycleCallbacks.push_back(CycleCallback{owner, std::move(callback)});
}

bool LFO::removeCycleCallbacks(const void* owner)
{
    const auto it = std::find_if(m_cycleCallbacks.begin(), m_cycleCallbacks.end(),
                                 [owner](const CycleCallback& c) { return c.owner == owner; });
    if (!ov_verify(it != m_cycleCallbacks.end(), OV_CHECK_MSG("src/ressource/lfo", "Has not find such id")))
        return false;
    m_cycleCallbacks.erase(it);
    return true;
}

} // namespace OV2
