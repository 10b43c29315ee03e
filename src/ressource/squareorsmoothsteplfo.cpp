/*
 * Gives a square wave or a cosine ramp from the same phase.
 */
#include "src/ressource/squareorsmoothsteplfo.h"

#include <cmath>

namespace OV2 {

void SquareOrSmoothstepLFO::setSmooth(bool on)
{
    // A repeated call must not scale the frequency a second time.
    if (on == m_smooth)
        return;
    setFrequency(on ? frequency() * 2.0f : frequency() * 0.5f);
    m_smooth = on;
}

float SquareOrSmoothstepLFO::wave() const
{
    if (!m_smooth)
        return phase() < 0.5f ? centre() + amplitude() : centre() - amplitude();
    return static_cast<float>(double(centre()) - double(amplitude()) * std::cos(M_PI * double(phase())));
}

} // namespace OV2
