#include "app/sequences/playbackengine.h"

#include "app/sequences/sequencemanager.h"

#include "app/sequences/beatclock.h"
#include "app/sequences/sequencebackend.h"

#include <QThread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <map>
#include <thread>
#include <mutex>
#include <utility>

namespace OV2 {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

namespace {

class AsioWorkerThread : public QThread
{
public:
    explicit AsioWorkerThread(asio::io_context& io) : m_io(io) {}

protected:
    void run() override { m_io.run(); }

private:
    asio::io_context& m_io;
};

} // namespace

struct SequenceDisplayerPrivate::Loop
{
    struct TimedCall
    {
        explicit TimedCall(asio::io_context& io) : timer(io) {}
        asio::steady_timer timer;
        std::function<void()> fn;
        // A wait that expired before its cancel was handled still finds a
        // newer generation and does nothing.
        std::uint64_t generation = 0;
    };

    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard {asio::make_work_guard(io)};
    asio::steady_timer beatTimer {io};
    asio::steady_timer displayTimer {io};
    std::map<int, std::unique_ptr<TimedCall>> timedCalls;
    Clock::time_point barStart;
    std::int64_t nextBeat = 1;
    std::uint64_t beatGeneration = 0;
    // While the tempo session leads: the session beat that counts as beat
    // 0, the next session beat to tick, and whether the render clock waits
    // for beat 0 to restart on the session's grid.
    bool sessionDriven = false;
    double sessionOrigin = 0;
    double nextSessionBeat = 1;
    bool renderResetAtOrigin = false;
    AsioWorkerThread thread {io};
    std::atomic<bool> running {true};
    // Taken by the loop's last handler and then by the owner before it
    // deletes the loop: a plain mutex hand-over the race detector sees
    // (QThread::wait is not one it knows).
    std::mutex finished;
};

SequenceDisplayerPrivate::SequenceDisplayerPrivate(TempoSession* link, QObject* parent)
    : QObject(parent), m_loop(std::make_unique<Loop>()), m_link(link)
{
    qRegisterMetaType<OV2::Beats>("OV2::Beats");
    qRegisterMetaType<OV2::SceneID>("OV2::SceneID");
    m_loop->thread.setObjectName(QStringLiteral("Asio Thread"));
    m_loop->thread.start(QThread::HighestPriority);
    runOnAsioThread([this] { applyTempo(double(BeatClock::defaultBpm)); });
}

SequenceDisplayerPrivate::~SequenceDisplayerPrivate() { endAsioThread(); }

bool SequenceDisplayerPrivate::isAsioThread() const
{
    return m_loop && QThread::currentThread() == &m_loop->thread;
}

void SequenceDisplayerPrivate::runOnAsioThread(std::function<void()> fn)
{
    if (!m_loop || !m_loop->running)
        return;
    if (isAsioThread())
        fn();
    else
        asio::post(m_loop->io, std::move(fn));
}

bool SequenceDisplayerPrivate::runOnAsioThreadAndWait(std::function<void()> fn)
{
    if (!m_loop || !m_loop->running)
        return false;
    if (isAsioThread()) {
        fn();
        return true;
    }
    struct Done
    {
        std::mutex mutex;
        std::condition_variable condition;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    asio::post(m_loop->io, [fn = std::move(fn), done] {
        fn();
        std::lock_guard<std::mutex> lock(done->mutex);
        done->done = true;
        done->condition.notify_all();
    });
    std::unique_lock<std::mutex> lock(done->mutex);
    // A loop that stops meanwhile drops the work: stop waiting then.
    while (!done->done) {
        if (!m_loop->running)
            return false;
        done->condition.wait_for(lock, std::chrono::milliseconds(20));
    }
    return true;
}

void SequenceDisplayerPrivate::setRenderClockReset(std::function<void()> reset)
{
    runOnAsioThread([this, reset = std::move(reset)] { m_renderClockReset = reset; });
}

void SequenceDisplayerPrivate::setBpm(int bpm)
{
    const double exact = double(BeatClock::clampBpm(bpm));
    runOnAsioThread([this, exact] { applyTempo(exact); });
}

void SequenceDisplayerPrivate::setTempo(double bpm)
{
    if (!std::isfinite(bpm))
        return;
    const double exact = std::clamp(bpm, double(BeatClock::minBpm), double(BeatClock::maxBpm));
    runOnAsioThread([this, exact] { applyTempo(exact); });
}

void SequenceDisplayerPrivate::resetBar()
{
    runOnAsioThread([this] { applyBarReset(); });
}

void SequenceDisplayerPrivate::applyTempo(double bpm)
{
    const int stored = BeatClock::clampBpm(int(std::round(bpm)));
    m_tempo = bpm;
    m_bpm = stored;
    applyBarReset();
    emit bpmChanged(stored);
}

namespace {

// A wait never longer than this: a tempo change of the session between two
// beats moves the next beat, and the clock looks again at least this often.
constexpr std::chrono::milliseconds longestSessionWait {50};
// A beat this close (in time) counts as reached: the session's clock and
// the timer's may differ by a few microseconds over one wait.
constexpr double reachedWithinMs = 0.25;
// The timer wakes this much before a beat and the last stretch is waited on
// the session's clock itself: a busy computer wakes a sleeping thread late.
constexpr double spunMs = 4.0;

double msPerBeat(double tempo) { return 60000.0 / std::max(tempo, double(BeatClock::minBpm)); }

} // namespace

std::optional<TempoSession::TimelinePoint> SequenceDisplayerPrivate::sessionTimeline() const
{
    if (!m_link || !m_link->isEnabled())
        return std::nullopt;
    return m_link->timelineNow();
}

void SequenceDisplayerPrivate::applyBarReset()
{
    Loop& loop = *m_loop;
    const int old = m_globalBeat.exchange(0);
    const auto session = sessionTimeline();
    loop.sessionDriven = bool(session);
    if (session) {
        // Beat 0 is the session's beat now, or the next one: the count and
        // the render clock restart on the grid the other programs play on.
        const double nearest = std::round(session->beat);
        const bool onBeat = std::abs(session->beat - nearest) * msPerBeat(session->tempo) <= reachedWithinMs;
        loop.sessionOrigin = onBeat ? nearest : std::ceil(session->beat);
        loop.renderResetAtOrigin = !onBeat;
        loop.nextSessionBeat = onBeat ? nearest + 1 : loop.sessionOrigin;
        if (onBeat && m_renderClockReset)
            m_renderClockReset();
    } else {
        if (m_renderClockReset)
            m_renderClockReset();
        loop.barStart = Clock::now();
        loop.nextBeat = 1;
    }
    armBeat();
    if (old != 0)
        emit globalBeatChanged(m_globalBeat);
    emit barReseted();
}

void SequenceDisplayerPrivate::resyncBeatClock()
{
    runOnAsioThread([this] {
        Loop& loop = *m_loop;
        const auto session = sessionTimeline();
        if (bool(session) == loop.sessionDriven)
            return;
        loop.sessionDriven = bool(session);
        loop.renderResetAtOrigin = false;
        if (session) {
            // The next session beat continues the count.
            loop.nextSessionBeat = std::ceil(session->beat);
            loop.sessionOrigin = loop.nextSessionBeat - (m_globalBeat + 1);
        } else {
            loop.barStart = Clock::now();
            loop.nextBeat = 1;
            // On its own time the count beats at the rounded tempo: what
            // followed the session's exact tempo follows that one again.
            if (m_tempo != double(m_bpm)) {
                m_tempo = double(m_bpm);
                emit bpmChanged(m_bpm);
            }
        }
        armBeat();
    });
}

void SequenceDisplayerPrivate::armBeat()
{
    Loop& loop = *m_loop;
    if (loop.sessionDriven) {
        armSessionBeat();
        return;
    }
    const std::uint64_t generation = ++loop.beatGeneration;
    const int bpm = m_bpm;
    loop.beatTimer.expires_at(loop.barStart + std::chrono::nanoseconds(BeatClock::beatOffsetNs(loop.nextBeat, bpm)));
    loop.beatTimer.async_wait([this, generation, bpm](const boost::system::error_code& error) {
        Loop& l = *m_loop;
        if (error || generation != l.beatGeneration)
            return;
        const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - l.barStart);
        l.nextBeat = std::max(l.nextBeat + 1, BeatClock::nextBeatAfter(since.count(), bpm));
        const int beat = ++m_globalBeat;
        armBeat();
        emit globalBeatChanged(beat);
    });
}

void SequenceDisplayerPrivate::armSessionBeat()
{
    Loop& loop = *m_loop;
    const std::uint64_t generation = ++loop.beatGeneration;
    const auto session = sessionTimeline();
    std::chrono::microseconds wait {0};
    if (session) {
        const double ms = (loop.nextSessionBeat - session->beat) * msPerBeat(session->tempo) - spunMs;
        wait = std::min<std::chrono::microseconds>(longestSessionWait,
                                                   std::chrono::microseconds(std::int64_t(std::max(0.0, ms) * 1000)));
    }
    loop.beatTimer.expires_after(wait);
    loop.beatTimer.async_wait([this, generation](const boost::system::error_code& error) {
        if (!error && generation == m_loop->beatGeneration)
            onSessionBeatTimer();
    });
}

void SequenceDisplayerPrivate::onSessionBeatTimer()
{
    Loop& loop = *m_loop;
    auto session = sessionTimeline();
    if (!session) {
        // The session went away under the clock: it goes on from here on
        // its own time, keeping the count.
        loop.sessionDriven = false;
        loop.barStart = Clock::now();
        loop.nextBeat = 1;
        armBeat();
        return;
    }
    if (std::abs(loop.nextSessionBeat - session->beat) > 1.0) {
        // The session's timeline jumped (this program joined others, which
        // keep their beat): the count goes on from its next beat.
        loop.nextSessionBeat = std::ceil(session->beat);
        loop.sessionOrigin = loop.nextSessionBeat - (m_globalBeat + 1);
        loop.renderResetAtOrigin = false;
    }
    double ms = (loop.nextSessionBeat - session->beat) * msPerBeat(session->tempo);
    if (ms > spunMs + reachedWithinMs) {
        armSessionBeat();
        return;
    }
    while (ms > reachedWithinMs) {
        std::this_thread::yield();
        session = sessionTimeline();
        if (!session) {
            armSessionBeat();
            return;
        }
        ms = (loop.nextSessionBeat - session->beat) * msPerBeat(session->tempo);
    }
    const double reached = loop.nextSessionBeat;
    // A thread that woke late goes on from the session's next beat instead
    // of firing the missed ones in a burst.
    loop.nextSessionBeat = std::max(reached + 1, std::floor(session->beat + reachedWithinMs / msPerBeat(session->tempo)) + 1);
    if (loop.renderResetAtOrigin && reached <= loop.sessionOrigin) {
        loop.renderResetAtOrigin = false;
        if (m_renderClockReset)
            m_renderClockReset();
        armSessionBeat();
        return;
    }
    const int beat = int(std::llround(reached - loop.sessionOrigin));
    m_globalBeat = beat;
    armSessionBeat();
    emit globalBeatChanged(beat);
}

SceneID SequenceDisplayerPrivate::pendingSceneId() const
{
    std::lock_guard<std::mutex> lock(m_switchMutex);
    return m_pending.id;
}

SequenceDisplayerPrivate::PendingDisplay SequenceDisplayerPrivate::takePending()
{
    return std::exchange(m_pending, PendingDisplay());
}

bool SequenceDisplayerPrivate::swapDisplayed(SequenceBackend* seq, SceneID& undisplayed)
{
    SequenceBackend* previous = m_displayed.exchange(seq);
    if (previous == seq)
        return false;
    // Alive: its end is announced under this lock, which takes it out first.
    undisplayed = previous ? previous->id() : SceneID();
    return true;
}

void SequenceDisplayerPrivate::endPending(PendingDisplay ended)
{
    if (!ended.sequence)
        return;
    emit sceneAboutToBeDisplayedChanged(SceneID());
    // Completions run on the Asio Thread, as those of the shown requests.
    if (ended.completion)
        runOnAsioThread([completion = std::move(ended.completion)] { completion(false); });
}

void SequenceDisplayerPrivate::announceDisplayed(SceneID undisplayed)
{
    if (!undisplayed.isNull())
        emit sequenceUndisplayed(undisplayed);
    emit displayedSequenceChanged();
}

void SequenceDisplayerPrivate::clearPendingDisplay()
{
    PendingDisplay ended;
    {
        std::lock_guard<std::mutex> lock(m_switchMutex);
        ended = takePending();
    }
    endPending(std::move(ended));
}

void SequenceDisplayerPrivate::setDisplayedSequence(SequenceBackend* seq)
{
    if (seq && seq->isMarkedAsDraft())
        return;
    clearPendingDisplay();
    SceneID undisplayed;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(m_switchMutex);
        changed = swapDisplayed(seq, undisplayed);
    }
    if (changed)
        announceDisplayed(undisplayed);
}

