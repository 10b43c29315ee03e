#include "src/media/videoplayer.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>

#ifdef __linux__
#include <cerrno>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace OV2 {

namespace {
// Frame times come from rounded time bases: half a millisecond of slack.
constexpr double kSlackMs = 0.5;

// Offline, a target this far past the shown frame is reached by seeking
// rather than by decoding every frame in between.
constexpr double kSeekInsteadMs = 3000.0;
// Following the sound: a drift past this is taken at once; a smaller one is
// closed a part at each frame, so the device's coarse position steps do not
// shake the picture.
constexpr double kSoundJumpMs = 120.0;
constexpr double kSoundPull = 0.25;
} // namespace

FFmpegPlayer::FFmpegPlayer()
{
    m_decoder.setAudioOutput(
        [this](const float* samples, int frames, double ptsMs) { writeAudio(samples, frames, ptsMs); });
    m_worker = std::thread([this] { run(); });
}

FFmpegPlayer::~FFmpegPlayer()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    // Ends a read blocked inside FFmpeg; the worker then leaves its loop.
    m_decoder.cancel();
    m_wake.notify_all();
    m_done.notify_all();
    m_worker.join();
}

void FFmpegPlayer::setAudioSink(std::shared_ptr<AudioSink> sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The worker writes through a copy taken under the lock.
    m_audioSink = std::move(sink);
    if (m_audioSink)
        m_audioSink->setPaused(m_state != PlayerState::Playing);
    updateAudio();
    // Sound decoded ahead went nowhere: read again from the shown frame.
    if (m_audioSink && m_opened && !m_offline) {
        m_seekMs = m_hasCurrent ? m_currentPts : rangeStart();
        m_seekPending = true;
        ++m_generation;
        clearQueue();
        m_workerEnded = false;
    }
    m_wake.notify_all();
}

void FFmpegPlayer::setVolume(float volume)
{
    const float v = std::isfinite(volume) ? std::max(0.f, volume) : 0.f;
    if (m_volume.exchange(v) == v)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Sound is scaled as it is decoded, ahead of the picture. Before playing
    // starts nothing of it was heard: it is decoded again from the shown
    // frame, so that the first sound heard has the new volume.
    if (!m_opened || m_offline || m_state == PlayerState::Playing || !m_audioLive.load()
        || !m_soundAhead.exchange(false))
        return;
    seekLocked(m_hasCurrent ? m_currentPts : rangeStart());
}

void FFmpegPlayer::updateAudio()
{
    // Decoded ahead of the picture while paused too: the sound of the
    // frames waiting in the queue comes with them.
    const bool live = m_audioSink && !m_offline && !m_backward && m_rate == 1.0;
    if (m_audioLive.exchange(live) && !live && m_audioSink)
        m_audioSink->flush();
}

void FFmpegPlayer::writeAudio(const float* samples, int frames, double ptsMs)
{
    if (!m_audioLive.load())
        return;
    std::shared_ptr<AudioSink> sink;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Sound of a read that a seek has overtaken is not heard.
        if (m_decodeGeneration != m_generation)
            return;
        sink = m_audioSink;
    }
    if (!sink)
        return;
    const float volume = m_volume.load();
    const std::size_t count = std::size_t(frames) * AudioSink::Channels;
    m_scaled.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m_scaled[i] = samples[i] * volume;
    sink->write(m_scaled.data(), frames, ptsMs);
    m_soundAhead.store(true);
}

void FFmpegPlayer::setMedia(const QString& path, bool hardware)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_opened || m_failed || m_openRequested)
        return; // one file per player
    m_path = path;
    m_hardware = hardware;
    m_openRequested = true;
    m_wake.notify_all();
}

void FFmpegPlayer::setPreferPackedYuv(bool on)
{
    setLocked(m_preferPackedYuv, on);
}

void FFmpegPlayer::setNativePlanes(bool on)
{
    setLocked(m_nativePlanes, on);
}

