/*
 * Picks the envelope's stage from the time elapsed in the cycle and returns its level, scaled to
 * twice the amplitude.
 */
#include "src/ressource/cyclicenveloppe.h"

#include <algorithm>

namespace OV2 {

namespace {

float clamp01(float x)
{
    return std::min(1.0f, std::max(0.0f, x));
}

} // namespace

float CyclicEnveloppe::wave() const
{
    if (!(frequency() > 0.0f))
        return 0.0f;
    const float h = 2.0f * amplitude();
    const float t = phase() * 1000.0f / frequency();
    const float a = m_attack, d = m_decay, s = m_sustain, r = m_release, l = m_sustainLevel;
    if (t < a)
        return h * clamp01(t / a);
    if (t < a + d) {
        // A zero-length stage fails its range test, so d is not zero here. With the defaults, t =
        // 50 gives x = 0.5 and 0.975 h.
        const float x = clamp01((t - a) / d);
        return h * (x * l + (1.0f - x));
    }
    if (t < a + d + s)
        return h * l;
    if (t < a + d + s + r) {
        const float x = clamp01((t - a - d - s) / r);
        return h * (1.0f - x) * l;
    }
    return 0.0f;
}

} // namespace OV2
