/*
 * Computes the scaled value afresh on each call, so a changed range applies at the next read.
 */
#include "src/ressource/rangedfloatressource.h"

namespace OV2 {

RangedFloatRessource::RangedFloatRessource(float minimum, float maximum)
    : m_minimum(minimum), m_maximum(maximum)
{
}

AnyValue RangedFloatRessource::value() const
{
    // Reversed ends invert the scale: from 10 to 0, a normalised 0.25 gives 7.5.
    return AnyValue(m_minimum + (m_maximum - m_minimum) * normalizedValue());
}

} // namespace OV2
