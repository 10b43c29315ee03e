#pragma once

// Writes interleaved 32-bit float samples as a WAV file (format 3, IEEE
// float, with the "fact" chunk such files carry). The file is written to a
// temporary name and takes its own name only when close() succeeds.

#include <QSaveFile>
#include <QString>

#include <cstdint>
#include <memory>

namespace OV2 {

class FloatWavWriter
{
public:
    FloatWavWriter(int sampleRate, int channels);
    ~FloatWavWriter();

    // false, with the reason in error, when the file cannot be created.
    bool open(const QString& path, QString* error);
    bool isOpen() const { return m_file != nullptr; }
    // frames of interleaved samples; false when the write fails.
    bool write(const float* interleaved, std::int64_t frames);
    // Completes the header and gives the file its name; false (nothing
    // written under the name) when any write failed.
    bool close(QString* error);
    std::int64_t framesWritten() const { return m_frames; }

private:
    bool writeHeader();

    int m_sampleRate;
    int m_channels;
    std::unique_ptr<QSaveFile> m_file;
    std::int64_t m_frames = 0;
    bool m_failed = false;
};

} // namespace OV2
