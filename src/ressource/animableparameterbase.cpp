#include "src/ressource/animableparameterbase.h"

#include <mutex>

namespace OV2 {

namespace {

std::mutex g_providerMutex;
AnimableParameterBase::RessourceProvider g_provider;

} // namespace

void AnimableParameterBase::setRessourceProvider(RessourceProvider provider)
{
    std::lock_guard<std::mutex> guard(g_providerMutex);
    g_provider = std::move(provider);
}

AnimableParameterBase::AnimableParameterBase(std::string name, int ressourceType, AnyValue value, AnyValue minValue,
                                             AnyValue maxValue)
    : m_value(std::move(value))
    , m_name(std::move(name))
    , m_ressourceType(ressourceType)
    , m_minValue(std::move(minValue))
    , m_maxValue(std::move(maxValue))
{
}

AnimableParameterBase::~AnimableParameterBase() = default;

bool AnimableParameterBase::animatedFloatRange(float& left, float& right) const
{
    std::lock_guard<std::mutex> guard(m_rangeMutex);
    if (m_animationMode == 0)
        return false;
    const float* low = std::any_cast<float>(&m_minValue);
    const float* high = std::any_cast<float>(&m_maxValue);
    if (!low || !high)
        return false;
    left = *low;
    right = *high;
    return true;
}

void AnimableParameterBase::setMinValue(const AnyValue& value)
{
    {
        std::lock_guard<std::mutex> guard(m_rangeMutex);
        m_minValue = value;
    }
    emit minValueChanged();
}

void AnimableParameterBase::setMaxValue(const AnyValue& value)
{
    {
        std::lock_guard<std::mutex> guard(m_rangeMutex);
        m_maxValue = value;
    }
    emit maxValueChanged();
}

void AnimableParameterBase::setMinValueIfReady(const AnyValue& value)
{
    if (m_ready)
        setMinValue(value);
}

void AnimableParameterBase::setMaxValueIfReady(const AnyValue& value)
{
    if (m_ready)
        setMaxValue(value);
}

void AnimableParameterBase::setPhase(float phase)
{
    m_phase = phase;
}

void AnimableParameterBase::setFrequency(float frequency)
{
    m_frequency = frequency;
}

void AnimableParameterBase::setTempoMultiplier(float multiplier)
{
    m_tempoMultiplier = multiplier;
}

void AnimableParameterBase::setTimeMode(int mode)
{
    m_timeMode = mode;
}

void AnimableParameterBase::setInvert(bool invert)
{
    m_invert = invert;
}

AnimableParameterBlueprint AnimableParameterBase::blueprint() const
{
    AnimableParameterBlueprint b;
    b.value = m_value;
    b.minValue = m_minValue;
    b.maxValue = m_maxValue;
    b.frequency = m_frequency;
    b.tempoMultiplier = m_tempoMultiplier;
    b.phase = m_phase;
    b.animationType = m_animationMode;
    b.timeMode = m_timeMode;
    b.invert = m_invert;
    return b;
}

void AnimableParameterBase::applyAnimationMode(int mode)
{
    const bool changed = mode != m_animationMode;
    {
        std::lock_guard<std::mutex> guard(m_rangeMutex);
        m_animationMode = mode;
    }
    RessourceID ressource;
    if (mode != 0) {
        RessourceProvider provider;
        {
            std::lock_guard<std::mutex> guard(g_providerMutex);
            provider = g_provider;
        }
        if (provider)
            ressource = provider(*this, mode);
    }
    m_ressource = ressource;
    if (changed)
        emit animationModeChanged();
    if (mode != 0) {
        if (ressource.value() != 0)
            pushRessource(ressource);
    } else {
        pushValue(m_value);
    }
}

} // namespace OV2
