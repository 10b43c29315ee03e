/*
 * Mixes the sources into chunks whose lengths follow from a running chunk count. mixNext()
 * advances that clock and asks decodeNext() for each sounding source's samples; what a decoder
 * gives beyond the chunk waits in the source's own buffer. feedAudioAnalysis() and encodeToFile()
 * both draw on mixNext() and so move the same clock, which is why encodeToFile() rewinds before
 * and after its run. Rewinding reopens the files instead of seeking in them.
 */
#include "app/exports/offlineaudiomanager.h"

#include "app/exports/floatwavwriter.h"
#include "app/sequences/audiofiledecoder.h"

#include <QDebug>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace OV2 {

// Defaulted here, where AudioFileDecoder is a complete type, as destroying the unique_ptr to it
// requires.
OfflineAudioSource::OfflineAudioSource() = default;
OfflineAudioSource::~OfflineAudioSource() = default;
OfflineAudioSource::OfflineAudioSource(OfflineAudioSource&&) noexcept = default;
OfflineAudioSource& OfflineAudioSource::operator=(OfflineAudioSource&&) noexcept = default;

// At least 1, because the rate is a divisor in the clock's arithmetic.
OfflineAudioManager::OfflineAudioManager(int chunksPerSecond) : m_chunksPerSecond(std::max(1, chunksPerSecond)) {}

OfflineAudioManager::~OfflineAudioManager() = default;

void OfflineAudioManager::addSource(const QString& path, std::int64_t startMs, double skipMs)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    OfflineAudioSource source;
    source.path = path;
    source.startMs = startMs;
    source.skipMs = skipMs;
    openSource(source);
    m_sources.push_back(std::move(source));
}

// Resets all playback state but keeps path, start and skip, so it serves both a new source and a
// rewind. A source that failed to open is tried again on the next rewind.
void OfflineAudioManager::openSource(OfflineAudioSource& source)
{
    source.decoder = std::make_unique<AudioFileDecoder>();
    source.open = false;
    source.ended = false;
    source.skippedMs = 0.0;
    source.decodedAny = false;
    source.pending.clear();
    source.pendingOffset = 0;
    QString error;
    if (!source.decoder->open(source.path, &error)) {
        qWarning().noquote() << QStringLiteral("Could not addSource to OfflineAudioManager from file : %1 (%2)")
                                    .arg(source.path, error);
        source.decoder.reset();
        return;
    }
    source.open = true;
}

bool OfflineAudioManager::hasSources() const
{
    // A source that has played to its end still counts, as ending does not clear open.
    return std::any_of(m_sources.begin(), m_sources.end(), [](const OfflineAudioSource& s) { return s.open; });
}

void OfflineAudioManager::rewind()
{
    m_chunks = 0;
    m_framesProduced = 0;
    for (OfflineAudioSource& source : m_sources)
        openSource(source);
}

std::uint64_t OfflineAudioManager::framesAtChunk(std::int64_t chunks) const
{
    // Multiplied before dividing, so rounding never adds up: at 24 chunks a second the first chunk
    // ends at frame 1837 and the second at 3675, giving 1837 and then 1838 frames.
    return std::uint64_t(chunks) * std::uint64_t(SampleRate) / std::uint64_t(m_chunksPerSecond);
}

void OfflineAudioManager::decodeNext(OfflineAudioSource& source, float* out, std::int64_t n)
{
    const std::size_t wanted = std::size_t(n) * Channels;
    auto available = [&] { return source.pending.size() - source.pendingOffset; };
    if (available() < wanted && source.decoder) {
        // Whole decoded pieces are kept; what this chunk does not take waits
        // for the next one.
        if (source.pendingOffset > 0) {
            // Samples already mixed are removed before more are appended, or the buffer would grow
            // with the length of the file.
            source.pending.erase(source.pending.begin(),
                                 source.pending.begin() + std::ptrdiff_t(source.pendingOffset));
            source.pendingOffset = 0;
        }
        QString error;
        bool gotAny = false;
        source.decoder->decode(
            [&](const float* interleaved, int frames) {
                gotAny = true;
                source.pending.insert(source.pending.end(), interleaved,
                                      interleaved + std::size_t(frames) * Channels);
                // Asks for more while the chunk is short; the size alone tells, since
                // pendingOffset is 0 whenever decoding starts.
                return source.pending.size() < wanted;
            },
            &error);
        // The end of the file also answers with nothing: only a file that
        // never gave a frame is reported.
        if (gotAny)
            source.decodedAny = true;
        else if (!source.decodedAny && !error.isEmpty())
            qWarning().noquote() << QStringLiteral("OfflineAudioManager : failed to decode audio for file %1 : %2")
                                        .arg(source.path, error);
    }
    const std::size_t take = std::min(wanted, available());
    std::memcpy(out, source.pending.data() + source.pendingOffset, take * sizeof(float));
    source.pendingOffset += take;
    // Final until the source is reopened: mixNext() skips ended sources. The rest of out keeps the
    // caller's zeros, so the last chunk fades into silence without stale samples.
    if (take < wanted)
        source.ended = true;
}

