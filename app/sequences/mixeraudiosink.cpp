/*
 * Carries sound from the thread that writes it to the playback thread through a ring of frames,
 * with time stamps queued beside it. write() resamples under m_writeMutex and takes m_ringMutex
 * only to store the result, so resampling never holds up mixInto(); flush() takes the two in the
 * same order. The frame and marker counts only grow between flushes and are reduced modulo the
 * array size on access. A separate Mixer, with its own mutex, lets either the engine or a sink go
 * first.
 */
#include "app/sequences/mixeraudiosink.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <QDebug>

#include <algorithm>

namespace OV2 {

// ---- Mixer

void MixerAudioSink::Mixer::attach(MixerAudioSink* sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // After close() a new sink joins nothing, and its detach() later finds no entry.
    if (!m_engine)
        return;
    m_engine->attachInput(sink);
    m_sinks.push_back(sink);
}

void MixerAudioSink::Mixer::detach(MixerAudioSink* sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find(m_sinks.begin(), m_sinks.end(), sink);
    if (it == m_sinks.end())
        return;
    // The mutex stays held over detachInput(), so close() cannot drop the engine in the middle.
    m_sinks.erase(it);
    if (m_engine)
        m_engine->detachInput(sink);
}

int MixerAudioSink::Mixer::sampleRate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_engine ? m_engine->sampleRate() : AudioEngine::SampleRate;
}

void MixerAudioSink::Mixer::close()
{
    // Must run while the engine still exists, since it calls into it.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_engine)
        for (MixerAudioSink* sink : m_sinks)
            m_engine->detachInput(sink);
    m_sinks.clear();
    m_engine = nullptr;
}

// ---- MixerAudioSink

MixerAudioSink::MixerAudioSink(std::shared_ptr<Mixer> mixer)
    : m_mixer(std::move(mixer)), m_ring(std::size_t(RingFrames) * Channels, 0.0f)
{
    static_assert(AudioEngine::Channels == AudioSink::Channels, "the mixer and the sinks are stereo");
    const int mixerRate = m_mixer ? m_mixer->sampleRate() : AudioEngine::SampleRate;
    m_mixerFramesPerMs = mixerRate / 1000.0;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&m_resampler, &stereo, AV_SAMPLE_FMT_FLT, mixerRate, &stereo,
                            AV_SAMPLE_FMT_FLT, AudioSink::SampleRate, 0, nullptr)
            < 0
        || swr_init(m_resampler) < 0) {
        qWarning().noquote() << "Video sound cannot be resampled for the audio engine; videos play silent";
        // Leaves m_resampler null, which write() and flush() test.
        swr_free(&m_resampler);
    }
    // Comes last: from here on mixInto() may be called, and it needs the ring and the rate set
    // above.
    if (m_mixer)
        m_mixer->attach(this);
}

MixerAudioSink::~MixerAudioSink()
{
    // Returns once the playback thread no longer mixes this sink.
    if (m_mixer)
        m_mixer->detach(this);
    swr_free(&m_resampler);
}

