#include "src/appearance/lookclock.h"

#include <cmath>

namespace OV2 {

namespace {
double s_renderClockTime = 0.0;
}

double renderClockTime()
{
    return s_renderClockTime;
}

void setRenderClockTime(double milliseconds)
{
    s_renderClockTime = milliseconds;
}

float continuedPhase(double oldScaledSpeed, double newScaledSpeed, double t, double oldOffset)
{
    return float(std::fmod((oldScaledSpeed - newScaledSpeed) * t + oldOffset, 1.0));
}

} // namespace OV2
