#pragma once

// A ressource whose value is a function of time: the sample clock brings it
// up to date once per rendered frame and pushes its value.

#include "src/ressource/ressource.h"

namespace OV2 {

class SampleClock;

class SampledRessource : public virtual Ressource
{
public:
    SampledRessource() = default;
    // Leaves its clock, so a deleted ressource is never sampled again.
    ~SampledRessource() override;

    virtual void sample() = 0;

    SampleClock* clock() const { return m_clock; }

private:
    friend class SampleClock;
    SampleClock* m_clock = nullptr;
};

} // namespace OV2
