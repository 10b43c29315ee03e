#include "src/media/videoplayer.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace OV2 {

namespace {
// Frame times come from rounded time bases: half a millisecond of slack.
constexpr double kSlackMs = 0.5;
// Offline, a target this far past the shown frame is reached by seeking
// rather than by decoding every frame in between.
constexpr double kSeekInsteadMs = 3000.0;
} // namespace

FFmpegPlayer::FFmpegPlayer()
{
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

bool FFmpegPlayer::opened() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_opened;
}

bool FFmpegPlayer::failed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

QString FFmpegPlayer::errorMessage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

VideoInfo FFmpegPlayer::info() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info;
}

void FFmpegPlayer::changeState(std::unique_lock<std::mutex>&, PlayerState state)
{
    if (m_state == state)
        return;
    m_state = state;
    // The clock restarts from the next update, so a pause is not played over.
    m_clockRunning = false;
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
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state;
}

void FFmpegPlayer::onStateChanged(std::function<void(PlayerState)> callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stateCallback = std::move(callback);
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
    m_seekMs = ms;
    m_seekPending = true;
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
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loopCallback = std::move(callback);
}

void FFmpegPlayer::setRange(double startMs, double endMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rangeStart = std::max(0.0, startMs);
    m_rangeEnd = endMs > m_rangeStart ? endMs : 0.0;
}

void FFmpegPlayer::setContinueAtEnd(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_continueAtEnd = on;
}

void FFmpegPlayer::setOffline(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_offline == on)
        return;
    m_offline = on;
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
    // Pixel buffers go round instead of being allocated per frame.
    if (m_pool.size() < QueueCapacity + 2)
        m_pool.push_back(std::move(frame));
}

void FFmpegPlayer::clearQueue()
{
    for (Queued& q : m_queue)
        recycle(std::move(q.frame));
    m_queue.clear();
}

void FFmpegPlayer::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (m_openRequested) {
            m_openRequested = false;
            const QString path = m_path;
            const bool hardware = m_hardware;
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
        if (!m_opened) {
            m_wake.wait(lock);
            continue;
        }
        if (m_stepPending) {
            stepOffline(lock);
            continue;
        }
        if (!m_offline && (m_seekPending || (!m_workerEnded && m_queue.size() < QueueCapacity))) {
            decodeAhead(lock);
            continue;
        }
        m_wake.wait(lock);
    }
}

void FFmpegPlayer::decodeAhead(std::unique_lock<std::mutex>& lock)
{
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
        q.frame = std::move(frame);
        m_queue.push_back(std::move(q));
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
    const double target = start + std::max(0.0, t);
    if (result != StepResult::ReachedEnd) {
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

StepResult FFmpegPlayer::step(double ms, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_opened)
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
        m_current.width = m_stepFrame.width;
        m_current.height = m_stepFrame.height;
        m_current.ptsMs = m_stepFrame.ptsMs;
        m_current.durationMs = m_stepFrame.durationMs;
        m_current.pixels = m_stepFrame.pixels;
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
    if (fresh)
        m_wake.notify_all();
    return fresh;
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

int FFmpegPlayer::loopCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loops;
}

} // namespace OV2
