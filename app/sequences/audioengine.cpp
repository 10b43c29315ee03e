/*
 * Mixes sounds into the playback device's buffer and passes a mono copy of the mix to the audio
 * analysis. An AudioSound is either decoded whole by load() or streamed, when a thread of its own
 * fills a ring that the mixer empties. The device's callback enters at onPlaybackFrames(), which
 * adds up the attached sounds and inputs under one mutex and then feeds the analysis under
 * another. The engine opens its backend and device on a separate thread, so accessors that need
 * the result wait for it.
 */
#include "app/sequences/audioengine.h"

#include "app/usermessages.h"
#include "app/Help/ov_helperfunction.h"
#include "app/Help/ov_orvane.h"
#include "app/sequences/audioanalysis.h"
#include "app/sequences/audiofiledecoder.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace OV2 {

// ---- AudioSound

AudioSound::~AudioSound()
{
    {
        // The flag is set under the ring's mutex, or the decoding thread could test it, miss the
        // notification and wait forever, and the join below with it.
        std::lock_guard<std::mutex> guard(m_ringMutex);
        m_abort.store(true);
    }
    m_ringChanged.notify_all();
    if (m_decoder.joinable())
        m_decoder.join();
}

// For a streamed sound this is the decoder's estimate until a pass has reached the end of the
// file; isDecodingDone() tells which.
long long AudioSound::lengthFrames() const
{
    return m_length.load(std::memory_order_acquire);
}

// How many decoded frames lie ready after the cursor. With a ring from 1000 to 9000 and the cursor
// at 3000 that is 6000; a cursor outside the ring gives 0.
long long AudioSound::framesAhead() const
{
    if (!m_streamed)
        return std::max(0LL, m_available.load() - m_cursor.load());
    std::lock_guard<std::mutex> guard(m_ringMutex);
    const long long cursor = m_cursor.load();
    return cursor >= m_front && cursor <= m_back ? m_back - cursor : 0;
}

void AudioSound::seekToFrame(long long frame)
{
    frame = std::max(0LL, frame);
    if (!m_streamed) {
        m_cursor.store(frame);
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_ringMutex);
        m_cursor.store(frame);
        if (frame < m_front || frame > m_back) {
            // Not in the ring: the decoding thread goes there now, so the
            // sound is ready when it plays.
            m_seekTo = frame;
            // An empty ring at the new position holds the cursor, so the mixer plays silence there
            // and asks for no seek of its own. m_atEnd has to go as well, or the mixer would take
            // the empty ring for the end of the sound and stop it.
            m_front = m_back = frame;
            m_atEnd = false;
        } else {
            // The frames wanted are already decoded. In a ring from 500 to 9000 a seek to 4000
            // drops the first 3500 and keeps 5000 ready.
            m_front = frame;
        }
    }
    m_ringChanged.notify_all();
}

// Call it before the sound is attached: it replaces m_samples without a lock. A streamed sound
// returns as soon as its thread runs, a whole one after the last frame is decoded.
bool AudioSound::load(const QString& path, bool streamed, QString* error, int rate)
{
    auto decoder = std::make_unique<AudioFileDecoder>();
    if (!decoder->open(path, error, rate))
        return false;
    m_rate = decoder->sampleRate();
    m_streamed = streamed;
    if (!streamed) {
        std::vector<float> samples;
        // One second of slack covers an estimate that is a little short. For 441000 frames at
        // 44100 Hz it reserves (441000 + 44100) * 2 = 970200 floats.
        if (decoder->estimatedFrames() > 0)
            samples.reserve(std::size_t(decoder->estimatedFrames() + m_rate) * 2);
        const bool ok = decoder->decode(
            [&samples](const float* data, int frames) {
                samples.insert(samples.end(), data, data + std::size_t(frames) * 2);
                return true;
            },
            error);
        if (!ok)
            return false;
        m_samples.swap(samples);
        const long long frames = (long long)(m_samples.size() / 2);
        m_length.store(frames, std::memory_order_release);
        // Stored after the samples are in place; the mixer's acquire load of this count is what
        // lets it read them.
        m_available.store(frames, std::memory_order_release);
        m_done.store(true, std::memory_order_release);
        return true;
    }
    // The ring is made once; the mixer never allocates.
    m_samples.assign(std::size_t(StreamFrames) * 2, 0.0f);
    m_length.store(std::max(0LL, decoder->estimatedFrames()), std::memory_order_release);
    m_decoder = std::thread([this, d = std::move(decoder)]() mutable { runStreamDecoder(std::move(d)); });
    return true;
}

