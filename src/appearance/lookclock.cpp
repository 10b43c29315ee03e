#include "src/appearance/lookclock.h"

#include "src/core/glshadereffect.h"

#include <cmath>

namespace OV2 {

// The renderer publishes its clock once per frame (ticked, or advanced by
// the export's fixed step, or reset to 0): a speed pushed by a ressource
// between two frames continues its phase from that frame's time, not from
// the time of the last edit made in the window.
double renderClockTime()
{
    return double(GLShaderEffect::frameClock().time);
}

void setRenderClockTime(double milliseconds)
{
    GLShaderEffect::FrameClock clock = GLShaderEffect::frameClock();
    clock.time = float(milliseconds);
    GLShaderEffect::setFrameClock(clock);
}

float continuedPhase(double oldScaledSpeed, double newScaledSpeed, double t, double oldOffset)
{
    return float(std::fmod((oldScaledSpeed - newScaledSpeed) * t + oldOffset, 1.0));
}

} // namespace OV2
