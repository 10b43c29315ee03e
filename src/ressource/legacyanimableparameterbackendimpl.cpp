/*
 * Each edit goes straight to the client wrapper given at construction, with fixed and limit values
 * wrapped in AnyValue first. The left value becomes the wrapper's minimum and the right value its
 * maximum. DirectAnimableStrategy changes only where the fixed value goes; limits, mode and timing
 * still reach the wrapper.
 */
#include "src/ressource/legacyanimableparameterbackendimpl.h"

#include "src/ressource/animableparameterclientwrapper.h"

namespace OV2 {

LegacyAnimableParameterBackendImpl::LegacyAnimableParameterBackendImpl(AnimableParameterClientWrapper* parameter)
    : m_parameter(parameter)
{
}

void LegacyAnimableParameterBackendImpl::setValue(float value)
{
    m_parameter->setValue(AnyValue(value));
}

void LegacyAnimableParameterBackendImpl::setLeftValue(float value)
{
    m_parameter->setMinValue(AnyValue(value));
}

void LegacyAnimableParameterBackendImpl::setRightValue(float value)
{
    m_parameter->setMaxValue(AnyValue(value));
}

void LegacyAnimableParameterBackendImpl::setAnimationMode(int mode)
{
    // The wrapper also takes a callable here; an empty one means this class adds no work of its
    // own to the mode change.
    m_parameter->setAnimationMode(mode, [] {});
}

void LegacyAnimableParameterBackendImpl::setTimeMode(bool speedMode)
{
    m_parameter->setTimeMode(speedMode ? 1 : 0);
}

void LegacyAnimableParameterBackendImpl::setTempoMultiplier(float multiplier)
{
    m_parameter->setTempoMultiplier(multiplier);
}

void LegacyAnimableParameterBackendImpl::setSpeed(float hz)
{
    m_parameter->setFrequency(hz);
}

void LegacyAnimableParameterBackendImpl::setPhase(float phase)
{
    m_parameter->setPhase(phase);
}

void LegacyAnimableParameterBackendImpl::setInvert(bool invert)
{
    m_parameter->setInvert(invert);
}

DirectAnimableStrategy::DirectAnimableStrategy(AnimableParameterClientWrapper* parameter,
                                               std::function<void(float)> setValue)
    : LegacyAnimableParameterBackendImpl(parameter)
    , m_setValue(std::move(setValue))
{
}

void DirectAnimableStrategy::setValue(float value)
{
    // Calling an empty std::function throws std::bad_function_call, so without a setter the value
    // goes to the wrapper.
    if (m_setValue)
        m_setValue(value);
    else
        LegacyAnimableParameterBackendImpl::setValue(value);
}

} // namespace OV2