// The decoding thread's body. m_front and m_back are frame positions in the file, not indexes into
// the ring; a position modulo the capacity gives its slot. The thread outlives the end of the
// file, since a later seek may need it again.
void AudioSound::runStreamDecoder(std::unique_ptr<AudioFileDecoder> decoder)
{
    const long long capacity = StreamFrames;
    long long passStart = 0;
    for (;;) {
        // One pass: from m_back (where the last seek put it) to the end.
        decoder->decode(
            [&](const float* data, int frames) {
                while (frames > 0) {
                    std::unique_lock<std::mutex> lock(m_ringMutex);
                    m_ringChanged.wait(lock, [&] {
                        return m_abort.load() || m_seekTo >= 0 || m_back - m_front < capacity;
                    });
                    // Tested before each copy, so data of the old position never lands in a ring
                    // that a seek has moved. Returning false ends the pass, and the code after
                    // decode() finds out why.
                    if (m_abort.load() || m_seekTo >= 0)
                        return false;
                    const long long room = capacity - (m_back - m_front);
                    long long take = std::min<long long>(frames, room);
                    // Up to the ring's end, then the rest on the next turn.
                    const long long at = m_back % capacity;
                    // Were the capacity 1000, 300 frames arriving with m_back at 2900 would go as
                    // 100 frames to slot 900 and then 200 to slot 0.
                    take = std::min(take, capacity - at);
                    std::memcpy(m_samples.data() + at * 2, data, sizeof(float) * std::size_t(take) * 2);
                    m_back += take;
                    data += take * 2;
                    frames -= int(take);
                }
                return true;
            },
            nullptr);
        std::unique_lock<std::mutex> lock(m_ringMutex);
        if (m_abort.load())
            return;
        if (m_seekTo < 0) {
            // The end of the file: now its true length is known.
            m_atEnd = true;
            // A pass that began past the end tells nothing of the length.
            if (!m_done.load() && (passStart == 0 || m_back > passStart)) {
                // m_back counts from the start of the file, so a pass from 90000 that delivers
                // 10000 frames still gives a length of 100000.
                m_length.store(m_back, std::memory_order_release);
                m_done.store(true, std::memory_order_release);
            }
            m_ringChanged.wait(lock, [&] { return m_abort.load() || m_seekTo >= 0; });
            if (m_abort.load())
                return;
        }
        const long long target = m_seekTo;
        // The request is cleared under the lock before the decoder moves. A seek that arrives
        // during decoder->seek() sets it again and cuts the next pass short.
        m_seekTo = -1;
        m_front = m_back = target;
        m_atEnd = false;
        passStart = target;
        // The decoder seeks unlocked, so the mixer need not wait for the file.
        lock.unlock();
        decoder->seek(target);
    }
}

// Runs on the device's thread and adds to what out already holds. When the decoder falls behind,
// fewer frames are added and the rest stays as it was; the cursor advances only by what was
// played, so nothing is skipped.
void AudioSound::mixStreamed(float* out, int frames)
{
    long long take = 0;
    bool ended = false;
    {
        std::lock_guard<std::mutex> guard(m_ringMutex);
        const long long cursor = m_cursor.load();
        if (cursor < m_front || cursor > m_back) {
            // Outside the ring: the decoding thread seeks; silence meanwhile.
            if (m_seekTo != cursor) {
                // Asked for once per position: the next periods find the cursor inside the emptied
                // ring and do not restart the seek.
                m_seekTo = cursor;
                m_front = m_back = cursor;
                m_atEnd = false;
            }
        } else {
            take = std::min<long long>(m_back - cursor, frames);
            const long long capacity = StreamFrames;
            for (long long i = 0; i < take; ++i) {
                const float* in = m_samples.data() + ((cursor + i) % capacity) * 2;
                out[i * 2] += in[0];
                out[i * 2 + 1] += in[1];
            }
            // Played frames make room.
            m_front = cursor + take;
            m_cursor.store(cursor + take);
            // An empty ring alone is no end, as the decoder may just be late; m_atEnd must say
            // that nothing more comes.
            ended = m_atEnd && cursor + take >= m_back;
        }
    }
    m_ringChanged.notify_all();
    if (ended)
        m_playing.store(false);
}

