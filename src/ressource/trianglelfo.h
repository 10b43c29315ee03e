#pragma once

// Rises from the minimum to the maximum in the first half cycle, falls back in
// the second.

#include "src/ressource/lfo.h"

namespace OV2 {

class TriangleLFO : public LFO
{
public:
    using LFO::LFO;
    float wave() const override;
};

} // namespace OV2
