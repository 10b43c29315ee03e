#pragma once

// Applies every edit at once, on the calling thread, to a client wrapper,
// without undo (a group's opacity).

#include "src/ressource/animableparameterbackendimpl.h"

#include <functional>

namespace OV2 {

class AnimableParameterClientWrapper;

class LegacyAnimableParameterBackendImpl : public AnimableParameterBackendImpl
{
public:
    // The wrapper outlives the strategy.
    explicit LegacyAnimableParameterBackendImpl(AnimableParameterClientWrapper* parameter);

    AnimableParameterClientWrapper* parameter() const { return m_parameter; }

    void setValue(float value) override;
    void setLeftValue(float value) override;
    void setRightValue(float value) override;
    // For a wrapper that is neither float nor colour the mode stays.
    void setAnimationMode(int mode) override;
    void setTimeMode(bool speedMode) override;
    void setTempoMultiplier(float multiplier) override;
    void setSpeed(float hz) override;
    void setPhase(float phase) override;
    void setInvert(bool invert) override;

private:
    AnimableParameterClientWrapper* m_parameter;
};

// The former name, for the callers that hand their own fixed-value setter.
class DirectAnimableStrategy : public LegacyAnimableParameterBackendImpl
{
public:
    DirectAnimableStrategy(AnimableParameterClientWrapper* parameter, std::function<void(float)> setValue);
    void setValue(float value) override;

private:
    std::function<void(float)> m_setValue;
};

} // namespace OV2
