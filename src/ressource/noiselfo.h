#pragma once

// Smooth noise: linear interpolation in a fixed table of 512 values, so the
// same phase always gives the same value. The frequency is stored divided by
// 256: one pass over the table lasts 256 / f seconds.

#include "src/ressource/lfo.h"

namespace OV2 {

class NoiseLFO : public LFO
{
public:
    NoiseLFO(float frequency, float a, float b);
    void setFrequency(float hz) override;
    float wave() const override;

    static constexpr int TableSize = 512;
    static const float* table();
};

} // namespace OV2
