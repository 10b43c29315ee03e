/*
 * Runs audio callbacks on real devices through RtAudio, or on a pacing thread where there is no
 * device. A backend's open call hands the caller's callback to a stream, and between start() and
 * stop() that callback runs on the device's or the pacing thread. RtBackend keeps no RtAudio
 * object between calls: a listing makes one and drops it, while a successful opening moves it into
 * the stream, which owns it from then on.
 */
#include "app/sequences/audiobackend.h"

#include <RtAudio.h>

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace OV2 {

namespace {

// The thread gives the callback the same buffer each period and drops what was written there.
// m_mutex guards m_running for as long as that thread lives.
class NullPlayback : public AudioStream
{
public:
    // A rate, period or channel count that is not positive becomes 44100 Hz, 512 frames or 2
    // channels, so run() never divides by zero and the buffer is never empty. With these fallbacks
    // it holds 512 * 2 = 1024 floats.
    NullPlayback(int channels, int rate, int period, AudioBackend::Callback callback)
        : m_rate(rate > 0 ? rate : 44100)
        , m_period(period > 0 ? period : 512)
        , m_buffer(std::size_t(m_period) * std::size_t(channels > 0 ? channels : 2), 0.0f)
        , m_callback(std::move(callback))
    {
    }
    // The thread uses the members, so it must end before they go; destroying a std::thread that is
    // still joinable would also end the program.
    ~NullPlayback() override { stop(); }

    bool start() override
    {
        // A second start while the thread exists changes nothing. stop() leaves the thread
        // unjoinable, so the stream can be started again afterwards.
        if (m_thread.joinable())
            return true;
        // Set before the thread is made: run() tests it first and would return at once if it were
        // still false.
        m_running = true;
        m_thread = std::thread([this] { run(); });
        return true;
    }
    void stop() override
    {
        {
            // Changed under the mutex, or run() could test the old value, miss the notification
            // and sleep until its deadline.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_running = false;
        }
        // The pacing wait ends at once: a stop does not wait out a period.
        m_wake.notify_all();
        // The join is what holds stop() back until the last callback has returned. A second
        // stop(), or one without a start, finds nothing to join.
        if (m_thread.joinable())
            m_thread.join();
    }
    bool isNullDevice() const override { return true; }
    int sampleRate() const override { return m_rate; }

private:
    void run()
    {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        long long consumed = 0;
        std::unique_lock<std::mutex> lock(m_mutex);
        while (m_running) {
            // The callback runs unlocked, so stop() can clear m_running while a long callback is
            // still at work.
            lock.unlock();
            m_callback(m_buffer.data(), nullptr, m_period);
            // At 44100 Hz and 512 frames, three periods bring consumed to 1536 and the deadline to
            // 34829 microseconds after the start; three rounded waits of 11609 would give 34827.
            // After a late callback the next wait is shorter, so the average speed holds.
            consumed += m_period;
            lock.lock();
            // Deadlines from the start, so rounding never accumulates.
            m_wake.wait_until(lock, start + std::chrono::microseconds(consumed * 1000000LL / m_rate),
                              [this] { return !m_running; });
        }
    }

    int m_rate;
    int m_period;
    std::vector<float> m_buffer;
    AudioBackend::Callback m_callback;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_running = false;
    std::thread m_thread;
};

// Owns the RtAudio object of one opened device. open() gives RtAudio this object's address, so the
// stream has to stay where it was made; the backend holds it by unique_ptr.
class RtStream : public AudioStream
{
public:
    RtStream(std::unique_ptr<RtAudio> audio, AudioBackend::Callback callback, int channels, bool input)
        : m_audio(std::move(audio)), m_callback(std::move(callback)), m_channels(channels), m_input(input)
    {
    }
    // Members die in reverse order, m_callback before m_audio, so the stream is closed here while
    // the callback still exists. An exception leaving a destructor would end the program, hence
    // the empty handlers.
    ~RtStream() override
    {
        stop();
        try {
            if (m_audio->isStreamOpen())
                m_audio->closeStream();
        } catch (const RtAudioError&) {
        }
    }
    int sampleRate() const override { return m_rate; }
    bool open(unsigned device, const QString& name, int rate, int period, QString* error)
    {
        m_rate = rate;
        RtAudio::StreamParameters parameters;
        parameters.deviceId = device;
        parameters.nChannels = unsigned(m_channels);
        // RtAudio may change this to a period the device accepts. The result is not kept, because
        // onFrames passes on the count it is given with each call.
        unsigned frames = unsigned(period);
        try {
            m_audio->openStream(m_input ? nullptr : &parameters, m_input ? &parameters : nullptr, RTAUDIO_FLOAT32,
                                unsigned(rate), &frames, &RtStream::onFrames, this);
        } catch (const RtAudioError& e) {
            if (error)
                *error = QStringLiteral("the device \"%1\" cannot be opened at %2 Hz: %3")
                             .arg(name, QString::number(rate), QString::fromStdString(e.getMessage()));
            return false;
        }
        return true;
    }
    bool start() override
    {
        try {
            m_audio->startStream();
        } catch (const RtAudioError& e) {
            qWarning().noquote() << "Audio device :" << QString::fromStdString(e.getMessage());
            return false;
        }
        return true;
    }
    void stop() override
    {
        try {
            // The test lets stop() be called on a stream that never started or has already
            // stopped, as happens when the destructor calls it again.
            if (m_audio->isStreamRunning())
                m_audio->stopStream();
        } catch (const RtAudioError&) {
        }
    }

private:
    // RtAudio takes a plain function pointer, so this is static and finds its stream through user.
    // Returning 0 keeps the stream running.
    static int onFrames(void* out, void* in, unsigned frames, double, RtAudioStreamStatus, void* user)
    {
        auto* self = static_cast<RtStream*>(user);
        self->m_callback(static_cast<float*>(out), static_cast<const float*>(in), int(frames));
        return 0;
    }

    std::unique_ptr<RtAudio> m_audio;
    AudioBackend::Callback m_callback;
    int m_channels;
    bool m_input;
    int m_rate = 0;
};

// The device library lists devices through process-wide state (its
// PulseAudio layer points every listing's callbacks at one main loop of the
// whole process), so two threads listing or opening devices at once can
// quit each other's loop, which PulseAudio ends with an abort. Every making
// of a device library object, listing and opening holds this lock: the audio
// analysis lists its capture devices on a thread of its own while the audio
// engine opens its playback on another. A leaf: nothing else is taken under
// it, and the streams' callbacks never take it.
std::mutex& deviceLibraryMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The caller must hold deviceLibraryMutex(). It is not taken here because the callers already hold
// it and a std::mutex cannot be locked twice by one thread. Returns null, with the reason logged,
// when RtAudio throws.
std::unique_ptr<RtAudio> makeRtAudio()
{
    try {
        auto audio = std::make_unique<RtAudio>();
        audio->showWarnings(false);
        return audio;
    } catch (const RtAudioError& e) {
        qWarning().noquote() << "Audio devices unavailable :" << QString::fromStdString(e.getMessage());
        return nullptr;
    }
}

class RtBackend : public AudioBackend
{
public:
    QStringList captureDeviceNames() override
    {
        const std::lock_guard<std::mutex> lock(deviceLibraryMutex());
        QStringList names;
        auto audio = makeRtAudio();
        if (!audio)
            return names;
        const unsigned count = audio->getDeviceCount();
        for (unsigned i = 0; i < count; ++i) {
            // The try sits inside the loop, so a device that throws is left out and the rest are
            // still listed.
            try {
                const RtAudio::DeviceInfo info = audio->getDeviceInfo(i);
                if (info.probed && info.inputChannels > 0)
                    names << QString::fromStdString(info.name);
            } catch (const RtAudioError&) {
            }
        }
        return names;
    }
    std::unique_ptr<AudioStream> openCapture(const QString& name, int channels, int rate, int period,
                                             Callback callback, QString* error) override
    {
        const std::lock_guard<std::mutex> lock(deviceLibraryMutex());
        auto audio = makeRtAudio();
        if (!audio)
            return nullptr;
        const unsigned count = audio->getDeviceCount();
        for (unsigned i = 0; i < count; ++i) {
            RtAudio::DeviceInfo info;
            try {
                info = audio->getDeviceInfo(i);
            } catch (const RtAudioError&) {
                continue;
            }
            // The index i belongs to this listing only, so the device is found again by its name.
            // When two devices share a name, the first one that can capture is taken.
            if (!info.probed || info.inputChannels == 0 || QString::fromStdString(info.name) != name)
                continue;
            const int chosen = chooseRate(rate, info.preferredSampleRate, info.sampleRates);
            // audio is moved away inside the loop, which works because both ways on from here
            // return and the loop never reads it again.
            auto stream = std::make_unique<RtStream>(std::move(audio), std::move(callback), channels, true);
            if (!stream->open(i, name, chosen, period, error))
                return nullptr;
            return stream;
        }
        if (error)
            *error = QStringLiteral("no capture device named %1").arg(name);
        return nullptr;
    }
    std::unique_ptr<AudioStream> openPlayback(int channels, int rate, int period, Callback callback,
                                              QString* error) override
    {
        // No device at all leaves error empty: there is nothing to report.
        const std::lock_guard<std::mutex> lock(deviceLibraryMutex());
        auto audio = makeRtAudio();
        if (!audio || audio->getDeviceCount() == 0)
            return nullptr;
        const unsigned device = audio->getDefaultOutputDevice();
        int chosen = rate;
        QString name;
        try {
            const RtAudio::DeviceInfo info = audio->getDeviceInfo(device);
            name = QString::fromStdString(info.name);
            if (!info.probed || info.outputChannels < unsigned(channels)) {
                if (error)
                    *error = QStringLiteral("the device \"%1\" has no stereo output").arg(name);
                return nullptr;
            }
            chosen = chooseRate(rate, info.preferredSampleRate, info.sampleRates);
        } catch (const RtAudioError& e) {
            if (error)
                *error = QString::fromStdString(e.getMessage());
            return nullptr;
        }
        auto stream = std::make_unique<RtStream>(std::move(audio), std::move(callback), channels, false);
        if (!stream->open(device, name, chosen, period, error))
            return nullptr;
        return stream;
    }
};

class NullBackend : public AudioBackend
{
public:
    QStringList captureDeviceNames() override { return {}; }
    std::unique_ptr<AudioStream> openCapture(const QString& name, int, int, int, Callback, QString* error) override
    {
        if (error)
            *error = QStringLiteral("no capture device named %1").arg(name);
        return nullptr;
    }
    std::unique_ptr<AudioStream> openPlayback(int channels, int rate, int period, Callback callback,
                                              QString*) override
    {
        // This opening does not touch the error text, as there is no device that could refuse.
        return createNullPlayback(channels, rate, period, std::move(callback));
    }
};

} // namespace

std::unique_ptr<AudioBackend> AudioBackend::createDefault()
{
    if (qEnvironmentVariable("ORVANE_AUDIO_BACKEND") == QLatin1String("null"))
        return createNull();
    {
        // A trial object, dropped at once, tells whether RtAudio can start. The inner block keeps
        // the lock just for that trial.
        const std::lock_guard<std::mutex> lock(deviceLibraryMutex());
        if (!makeRtAudio())
            return nullptr;
    }
    return std::make_unique<RtBackend>();
}

// With 44100 wanted, a device listing 44100 and 48000 opens at 44100. One listing 48000 and 96000
// opens at its preferred 48000, or, if it names no preferred rate, at 48000 as the first in the
// list.
int AudioBackend::chooseRate(int wanted, unsigned preferred, const std::vector<unsigned>& supported)
{
    // The test for a positive value comes before the cast, which would turn -1 into a huge
    // unsigned rate.
    if (wanted > 0 && std::find(supported.begin(), supported.end(), unsigned(wanted)) != supported.end())
        return wanted;
    // An empty list means the device told nothing of its rates, so the preferred one is taken
    // unchecked.
    if (preferred > 0 && (supported.empty() || std::find(supported.begin(), supported.end(), preferred) != supported.end()))
        return int(preferred);
    if (!supported.empty())
        return int(supported.front());
    return wanted;
}

std::unique_ptr<AudioBackend> AudioBackend::createNull()
{
    return std::make_unique<NullBackend>();
}

std::unique_ptr<AudioStream> AudioBackend::createNullPlayback(int channels, int rate, int period, Callback callback)
{
    return std::make_unique<NullPlayback>(channels, rate, period, std::move(callback));
}

} // namespace OV2
