#include "app/sequences/playbackengine.h"

#include "app/sequences/beatclock.h"
#include "app/sequences/sequencebackend.h"

#include <QThread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <condition_variable>
#include <map>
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
    runOnAsioThread([this] { applyBpm(BeatClock::defaultBpm); });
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
    runOnAsioThread([this, bpm] { applyBpm(bpm); });
}

void SequenceDisplayerPrivate::resetBar()
{
    runOnAsioThread([this] { applyBarReset(); });
}

void SequenceDisplayerPrivate::applyBpm(int bpm)
{
    const int stored = BeatClock::clampBpm(bpm);
    m_bpm = stored;
    applyBarReset();
    emit bpmChanged(stored);
}

void SequenceDisplayerPrivate::applyBarReset()
{
    const int old = m_globalBeat.exchange(0);
    if (m_renderClockReset)
        m_renderClockReset();
    m_loop->barStart = Clock::now();
    m_loop->nextBeat = 1;
    armBeat();
    if (old != 0)
        emit globalBeatChanged(m_globalBeat);
    emit barReseted();
}

void SequenceDisplayerPrivate::armBeat()
{
    Loop& loop = *m_loop;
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