void FFmpegPlayer::setReturnsShownPixels(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_returnsShownPixels = on;
    m_wake.notify_all();
}

void FFmpegPlayer::releaseShownPixels()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_hasCurrent || m_current.pixels.empty())
        return;
    DecodedFrame spare;
    spare.pixels = std::move(m_current.pixels);
    m_current.pixels.clear();
    recycle(std::move(spare));
    updateAccount();
    m_wake.notify_all();
}

void FFmpegPlayer::setBottomRowFirst(bool on)
{
    setLocked(m_bottomRowFirst, on);
}

bool FFmpegPlayer::opened() const
{
    return locked(m_opened);
}

bool FFmpegPlayer::failed() const
{
    return locked(m_failed);
}

QString FFmpegPlayer::errorMessage() const
{
    return locked(m_error);
}

VideoInfo FFmpegPlayer::info() const
{
    return locked(m_info);
}

void FFmpegPlayer::changeState(std::unique_lock<std::mutex>&, PlayerState state)
{
    if (m_state == state)
        return;
    m_state = state;
    // The clock restarts from the next update, so a pause is not played over.
    m_clockRunning = false;
    if (m_audioSink)
        m_audioSink->setPaused(state != PlayerState::Playing);
    m_done.notify_all();
    if (m_stateCallback)
        m_stateCallback(state);
}

void FFmpegPlayer::setState(PlayerState state)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    changeState(lock, state);
}

PlayerState FFmpegPlayer::state() const
{
    return locked(m_state);
}

void FFmpegPlayer::onStateChanged(std::function<void(PlayerState)> callback)
{
    setLocked(m_stateCallback, std::move(callback));
}

bool FFmpegPlayer::waitFor(PlayerState state, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return m_state == state || m_quit; })
           && m_state == state;
}

void FFmpegPlayer::seek(double ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    seekLocked(ms);
}

void FFmpegPlayer::seekLocked(double ms)
{
    m_seekMs = ms;
    m_seekPending = true;
    if (m_audioSink)
        m_audioSink->flush();
    ++m_generation;
    clearQueue();
    m_workerEnded = false;
    m_ended = false;
    m_wake.notify_all();
}

void FFmpegPlayer::setPlaybackRate(double rate)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (rate > 0.0 && std::isfinite(rate))
        m_rate = rate;
    updateAudio();
}

void FFmpegPlayer::setLoop(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loop = on;
    if (on && m_workerEnded) {
        // The end was decoded but not shown yet: loop from it instead.
        m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), [](const Queued& q) { return q.end; }),
                      m_queue.end());
        m_workerEnded = false;
        m_wake.notify_all();
    }
}

void FFmpegPlayer::onLoop(std::function<void()> callback)
{
    setLocked(m_loopCallback, std::move(callback));
}

void FFmpegPlayer::setRange(double startMs, double endMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rangeStart = std::max(0.0, startMs);
    m_rangeEnd = endMs > m_rangeStart ? endMs : 0.0;
}

void FFmpegPlayer::setContinueAtEnd(bool on)
{
    setLocked(m_continueAtEnd, on);
}

void FFmpegPlayer::setOffline(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_offline == on)
        return;
    m_offline = on;
    updateAudio();
    clearQueue();
    ++m_generation;
    m_workerEnded = false;
    m_ended = false;
    m_stepHasFrame = m_stepHasNext = false;
    if (!on) {
        m_seekPending = true;
        m_seekMs = m_rangeStart;
    }
    m_wake.notify_all();
}

void FFmpegPlayer::setBackward(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_backward == on)
        return;
    m_backward = on;
    updateAudio();
    // Playing turns round at the frame on show; before any, backward
    // starts from the range end.
    m_seekMs = m_hasCurrent ? m_currentPts : (on ? rangeEnd() : rangeStart());
    m_seekPending = true;
    ++m_generation;
    clearQueue();
    m_workerEnded = false;
    m_ended = false;
    m_stepHasFrame = m_stepHasNext = false;
    m_wake.notify_all();
}

