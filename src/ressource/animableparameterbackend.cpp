#include "src/ressource/animableparameterbackend.h"

namespace OV2 {

AnimableParameterBackend::AnimableParameterBackend(std::unique_ptr<Strategy> strategy,
                                                   AnimableParameterBase* parameter,
                                                   std::function<QString()> nameFunction,
                                                   std::function<void(AssignableAction*)> actionHook,
                                                   ValueRange range, QObject* parent)
    : QObject(parent)
    , m_strategy(std::move(strategy))
    , m_parameter(parameter)
    , m_nameFunction(std::move(nameFunction))
    , m_actionHook(std::move(actionHook))
    , m_range(std::move(range))
{
}

AnimableParameterBackend::~AnimableParameterBackend() = default;

QString AnimableParameterBackend::name() const
{
    return m_nameFunction ? m_nameFunction() : QString();
}

double AnimableParameterBackend::minimum() const
{
    return m_range.minimum ? m_range.minimum() : 0.0;
}

double AnimableParameterBackend::maximum() const
{
    return m_range.maximum ? m_range.maximum() : 0.0;
}

void AnimableParameterBackend::setPhase(float phase)
{
    if (m_strategy)
        m_strategy->setPhase(phase);
}

void AnimableParameterBackend::setSpeed(float speed)
{
    if (m_strategy)
        m_strategy->setSpeed(speed);
}

void AnimableParameterBackend::setTempoMultiplier(float multiplier)
{
    if (m_strategy)
        m_strategy->setTempoMultiplier(multiplier);
}

void AnimableParameterBackend::setTimeMode(int mode)
{
    if (m_strategy)
        m_strategy->setTimeMode(mode);
}

void AnimableParameterBackend::setAnimationType(int type)
{
    if (m_strategy)
        m_strategy->setAnimationType(type);
}

void AnimableParameterBackend::setLeftValue(float value)
{
    if (m_strategy)
        m_strategy->setLeftValue(value);
}

void AnimableParameterBackend::setRightValue(float value)
{
    if (m_strategy)
        m_strategy->setRightValue(value);
}

void AnimableParameterBackend::setInvert(bool invert)
{
    if (m_strategy)
        m_strategy->setInvert(invert);
}

} // namespace OV2
