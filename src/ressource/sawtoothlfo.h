#pragma once

// A rising ("Saw Up") or falling ("Saw Down") ramp over each cycle.

#include "src/ressource/lfo.h"

namespace OV2 {

class SawtoothLFO : public LFO
{
public:
    SawtoothLFO(float frequency, float a, float b, bool rising);
    float wave() const override;
    bool rising() const { return m_rising; }

private:
    bool m_rising = true;
};

} // namespace OV2
