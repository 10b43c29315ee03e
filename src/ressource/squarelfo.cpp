/*
 * Picks one of two levels; a phase of exactly 0.5 is already low.
 */
#include "src/ressource/squarelfo.h"

namespace OV2 {

float SquareLFO::wave() const
{
    return phase() < 0.5f ? centre() + amplitude() : centre() - amplitude();
}

} // namespace OV2