void SequenceDisplayerPrivate::requestDisplay(SequenceBackend* seq, Beats beats, DisplayCompletion completion)
{
    if (seq && seq->isMarkedAsDraft()) {
        if (completion)
            completion(false);
        return;
    }
    if (seq && m_link && m_link->isEnabled()) {
        // The request waits under the lock, not in the timer: the announced
        // end of the sequence takes it out before the sequence goes.
        const SceneID id = seq->id();
        PendingDisplay ended;
        std::uint64_t generation = 0;
        {
            std::lock_guard<std::mutex> lock(m_switchMutex);
            ended = takePending();
            generation = ++m_pendingGeneration;
            m_pending = PendingDisplay {seq, id, generation, std::move(completion)};
        }
        endPending(std::move(ended)); // the earlier request ends unshown
        emit sceneAboutToBeDisplayedChanged(id);
        const double quantum = beats.denominator > 0 ? double(beats.toFloat()) : 4.0;
        runOnAsioThread([this, generation, quantum] { armDisplayTimer(generation, quantum); });
        return;
    }
    setDisplayedSequence(seq);
    if (completion)
        completion(seq == m_displayed);
}

void SequenceDisplayerPrivate::armDisplayTimer(std::uint64_t generation, double quantum)
{
    // Requests from several threads post their arming in any order: an
    // earlier request's arming that comes after a newer one's would take the
    // timer from it, and the newer request would then never be shown nor
    // completed. Only the request still waiting arms the timer.
    {
        std::lock_guard<std::mutex> lock(m_switchMutex);
        if (!m_pending.sequence || m_pending.generation != generation)
            return;
    }
    const std::int64_t delay = m_link ? m_link->timeToNextQuantum(quantum) : 0;
    // A new expiry cancels the wait of an earlier request; one whose wait
    // had already ended finds a newer generation in showPending.
    m_loop->displayTimer.expires_after(std::chrono::milliseconds(std::max<std::int64_t>(0, delay)));
    m_loop->displayTimer.async_wait([this, generation](const boost::system::error_code& error) {
        if (!error)
            showPending(generation);
    });
}

