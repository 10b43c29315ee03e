#pragma once

// Synthetic sound for the audio tests: sines as mono floats, WAV files
// written here, FLAC and MP3 made from them with the ffmpeg program when it
// is on PATH.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace OV2::test {

inline std::vector<float> sine(double hz, int frames, float amplitude = 1.0f, int rate = 44100, long long offset = 0)
{
    std::vector<float> out(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[std::size_t(i)] = amplitude * float(std::sin(2.0 * M_PI * hz * double(offset + i) / double(rate)));
    return out;
}

// A 16-bit stereo PCM WAV of `frames` frames, frame f holding
// frameSamples(f) = (left, right); `extra` bytes of padding after the data
// make a file of an exact size. Written in slices, so a long file never sits
// whole in memory.
template <class FrameSamples>
bool writeStereoWav(const QString& path, long long frames, int rate, int extra, FrameSamples frameSamples)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::uint32_t dataBytes = std::uint32_t(frames * 4);
    auto u32 = [&](std::uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    file.write("RIFF", 4);
    u32(36 + dataBytes + std::uint32_t(extra));
    file.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(2);
    u32(std::uint32_t(rate));
    u32(std::uint32_t(rate * 4));
    u16(4);
    u16(16);
    file.write("data", 4);
    u32(dataBytes);
    std::vector<std::int16_t> chunk;
    const long long step = 65536;
    for (long long start = 0; start < frames; start += step) {
        const long long n = std::min(step, frames - start);
        chunk.resize(std::size_t(n) * 2);
        for (long long i = 0; i < n; ++i) {
            const std::pair<std::int16_t, std::int16_t> lr = frameSamples(start + i);
            chunk[std::size_t(i) * 2] = lr.first;
            chunk[std::size_t(i) * 2 + 1] = lr.second;
        }
        file.write(reinterpret_cast<const char*>(chunk.data()), qint64(chunk.size() * 2));
    }
    if (extra > 0)
        file.write(QByteArray(extra, '\0'));
    return true;
}

// A sine at `hz` on both channels.
inline bool writeWav(const QString& path, long long frames, double hz = 440.0, int extra = 0, int rate = 44100)
{
    return writeStereoWav(path, frames, rate, extra, [&](long long f) {
        const auto s = std::int16_t(std::lround(16000.0 * std::sin(2.0 * M_PI * hz * double(f) / rate)));
        return std::make_pair(s, s);
    });
}

// The left sample of frame f in rampWav: never 0, and unique over 20000
// frames, so a test can tell which frame it hears and silence apart.
inline std::int16_t rampSample(long long frame)
{
    return std::int16_t(1000 + frame % 20000);
}

// Left channel rampSample(f), right channel its negation.
inline bool writeRampWav(const QString& path, long long frames, int rate = 44100)
{
    return writeStereoWav(path, frames, rate, 0, [](long long f) {
        return std::make_pair(rampSample(f), std::int16_t(-rampSample(f)));
    });
}

inline bool hasFfmpeg()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

// Converts with the ffmpeg program; false when it is not there or fails.
inline bool convertWith(const QString& from, const QString& to)
{
    if (!hasFfmpeg())
        return false;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-y"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                                       QStringLiteral("-i"), from, to});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0
           && QFile::exists(to);
}

} // namespace OV2::test