// The clock moves even when nothing sounds, and the chunk is then silence. At 30 chunks a second,
// a source starting at 100 ms is first heard when m_chunks is 3, as 3 * 1000 equals 100 * 30.
std::vector<float> OfflineAudioManager::mixNext()
{
    ++m_chunks;
    const std::uint64_t target = framesAtChunk(m_chunks);
    const std::int64_t n = std::int64_t(target - m_framesProduced);
    m_framesProduced = target;
    const double chunkMs = 1000.0 / m_chunksPerSecond;
    std::vector<float> output(std::size_t(n) * Channels, 0.0f);
    std::vector<float> decoded;
    for (OfflineAudioSource& source : m_sources) {
        // Heard from the first chunk whose end, m_chunks * 1000 / rate ms,
        // is at or after the start; compared in integers.
        if (!source.open || source.ended || m_chunks * 1000 < source.startMs * m_chunksPerSecond)
            continue;
        decoded.assign(output.size(), 0.0f);
        decodeNext(source, decoded.data(), n);
        // Skipped audio is decoded and thrown away in whole chunks while the clock runs on, so it
        // leaves silence and does not pull the rest forward. A skip of 50 ms at 30 chunks a second
        // drops two chunks, about 66.7 ms.
        if (source.skippedMs < source.skipMs) {
            source.skippedMs += chunkMs;
            continue;
        }
        // Clamped after each source, so the order counts once a sum overflows: 0.8, 0.8 and -0.8
        // give 1.0 and then 0.2, not 0.8.
        for (std::size_t i = 0; i < output.size(); ++i)
            output[i] = std::clamp(output[i] + decoded[i], -1.0f, 1.0f);
    }
    return output;
}

void OfflineAudioManager::feedAudioAnalysis(const std::function<void(const float*, int)>& analysis)
{
    const std::vector<float> stereo = mixNext();
    const std::size_t frames = stereo.size() / Channels;
    std::vector<float> mono(frames);
    for (std::size_t i = 0; i < frames; ++i)
        mono[i] = (stereo[2 * i] + stereo[2 * i + 1]) * 0.5f;
    // Without a callback the chunk is still consumed, which keeps the clock in step with the
    // caller's frames.
    if (analysis)
        analysis(mono.data(), int(frames));
}

bool OfflineAudioManager::encodeToFile(const QString& path, std::int64_t totalMs)
{
    FloatWavWriter writer(SampleRate, Channels);
    QString error;
    if (!writer.open(path, &error)) {
        qWarning().noquote() << QStringLiteral("OfflineAudioManager : failed to init encoder to file %1 : %2")
                                    .arg(path, error);
        return false;
    }
    // Whatever was mixed before, the file starts at time 0; a failed open above returns with the
    // clock unmoved.
    rewind();
    // ceil(total / chunk) chunks: a last partial chunk is written whole.
    const std::int64_t chunks = (std::max<std::int64_t>(totalMs, 0) * m_chunksPerSecond + 999) / 1000;
    bool reported = false;
    for (std::int64_t k = 0; k < chunks; ++k) {
        const std::vector<float> chunk = mixNext();
        // Logged once; the loop runs on, the writer refuses every later chunk, and close() then
        // returns false.
        if (!writer.write(chunk.data(), std::int64_t(chunk.size() / Channels)) && !reported) {
            reported = true;
            qWarning().noquote() << QStringLiteral("OfflineAudioManager : failed to encode data chunk into file %1")
                                        .arg(path);
        }
    }
    const bool closed = writer.close(&error);
    if (!closed)
        qWarning().noquote() << QStringLiteral("OfflineAudioManager : failed to write file %1 : %2").arg(path, error);
    rewind();
    return closed;
}

} // namespace OV2
