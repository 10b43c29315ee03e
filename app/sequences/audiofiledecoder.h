#pragma once

// Decodes a sound file (WAV, FLAC, MP3 and whatever else FFmpeg reads) to
// interleaved stereo 32-bit floats at the rate asked for (44100 Hz unless
// said otherwise: the audio engine asks for its device's rate).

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

    // Opens the file, resampled to rate: false with a message in error
    // when it has no decodable sound.
    bool open(const QString& path, QString* error, int rate = SampleRate);
    // The rate of the decoded frames.
    int sampleRate() const { return m_rate; }
    // The expected length in frames at sampleRate() (0 when the file does
    // not say).
    long long estimatedFrames() const { return m_estimatedFrames; }
    // Decodes from the current place to the end of the file (or until the
    // sink says stop) into sink; false when no sound came out.
    bool decode(const Sink& sink, QString* error);
    // Moves the decoding to the frame (at sampleRate()): the next decode's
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
    int m_rate = SampleRate;
};

} // namespace OV2