void AudioSound::mixInto(float* out, int frames)
{
    if (!m_playing.load())
        return;
    if (m_streamed) {
        mixStreamed(out, frames);
        return;
    }
    long long cursor = m_cursor.load();
    const long long available = m_available.load(std::memory_order_acquire);
    // With the cursor at 43900 of 44100 frames and a period of 512, take is 200 and the sound
    // stops below. A cursor past the end gives a negative difference, clamped to 0.
    const long long take = std::clamp<long long>(available - cursor, 0, frames);
    const float* in = m_samples.data() + cursor * 2;
    for (long long i = 0; i < take * 2; ++i)
        out[i] += in[i];
    // A seek made meanwhile wins over the advance.
    m_cursor.compare_exchange_strong(cursor, cursor + take);
    if (isDecodingDone() && cursor + take >= lengthFrames())
        m_playing.store(false);
}

// ---- AudioEngine

AudioEngine::AudioEngine() : AudioEngine(BackendMaker(&AudioBackend::createDefault)) {}

// A std::function must be copyable and a unique_ptr is not, so the backend travels in a shared
// holder. The maker can give it away once.
AudioEngine::AudioEngine(std::unique_ptr<AudioBackend> backend)
    : AudioEngine(BackendMaker([held = std::make_shared<std::unique_ptr<AudioBackend>>(std::move(backend))] {
          return std::move(*held);
      }))
{
}

AudioEngine::AudioEngine(BackendMaker makeBackend)
    : m_makeBackend(std::move(makeBackend)), m_backendReady(m_backendMade.get_future().share())
{
    // Room made beforehand keeps attach() from allocating, up to this count, while it holds the
    // mutex the mixer needs.
    m_sounds.reserve(256);
    m_inputs.reserve(64);
    m_starting = std::async(std::launch::async, [this] { start(); });
    markAsInitialized();
}

void AudioEngine::waitForStart() const
{
    if (m_starting.valid())
        m_starting.wait();
}