void SequenceDisplayerPrivate::showPending(std::uint64_t generation)
{
    PendingDisplay shown;
    SceneID undisplayed;
    bool changed = false;
    bool displayed = false;
    {
        std::lock_guard<std::mutex> lock(m_switchMutex);
        if (!m_pending.sequence || m_pending.generation != generation)
            return;
        shown = takePending();
        // Still pending, so not announced as going: it is alive here. One
        // marked as a draft since the request stays hidden.
        if (!shown.sequence->isMarkedAsDraft())
            changed = swapDisplayed(shown.sequence, undisplayed);
        displayed = m_displayed == shown.sequence;
    }
    emit sceneAboutToBeDisplayedChanged(SceneID());
    if (changed)
        announceDisplayed(undisplayed);
    if (shown.completion)
        shown.completion(displayed);
}

QMetaObject::Connection SequenceDisplayerPrivate::followSequenceRemovals(SequenceManager* manager)
{
    return connect(manager, &SequenceManager::sequenceAboutToBeDestroyed, this,
                   &SequenceDisplayerPrivate::onSequenceAboutToBeDestroyed, Qt::DirectConnection);
}

void SequenceDisplayerPrivate::onSequenceAboutToBeDestroyed(const SequenceBackend* seq)
{
    if (!seq)
        return;
    PendingDisplay ended;
    SceneID undisplayed;
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(m_switchMutex);
        if (m_pending.sequence == seq)
            ended = takePending();
        if (m_displayed == seq)
            changed = swapDisplayed(nullptr, undisplayed);
    }
    endPending(std::move(ended));
    if (changed)
        announceDisplayed(undisplayed);
}

