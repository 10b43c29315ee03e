/*
 * Streams float samples into a QSaveFile behind a fixed-size header. open() writes the header with
 * zero sizes to reserve its room, write() appends samples and counts frames, and close() seeks
 * back and writes the header again from the final count before committing. A failed write is
 * remembered, so close() then cancels the file instead of committing it.
 */
#include "app/exports/floatwavwriter.h"

#include <QtEndian>

#include <limits>

namespace OV2 {

namespace {

// WAV fields are little-endian whatever the host; qToLittleEndian also copes with the odd
// alignment of the offsets used here.
void put32(char* at, std::uint32_t value)
{
    qToLittleEndian(value, at);
}

void put16(char* at, std::uint16_t value)
{
    qToLittleEndian(value, at);
}

constexpr int HeaderBytes = 58;

} // namespace

FloatWavWriter::FloatWavWriter(int sampleRate, int channels) : m_sampleRate(sampleRate), m_channels(channels) {}

FloatWavWriter::~FloatWavWriter()
{
    // A writer dropped without close() leaves whatever already stood at the path untouched.
    if (m_file)
        m_file->cancelWriting();
}

bool FloatWavWriter::open(const QString& path, QString* error)
{
    m_file = std::make_unique<QSaveFile>(path);
    m_frames = 0;
    m_failed = false;
    if (!m_file->open(QIODevice::WriteOnly) || !writeHeader()) {
        if (error)
            *error = m_file->errorString();
        m_file.reset();
        return false;
    }
    return true;
}

bool FloatWavWriter::writeHeader()
{
    // RIFF, fmt (18 bytes: float formats carry the extension size), fact,
    // data; the sizes are filled in by close().
    const std::uint64_t dataBytes = std::uint64_t(m_frames) * std::uint64_t(m_channels) * 4u;
    // The size fields hold 32 bits, so the data size stops at 4294967295 - 58, and the RIFF size,
    // 50 more, still fits. For 1470 stereo frames the data takes 11760 bytes and the RIFF size is
    // 11810.
    const std::uint32_t data32 = dataBytes > std::numeric_limits<std::uint32_t>::max() - HeaderBytes
        ? std::numeric_limits<std::uint32_t>::max() - HeaderBytes
        : std::uint32_t(dataBytes);
    char h[HeaderBytes];
    memcpy(h, "RIFF", 4);
    put32(h + 4, std::uint32_t(HeaderBytes - 8) + data32);
    memcpy(h + 8, "WAVE", 4);
    memcpy(h + 12, "fmt ", 4);
    put32(h + 16, 18);
    put16(h + 20, 3);
    put16(h + 22, std::uint16_t(m_channels));
    put32(h + 24, std::uint32_t(m_sampleRate));
    put32(h + 28, std::uint32_t(m_sampleRate * m_channels * 4));
    put16(h + 32, std::uint16_t(m_channels * 4));
    put16(h + 34, 32);
    put16(h + 36, 0);
    memcpy(h + 38, "fact", 4);
    put32(h + 42, 4);
    put32(h + 46, std::uint32_t(std::min<std::int64_t>(m_frames, std::numeric_limits<std::uint32_t>::max())));
    memcpy(h + 50, "data", 4);
    put32(h + 54, data32);
    return m_file->write(h, HeaderBytes) == HeaderBytes;
}

bool FloatWavWriter::write(const float* interleaved, std::int64_t frames)
{
    if (!m_file || m_failed)
        return false;
    if (frames <= 0)
        return true;
    const qint64 bytes = qint64(frames) * m_channels * qint64(sizeof(float));
    if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        if (m_file->write(reinterpret_cast<const char*>(interleaved), bytes) != bytes) {
            // Sticky until the next open(): a gap in the samples could not be mended by later
            // writes.
            m_failed = true;
            return false;
        }
    } else {
        QByteArray swapped(int(bytes), Qt::Uninitialized);
        qToLittleEndian<float>(interleaved, frames * m_channels, swapped.data());
        if (m_file->write(swapped) != bytes) {
            m_failed = true;
            return false;
        }
    }
    // Counted after the write succeeded, since the header's sizes come from this number.
    m_frames += frames;
    return true;
}

bool FloatWavWriter::close(QString* error)
{
    if (!m_file)
        return false;
    // The header has a constant length, so rewriting it at 0 leaves the samples behind it alone.
    bool ok = !m_failed && m_file->seek(0) && writeHeader();
    if (ok)
        ok = m_file->commit();
    else
        m_file->cancelWriting();
    if (!ok && error)
        *error = m_file->errorString();
    // Dropped on success and failure alike, after the error text was read from it; another close()
    // returns false.
    m_file.reset();
    return ok;
}

} // namespace OV2
