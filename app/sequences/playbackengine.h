#pragma once

// The engine behind the sequence displayer: a beat clock, the displayed
// sequence and one-shot timed calls, all on the "Asio Thread", which runs a
// Boost.Asio event loop at the highest priority.
//
// Tempo, beat and the displayed sequence are atomics that any thread reads
// without a lock. A request waiting for its boundary sits under a small
// lock, which every change of the displayed sequence also holds; the owner
// announces a sequence's end (onSequenceAboutToBeDestroyed) under it before
// deleting it, so no timer keeps its address. The timers and the timed-call
// table belong to the Asio Thread alone: every operation on them is posted
// there. Timed call identifiers are handed out at once under a small lock.

#include "src/core/base/beats.h"
#include "src/core/base/ids.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

namespace OV2 {

class SequenceBackend;
class SequenceManager;

// What the engine asks of a shared tempo session (Ableton Link).
class TempoSession
{
public:
    // The session's beat on its timeline at this moment, bars of four beats
    // aligned with the other programs, and its tempo in BPM.
    struct TimelinePoint
    {
        double beat = 0;
        double tempo = 120;
    };

    virtual ~TempoSession() = default;
    virtual bool isEnabled() const = 0;
    // None while the session cannot say; the beat clock then keeps its own
    // time.
    virtual std::optional<TimelinePoint> timelineNow() const { return std::nullopt; }
    // Milliseconds to the session's next multiple of quantum beats.
    virtual std::int64_t timeToNextQuantum(double quantum) const = 0;
    virtual void requestStartStop(bool playing) = 0;
};

class SequenceDisplayerPrivate : public QObject
{
    Q_OBJECT
public:
    // displayed is false when the request ended without showing its
    // sequence (a draft, a destroyed sequence, a later request).
    using DisplayCompletion = std::function<void(bool displayed)>;

    // link may be null: switches then happen at once.
    explicit SequenceDisplayerPrivate(TempoSession* link = nullptr, QObject* parent = nullptr);
    ~SequenceDisplayerPrivate() override;

    // Called on the Asio Thread at every bar reset; the main window hands in
    // the renderer's clock reset.
    void setRenderClockReset(std::function<void()> reset);

    // At once when called on the Asio Thread, else posted; nothing after
    // the thread ended.
    void runOnAsioThread(std::function<void()> fn);
    // Runs fn there and waits for it; false (fn never runs) once the
    // thread has ended.
    bool runOnAsioThreadAndWait(std::function<void()> fn);
    bool isAsioThread() const;

    void setBpm(int bpm);
    // A session's tempo as it is (127.5 BPM): the count's tempo is it
    // rounded, halves away from zero; what follows the exact tempo (the
    // LFOs) reads tempo(). A value that is not a number is ignored.
    void setTempo(double bpm);
    void resetBar();
    // The tempo session was switched on or off: the beat clock takes its
    // time from the new source, keeping the count.
    void resyncBeatClock();
    int bpm() const { return m_bpm; }
    // The tempo as last set, within the range: bpm() unless a session set a
    // fractional one, which holds until the session is left. bpmChanged
    // follows each change of it.
    double tempo() const { return m_tempo; }
    int globalBeat() const { return m_globalBeat; }
    float beatsPerSecond() const { return float(m_bpm) * 0.016666668f; }

    SequenceBackend* displayedSequence() const { return m_displayed; }
    SceneID pendingSceneId() const;
    // Immediate switch on the calling thread; a draft is ignored.
    void setDisplayedSequence(SequenceBackend* seq);
    // At the next quantum of the Link session when Link is enabled, else at
    // once. The completion runs exactly once.
    void requestDisplay(SequenceBackend* seq, Beats beats, DisplayCompletion completion);
    // Connects the manager's sequenceAboutToBeDestroyed to
    // onSequenceAboutToBeDestroyed, directly: it runs on the thread that
    // deletes the sequence, before it is gone.
    QMetaObject::Connection followSequenceRemovals(SequenceManager* manager);

    // One-shot calls run on the Asio Thread after delayMs. The id is never
    // 0 and stays valid after firing, for a restart; unknown ids are ignored.
    int startTimedCall(std::int64_t delayMs, std::function<void()> fn);
    void restartTimedCall(int id, std::int64_t delayMs, std::function<void()> fn);
    void cancelTimedCall(int id);
    void removeTimedCall(int id);

    void requestLinkStartStop(bool playing);

signals:
    void sequenceUndisplayed(OV2::SceneID);
    void displayedSequenceChanged();
    void bpmChanged(int bpm);
    void globalBeatChanged(int globalBeat);
    void barReseted();
    void sceneAboutToBeDisplayedChanged(OV2::SceneID sceneId);

private slots:
    // The sequence is about to go: nothing keeps it displayed or pending (a
    // pending request ends unshown).
    void onSequenceAboutToBeDestroyed(const OV2::SequenceBackend* seq);
    // Stops the beat clock and the Asio Thread; the destructor runs it.
    void endAsioThread();

private:
    struct Loop;
    // A request for the next boundary, under m_switchMutex.
    struct PendingDisplay
    {
        SequenceBackend* sequence = nullptr;
        SceneID id;
        std::uint64_t generation = 0;
        DisplayCompletion completion;
    };
    void applyTempo(double bpm);
    void applyBarReset();
    void armBeat();
    // The session's timeline while it leads the beat clock.
    std::optional<TempoSession::TimelinePoint> sessionTimeline() const;
    void armSessionBeat();
    void onSessionBeatTimer();
    void clearPendingDisplay();
    // m_switchMutex held.
    PendingDisplay takePending();
    bool swapDisplayed(SequenceBackend* seq, SceneID& undisplayed);
    // Outside the lock: the mark goes, the completion runs unshown.
    void endPending(PendingDisplay ended);
    void announceDisplayed(SceneID undisplayed);
    // Asio Thread.
    void armDisplayTimer(std::uint64_t generation, double quantum);
    void showPending(std::uint64_t generation);

    std::atomic<int> m_bpm {120};
    std::atomic<double> m_tempo {120.0};
    std::atomic<int> m_globalBeat {0};
    std::atomic<SequenceBackend*> m_displayed {nullptr}; // written under m_switchMutex
    // Taken last: nothing is locked or waited for while it is held.
    mutable std::mutex m_switchMutex;
    PendingDisplay m_pending;
    std::uint64_t m_pendingGeneration = 0;
    std::unique_ptr<Loop> m_loop;
    TempoSession* m_link = nullptr;
    std::function<void()> m_renderClockReset; // Asio Thread once started

    std::mutex m_idMutex;
    std::set<int> m_usedIds;
    int m_nextId = 1;
};

} // namespace OV2