// Asks without blocking: a wait of zero seconds only reads whether start() has returned.
bool AudioEngine::isStarted() const
{
    return !m_starting.valid() || m_starting.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Waits for the backend alone, not for the playback device, so a caller can use it while start()
// is still opening that device. May return null.
AudioBackend* AudioEngine::backend() const
{
    m_backendReady.wait();
    return m_backend.get();
}

bool AudioEngine::hasMixer() const
{
    waitForStart();
    return m_mixerReady;
}

bool AudioEngine::usesNullDevice() const
{
    waitForStart();
    return m_nullDevice;
}

int AudioEngine::sampleRate() const
{
    waitForStart();
    return m_rate;
}

// Runs on the starting thread, so it works on the members directly: waitForStart(), or an accessor
// that calls it, would wait here for its own end.
void AudioEngine::start()
{
    m_backend = m_makeBackend();
    m_makeBackend = nullptr;
    // Only after m_backend is written, since this releases the threads waiting in backend(). It is
    // set for a null backend too, or they would wait forever.
    m_backendMade.set_value();
    if (!m_backend) {
        qWarning().noquote() << "Failed to init audio context";
        showInitFailure();
    }
    auto callback = [this](float* out, const float*, int frames) { onPlaybackFrames(out, frames); };
    QString error;
    if (m_backend)
        m_device = m_backend->openPlayback(Channels, SampleRate, Period, callback, &error);
    if (!m_device) {
        // No sound card: the null device keeps the sounds at real speed. A
        // device that is there and refused is the user's to know.
        if (error.isEmpty()) {
            qWarning().noquote() << "Failed to init engine audio device: no playback device";
        } else {
            qWarning().noquote() << "Failed to init engine audio device:" << error;
            showDeviceFailure(error);
        }
        m_device = AudioBackend::createNullPlayback(Channels, SampleRate, Period, callback);
    }
    m_nullDevice = m_device->isNullDevice();
    // From here on the callback may run, before m_rate and m_mixerReady are set;
    // onPlaybackFrames() reads neither of them.
    if (!m_device->start()) {
        qWarning().noquote() << "Failed to init audio engine";
        showInitFailure();
        // The assignment destroys the refused device before the null one is started, so the two
        // never call back together.
        m_device = AudioBackend::createNullPlayback(Channels, SampleRate, Period, callback);
        m_nullDevice = true;
        m_device->start();
    }
    m_rate = m_device->sampleRate() > 0 ? m_device->sampleRate() : SampleRate;
    m_mixerReady = true;
}

// start() writes m_device and m_backend, so it must have finished first. The device is then
// stopped before anything its callback uses is destroyed.
AudioEngine::~AudioEngine()
{
    waitForStart();
    if (m_device)
        m_device->stop();
    m_device.reset();
    m_backend.reset();
}

void AudioEngine::showInitFailure()
{
    // Dialogs belong to the GUI thread. The call is queued, so the starting thread does not wait
    // for an answer, and it captures no engine, which may be gone by then.
    if (QThread::currentThread() != qApp->thread()) {
        QMetaObject::invokeMethod(qApp, [] { showInitFailure(); }, Qt::QueuedConnection);
        return;
    }
    DialogChoiceParameters parameters(QStringLiteral("Audio engine failed to initialize"),
                                      QStringLiteral("The audio engine failed to initialize, audio features will "
                                                     "not work.<br />")
                                          + supportRequestText(),
                                      true);
    showDialogChoice(parameters);
}

void AudioEngine::showDeviceFailure(const QString& reason)
{
    if (QThread::currentThread() != qApp->thread()) {
        // reason is captured by value, because the caller's string may be gone when the queued
        // call runs.
        QMetaObject::invokeMethod(qApp, [reason] { showDeviceFailure(reason); }, Qt::QueuedConnection);
        return;
    }
    DialogChoiceParameters parameters(QStringLiteral("Audio device failed to open"),
                                      QStringLiteral("The audio output could not be opened, sequence and timeline "
                                                     "sounds will not be heard:<br />")
                                          + reason.toHtmlEscaped(),
                                      true);
    showDialogChoice(parameters);
}

// feedAnalysis() holds the same mutex for its whole run, so once this returns the former analysis
// gets no more audio. Null ends the feed.
void AudioEngine::setAnalysis(AudioAnalysis* analysis)
{
    std::lock_guard<std::mutex> guard(m_analysisMutex);
    m_analysis = analysis;
}

// The engine keeps a plain pointer and does not own the sound. Attaching it twice has no effect,
// as a second entry would play it at double level and speed.
void AudioEngine::attach(AudioSound* sound)
{
    std::lock_guard<std::mutex> guard(m_soundsMutex);
    if (std::find(m_sounds.begin(), m_sounds.end(), sound) == m_sounds.end())
        m_sounds.push_back(sound);
}

// A mix holds this mutex from the first sound to the last, so after the return the mixer no longer
// touches the sound and it may be destroyed.
void AudioEngine::detach(AudioSound* sound)
{
    std::lock_guard<std::mutex> guard(m_soundsMutex);
    m_sounds.erase(std::remove(m_sounds.begin(), m_sounds.end(), sound), m_sounds.end());
}

void AudioEngine::attachInput(AudioMixerInput* input)
{
    std::lock_guard<std::mutex> guard(m_soundsMutex);
    if (std::find(m_inputs.begin(), m_inputs.end(), input) == m_inputs.end())
        m_inputs.push_back(input);
}

void AudioEngine::detachInput(AudioMixerInput* input)
{
    std::lock_guard<std::mutex> guard(m_soundsMutex);
    m_inputs.erase(std::remove(m_inputs.begin(), m_inputs.end(), input), m_inputs.end());
}

void AudioEngine::onPlaybackFrames(float* out, int frames)
{
    if (!out || frames <= 0)
        return;
    // Cleared first because the sounds and inputs add to the buffer; with nothing attached the
    // device gets silence.
    std::fill(out, out + std::size_t(frames) * Channels, 0.0f);
    {
        std::lock_guard<std::mutex> guard(m_soundsMutex);
        for (AudioSound* sound : m_sounds)
            sound->mixInto(out, frames);
        for (AudioMixerInput* input : m_inputs)
            input->mixInto(out, frames);
    }
    m_rendered.fetch_add(frames);
    if (m_closing.load())
        return;
    feedAnalysis(out, frames);
}

void AudioEngine::feedAnalysis(const float* stereo, int frames)
{
    if (!analysisFeedEnabled.load())
        return;
    std::lock_guard<std::mutex> guard(m_analysisMutex);
    if (!m_analysis || !m_analysis->isInitialized() || !m_analysis->isEngineOutputInput())
        return;
    // The mono buffer holds 2048 frames: longer device periods go in slices.
    while (frames > 0) {
        // A period of 5000 frames goes in slices of 2048, 2048 and 904. Halving the sum keeps mono
        // within the range of its channels: 0.8 and 0.4 give 0.6.
        const int n = std::min(frames, AnalysisBufferSize);
        for (int i = 0; i < n; ++i)
            m_mono[std::size_t(i)] = (stereo[2 * i] + stereo[2 * i + 1]) * 0.5f;
        m_analysis->feedAudio(m_mono.data(), n);
        stereo += std::size_t(n) * 2;
        frames -= n;
    }
}

} // namespace OV2
