#pragma once

// Rises during the first quarter, holds the maximum, falls during the third
// quarter, holds the minimum.

#include "src/ressource/lfo.h"

namespace OV2 {

class TrapezoidFixedLFO : public LFO
{
public:
    using LFO::LFO;
    float wave() const override;
};

} // namespace OV2
