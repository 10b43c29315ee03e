#pragma once

// The maximum for the first half cycle, the minimum for the second.

#include "src/ressource/lfo.h"

namespace OV2 {

class SquareLFO : public LFO
{
public:
    using LFO::LFO;
    float wave() const override;
};

} // namespace OV2
