#pragma once

// The program's one audio output: a playback device (or the null device
// when there is none) and the mixer that plays the sounds of the sequences
// and the timeline into it. Its playback callback also hands the mixed
// output, down-mixed to mono, to the audio analysis when the analysis
// listens to the engine. The callback allocates nothing and takes only
// locks that other threads hold for a pointer swap.

#include "app/singletoncontroller.h"
#include "app/sequences/audiobackend.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace OV2 {

class AudioAnalysis;

// One sound of the mixer: interleaved stereo frames at 44100 Hz. The
// frames below `available` are final; the mixer plays from `cursor`.
class AudioSound
{
public:
    AudioSound() = default;
    ~AudioSound();
    AudioSound(const AudioSound&) = delete;
    AudioSound& operator=(const AudioSound&) = delete;

    // The whole file, decoded now (streamed false), or decoded on a thread
    // of its own while it may already play (streamed true). False with a
    // message when the file has no decodable sound.
    bool load(const QString& path, bool streamed, QString* error);

    long long lengthFrames() const;
    bool isDecodingDone() const { return m_done.load(std::memory_order_acquire); }
    bool isStreamed() const { return m_streamed; }

    void start() { m_playing.store(true); }
    void stop() { m_playing.store(false); }
    bool isPlaying() const { return m_playing.load(); }
    void seekToFrame(long long frame) { m_cursor.store(frame < 0 ? 0 : frame); }
    long long cursorFrame() const { return m_cursor.load(); }

    // Mixer thread: adds up to frames frames at the cursor to out.
    void mixInto(float* out, int frames);

private:
    std::vector<float> m_samples;
    std::atomic<long long> m_available{0};
    std::atomic<long long> m_length{0};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_playing{false};
    std::atomic<long long> m_cursor{0};
    std::atomic<bool> m_abort{false};
    bool m_streamed = false;
    std::thread m_decoder;
};

class AudioEngine : public SingletonController<AudioEngine>
{
    Q_OBJECT
public:
    static constexpr int SampleRate = 44100;
    static constexpr int Channels = 2;
    static constexpr int Period = 512;
    static constexpr int AnalysisBufferSize = 2048;

    // The default backend: RtAudio, the null device where RtAudio has no
    // playback device.
    AudioEngine();
    explicit AudioEngine(std::unique_ptr<AudioBackend> backend);
    ~AudioEngine() override;

    // Device enumeration and capture for the analysis; null when the
    // backend failed to start.
    AudioBackend* backend() const { return m_backend.get(); }
    bool hasMixer() const { return m_mixerReady; }
    bool usesNullDevice() const { return m_nullDevice; }

    // Cleared by the video export while it feeds the analysis itself.
    std::atomic<bool> analysisFeedEnabled{true};

    // The main window's closing flag, mirrored for the playback thread.
    void setClosing(bool closing) { m_closing.store(closing); }
    // The analysis that listens to the output; it sets itself and clears
    // itself before it goes (the call returns once no feed uses it).
    void setAnalysis(AudioAnalysis* analysis);

    // The mixer's sounds: attach once loaded, detach before deleting (the
    // detach returns once the callback no longer uses the sound).
    void attach(AudioSound* sound);
    void detach(AudioSound* sound);

    // Playback thread: mixes frames into out (interleaved stereo).
    void onPlaybackFrames(float* out, int frames);
    // Down-mixes to mono in slices of at most 2048 frames and feeds each.
    void feedAnalysis(const float* stereo, int frames);
    long long renderedFrames() const { return m_rendered.load(); }

    static void showInitFailure();

private:
    void start();

    std::unique_ptr<AudioBackend> m_backend;
    std::unique_ptr<AudioStream> m_device;
    bool m_mixerReady = false;
    bool m_nullDevice = false;
    std::atomic<bool> m_closing{false};
    std::mutex m_soundsMutex;
    std::vector<AudioSound*> m_sounds;
    std::mutex m_analysisMutex;
    AudioAnalysis* m_analysis = nullptr;
    std::atomic<long long> m_rendered{0};
    std::array<float, AnalysisBufferSize> m_mono{};
};

} // namespace OV2
