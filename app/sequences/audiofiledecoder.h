#pragma once

// Decodes a sound file (WAV, FLAC, MP3 and whatever else FFmpeg reads) to
// interleaved stereo 32-bit floats at 44100 Hz.

#include <QString>

#include <functional>

namespace OV2 {

class AudioFileDecoder
{
public:
    static constexpr int SampleRate = 44100;
    static constexpr int Channels = 2;

    // Receives each decoded piece; false stops the decoding.
    using Sink = std::function<bool(const float* interleaved, int frames)>;

    // Opens the file: false with a message in error when it has no
    // decodable sound.
    bool open(const QString& path, QString* error);
    // The expected length in frames at 44100 Hz (0 when the file does not
    // say).
    long long estimatedFrames() const { return m_estimatedFrames; }
    // Decodes from the current place to the end of the file (or until the
    // sink says stop) into sink; false when no sound came out.
    bool decode(const Sink& sink, QString* error);
    // Moves the decoding to the frame (at 44100 Hz): the next decode's
    // first frame is that one, as near as the file's timestamps allow.
    bool seek(long long frame);

    AudioFileDecoder() = default;
    ~AudioFileDecoder();
    AudioFileDecoder(const AudioFileDecoder&) = delete;
    AudioFileDecoder& operator=(const AudioFileDecoder&) = delete;

private:
    struct Private;
    Private* d = nullptr;
    long long m_estimatedFrames = 0;
};

} // namespace OV2
