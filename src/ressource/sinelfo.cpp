/*
 * Evaluates the sine at the current phase: 0.25 gives centre plus amplitude.
 */
#include "src/ressource/sinelfo.h"

#include <cmath>

namespace OV2 {

float SineLFO::wave() const
{
    return centre() + amplitude() * std::sin(2.0f * float(M_PI) * phase());
}

} // namespace OV2