int SequenceDisplayerPrivate::startTimedCall(std::int64_t delayMs, std::function<void()> fn)
{
    int id;
    {
        std::lock_guard<std::mutex> lock(m_idMutex);
        while (m_nextId == 0 || m_usedIds.count(m_nextId))
            ++m_nextId;
        id = m_nextId++;
        m_usedIds.insert(id);
    }
    runOnAsioThread([this, id] { m_loop->timedCalls.emplace(id, std::make_unique<Loop::TimedCall>(m_loop->io)); });
    restartTimedCall(id, delayMs, std::move(fn));
    return id;
}

void SequenceDisplayerPrivate::restartTimedCall(int id, std::int64_t delayMs, std::function<void()> fn)
{
    runOnAsioThread([this, id, delayMs, fn = std::move(fn)]() mutable {
        auto it = m_loop->timedCalls.find(id);
        if (it == m_loop->timedCalls.end())
            return;
        Loop::TimedCall& call = *it->second;
        const std::uint64_t generation = ++call.generation;
        call.fn = std::move(fn);
        call.timer.expires_after(std::chrono::milliseconds(std::max<std::int64_t>(0, delayMs)));
        call.timer.async_wait([this, id, generation](const boost::system::error_code& error) {
            auto found = m_loop->timedCalls.find(id);
            if (error || found == m_loop->timedCalls.end() || found->second->generation != generation)
                return;
            std::function<void()> run = std::move(found->second->fn);
            found->second->fn = nullptr;
            if (run)
                run();
        });
    });
}