bool FFmpegPlayer::backward() const
{
    return locked(m_backward);
}

std::size_t FFmpegPlayer::reverseCapacity() const
{
    // About 256 MB of pictures, between 2 and 96 of them.
    const std::size_t bytes = std::size_t(std::max(1, m_info.width)) * std::size_t(std::max(1, m_info.height)) * 4;
    return std::clamp<std::size_t>((std::size_t(256) << 20) / bytes, 2, 96);
}

double FFmpegPlayer::rangeStart() const
{
    return m_rangeStart;
}

double FFmpegPlayer::rangeEnd() const
{
    const double fileEnd = m_info.durationMs;
    if (m_rangeEnd > 0.0 && (fileEnd <= 0.0 || m_rangeEnd < fileEnd))
        return m_rangeEnd;
    return fileEnd;
}

DecodedFrame FFmpegPlayer::pooled()
{
    if (m_pool.empty())
        return DecodedFrame();
    DecodedFrame f = std::move(m_pool.back());
    m_pool.pop_back();
    return f;
}

void FFmpegPlayer::recycle(DecodedFrame&& frame)
{
    // Pixel buffers go round instead of being allocated per frame; the
    // spares refill the queue after a seek emptied it, and one more takes
    // the place of the shown picture. Any more would only sit in memory, and
    // a shown frame whose pixels went back holds none to keep.
    if (frame.pixels.capacity() > 0 && m_pool.size() < queueDepth() + 1)
        m_pool.push_back(std::move(frame));
}

std::size_t FFmpegPlayer::queueDepthFor(std::size_t pictureBytes)
{
    if (pictureBytes == 0)
        return QueueCapacity;
    return std::clamp<std::size_t>(QueueBudgetBytes / pictureBytes, MinimumQueue, QueueCapacity);
}

std::size_t FFmpegPlayer::queueDepth() const
{
    // Before the first picture, the file's size as RGBA, the largest layout.
    const std::size_t bytes = m_pictureBytes > 0
                                  ? m_pictureBytes
                                  : std::size_t(std::max(0, m_info.width)) * std::size_t(std::max(0, m_info.height)) * 4;
    return queueDepthFor(bytes);
}

std::size_t FFmpegPlayer::picturesInUse() const
{
    std::size_t used = m_hasCurrent && !m_current.pixels.empty() ? 1 : 0;
    for (const Queued& q : m_queue)
        used += q.end ? 0 : 1;
    return used;
}

bool FFmpegPlayer::pictureToDecodeInto() const
{
    // A shown picture whose pixels come back takes the place of the spare
    // the worker would otherwise make beside it.
    return !m_returnsShownPixels || !m_pool.empty() || picturesInUse() < queueDepth();
}

std::size_t FFmpegPlayer::heldFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pool.size() + picturesInUse();
}

void FFmpegPlayer::updateAccount()
{
    std::size_t frames = m_pool.size() + (m_hasCurrent && !m_current.pixels.empty() ? 1 : 0);
    std::size_t bytes = m_hasCurrent ? m_current.pixels.capacity() : 0;
    for (const DecodedFrame& f : m_pool)
        bytes += f.pixels.capacity();
    for (const Queued& q : m_queue) {
        frames += q.end ? 0 : 1;
        bytes += q.frame.pixels.capacity();
    }
    if (frames == m_accountedFrames && bytes == m_accountedBytes)
        return;
    m_accountedFrames = frames;
    m_accountedBytes = bytes;
    m_account.set(m_info.width, m_info.height, std::int64_t(bytes),
                  QStringLiteral("%1 decoded pictures of %2").arg(frames).arg(m_path));
}

void FFmpegPlayer::clearQueue()
{
    for (Queued& q : m_queue)
        recycle(std::move(q.frame));
    m_queue.clear();
}

