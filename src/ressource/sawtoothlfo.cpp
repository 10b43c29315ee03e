/*
 * Turns the phase into a linear ramp around the centre.
 */
#include "src/ressource/sawtoothlfo.h"

namespace OV2 {

SawtoothLFO::SawtoothLFO(float frequency, float a, float b, bool rising)
    : LFO(frequency, a, b), m_rising(rising)
{
}

float SawtoothLFO::wave() const
{
    const float p = phase();
    // At phase 0.25, rising gives centre - 0.5 * amplitude, falling centre + 0.5 * amplitude.
    return centre() + amplitude() * (m_rising ? 2.0f * p - 1.0f : 1.0f - 2.0f * p);
}

} // namespace OV2
