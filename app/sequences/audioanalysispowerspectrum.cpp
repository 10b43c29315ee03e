/*
 * Collects mono samples in a ring, transforms at most one 1024-sample window per step and keeps a
 * falling peak of each bin's power. process() cuts the input into steps for processOnce(), which
 * does the rest. The bins are atomic, so getPowerForBin() may run beside process(); clear() also
 * fills plain arrays and must not.
 */
#include "app/sequences/audioanalysispowerspectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace OV2 {

AudioAnalysisPowerSpectrum::AudioAnalysisPowerSpectrum(QObject* parent) : QObject(parent)
{
    for (auto& bin : m_bins)
        bin.store(0.0f, std::memory_order_relaxed);
    m_fft.init(WindowSize);
    clear();
    for (int i = 0; i < WindowSize; ++i)
        m_window[size_t(i)] = float(0.5 * (1.0 - std::cos(2.0 * M_PI * double(i) / double(WindowSize - 1))));
}

void AudioAnalysisPowerSpectrum::clear()
{
    m_ring.fill(0.0f);
    m_input.fill(0.0f);
    m_re.fill(0.0f);
    m_im.fill(0.0f);
    for (auto& bin : m_bins)
        bin.store(0.0f, std::memory_order_relaxed);
    emit powerSpectrumChanged();
}

float AudioAnalysisPowerSpectrum::getPowerForBin(uint index) const
{
    if (index >= uint(BinCount))
        return 0.0f;
    return m_bins[index].load(std::memory_order_relaxed);
}

void AudioAnalysisPowerSpectrum::process(const float* samples, int count)
{
    // A block longer than the ring is taken in ring-sized steps.
    while (count > 0) {
        const int n = std::min(count, RingSize);
        processOnce(samples, n);
        samples += n;
        count -= n;
    }
}

void AudioAnalysisPowerSpectrum::processOnce(const float* samples, int n)
{
    const int a = m_writeIndex;
    const int space = RingSize - a;
    if (n <= space) {
        std::memcpy(m_ring.data() + a, samples, sizeof(float) * size_t(n));
    } else {
        std::memcpy(m_ring.data() + a, samples, sizeof(float) * size_t(space));
        std::memcpy(m_ring.data(), samples + space, sizeof(float) * size_t(n - space));
    }

    int window = -1; // ring start; -2 for the wrapped window
    if (n == space)
        window = 0;
    else if (space > 512 && n <= space && space - n <= 512)
        window = 512;
    else if (space > 1024 && n <= space && space - n <= 1024)
        window = 1024;
    else if (n > space)
        window = -2;

    m_writeIndex = (a + n) % RingSize;

    // Counts samples, not calls: in blocks of 512 the countdown goes 1764, 1252, 740, 228, then
    // 228 - 512 + 1764 = 1480 with m_publish set. Carrying the overshoot over keeps the average
    // period.
    if (m_publishCountdown > unsigned(n)) {
        m_publishCountdown -= unsigned(n);
    } else {
        const long next = long(m_publishCountdown) - long(n) + long(PublishPeriod);
        m_publishCountdown = unsigned(std::max(next, 0L));
        m_publish = true;
    }

    // No transform for this block: the bins stay as they are, and a pending m_publish waits for
    // the next transform.
    if (window == -1)
        return;
    if (window == -2) {
        std::memcpy(m_input.data(), m_ring.data() + 1536, sizeof(float) * 512);
        std::memcpy(m_input.data() + 512, m_ring.data(), sizeof(float) * 512);
    } else {
        std::memcpy(m_input.data(), m_ring.data() + window, sizeof(float) * WindowSize);
    }
    m_lastWindow = window;
    ++m_transforms;
    // The window is applied to the copy; the ring keeps the raw samples, which overlapping windows
    // use again.
    for (int i = 0; i < WindowSize; ++i)
        m_input[size_t(i)] *= m_window[size_t(i)];
    m_fft.fft(m_input.data(), m_re.data(), m_im.data());
    // This is 1 / (512 * 512), so a magnitude of 512 gives a power of 1.0.
    constexpr float scale = 1.0f / 262144.0f; // 2^-18
    for (int k = 0; k < BinCount; ++k) {
        const float p = (m_re[size_t(k)] * m_re[size_t(k)] + m_im[size_t(k)] * m_im[size_t(k)]) * scale;
        const float current = m_bins[size_t(k)].load(std::memory_order_relaxed);
        // A higher power is taken at once; otherwise the bin falls to 0.7 of itself per transform,
        // as in 0.5, 0.35, 0.245 during silence.
        const float next = p > current ? p : std::max(p, std::max(0.0f, current * FallOff));
        m_bins[size_t(k)].store(next, std::memory_order_relaxed);
    }
    if (m_publish) {
        m_publish = false;
        emit powerSpectrumChanged();
    }
}

} // namespace OV2
