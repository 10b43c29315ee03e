#pragma once

// The program's one audio output: a playback device (or the null device
// when there is none) and the mixer that plays the sounds of the sequences
// and the timeline into it. Its playback callback also hands the mixed
// output, down-mixed to mono, to the audio analysis when the analysis
// listens to the engine. The callback allocates nothing and takes only
// locks that other threads hold for a pointer swap.

#include "src/core/base/singletoncontroller.h"
#include "app/sequences/audiobackend.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace OV2 {

class AudioAnalysis;
class AudioFileDecoder;

// One sound of the mixer: interleaved stereo frames at the rate it was
// loaded for (the engine's device rate). Either the
// whole file decoded in memory, or (streamed) a ring of StreamFrames frames
// that a decoding thread of its own keeps filled ahead of the cursor, so a
// file of any length plays in bounded memory; a seek outside the ring makes
// that thread seek the file.
class AudioSound
{
public:
    // About three seconds ahead.
    static constexpr long long StreamFrames = 1 << 17;

    AudioSound() = default;
    ~AudioSound();
    AudioSound(const AudioSound&) = delete;
    AudioSound& operator=(const AudioSound&) = delete;

    // The whole file, decoded now (streamed false), or streamed from disk
    // while it plays (streamed true), resampled to rate. False with a
    // message when the file has no decodable sound.
    bool load(const QString& path, bool streamed, QString* error, int rate);
    // The rate of the frames: lengths and cursors count frames at it.
    int sampleRate() const { return m_rate; }

    // The file's length: as the file announces it until a streamed sound
    // has reached its end once.
    long long lengthFrames() const;
    bool isDecodingDone() const { return m_done.load(std::memory_order_acquire); }
    bool isStreamed() const { return m_streamed; }
    // Frames of sound held in memory.
    long long heldFrames() const { return (long long)(m_samples.size() / 2); }
    // Streamed: frames decoded ahead of the cursor, ready to play.
    long long framesAhead() const;

    void start() { m_playing.store(true); }
    void stop() { m_playing.store(false); }
    bool isPlaying() const { return m_playing.load(); }
    void seekToFrame(long long frame);
    long long cursorFrame() const { return m_cursor.load(); }

    // Mixer thread: adds up to frames frames at the cursor to out.
    void mixInto(float* out, int frames);

private:
    void mixStreamed(float* out, int frames);
    void runStreamDecoder(std::unique_ptr<class AudioFileDecoder> decoder);

    std::vector<float> m_samples;
    std::atomic<long long> m_available{0};
    std::atomic<long long> m_length{0};
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_playing{false};
    std::atomic<long long> m_cursor{0};
    std::atomic<bool> m_abort{false};
    bool m_streamed = false;
    int m_rate = 0;
    std::thread m_decoder;

    // Streamed: the ring holds the file's frames [m_front, m_back), frame f
    // at f % StreamFrames. The mixer and the decoding thread hold the mutex
    // only to copy frames and move the bounds.
    mutable std::mutex m_ringMutex;
    std::condition_variable m_ringChanged;
    long long m_front = 0;
    long long m_back = 0;
    // The frame the decoding thread must seek to (-1: none).
    long long m_seekTo = -1;
    // The current pass of the decoder reached the file's end at m_back.
    bool m_atEnd = false;
};

// Sound that another part of the program feeds while it plays (a video's
// sound): the mixer adds it after its own sounds, on the playback thread.
class AudioMixerInput
{
public:
    virtual ~AudioMixerInput() = default;
    // Playback thread: adds up to frames stereo frames to out; allocates
    // nothing.
    virtual void mixInto(float* out, int frames) = 0;
};

class AudioEngine : public SingletonController<AudioEngine>
{
    Q_OBJECT
public:
    // The rate the playback device is asked for; a device that does not
    // take it runs at its own (sampleRate()).
    static constexpr int SampleRate = 44100;
    static constexpr int Channels = 2;
    static constexpr int Period = 512;
    static constexpr int AnalysisBufferSize = 2048;

    using BackendMaker = std::function<std::unique_ptr<AudioBackend>()>;

    // The default backend: RtAudio, the null device where RtAudio has no
    // playback device.
    AudioEngine();
    explicit AudioEngine(std::unique_ptr<AudioBackend> backend);
    // The backend is made on the device's thread: making RtAudio probes
    // the sound servers (a JACK client opening sleeps), which the making
    // thread does not wait for.
    explicit AudioEngine(BackendMaker makeBackend);
    ~AudioEngine() override;

    // Device enumeration and capture for the analysis; null when the
    // backend failed to start. Waits for the backend to be made.
    AudioBackend* backend() const;
    // The playback device opens on a thread of its own, started by the
    // constructor (the sound servers answer in tens of milliseconds); these
    // wait for its end.
    bool hasMixer() const;
    bool usesNullDevice() const;
    // Whether the playback device's opening has ended (no wait).
    bool isStarted() const;
    // The rate the mixer runs at, the device's: sounds are loaded at it.
    // Waits for the device's opening.
    int sampleRate() const;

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
    // The same for fed inputs: the detach returns once the callback no
    // longer uses the input.
    void attachInput(AudioMixerInput* input);
    void detachInput(AudioMixerInput* input);

    // Playback thread: mixes frames into out (interleaved stereo).
    void onPlaybackFrames(float* out, int frames);
    // Down-mixes to mono in slices of at most 2048 frames and feeds each.
    void feedAnalysis(const float* stereo, int frames);
    long long renderedFrames() const { return m_rendered.load(); }

    static void showInitFailure();
    // The playback device is there and refused to open: names it and why.
    static void showDeviceFailure(const QString& reason);

private:
    // The device's thread: opens and starts the playback device, the null
    // device when there is none; a failure is shown on the GUI thread.
    void start();
    void waitForStart() const;

    BackendMaker m_makeBackend;
    std::unique_ptr<AudioBackend> m_backend;
    std::promise<void> m_backendMade;
    std::shared_future<void> m_backendReady;
    std::future<void> m_starting;
    std::unique_ptr<AudioStream> m_device;
    bool m_mixerReady = false;
    bool m_nullDevice = false;
    int m_rate = SampleRate;
    std::atomic<bool> m_closing{false};
    std::mutex m_soundsMutex;
    std::vector<AudioSound*> m_sounds;
    std::vector<AudioMixerInput*> m_inputs;
    std::mutex m_analysisMutex;
    AudioAnalysis* m_analysis = nullptr;
    std::atomic<long long> m_rendered{0};
    std::array<float, AnalysisBufferSize> m_mono{};
};

} // namespace OV2
