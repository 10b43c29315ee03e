#pragma once

// The amplitudes behind the timeline's waveform strip. The timeline's audio
// file is decoded on a worker thread into absolute amplitudes (0..255) at
// 32768 samples a second; a second worker reduces the samples of a window
// of the timeline (twice the visible span, starting at the view's left
// edge, so that scrolling by up to one view needs nothing new) to 4096
// texels, each the largest amplitude of its span. The render side only
// takes the finished texels and shifts them by the view's offset in the
// window.
//
// The workers never read the view's item: the render side hands its values
// over with setView, and the workers read that copy under the window lock.
// Starts and restarts come from one thread (the render side's).

#include <QObject>
#include <QString>
#include <QThread>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace OV2 {

class TimelineWaveformData
{
public:
    static constexpr int sampleRate = 32768;
    static constexpr float samplesPerMs = 32.768f;
    static constexpr int texelCount = 4096;
    static constexpr int chunkFrames = 512;
    using Texels = std::array<std::uint8_t, texelCount>;

    // The time range the texels cover; invalid while the ms ends are < 0.
    struct Window
    {
        float startMs = -1;
        float endMs = -1;
        std::int64_t startSample = -1;
        std::int64_t endSample = -1;
        bool isValid() const { return startMs >= 0 && endMs >= 0; }
    };

    TimelineWaveformData();
    // Interrupts a decoding and waits for both workers.
    ~TimelineWaveformData();
    TimelineWaveformData(const TimelineWaveformData&) = delete;
    TimelineWaveformData& operator=(const TimelineWaveformData&) = delete;

    // Runs on a worker whenever new texels are ready (the render side then
    // redraws); may be empty.
    void setTexelsChanged(std::function<void()> changed);

    // ---- from the render side

    // The visible range, in timeline ms; starts a window computation when
    // the view left the window and no worker runs.
    void setView(float startMs, float endMs);
    // The timeline's duration (sizes the amplitude buffer) and where the
    // audio's first sample lies on it.
    void setTimelineDuration(float ms);
    void setAudioStart(float ms);
    // Decodes the file anew (an empty or missing path: a flat waveform),
    // interrupting a decoding under way between two chunks.
    void setAudioFile(const QString& path);
    // Forgets the window and computes it again when no worker runs.
    void forceTextureUpdate();
    // The texels when they changed since the last call (then true).
    bool takeTexels(Texels& out);
    // Where the view's left edge lies in the window, 0..1; keeps the last
    // value while the view is outside.
    float textureOffset();

    // ---- state, for the render side and the tests

    Window window() const;
    std::size_t amplitudeCount() const;
    // The bytes the amplitude buffer holds, filled or not.
    std::size_t amplitudeBytesHeld() const;
    std::vector<std::uint8_t> amplitudes() const;
    Texels texels() const;
    bool isBusy() const;
    // The amplitude of one unsigned 8-bit sample (silence is near 128).
    static std::uint8_t amplitudeOf(std::uint8_t sample) { return std::uint8_t(std::abs(2 * int(sample) - 255)); }

    // ---- the workers' bodies (public for the tests, which run them in place)

    // Decodes path into the amplitude buffer; interrupted tells it to stop.
    void decode(const QString& path, const std::function<bool()>& interrupted);
    // Computes the window for the current view unless the view is inside
    // it; false when nothing was computed.
    bool updateTexture();
    // Texels first..last from timeline sample position p0, split across
    // threads when the span is long.
    void updateTexels(std::int64_t p0, int first, int last);
    // How many threads share the texels of a span of samples (at least 1,
    // at most one per texel and per core, 8 at most).
    static int texelThreads(std::int64_t samples, int texels);

private:
    void startTextureWorker();
    void notifyChanged();

    mutable std::mutex m_dataMutex;
    std::vector<std::uint8_t> m_amplitudes;
    Texels m_texels {};
    bool m_texelsDirty = false;

    mutable std::mutex m_windowMutex;
    Window m_window;
    float m_viewStart = 0;
    float m_viewEnd = 0;
    float m_textureOffset = 0;
    std::atomic<float> m_audioStart {0};
    std::atomic<float> m_duration {0};
    QString m_path;

    // Lives on the thread that made this object: the end of a decoding is
    // handled there.
    QObject m_context;
    std::function<void()> m_changed;
    std::unique_ptr<QThread> m_dataWorker;
    std::unique_ptr<QThread> m_textureWorker;
};

} // namespace OV2
