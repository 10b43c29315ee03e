#pragma once

// Power of the analysed mono audio in 513 bins (a 1024-point Hann-windowed
// FFT at the analysed input's rate) with a falling peak hold. process() runs on the audio
// thread and allocates nothing; the bins are read from the GUI thread
// through atomics.

#include "app/sequences/audiofft.h"

#include <QObject>

#include <array>
#include <atomic>

namespace OV2 {

class AudioAnalysisPowerSpectrum : public QObject
{
    Q_OBJECT
public:
    static constexpr int RingSize = 2048;
    static constexpr int WindowSize = 1024;
    static constexpr int BinCount = WindowSize / 2 + 1;
    static constexpr unsigned PublishPeriod = 1764; // 44100 / 25
    static constexpr float FallOff = 0.7f;

    explicit AudioAnalysisPowerSpectrum(QObject* parent = nullptr);

    void clear();
    void process(const float* samples, int count);

    // Where the last transform took its 1024 samples from: the ring index of
    // its first sample, -1 before any (-2 for the wrapped window).
    int lastWindowStart() const { return m_lastWindow; }
    int transformCount() const { return m_transforms; }

public slots:
    float getPowerForBin(uint index) const;

signals:
    void powerSpectrumChanged();

private:
    void processOnce(const float* samples, int n);

    std::array<float, RingSize> m_ring{};
    int m_writeIndex = 0;
    std::array<float, WindowSize> m_window{};
    std::array<float, WindowSize> m_input{};
    std::array<float, BinCount> m_re{};
    std::array<float, BinCount> m_im{};
    std::array<std::atomic<float>, BinCount> m_bins;
    unsigned m_publishCountdown = PublishPeriod;
    bool m_publish = true;
    int m_lastWindow = -1;
    int m_transforms = 0;
    AudioFFT m_fft;
};

} // namespace OV2