namespace {

// Decoding is throughput work with frames queued ahead; the render thread,
// which shows every media and the whole scene, must not wait behind it when
// every core is busy (sixteen files decoding at once). The decoder's own
// threads, started from this one, take the same priority.
void yieldToTheRenderThread()
{
#ifdef __linux__
    // Named so that it can be told apart in a profile or a thread list.
    pthread_setname_np(pthread_self(), "ovdecode");
    constexpr int Lower = 5;
    const auto self = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, self);
    if (errno == 0)
        setpriority(PRIO_PROCESS, self, std::min(19, current + Lower));
#endif
}

} // namespace

void FFmpegPlayer::run()
{
    yieldToTheRenderThread();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (m_openRequested) {
            m_openRequested = false;
            const QString path = m_path;
            const bool hardware = m_hardware;
            m_decoder.setPreferPackedYuv(m_preferPackedYuv);
            m_decoder.setNativePlanes(m_nativePlanes);
            m_decoder.setBottomRowFirst(m_bottomRowFirst);
            lock.unlock();
            QString error;
            const bool ok = m_decoder.open(path, hardware, &error);
            lock.lock();
            if (ok) {
                m_opened = true;
                m_info = m_decoder.info();
            } else {
                m_failed = true;
                m_error = error;
            }
            m_done.notify_all();
            continue;
        }
        if (!m_opened || !m_info.codecsSupported) {
            m_wake.wait(lock);
            continue;
        }
        if (m_stepPending) {
            stepOffline(lock);
            continue;
        }
        if (!m_offline
            && (m_seekPending || (!m_workerEnded && m_queue.size() < queueDepth() && pictureToDecodeInto()))) {
            decodeAhead(lock);
            // A reader waiting for the queue (waitForQueued) looks again.
            m_done.notify_all();
            continue;
        }
        m_wake.wait(lock);
    }
}

void FFmpegPlayer::decodeBackward(std::unique_lock<std::mutex>& lock)
{
    const double start = rangeStart();
    const double end = rangeEnd();
    const unsigned generation = m_generation;
    if (m_seekPending) {
        m_seekPending = false;
        const double target = std::clamp(m_seekMs, start, std::max(start, end - 0.01));
        // The frame at the target comes first.
        m_backCursor = target + kSlackMs;
        for (DecodedFrame& f : m_reverse)
            m_backSpare.push_back(std::move(f));
        m_reverse.clear();
        m_cycleOffset = 0.0;
        m_lastEnd = 0.0;
        m_backOriginSet = false;
        m_workerEnded = false;
        m_nextIsLoopStart = false;
        return;
    }
    if (m_reverse.empty()) {
        if (m_backCursor > start + kSlackMs) {
            const double cursor = m_backCursor;
            const std::size_t capacity = reverseCapacity();
            while (!m_pool.empty() && m_backSpare.size() < capacity) {
                m_backSpare.push_back(std::move(m_pool.back()));
                m_pool.pop_back();
            }
            std::vector<DecodedFrame> span;
            lock.unlock();
            const bool ok = m_decoder.decodeBefore(cursor, capacity, span, m_backSpare);
            lock.lock();
            if (generation != m_generation || m_offline || !m_backward) {
                for (DecodedFrame& f : span)
                    m_backSpare.push_back(std::move(f));
                return;
            }
            if (!ok && !m_decoder.cancelled())
                qDebug().noquote() << "Video decoding failed in" << m_path << "- playing up to there";
            // Frames of the span before the range start are not played.
            for (DecodedFrame& f : span) {
                if (f.ptsMs + f.durationMs > start + kSlackMs)
                    m_reverse.push_back(std::move(f));
                else
                    m_backSpare.push_back(std::move(f));
            }
            m_backCursor = ok && !span.empty() ? span.front().ptsMs : start;
            if (m_backSpare.size() > capacity)
                m_backSpare.resize(capacity);
            return;
        }
        if (m_loop && m_lastEnd > m_cycleOffset + kSlackMs) {
            m_cycleOffset = m_lastEnd;
            m_backOrigin = end;
            m_backOriginSet = true;
            m_backCursor = end;
            m_nextIsLoopStart = true;
            return;
        }
        queueEnd(generation);
        return;
    }
    DecodedFrame frame = std::move(m_reverse.back());
    m_reverse.pop_back();
    if (!m_backOriginSet) {
        m_backOrigin = frame.ptsMs + frame.durationMs;
        m_backOriginSet = true;
    }
    Queued q;
    // Playing time grows as the file time goes back.
    q.timelineMs = m_cycleOffset + std::max(0.0, m_backOrigin - (frame.ptsMs + frame.durationMs));
    q.generation = generation;
    q.loopStart = m_nextIsLoopStart;
    m_nextIsLoopStart = false;
    m_lastEnd = q.timelineMs + frame.durationMs;
    q.frame = std::move(frame);
    m_queue.push_back(std::move(q));
}

