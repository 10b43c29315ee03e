#pragma once

// Second-order Butterworth low-pass and high-pass sections for mono float
// samples (transposed direct form II). Re-initialising a running filter
// changes its coefficients and keeps its state, so a moving cutoff does not
// click.

namespace OV2 {

class AudioBiquadFilter
{
public:
    enum class Type { LowPass, HighPass };

    static constexpr double ButterworthQ = 0.707107;

    // False, and the filter unchanged, for a cutoff outside (0, rate / 2) or
    // a rate that is not positive.
    bool init(Type type, double cutoffHz, double sampleRate = 44100.0, double q = ButterworthQ);
    bool reinit(double cutoffHz);

    // in and out may be the same buffer.
    void process(const float* in, float* out, int count);
    void reset();

    Type type() const { return m_type; }
    double cutoff() const { return m_cutoff; }

private:
    bool compute(Type type, double cutoffHz, double sampleRate, double q);

    Type m_type = Type::LowPass;
    double m_cutoff = 0.0;
    double m_rate = 44100.0;
    double m_q = ButterworthQ;
    float m_b0 = 1.0f, m_b1 = 0.0f, m_b2 = 0.0f, m_a1 = 0.0f, m_a2 = 0.0f;
    float m_z1 = 0.0f, m_z2 = 0.0f;
};

} // namespace OV2
