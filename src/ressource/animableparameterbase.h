#pragma once

// A parameter that holds a fixed value or is animated by a ressource (an
// LFO, an audio band, a controller input). It keeps the value, the range the
// animation sweeps (left = minimum, right = maximum), the animation mode and
// the animation's timing settings.

#include "src/core/base/anyvalue.h"
#include "src/core/base/ids.h"
#include "src/ressource/animableparameterblueprint.h"

#include <QObject>

#include <functional>
#include <mutex>
#include <string>

namespace OV2 {

class AnimableParameterBase : public QObject
{
    Q_OBJECT

public:
    // Gives the ressource that animates a parameter in a mode (not 0), or 0
    // when none can be made; the ressource side installs it. Without one an
    // animated parameter has no ressource.
    using RessourceProvider = std::function<RessourceID(AnimableParameterBase& parameter, int mode)>;
    static void setRessourceProvider(RessourceProvider provider);

    AnimableParameterBase(std::string name, int ressourceType, AnyValue value, AnyValue minValue, AnyValue maxValue);
    ~AnimableParameterBase() override;

    const std::string& name() const { return m_name; }
    int ressourceType() const { return m_ressourceType; }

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

    int animationMode() const { return m_animationMode; }
    bool isAnimated() const { return m_animationMode != 0; }
    // The ressource that animates the parameter; 0 when fixed or without one.
    RessourceID animatingRessource() const { return m_ressource; }

    float phase() const { return m_phase; }
    float frequency() const { return m_frequency; }
    float tempoMultiplier() const { return m_tempoMultiplier; }
    int timeMode() const { return m_timeMode; }
    bool invert() const { return m_invert; }

    // A parameter is ready once its owner has finished setting it up; the
    // "IfReady" setters and the animation mode act only then.
    bool isReady() const { return m_ready; }
    void setReady(bool ready) { m_ready = ready; }

    void setMinValue(const AnyValue& value);
    void setMaxValue(const AnyValue& value);
    void setMinValueIfReady(const AnyValue& value);
    void setMaxValueIfReady(const AnyValue& value);
    void setPhase(float phase);
    void setFrequency(float frequency);
    void setTempoMultiplier(float multiplier);
    void setTimeMode(int mode);
    void setInvert(bool invert);

    // The current settings as a stored record.
    AnimableParameterBlueprint blueprint() const;

signals:
    void animationModeChanged();
    void minValueChanged();
    void maxValueChanged();
    void valueChanged();

protected:
    // Sets the mode, asks the provider for a ressource when animated and
    // tells the subclass through pushRessource or pushValue.
    void applyAnimationMode(int mode);
    virtual void pushValue(const AnyValue& value) = 0;
    virtual void pushRessource(RessourceID ressource) = 0;

    AnyValue m_value;

private:
    std::string m_name;
    int m_ressourceType = 0;
    // Guards the range and the mode against readers on other threads; the
    // owner's thread reads them without it.
    mutable std::mutex m_rangeMutex;
    AnyValue m_minValue;
    AnyValue m_maxValue;
    int m_animationMode = 0;
    RessourceID m_ressource;
    float m_phase = 0.0f;
    float m_frequency = 1.0f;
    float m_tempoMultiplier = 1.0f;
    int m_timeMode = 0;
    bool m_invert = false;
    bool m_ready = true;
};

} // namespace OV2