void FFmpegPlayer::decodeAhead(std::unique_lock<std::mutex>& lock)
{
    m_decodeGeneration = m_generation;
    if (m_backward) {
        decodeBackward(lock);
        return;
    }
    const double start = rangeStart();
    const double end = rangeEnd();
    const unsigned generation = m_generation;
    if (m_seekPending) {
        m_seekPending = false;
        const double target = std::clamp(m_seekMs, start, std::max(start, end));
        lock.unlock();
        m_decoder.seekExact(target);
        lock.lock();
        if (generation != m_generation)
            return;
        m_cycleOffset = 0.0;
        m_lastEnd = target - start;
        m_workerEnded = false;
        m_nextIsLoopStart = false;
        return;
    }
    DecodedFrame frame = pooled();
    lock.unlock();
    const VideoDecoder::Status status = m_decoder.decodeNext(frame);
    lock.lock();
    if (generation != m_generation || m_offline) {
        recycle(std::move(frame));
        return;
    }
    if (status == VideoDecoder::Status::Frame && (end <= 0.0 || frame.ptsMs < end - kSlackMs)) {
        if (frame.ptsMs + frame.durationMs <= start + kSlackMs) {
            recycle(std::move(frame));
            return;
        }
        Queued q;
        q.timelineMs = m_cycleOffset + std::max(0.0, frame.ptsMs - start);
        q.generation = generation;
        q.loopStart = m_nextIsLoopStart;
        m_nextIsLoopStart = false;
        m_lastEnd = q.timelineMs + frame.durationMs;
        m_pictureBytes = frame.byteSize();
        q.frame = std::move(frame);
        m_queue.push_back(std::move(q));
        updateAccount();
        return;
    }
    recycle(std::move(frame));
    if (status == VideoDecoder::Status::Error) {
        if (m_decoder.cancelled())
            return;
        qDebug().noquote() << "Video decoding failed in" << m_path << "- playing up to there";
    }
    if (m_loop && m_lastEnd > m_cycleOffset + kSlackMs) {
        m_cycleOffset = m_lastEnd;
        m_nextIsLoopStart = true;
        lock.unlock();
        m_decoder.seekExact(start);
        lock.lock();
        return;
    }
    queueEnd(generation);
}

void FFmpegPlayer::queueEnd(unsigned generation)
{
    Queued q;
    q.end = true;
    q.timelineMs = m_lastEnd;
    q.generation = generation;
    m_queue.push_back(std::move(q));
    m_workerEnded = true;
}

