#pragma once

// A square wave, or with smooth on a cosine ramp c - a cos(pi p) at twice the
// frequency (so one smooth ramp spans what was one square half cycle).

#include "src/ressource/lfo.h"

namespace OV2 {

class SquareOrSmoothstepLFO : public LFO
{
public:
    using LFO::LFO;
    // Switching doubles (to smooth) or halves (to square) the frequency.
    void setSmooth(bool on);
    bool smooth() const { return m_smooth; }
    float wave() const override;

private:
    bool m_smooth = false;
};

} // namespace OV2
