#pragma once

// A parameter that holds a fixed value or is animated: by an LFO of one of
// seven shapes, or by an audio band. It keeps the value, the range the
// animation sweeps (left = minimum, right = maximum), the animation type and
// the timing settings. GUI thread: the ressources that animate it are made
// here, handed to the render side through the animation host, and known
// afterwards only by their identifiers, which come back to this thread.
//
// Animation types: 0 fixed value, 1 sine, 2 triangle, 3 trapezoid, 4 square,
// 5 saw up, 6 saw down, 7 noise, 8 bass, 9 mid, 10 high. Time modes: 1 speed
// (the frequency in hertz), 0 tempo (the tempo multiplier in beats).

#include "src/core/base/anyvalue.h"
#include "src/core/base/ids.h"
#include "src/ressource/animableparameterblueprint.h"
#include "src/ressource/deferredcallqueue.h"

#include <QObject>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace OV2 {

class AnimationHost;
class LFO;

class AnimableParameterBase : public QObject
{
    Q_OBJECT

public:
    static constexpr int AnimationTypeCount = 11;

    // The value type: 0 float, 1 colour, 2 bool, 3 int, 4 unsigned, 5 point.
    // Floats and colours can be animated; the others keep their fixed value.
    AnimableParameterBase(std::string name, int ressourceType, AnyValue value, AnyValue minValue, AnyValue maxValue);
    // Removes the LFO and the interpolator it made, so none is left ticking.
    ~AnimableParameterBase() override;

    const std::string& name() const { return m_name; }
    int ressourceType() const { return m_ressourceType; }
    int valueType() const { return m_ressourceType; }
    bool isAnimatable() const { return m_ressourceType == 0 || m_ressourceType == 1; }

    const AnyValue& value() const { return m_value; }
    const AnyValue& minValue() const { return m_minValue; }
    const AnyValue& maxValue() const { return m_maxValue; }
    // Throw std::bad_any_cast when the stored value is not a T.
    template<class T>
    T leftValue() const
    {
        return anyCast<T>(m_minValue);
    }
    template<class T>
    T rightValue() const
    {
        return anyCast<T>(m_maxValue);
    }

    // The swept range of an animated float parameter, read safely from
    // another thread than the owner's (the render side bounds an animated
    // curve centre with it); false when fixed or not a float.
    bool animatedFloatRange(float& left, float& right) const;

    // The mode last asked for: what a stored record and the panels show,
    // also while earlier switches still wait for the render side.
    int animationMode() const { return m_requestedMode; }
    // The mode of the switch that ran last, which the outputs follow: it
    // trails animationMode() while a switch waits behind a ressource on its
    // way, and the completion of a switch reads its own mode here.
    int activeAnimationMode() const { return m_animationMode; }
    bool isAnimated() const { return m_animationMode != 0; }
    // What the owner's outputs listen to: the LFO for a float animated by an
    // LFO, the interpolator for a band or a colour; 0 when fixed or while
    // the source is being made.
    RessourceID animatingRessource() const { return m_ressource; }
    RessourceID outputRessourceId() const { return m_ressource; }
    RessourceID lfoRessourceId() const { return m_lfo; }
    RessourceID interpolatorRessourceId() const { return m_interpolator; }
    // True while an LFO or interpolator is on its way to the render side;
    // mode changes wait until it is back.
    bool isChangingSource() const { return m_lfoBeingAdded || m_interpolatorBeingAdded; }
    // Calls parked until the value source, or the interpolator, is back.
    size_t pendingSourceCalls() const { return m_deferredCalls.pending(); }
    size_t pendingInterpolatorCalls() const { return m_interpolatorCalls.pending(); }

    float phase() const { return m_phase; }
    float frequency() const { return m_frequency; }
    float tempoMultiplier() const { return m_tempoMultiplier; }
    int timeMode() const { return m_timeMode; }
    bool invert() const { return m_invert; }
    float interSetPhaseStep() const { return m_interSetPhaseStep; }
    // The LFO's frequency in hertz: the frequency in speed mode, the tempo
    // multiplier in beats at the current tempo otherwise.
    float effectiveFrequency() const;

    // A parameter is ready once its owner has finished setting it up; the
    // "IfReady" setters and the animation mode act only then.
    bool isReady() const { return m_ready; }
    void setReady(bool ready) { m_ready = ready; }

    // Each retunes the running LFO or interpolator (posted to the render
    // thread) and emits its signal.
    void setMinValue(const AnyValue& value);
    void setMaxValue(const AnyValue& value);
    // Only for a value type that can be animated (float, colour).
    void setMinValueIfAnimatable(const AnyValue& value)
    {
        if (isAnimatable())
            setMinValue(value);
    }
    void setMaxValueIfAnimatable(const AnyValue& value)
    {
        if (isAnimatable())
            setMaxValue(value);
    }
    // Both ends at once, for an owner that moves a whole range (a drag of
    // thousands of points): one retune and the two signals, as the two
    // setters above would give.
    void setRange(const AnyValue& minValue, const AnyValue& maxValue);
    // A float's value and both ends of its range in one write, for an owner
    // that moves many parameters in one step (a drag of a selection) and
    // announces the step itself: no value push, no change signal, and a
    // retune posted only while a source runs or is on its way. Readers on
    // this thread see the new values at once; the render side's range reads
    // stay safe. The signals follow, once per parameter, from
    // announceQuietWrites() or on the next turn of the event loop, for a
    // parameter that is watched (markWatched) or animated; the others have
    // nobody to tell. False, writing nothing, when the parameter does not
    // hold floats.
    bool writeFloatQuietly(float value, float left, float right);
    // Emits the change signals of the parameters written quietly since the
    // last call, each once. GUI thread.
    static void announceQuietWrites();
    // Something shows this parameter's value or range (a panel): quiet
    // writes are announced to it from now on.
    void markWatched() { m_watched.store(true, std::memory_order_relaxed); }
    bool isWatched() const { return m_watched.load(std::memory_order_relaxed); }
    void setMinValueIfReady(const AnyValue& value);
    void setMaxValueIfReady(const AnyValue& value);
    // The timing setters (phase, frequency, tempo multiplier, time mode)
    // change nothing and emit nothing for a value that cannot be animated.
    void setPhase(float phase);
    void setFrequency(float frequency);
    void setTempoMultiplier(float multiplier);
    void setTimeMode(int mode);
    void setInvert(bool invert);
    void setInterSetPhaseStep(float cycles);

