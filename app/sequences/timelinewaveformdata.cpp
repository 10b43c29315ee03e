/*
 * Turns an audio file into amplitude bytes on one worker thread and reduces a stretch of them to a
 * row of peak texels, on that thread or on a second one. The setters store their value and request
 * a recomputation; updateTexture picks the window, updateTexels fills the texels and marks them
 * dirty, and takeTexels hands out a copy. The data lock guards amplitudes and texels, the window
 * lock the view and the window. Where both are held the data lock comes first; the other order
 * could deadlock.
 */
#include "app/sequences/timelinewaveformdata.h"

#include "app/sequences/audiofiledecoder.h"
#include "src/core/base/ovcheck.h"

#include <QDebug>
#include <QFileInfo>

#include <thread>

#include <algorithm>
#include <cmath>

namespace OV2 {

TimelineWaveformData::TimelineWaveformData() = default;

TimelineWaveformData::~TimelineWaveformData()
{
    if (m_dataWorker) {
        m_dataWorker->requestInterruption();
        m_dataWorker->wait();
    }
    if (m_textureWorker)
        m_textureWorker->wait();
}

void TimelineWaveformData::setTexelsChanged(std::function<void()> changed)
{
    m_changed = std::move(changed);
}

void TimelineWaveformData::notifyChanged()
{
    if (m_changed)
        m_changed();
}

bool TimelineWaveformData::isBusy() const
{
    return (m_dataWorker && m_dataWorker->isRunning()) || (m_textureWorker && m_textureWorker->isRunning());
}

void TimelineWaveformData::startTextureWorker()
{
    // A request made while a worker runs starts nothing; when a decoding ends, its finished
    // handler forces a computation with the values stored by then.
    if (isBusy())
        return;
    // isRunning can already be false while the thread is still winding down, and destroying a
    // QThread before it has ended aborts the program.
    if (m_textureWorker)
        m_textureWorker->wait();
    m_textureWorker.reset(QThread::create([this] { updateTexture(); }));
    m_textureWorker->setObjectName(QStringLiteral("Timeline audio texture updater thread"));
    m_textureWorker->start(QThread::LowPriority);
}

void TimelineWaveformData::setView(float startMs, float endMs)
{
    {
        const std::lock_guard<std::mutex> guard(m_windowMutex);
        if (startMs == m_viewStart && endMs == m_viewEnd)
            return;
        m_viewStart = startMs;
        m_viewEnd = endMs;
    }
    startTextureWorker();
}

void TimelineWaveformData::setTimelineDuration(float ms)
{
    if (m_duration.exchange(ms) != ms)
        forceTextureUpdate();
}

void TimelineWaveformData::setAudioStart(float ms)
{
    if (m_audioStart.exchange(ms) != ms)
        forceTextureUpdate();
}

void TimelineWaveformData::forceTextureUpdate()
{
    {
        const std::lock_guard<std::mutex> guard(m_windowMutex);
        m_window.startMs = -1;
        m_window.endMs = -1;
    }
    startTextureWorker();
}

void TimelineWaveformData::setAudioFile(const QString& path)
{
    if (m_dataWorker) {
        m_dataWorker->requestInterruption();
        m_dataWorker->wait();
    }
    if (m_textureWorker)
        m_textureWorker->wait();
    m_path = path;
    m_dataWorker.reset(QThread::create([this, path] {
        decode(path, [] { return QThread::currentThread()->isInterruptionRequested(); });
    }));
    m_dataWorker->setObjectName(QStringLiteral("Timeline audio data updater thread"));
    // The end of a decoding recomputes the whole window from the complete
    // buffer, on the thread that started it.
    QThread* worker = m_dataWorker.get();
    // The context object makes this run queued on its own thread. By then another setAudioFile may
    // have replaced the worker, so the pointer is compared before it is used.
    QObject::connect(worker, &QThread::finished, &m_context, [this, worker] {
        if (m_dataWorker.get() != worker)
            return;
        // The thread emits finished shortly before it ends; waiting makes sure isBusy no longer
        // counts it, or the forced update could start nothing.
        worker->wait();
        forceTextureUpdate();
    });
    m_dataWorker->start();
}

bool TimelineWaveformData::takeTexels(Texels& out)
{
    const std::lock_guard<std::mutex> guard(m_dataMutex);
    if (!m_texelsDirty)
        return false;
    out = m_texels;
    m_texelsDirty = false;
    return true;
}

float TimelineWaveformData::textureOffset()
{
    const std::lock_guard<std::mutex> guard(m_windowMutex);
    if (m_window.startMs >= 0 && m_window.endMs > 0 && m_viewStart >= m_window.startMs && m_viewStart < m_window.endMs)
        m_textureOffset = (m_viewStart - m_window.startMs) / (m_window.endMs - m_window.startMs);
    return m_textureOffset;
}

TimelineWaveformData::Window TimelineWaveformData::window() const
{
    const std::lock_guard<std::mutex> guard(m_windowMutex);
    return m_window;
}

std::size_t TimelineWaveformData::amplitudeCount() const
{
    const std::lock_guard<std::mutex> guard(m_dataMutex);
    return m_amplitudes.size();
}

std::size_t TimelineWaveformData::amplitudeBytesHeld() const
{
    const std::lock_guard<std::mutex> guard(m_dataMutex);
    return m_amplitudes.capacity() * sizeof(std::uint8_t);
}

std::vector<std::uint8_t> TimelineWaveformData::amplitudes() const
{
    const std::lock_guard<std::mutex> guard(m_dataMutex);
    return m_amplitudes;
}

TimelineWaveformData::Texels TimelineWaveformData::texels() const
{
    const std::lock_guard<std::mutex> guard(m_dataMutex);
    return m_texels;
}

void TimelineWaveformData::decode(const QString& path, const std::function<bool()>& interrupted)
{
    {
        // An earlier file's buffer goes: a timeline without sound holds none.
        const std::lock_guard<std::mutex> guard(m_dataMutex);
        // Swapping with an empty vector gives the memory back; clear would keep the capacity.
        std::vector<std::uint8_t>().swap(m_amplitudes);
    }
    {
        const std::lock_guard<std::mutex> guard(m_windowMutex);
        m_window.startMs = -1;
        m_window.endMs = -1;
    }
    // The texels of the current view, flat until sound arrives.
    updateTexture();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    AudioFileDecoder decoder;
    QString error;
    if (!decoder.open(path, &error)) {
        qDebug().noquote() << "Audio decoding failed" << error;
        return;
    }
    {
        // Room for the timeline's duration, once there is sound to fill it.
        const std::lock_guard<std::mutex> guard(m_dataMutex);
        // Whole seconds only: 90500 ms reserves 90 * 32768 = 2949120 bytes. Longer audio still
        // fits, as the vector grows when chunks are appended.
        m_amplitudes.reserve(std::size_t(std::max(0, int(m_duration.load()) / 1000)) * sampleRate);
    }
    // One copy serves the whole decoding: startTextureWorker refuses to run beside it, so the
    // sample ends do not move.
    Window start = window();
    const float w = float(start.endSample - start.startSample) / float(texelCount);

    // Mixed down to one channel and resampled linearly from the decoder's
    // rate; unsigned 8-bit samples give the amplitudes.
    const double step = double(AudioFileDecoder::SampleRate) / double(sampleRate);
    double next = 0;
    long long inputIndex = 0;
    float previous = 0;
    std::vector<std::uint8_t> chunk;
    chunk.reserve(chunkFrames);
    auto flush = [&] {
        if (chunk.empty())
            return;
        std::size_t n = 0;
        {
            const std::lock_guard<std::mutex> guard(m_dataMutex);
            m_amplitudes.insert(m_amplitudes.end(), chunk.begin(), chunk.end());
            n = m_amplitudes.size();
        }
        const std::size_t c = chunk.size();
        chunk.clear();
        // The texels at the decoding front grow as the file is read.
        if (w > 0 && start.startSample >= 0 && std::int64_t(n) - 1 >= start.startSample
            && std::int64_t(n) - 1 <= start.endSample) {
            const std::int64_t aligned = std::int64_t(std::floor(float(n) / w) * w);
            const int first = int(std::floor(float(aligned - start.startSample) / w));
            const int last = int(std::floor(float(c) / w + float(first)));
            updateTexels(aligned, first, last);
        }
    };
    bool stopped = false;
    const bool ok = decoder.decode(
        [&](const float* interleaved, int frames) {
            for (int i = 0; i < frames; ++i, ++inputIndex) {
                float mono = 0;
                for (int ch = 0; ch < AudioFileDecoder::Channels; ++ch)
                    mono += interleaved[i * AudioFileDecoder::Channels + ch];
                mono /= float(AudioFileDecoder::Channels);
                while (next <= double(inputIndex)) {
                    // t is the place of next between the previous frame and this one. With a step
                    // of 1.5 the second output sample lies at 1.5: it is made when frame 2
                    // arrives, with t = 0.5, halfway between frames 1 and 2.
                    const float t = float(next - double(inputIndex - 1));
                    const float value = inputIndex == 0 ? mono : previous + (mono - previous) * t;
                    // Maps -1..1 to 0..255 and clamps louder samples. 0.5 gives 191, stored as |2
                    // * 191 - 255| = 127; silence gives 128, stored as 1.
                    const int b = std::clamp(int(std::lround(double(value) * 127.5 + 127.5)), 0, 255);
                    chunk.push_back(amplitudeOf(std::uint8_t(b)));
                    next += step;
                    if (int(chunk.size()) == chunkFrames) {
                        flush();
                        if (interrupted && interrupted()) {
                            stopped = true;
                            return false;
                        }
                    }
                }
                previous = mono;
            }
            return true;
        },
        &error);
    // An interrupted decoding leaves without its last partial chunk and without a message.
    if (stopped)
        return;
    flush();
    if (!ok)
        qDebug().noquote() << "Audio decoding failed" << error;
}

int TimelineWaveformData::texelThreads(std::int64_t samples, int texels)
{
    // Below this many samples a thread costs more than it saves.
    constexpr std::int64_t samplesPerThread = 1 << 18;
    const int hardware = int(std::max(1u, std::thread::hardware_concurrency()));
    // 1000000 samples / 262144 give 3 threads, if cores and texels allow; 200000 give 0, raised to
    // 1. The result includes the calling thread.
    const std::int64_t bySamples = samples / samplesPerThread;
    return int(std::clamp<std::int64_t>(bySamples, 1, std::min(std::min(hardware, 8), std::max(1, texels))));
}

bool TimelineWaveformData::updateTexture()
{
    std::unique_lock<std::mutex> guard(m_windowMutex);
    const float s = m_viewStart;
    const float e = m_viewEnd;
    // After a view of 1000..3000 ms the window is 1000..5000, so 2500..4500 returns here, while
    // 3000..5000 computes anew because its end is no longer below 5000.
    if (m_window.isValid() && e < m_window.endMs && s >= m_window.startMs)
        return false;
    // The negated test also refuses NaN, which fails these comparisons.
    if (!(s >= 0 && e >= 0 && e > s))
        return false;
    const std::int64_t startSample = std::int64_t(std::floor(s * samplesPerMs));
    // Twice the view's span: 1000..3000 ms gives samples 32768 to 2 * 98304 - 32768 = 163840,
    // which is 32 samples a texel.
    const std::int64_t endSample = 2 * std::int64_t(std::floor(e * samplesPerMs)) - startSample;
    m_window.startSample = startSample;
    m_window.endSample = endSample;
    // updateTexels reads the sample ends set above and takes the window lock itself; std::mutex is
    // not recursive, so it must be free by then.
    guard.unlock();
    updateTexels(startSample, 0, texelCount - 1);
    guard.lock();
    // The ms ends follow only now, from the copied view, so that textureOffset keeps measuring
    // against the earlier window until the new texels exist.
    m_window.startMs = s;
    m_window.endMs = 2 * e - s;
    return true;
}

void TimelineWaveformData::updateTexels(std::int64_t p0, int first, int last)
{
    {
        const std::lock_guard<std::mutex> guard(m_dataMutex);
        if (p0 < 0 || first < 0 || last < first)
            return;
        Window win;
        {
            const std::lock_guard<std::mutex> windowGuard(m_windowMutex);
            win = m_window;
        }
        const float w = float(win.endSample - win.startSample) / float(texelCount);
        if (!(w > 0))
            return;
        const std::int64_t offset = std::int64_t(m_audioStart.load() * samplesPerMs);
        first = std::clamp(first, 0, texelCount - 1);
        last = std::clamp(last, 0, texelCount - 1);
        // Cleared up to the unshortened last, so texels past the end of the sound go flat instead
        // of keeping old peaks.
        for (int t = first; t <= last; ++t)
            m_texels[std::size_t(t)] = 0;
        const float limit = std::ceil(float(std::int64_t(m_amplitudes.size()) + offset) / w);
        last = std::min(last, int(std::min(limit, float(texelCount - 1))));
        const std::int64_t size = std::int64_t(m_amplitudes.size());
        // Turns timeline positions into buffer indexes. Audio starting at 2000 ms has offset
        // 65536; with p0 = 32768, first = 0 and w = 32, texels 0 to 1023 lie before the sound and
        // stay 0, and texel 1024 begins at index 0.
        const std::int64_t base = p0 - offset;
        const std::uint8_t* amplitudes = m_amplitudes.data();
        std::uint8_t* texels = m_texels.data();
        // Texels first..last each take the peak of their own span: the range
        // is cut into contiguous parts, one per thread, each writing only its
        // own texels. The amplitudes stay under the data lock until all end.
        auto peaks = [=](int from, int to) {
            for (int t = from; t <= to; ++t) {
                const int k = t - first;
                const std::int64_t begin = std::int64_t(std::floor(float(k) * w)) + base;
                const std::int64_t end = std::max<std::int64_t>(1, std::int64_t(std::floor(float(k + 1) * w))) + base;
                std::uint8_t peak = 0;
                for (std::int64_t i = std::max<std::int64_t>(0, begin); i < std::min(end, size); ++i)
                    peak = std::max(peak, amplitudes[std::size_t(i)]);
                texels[std::size_t(t)] = peak;
            }
        };
        const int count = last - first + 1;
        const int parts = count > 0 ? texelThreads(std::int64_t(double(count) * double(w)), count) : 1;
        if (parts <= 1) {
            peaks(first, last);
        } else {
            std::vector<std::thread> helpers;
            helpers.reserve(std::size_t(parts - 1));
            // Rounded up: 4096 texels in 3 parts make 1366, 1366 and 1364. With 5 texels in 4
            // parts per is 2, so the fourth part would start past last and is skipped.
            const int per = (count + parts - 1) / parts;
            for (int part = 1; part < parts; ++part) {
                const int from = first + part * per;
                const int to = std::min(last, from + per - 1);
                if (from <= to)
                    helpers.emplace_back(peaks, from, to);
            }
            // The calling thread does the first part itself, then joins the helpers before the
            // data lock goes, since they read the amplitudes through a bare pointer.
            peaks(first, std::min(last, first + per - 1));
            for (std::thread& helper : helpers)
                helper.join();
        }
        m_texelsDirty = true;
    }
    // Called with neither lock held, so the callback may call takeTexels at once.
    notifyChanged();
}

} // namespace OV2
