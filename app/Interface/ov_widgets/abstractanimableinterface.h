#pragma once

// A value that can be animated: its range plus the animation settings. The
// mode is the index of the editor's mode list (0 fixed value, 1 to 7 LFO
// shapes, 8 to 10 audio bands). The four notify functions emit the
// implementing widget's Qt signals of the same names without "notify": a
// caller holding only the interface announces a change through them, and
// the signals themselves stay plain (non-virtual) signal functions.

#include "app/Interface/ov_widgets/abstractleftrightvaluedinterface.h"

template<class T>
class AbstractAnimableInterface : public AbstractLeftRightValuedInterface<T>
{
public:
    virtual int parameterAnimationMode() const = 0;
    virtual void setParameterAnimationMode(int mode) = 0;
    // True when the speed follows the tempo.
    virtual bool isTempoMode() const = 0;
    // Emits speedOrTempoModeChanged with the opposite sense (true: speed).
    virtual void setTempoMode(bool tempo) = 0;
    virtual float tempoMultiplier() const = 0;
    virtual void setTempoMultiplier(float multiplier) = 0;
    // In hertz.
    virtual float frequency() const = 0;
    virtual void setFrequency(float frequency) = 0;
    // In cycles.
    virtual float phase() const = 0;
    virtual void setPhase(float phase) = 0;

    virtual void notifyParameterAnimationModeChanged(int mode) = 0;
    virtual void notifyFrequencyChanged(float value) = 0;
    virtual void notifyPhaseChanged(float phase) = 0;
    virtual void notifySpeedOrTempoModeChanged(bool speedOrTempo) = 0;
};