    // Makes, retunes or releases the animating ressource. Changes asked for
    // while a ressource is on its way wait for it and run in order;
    // animationMode() reads the new mode at once. `done` runs once the
    // change is complete (not for a type outside 0..10, which is reported
    // and changes nothing).
    virtual void setAnimationMode(int mode, std::function<void()> done);

    // The current settings as a stored record.
    AnimableParameterBlueprint blueprint() const;

    // A new LFO of that shape (1..7) between a and b; null for another type.
    static LFO* makeLFO(int animationType, float frequency, float a, float b);

signals:
    void valueChanged();
    void animationModeChanged();
    void minValueChanged();
    void maxValueChanged();
    void timeModeChanged();
    void tempoMultiplierChanged();
    void frequencyChanged();
    void phaseChanged();
    void invertChanged();

private slots:
    // Retunes an LFO in tempo mode to the new tempo, with the multiplier's
    // signal; the other parameters stay untouched.
    void onBPMChanged(int bpm);

protected:
    // Kept for the owners that drove the old entry point: the same as
    // setAnimationMode without a completion.
    void applyAnimationMode(int mode) { setAnimationMode(mode, {}); }
    // Only the stored type, no source made: for detached copies.
    void storeAnimationType(int mode)
    {
        std::lock_guard<std::mutex> guard(m_rangeMutex);
        m_animationMode = mode;
        m_requestedMode = mode;
    }
    virtual void pushValue(const AnyValue& value) = 0;
    virtual void pushRessource(RessourceID ressource) = 0;

    AnyValue m_value;

private:
    using Call = std::function<void()>;
    struct Alive
    {
        std::atomic<bool> alive{true};
    };

    // The ends and invert flag of an existing interpolator, as stored.
    void retuneInterpolator();
    // Whether the interpolator runs inverted now: the flag, while a band drives.
    bool invertsInterpolator() const;
    void switchSource(int mode, std::function<void()> done);
    void releaseSource(AnimationHost& host, int nextMode);
    void onLFOAdded(RessourceID id, int shape, std::function<void()> done);
    void ensureInterpolator(AnimationHost& host, std::function<void()> then);
    void finishAnimated(std::function<void()> done);
    // The frequency or the tempo multiplier (stored) takes value and the LFO
    // is retuned; false, nothing stored, for a value that is not finite or a
    // parameter that cannot be animated.
    bool storeRate(float& stored, float value);
    void retuneFrequency();
    void retuneRange();
    // One end of the range (stored under the range lock) takes value; the
    // source is retuned to the new range.
    void storeBound(AnyValue& bound, const AnyValue& value);
    // Runs fn(id) later on the GUI thread, unless this parameter is gone by
    // then, in which case the new ressource is removed again.
    std::function<void(RessourceID)> backOnGuiThread(std::function<void(RessourceID)> fn);
    bool floatRange(float& left, float& right) const;

    std::string m_name;
    int m_ressourceType = 0;
    // Guards the range and the mode against readers on other threads; the
    // owner's thread reads them without it.
    mutable std::mutex m_rangeMutex;
    AnyValue m_minValue;
    AnyValue m_maxValue;
    int m_animationMode = 0;
    // The mode last asked for, ahead of m_animationMode while switches wait;
    // only the owner's thread reads it.
    int m_requestedMode = 0;
    RessourceID m_ressource;
    RessourceID m_lfo;
    int m_lfoShape = 0;
    RessourceID m_interpolator;
    RessourceID m_band;
    bool m_lfoBeingAdded = false;
    bool m_interpolatorBeingAdded = false;
    // Work on the value source waits while an LFO or the interpolator is on
    // its way; work on the interpolator alone waits only for the latter.
    DeferredCallQueue m_deferredCalls{[this] { return !m_lfoBeingAdded && !m_interpolatorBeingAdded; }};
    DeferredCallQueue m_interpolatorCalls{[this] { return !m_interpolatorBeingAdded; }};
    std::shared_ptr<Alive> m_alive = std::make_shared<Alive>();
    float m_phase = 0.0f;
    float m_frequency = 1.0f;
    float m_tempoMultiplier = 1.0f;
    int m_timeMode = 0;
    bool m_invert = false;
    float m_interSetPhaseStep = 0.0f;
    bool m_ready = true;
    std::atomic<bool> m_watched{false};
    // In the list of quiet writes still to announce.
    bool m_quietWritePending = false;
};

} // namespace OV2
