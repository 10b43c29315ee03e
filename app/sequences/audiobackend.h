#pragma once

// The audio devices: the capture devices the analysis listens to and the
// playback device the engine mixes into. RtAudio drives real devices; where
// there is none, the null playback device consumes samples at real speed on
// a thread of its own, so playback timing holds on a machine without a
// sound card.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace OV2 {

class AudioStream
{
public:
    virtual ~AudioStream() = default;
    virtual bool start() = 0;
    // Returns once the callback has returned for the last time.
    virtual void stop() = 0;
    virtual bool isNullDevice() const { return false; }
    // The rate the device runs at: the one asked for when the device takes
    // it, else the device's own (a JACK server runs at its server's rate).
    virtual int sampleRate() const = 0;
};

class AudioBackend
{
public:
    // The device thread's callback: frames interleaved floats to fill (out)
    // or read (in); the other pointer is null.
    using Callback = std::function<void(float* out, const float* in, int frames)>;

    virtual ~AudioBackend() = default;
    virtual QStringList captureDeviceNames() = 0;
    // Null with a message naming the device and the reason when it cannot
    // be opened; a playback opening with no device at all leaves the
    // message empty. rate is the rate wished for; the stream's sampleRate()
    // says the one it runs at.
    virtual std::unique_ptr<AudioStream> openCapture(const QString& name, int channels, int rate, int period,
                                                     Callback callback, QString* error) = 0;
    virtual std::unique_ptr<AudioStream> openPlayback(int channels, int rate, int period, Callback callback,
                                                      QString* error) = 0;

    // RtAudio over the system's default API; the environment variable
    // ORVANE_AUDIO_BACKEND=null gives the null backend instead. Null when
    // RtAudio cannot start.
    static std::unique_ptr<AudioBackend> createDefault();
    // No capture devices; playback on the null device.
    static std::unique_ptr<AudioBackend> createNull();
    // A playback device that consumes period frames every period at rate.
    static std::unique_ptr<AudioStream> createNullPlayback(int channels, int rate, int period, Callback callback);

    // The rate to open a device at: wanted when the device takes it, else
    // its preferred rate, else the first it lists (0: none, wanted kept).
    static int chooseRate(int wanted, unsigned preferred, const std::vector<unsigned>& supported);
};

} // namespace OV2
