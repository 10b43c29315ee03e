#pragma once

// c + a x sin(2 pi p).

#include "src/ressource/lfo.h"

namespace OV2 {

class SineLFO : public LFO
{
public:
    using LFO::LFO;
    float wave() const override;
};

} // namespace OV2