void SequenceDisplayerPrivate::cancelTimedCall(int id)
{
    runOnAsioThread([this, id] {
        auto it = m_loop->timedCalls.find(id);
        if (it == m_loop->timedCalls.end())
            return;
        ++it->second->generation;
        it->second->timer.cancel();
        it->second->fn = nullptr;
    });
}

void SequenceDisplayerPrivate::removeTimedCall(int id)
{
    cancelTimedCall(id);
    runOnAsioThread([this, id] {
        m_loop->timedCalls.erase(id);
        std::lock_guard<std::mutex> lock(m_idMutex);
        m_usedIds.erase(id);
    });
}

void SequenceDisplayerPrivate::requestLinkStartStop(bool playing)
{
    if (m_link)
        m_link->requestStartStop(playing);
}

void SequenceDisplayerPrivate::endAsioThread()
{
    if (!m_loop)
        return;
    // The loop's own thread drops the timers and their functions, so no
    // expiry runs half-way through the teardown.
    Loop* loop = m_loop.get();
    asio::post(loop->io, [this, loop] {
        Loop& l = *loop;
        std::lock_guard<std::mutex> handOver(l.finished);
        l.running = false;
        ++l.beatGeneration;
        l.beatTimer.cancel();
        l.displayTimer.cancel();
        for (auto& entry : l.timedCalls)
            entry.second->timer.cancel();
        l.timedCalls.clear();
        PendingDisplay ended;
        {
            std::lock_guard<std::mutex> lock(m_switchMutex);
            ended = takePending();
        }
        if (ended.completion)
            ended.completion(false);
        l.guard.reset();
        l.io.stop();
    });
    loop->thread.wait();
    { std::lock_guard<std::mutex> handOver(loop->finished); }
    m_loop.reset();
}

} // namespace OV2
