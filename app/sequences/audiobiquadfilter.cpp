/*
 * Turns a cutoff, a sample rate and a Q into the five coefficients of a low-pass or high-pass
 * section and runs samples through it. init() stores the type, rate and Q that reinit() uses again
 * with a new cutoff. process() carries two state values from one buffer to the next, so
 * consecutive buffers filter as one signal.
 */
#include "app/sequences/audiobiquadfilter.h"

#include <cmath>

namespace OV2 {

bool AudioBiquadFilter::compute(Type type, double cutoffHz, double sampleRate, double q)
{
    // The tests are written as negations so that a NaN fails them too. At 44100 Hz a cutoff of
    // 22050 is already refused.
    if (!(sampleRate > 0.0) || !(cutoffHz > 0.0) || !(cutoffHz < sampleRate / 2.0) || !(q > 0.0))
        return false;
    const double w = 2.0 * M_PI * cutoffHz / sampleRate;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    double b0, b1, b2;
    if (type == Type::LowPass) {
        b0 = (1.0 - cw) / 2.0;
        b1 = 1.0 - cw;
        b2 = b0;
    } else {
        b0 = (1.0 + cw) / 2.0;
        b1 = -(1.0 + cw);
        b2 = b0;
    }
    // Dividing by a0 saves process() that division. For a low-pass at 11025 Hz and 44100 Hz, cw is
    // 0 and a0 about 1.707, giving b0 0.293, b1 0.586 and a2 0.172.
    m_b0 = float(b0 / a0);
    m_b1 = float(b1 / a0);
    m_b2 = float(b2 / a0);
    m_a1 = float(-2.0 * cw / a0);
    m_a2 = float((1.0 - alpha) / a0);
    m_type = type;
    m_cutoff = cutoffHz;
    m_rate = sampleRate;
    m_q = q;
    return true;
}

bool AudioBiquadFilter::init(Type type, double cutoffHz, double sampleRate, double q)
{
    if (!compute(type, cutoffHz, sampleRate, q))
        return false;
    // Reached only on success, so a refused init() leaves a running filter's state alone.
    reset();
    return true;
}

bool AudioBiquadFilter::reinit(double cutoffHz)
{
    return compute(m_type, cutoffHz, m_rate, m_q);
}

void AudioBiquadFilter::reset()
{
    m_z1 = 0.0f;
    m_z2 = 0.0f;
}

void AudioBiquadFilter::process(const float* in, float* out, int count)
{
    float z1 = m_z1;
    float z2 = m_z2;
    for (int i = 0; i < count; ++i) {
        const float x = in[i];
        const float y = m_b0 * x + z1;
        // z1 needs the z2 of the previous sample, so it is updated first.
        z1 = m_b1 * x - m_a1 * y + z2;
        z2 = m_b2 * x - m_a2 * y;
        out[i] = y;
    }
    // A silent input leaves the state decaying through denormals, which are
    // slow and keep a band from ever falling to exactly 0.
    constexpr float tiny = 1e-20f;
    m_z1 = std::fabs(z1) < tiny ? 0.0f : z1;
    m_z2 = std::fabs(z2) < tiny ? 0.0f : z2;
}

} // namespace OV2
