#pragma once

// A float ressource whose value is a periodic wave of the render clock:
// centre + amplitude x shape(phase). The phase is recomputed every sample from
// the absolute clock time and the frequency, never summed frame by frame, so
// LFOs of one frequency agree, video export repeats exactly and a clock reset
// restarts every cycle.

#include "src/ressource/lfobase.h"
#include "src/ressource/typedressource.h"

#include <functional>
#include <vector>

namespace OV2 {

class LFO : public LFOBase<float>, public TypedRessource<0>
{
public:
    // Minimum and maximum are the smaller and the larger of a and b.
    LFO(float frequency, float a, float b);

    void sample() override { advance(); }
    // Base phase from the clock's time (0 while not registered with a clock).
    virtual void advance();
    // Normalises the base phase, adds the offset, runs the cycle callbacks
    // when the phase went backwards (wrapped).
    void setBasePhase(float x);

    // The new minimum is x, or the maximum when x is above it.
    void setMin(float x, bool push) override;
    // The new maximum is x, or the minimum when x is not above it.
    void setMax(float x, bool push) override;
    void setFrequency(float hz) override;
    // Applies the offset to the current base phase at once.
    void setPhaseOffset(float cycles) override;
    virtual void onCycle() {}
    virtual float wave() const = 0;

    AnyValue value() const override { return AnyValue(wave()); }

    // Called on every wrap of the phase; one callback per owner.
    void addCycleCallback(const void* owner, std::function<void()> callback);
    // Returns false (with a logged check) for an owner without a callback.
    bool removeCycleCallbacks(const void* owner);

    // Phase step added for each next client of one push.
    void setInterSetPhaseStep(float cycles) { m_interSetPhaseStep = cycles; }
    float interSetPhaseStep() const { return m_interSetPhaseStep; }

    float frequency() const { return m_frequency; }
    float minimum() const { return m_centre - m_amplitude; }
    float maximum() const { return m_centre + m_amplitude; }
    float centre() const { return m_centre; }
    float amplitude() const { return m_amplitude; }
    float phaseOffset() const { return m_phaseOffset; }
    float phase() const { return m_phase; }
    float basePhase() const { return m_basePhase; }

protected:
    void setRange(float minimum, float maximum);
    float m_frequency = 0.0f;

private:
    struct CycleCallback
    {
        const void* owner = nullptr;
        std::function<void()> callback;
    };

    float m_interSetPhaseStep = 0.0f;
    float m_savedBasePhase = 0.0f;
    float m_savedPhase = 0.0f;
    float m_amplitude = 0.0f;
    float m_centre = 0.0f;
    float m_phaseOffset = 0.0f;
    float m_phase = 0.0f;
    std::vector<CycleCallback> m_cycleCallbacks;
    float m_basePhase = 0.0f;
    // Added to the clock's phase so that frequency changes keep the phase
    // continuous; cleared when the clock goes back.
    double m_continuity = 0.0;
    double m_lastTime = 0.0;
};

} // namespace OV2