void MixerAudioSink::write(const float* samples, int frames, double ptsMs)
{
    if (!samples || frames <= 0)
        return;
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    if (!m_resampler)
        return;
    // Samples the resampler holds from the last write come out first.
    const double heldMs = double(swr_get_delay(m_resampler, AudioSink::SampleRate)) * 1000.0 / AudioSink::SampleRate;
    // An upper bound that includes the held samples; m_converted grows to it and never shrinks.
    const int capacity = swr_get_out_samples(m_resampler, frames);
    if (capacity <= 0)
        return;
    if (m_converted.size() < std::size_t(capacity) * Channels)
        m_converted.resize(std::size_t(capacity) * Channels);
    uint8_t* out = reinterpret_cast<uint8_t*>(m_converted.data());
    const uint8_t* in = reinterpret_cast<const uint8_t*>(samples);
    const int produced = swr_convert(m_resampler, &out, capacity, &in, frames);
    if (produced <= 0)
        return;

    std::lock_guard<std::mutex> lock(m_ringMutex);
    // With 131000 frames written and 1000 read, 130000 wait and 1072 fit; of 1500 produced, the
    // last 428 are dropped and nothing waiting is overwritten.
    const long long room = RingFrames - (m_written - m_read);
    const long long take = std::min<long long>(room, produced);
    if (take < produced) {
        // flush() leaves m_dropped alone, so this is logged once in a sink's life.
        if (m_dropped == 0)
            qDebug() << "Video sound is written faster than it plays; the excess is dropped";
        m_dropped += produced - take;
    }
    if (take <= 0)
        return;
    if (m_markerEnd - m_markerFirst == MarkerCount)
        ++m_markerFirst; // the oldest time stamp goes; frames still follow the one before
    // The block's first frame is older than ptsMs by what was held: 1000 ms with 5 ms held is
    // stamped 995 ms.
    m_markers[m_markerEnd % MarkerCount] = Marker{m_written, ptsMs - heldMs};
    ++m_markerEnd;
    for (long long i = 0; i < take; ++i) {
        float* slot = m_ring.data() + ((m_written + i) % RingFrames) * Channels;
        slot[0] = m_converted[std::size_t(i) * Channels];
        slot[1] = m_converted[std::size_t(i) * Channels + 1];
    }
    m_written += take;
}

void MixerAudioSink::flush()
{
    std::lock_guard<std::mutex> writeLock(m_writeMutex);
    if (m_resampler)
        swr_init(m_resampler); // drops what it holds
    std::lock_guard<std::mutex> lock(m_ringMutex);
    m_read = m_written = 0;
    // Markers refer to the old frame counts, so they go when those restart at 0.
    m_markerFirst = m_markerEnd = 0;
    m_heardPts = -1.0;
    m_heardFrames = 0;
}

void MixerAudioSink::setPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    m_paused = paused;
    m_heardFrames = 0; // the heard position stands still meanwhile
}

double MixerAudioSink::heardMs() const
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    if (m_heardPts < 0.0)
        return -1.0;
    // Within the period the device plays, the sound moves on at real speed.
    const double since = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_heardAt).count();
    // The advance ends with the period: 480 frames at 48 per ms allow 10 ms at most, however late
    // the next mixInto() is.
    return m_heardPts + std::clamp(since, 0.0, m_heardFrames / m_mixerFramesPerMs);
}

void MixerAudioSink::mixInto(float* out, int frames)
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    // A pause leaves m_heardPts as it is, unlike a dry ring, so heardMs() still answers.
    if (m_paused || frames <= 0)
        return;
    const long long take = std::min<long long>(m_written - m_read, frames);
    if (take <= 0) {
        // Dry: the device no longer tells where the file is.
        m_heardPts = -1.0;
        m_heardFrames = 0;
        return;
    }
    // Moves on to the last marker at or before m_read, and keeps at least one to count from.
    while (m_markerEnd - m_markerFirst > 1 && m_markers[(m_markerFirst + 1) % MarkerCount].frame <= m_read)
        ++m_markerFirst;
    const Marker& marker = m_markers[m_markerFirst % MarkerCount];
    // A marker of 200 ms at frame 4800, read at 5280 with 48 frames per ms, gives 210 ms.
    m_heardPts = marker.ptsMs + double(m_read - marker.frame) / m_mixerFramesPerMs;
    m_heardFrames = int(take);
    m_heardAt = std::chrono::steady_clock::now();
    for (long long i = 0; i < take; ++i) {
        const float* slot = m_ring.data() + ((m_read + i) % RingFrames) * Channels;
        // Adds to what the buffer already holds; frames beyond take are left untouched.
        out[i * 2] += slot[0];
        out[i * 2 + 1] += slot[1];
    }
    m_read += take;
}

long long MixerAudioSink::queuedFrames() const
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_written - m_read;
}

long long MixerAudioSink::droppedFrames() const
{
    std::lock_guard<std::mutex> lock(m_ringMutex);
    return m_dropped;
}

} // namespace OV2
