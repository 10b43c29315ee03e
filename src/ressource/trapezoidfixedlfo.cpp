/*
 * Builds one rise and hold, mirrored about the centre for the second half.
 */
#include "src/ressource/trapezoidfixedlfo.h"

#include <cmath>

namespace OV2 {

float TrapezoidFixedLFO::wave() const
{
    const float p = phase();
    const float q = 2.0f * p - std::floor(2.0f * p);
    // At p = 0.125, q is 0.25 and r is 0.
    const float r = q >= 0.5f ? 1.0f : 4.0f * q - 1.0f;
    return p < 0.5f ? centre() + amplitude() * r : centre() - amplitude() * r;
}

} // namespace OV2