void FFmpegPlayer::stepOffline(std::unique_lock<std::mutex>& lock)
{
    m_stepPending = false;
    const unsigned id = m_stepId;
    const double start = rangeStart();
    const double end = rangeEnd();
    const double length = end - start;
    double t = m_stepMs;
    StepResult result = StepResult::NoNewFrame;
    if (length > 0.0 && t >= length - kSlackMs * 0.01) {
        if (m_loop)
            t = std::fmod(t, length);
        else
            result = StepResult::ReachedEnd;
    }
    const bool backward = m_backward;
    const double target = backward ? std::max(start, end - std::max(0.0, t) - 0.01) : start + std::max(0.0, t);
    if (result != StepResult::ReachedEnd && backward) {
        const double shownPts = m_stepHasFrame ? m_stepFrame.ptsMs : -1.0;
        lock.unlock();
        const bool ok = stepBackward(target);
        lock.lock();
        if (!ok)
            result = StepResult::Failed;
        else if (m_stepFrame.ptsMs != shownPts)
            result = StepResult::NewFrame;
    } else if (result != StepResult::ReachedEnd) {
        lock.unlock();
        const double shownPts = m_stepHasFrame ? m_stepFrame.ptsMs : -1.0;
        bool ok = true;
        if (!m_stepHasFrame || target + kSlackMs < m_stepFrame.ptsMs || target > m_stepFrame.ptsMs + kSeekInsteadMs) {
            m_stepHasFrame = m_stepHasNext = m_stepEndOfFile = false;
            if (m_decoder.seekExact(target)
                && m_decoder.decodeNext(m_stepFrame) == VideoDecoder::Status::Frame) {
                m_stepHasFrame = true;
                m_stepHasNext = m_decoder.decodeNext(m_stepNext) == VideoDecoder::Status::Frame;
                m_stepEndOfFile = !m_stepHasNext;
            } else {
                ok = false;
            }
        }
        while (ok && m_stepHasNext && m_stepNext.ptsMs <= target + kSlackMs) {
            std::swap(m_stepFrame, m_stepNext);
            m_stepHasNext = m_decoder.decodeNext(m_stepNext) == VideoDecoder::Status::Frame;
            m_stepEndOfFile = !m_stepHasNext;
        }
        lock.lock();
        if (!ok)
            result = StepResult::Failed;
        else if (m_stepFrame.ptsMs != shownPts)
            result = StepResult::NewFrame;
        else if (!m_loop && m_stepEndOfFile && target >= m_stepFrame.ptsMs + m_stepFrame.durationMs - kSlackMs)
            result = StepResult::ReachedEnd;
    }
    m_stepResult = result;
    m_stepAnswered = id;
    m_done.notify_all();
}

bool FFmpegPlayer::stepBackward(double target)
{
    // Worker, unlocked: the cache of decoded frames before the shown one
    // answers most steps; a miss decodes the span ending at the target.
    auto lookup = [&]() -> const DecodedFrame* {
        if (m_stepCache.empty() || target + kSlackMs < m_stepCache.front().ptsMs)
            return nullptr;
        for (auto it = m_stepCache.rbegin(); it != m_stepCache.rend(); ++it)
            if (it->ptsMs <= target + kSlackMs) {
                if (it == m_stepCache.rbegin() && target >= it->ptsMs + it->durationMs + kSlackMs)
                    return nullptr; // past the cached span: a later frame
                return &*it;
            }
        return nullptr;
    };
    const DecodedFrame* found = lookup();
    if (!found) {
        m_stepHasNext = false;
        if (!m_decoder.decodeBefore(target + kSlackMs + 0.01, reverseCapacity(), m_stepCache, m_backSpare))
            return false;
        found = lookup();
        if (!found && !m_stepCache.empty())
            found = &m_stepCache.front(); // before the first frame: the first
    }
    if (!found)
        return false;
    if (!m_stepHasFrame || m_stepFrame.ptsMs != found->ptsMs) {
        // The copy keeps the pixel storage it has when that is large enough.
        m_stepFrame = *found;
    }
    m_stepHasFrame = true;
    return true;
}

