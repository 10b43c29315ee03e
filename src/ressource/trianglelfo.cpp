/*
 * Joins two straight lines that meet at the maximum at phase 0.5.
 */
#include "src/ressource/trianglelfo.h"

namespace OV2 {

float TriangleLFO::wave() const
{
    const float p = phase();
    return centre() + amplitude() * (p < 0.5f ? 4.0f * p - 1.0f : 3.0f - 4.0f * p);
}

} // namespace OV2
