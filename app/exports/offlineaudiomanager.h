#pragma once

// Mixes sound files on a virtual clock instead of playing them: the video
// export writes the sound track of the whole timeline with it, then replays
// the same mix chunk by chunk, one chunk per video frame, into the audio
// analysis, so that audio-reactive content reacts as it would on playback.
//
// The clock counts whole chunks of 1/chunksPerSecond s. Chunk k ends at
// frame floor((k + 1) * 44100 / chunksPerSecond), computed in 64-bit
// integers, so the chunks of a 30 fps export give 1470 frames each and the
// sound never drifts from the picture, however long the export.
//
// Audio everywhere: interleaved stereo 32-bit float at 44100 Hz, sums
// clamped to -1..1. Not thread-safe: one thread at a time uses it.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace OV2 {

class AudioFileDecoder;

struct OfflineAudioSource
{
    QString path;
    std::unique_ptr<AudioFileDecoder> decoder;
    // Virtual time at which the file starts to sound, ms.
    std::int64_t startMs = 0;
    // How much of the file's beginning is dropped before it is mixed, ms.
    double skipMs = 0.0;
    double skippedMs = 0.0;
    bool ended = false;
    bool open = false;
    bool decodedAny = false;
    // Decoded frames not mixed yet (the decoder hands out whole packets).
    std::vector<float> pending;
    std::size_t pendingOffset = 0;

    OfflineAudioSource();
    ~OfflineAudioSource();
    OfflineAudioSource(OfflineAudioSource&&) noexcept;
    OfflineAudioSource& operator=(OfflineAudioSource&&) noexcept;
};

class OfflineAudioManager
{
public:
    static constexpr int SampleRate = 44100;
    static constexpr int Channels = 2;

    explicit OfflineAudioManager(int chunksPerSecond = 30);
    ~OfflineAudioManager();
    OfflineAudioManager(const OfflineAudioManager&) = delete;
    OfflineAudioManager& operator=(const OfflineAudioManager&) = delete;

    int chunksPerSecond() const { return m_chunksPerSecond; }

    // Nothing for an empty path or a missing file; a file that cannot be
    // decoded is logged and stays in the list, closed. The same file added
    // twice sounds twice.
    void addSource(const QString& path, std::int64_t startMs, double skipMs = 0.0);
    // Whether at least one source is open.
    bool hasSources() const;
    const std::vector<OfflineAudioSource>& sources() const { return m_sources; }

    // Back to time 0: every source opens again from the start of its file.
    void rewind();
    // The next chunk. A source sounds from the first chunk that ends at or
    // after its start, from the beginning of its file.
    std::vector<float> mixNext();
    // Mixes the next chunk, folds it to mono ((left + right) / 2) and hands
    // it to analysis.
    void feedAudioAnalysis(const std::function<void(const float* mono, int frames)>& analysis);
    // Writes ceil(totalMs / chunk) chunks from the start as a float WAV
    // file, then rewinds. false (logged) when the file cannot be written.
    bool encodeToFile(const QString& path, std::int64_t totalMs);

    std::int64_t chunksMixed() const { return m_chunks; }
    std::uint64_t framesProduced() const { return m_framesProduced; }
    // The end of the last mixed chunk, ms.
    double elapsedMs() const { return double(m_chunks) * 1000.0 / m_chunksPerSecond; }
    // Frames from the start to the end of chunk `chunks`.
    std::uint64_t framesAtChunk(std::int64_t chunks) const;

private:
    void openSource(OfflineAudioSource& source);
    // Up to n frames of the source into out (2n floats, zeroed by the
    // caller); a short read marks the source ended.
    void decodeNext(OfflineAudioSource& source, float* out, std::int64_t n);

    int m_chunksPerSecond;
    std::vector<OfflineAudioSource> m_sources;
    std::int64_t m_chunks = 0;
    std::uint64_t m_framesProduced = 0;
};

} // namespace OV2