StepResult FFmpegPlayer::step(double ms, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_opened || !m_info.codecsSupported)
        return StepResult::Failed;
    m_stepMs = ms;
    m_stepPending = true;
    const unsigned id = ++m_stepId;
    m_wake.notify_all();
    if (!m_done.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return m_stepAnswered == id || m_quit; })
        || m_stepAnswered != id) {
        qDebug().noquote() << "Video step timed out in" << m_path;
        return StepResult::Failed;
    }
    if (m_stepResult == StepResult::NewFrame) {
        m_current = m_stepFrame;
        m_hasCurrent = true;
        m_currentPts = m_current.ptsMs;
    }
    return m_stepResult;
}

bool FFmpegPlayer::update()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_opened || m_offline)
        return false;
    const auto now = std::chrono::steady_clock::now();
    if (m_state == PlayerState::Playing) {
        if (m_clockRunning)
            m_clockMs += std::chrono::duration<double, std::milli>(now - m_lastWall).count() * m_rate;
        m_clockRunning = true;
    }
    m_lastWall = now;

    while (!m_queue.empty() && m_queue.front().generation != m_generation) {
        recycle(std::move(m_queue.front().frame));
        m_queue.pop_front();
    }
    if (m_clockGeneration != m_generation) {
        // After a seek the clock starts at the first frame decoded for it.
        if (m_queue.empty())
            return false;
        m_clockMs = m_queue.front().timelineMs;
        m_clockGeneration = m_generation;
    }
    followSound();
    bool fresh = false;
    while (!m_queue.empty() && m_queue.front().timelineMs <= m_clockMs + kSlackMs) {
        Queued q = std::move(m_queue.front());
        m_queue.pop_front();
        if (q.end) {
            m_ended = true;
            changeState(lock, m_continueAtEnd ? PlayerState::Paused : PlayerState::Stopped);
            break;
        }
        if (q.loopStart) {
            ++m_loops;
            if (m_loopCallback)
                m_loopCallback();
        }
        if (m_hasCurrent)
            recycle(std::move(m_current));
        m_current = std::move(q.frame);
        m_hasCurrent = true;
        m_currentPts = m_current.ptsMs;
        m_shownTimeline = q.timelineMs;
        fresh = true;
    }
    // A decoder that falls behind slows the picture down rather than
    // skipping: the clock waits at the end of the shown frame.
    if (m_hasCurrent && m_queue.empty() && !m_workerEnded)
        m_clockMs = std::min(m_clockMs, m_shownTimeline + m_current.durationMs);
    if (fresh) {
        ++m_newPictures;
        m_wake.notify_all();
    }
    return fresh;
}

void FFmpegPlayer::followSound()
{
    if (!m_audioLive.load() || !m_audioSink || m_state != PlayerState::Playing)
        return;
    const double heard = m_audioSink->heardMs();
    if (!(heard >= 0.0) || !std::isfinite(heard))
        return;
    // The sound carries file times; the clock runs on the timeline, which
    // adds the loops played: the shown frame or the next one gives the
    // offset between the two.
    double offset = 0.0;
    if (m_hasCurrent)
        offset = m_shownTimeline - m_currentPts;
    else if (!m_queue.empty())
        offset = m_queue.front().timelineMs - m_queue.front().frame.ptsMs;
    const double drift = heard + offset - m_clockMs;
    m_clockMs += std::abs(drift) > kSoundJumpMs ? drift : drift * kSoundPull;
    ++m_soundCorrections;
}

int FFmpegPlayer::soundCorrections() const
{
    return locked(m_soundCorrections);
}

bool FFmpegPlayer::takeEnded()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool ended = m_ended;
    m_ended = false;
    return ended;
}

double FFmpegPlayer::position() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hasCurrent ? m_currentPts : -1.0;
}

std::size_t FFmpegPlayer::queuedFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

bool FFmpegPlayer::waitForQueued(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto queued = [this] {
        return std::any_of(m_queue.begin(), m_queue.end(), [this](const Queued& q) { return q.generation == m_generation; });
    };
    m_done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return queued() || m_failed || m_quit; });
    return queued();
}

int FFmpegPlayer::loopCount() const
{
    return locked(m_loops);
}

} // namespace OV2
