#pragma once

// A video's sound played through the audio engine's mixer. The player's
// worker writes interleaved stereo at the player's rate; the sink resamples
// it to the mixer's rate into a ring of about three seconds, which the
// playback thread drains while the picture plays. The file time of the
// sample the device is handed, carried forward by the time since the last
// device period, is the heard position that paces the picture.

#include "app/sequences/audioengine.h"
#include "src/media/audiosink.h"

#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

struct SwrContext;

namespace OV2 {

class MixerAudioSink : public AudioSink, public AudioMixerInput
{
public:
    // Mixer frames the sink holds.
    static constexpr long long RingFrames = 1 << 17;

    // The engine the sinks play into, shared by them: closing it detaches
    // every sink, so sinks that outlive the engine (a player being torn down
    // on the render thread) play nowhere rather than into freed memory.
    class Mixer
    {
    public:
        explicit Mixer(AudioEngine* engine) : m_engine(engine) {}
        void close();
        // The engine's rate (waits for its device's opening); the rate
        // asked of devices once the engine is closed.
        int sampleRate();

    private:
        friend class MixerAudioSink;
        void attach(MixerAudioSink* sink);
        void detach(MixerAudioSink* sink);

        std::mutex m_mutex;
        AudioEngine* m_engine;
        std::vector<MixerAudioSink*> m_sinks;
    };

    explicit MixerAudioSink(std::shared_ptr<Mixer> mixer);
    ~MixerAudioSink() override;
    MixerAudioSink(const MixerAudioSink&) = delete;
    MixerAudioSink& operator=(const MixerAudioSink&) = delete;

    void write(const float* samples, int frames, double ptsMs) override;
    void flush() override;
    double heardMs() const override;
    void setPaused(bool paused) override;
    void mixInto(float* out, int frames) override;

    // Mixer frames waiting to be played.
    long long queuedFrames() const;
    // Mixer frames refused because the ring was full.
    long long droppedFrames() const;

private:
    struct Marker
    {
        long long frame = 0;
        double ptsMs = 0.0;
    };
    static constexpr std::size_t MarkerCount = 4096;

    std::shared_ptr<Mixer> m_mixer;

    // The worker's side: the resampler and its output.
    std::mutex m_writeMutex;
    SwrContext* m_resampler = nullptr;
    std::vector<float> m_converted;

    // Shared with the playback thread, under m_ringMutex: frames
    // [m_read, m_written) of the ring are waiting, frame f at f % RingFrames;
    // marker i gives the file time of frame m_markers[i].frame.
    mutable std::mutex m_ringMutex;
    std::vector<float> m_ring;
    long long m_read = 0;
    long long m_written = 0;
    long long m_dropped = 0;
    std::array<Marker, MarkerCount> m_markers{};
    std::size_t m_markerFirst = 0;
    std::size_t m_markerEnd = 0;
    bool m_paused = true;
    // What the device was last handed: file time of its first frame
    // (negative: nothing, or the ring ran dry), its length and when.
    double m_heardPts = -1.0;
    int m_heardFrames = 0;
    // The engine's rate, the sink's output rate; fixed for the sink's life.
    double m_mixerFramesPerMs = AudioEngine::SampleRate / 1000.0;
    std::chrono::steady_clock::time_point m_heardAt;
};

} // namespace OV2
