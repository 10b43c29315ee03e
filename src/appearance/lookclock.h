#pragma once

// The render clock as the looks' speed setters see it: the time in
// milliseconds of the current frame, the value of every program's "time"
// uniform (the renderer's published frame clock). Graphics Thread only.

namespace OV2 {

double renderClockTime();
void setRenderClockTime(double milliseconds);

// The phase offset that keeps time x speed + offset where it was when the
// scaled speed (speed x 0.001) changes at time t: the fractional part, with
// its argument's sign, of (old - new) x t + old offset. Computed in double
// so that a clock of hours still continues to the float's last digit.
float continuedPhase(double oldScaledSpeed, double newScaledSpeed, double t, double oldOffset);

} // namespace OV2
