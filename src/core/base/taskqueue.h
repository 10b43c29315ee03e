#pragma once

// Work sent from any thread to the one thread that owns the OpenGL context.
// A task posted on the owner thread runs at once on the caller's stack, so the
// owner never waits on itself; from any other thread it is queued and the
// owner runs it in a later process() call, at most 500 per call. A task the
// owner wants run after what it is doing, not on its own stack, it queues with
// enqueueLater.
//
// notify is called, with the queue lock held, when a task queued from another
// thread finds the queue empty, unless the owner is in process() then: that
// drain takes the task. The owner drains everything that is queued in
// one process() call, so waking it once per empty-to-non-empty change is
// equivalent to waking it after each task and spares the owner one wake-up
// (a queued event, a context switch) per task in a burst. When process(false)
// stops at the 500-task limit, the tasks left get no new notify: the owner
// calls process again (the render worker does so every frame).
// A queue without notify is simply polled by its owner.
//
// A WakeUpHold lets one thread queue a burst without a wake-up per task it
// finds the owner asleep for: the owner is notified once, when the thread's
// last hold ends (a waiting post notifies at once, as it must).
//
// Tasks posted to the priority lane (the commands whose caller waits) run
// before every ordinary task still queued: process() takes the oldest
// priority task before each ordinary one, so a caller blocked on one never
// waits behind a long batch of ordinary work. Priority tasks keep their own
// order, do not count towards the per-call limit, and run ahead of ordinary
// tasks queued before them: a waiting command must not rely on an earlier
// non-waiting one having run.

#include <QThread>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

namespace OV2 {

class TaskQueue
{
public:
    static constexpr int MaxTasksPerProcess = 500;
    // A call that is not asked for all tasks also ends once its normal
    // tasks have taken this long: slow ones (a big project's shapes each
    // building their programs) then leave the thread to its event loop and
    // its frames, and the locks they take to other threads, between turns.
    static constexpr int MaxProcessMs = 20;

    enum class Lane { Normal, Priority };

    TaskQueue(QThread* owner, std::function<void()> notify);
    ~TaskQueue();

    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // While one lives on a thread, the tasks it queues here wait for its end
    // to wake the owner. Nested holds end with the outermost.
    class WakeUpHold
    {
    public:
        explicit WakeUpHold(TaskQueue& queue);
        ~WakeUpHold();
        WakeUpHold(const WakeUpHold&) = delete;
        WakeUpHold& operator=(const WakeUpHold&) = delete;

    private:
        TaskQueue* m_queue;
        TaskQueue* m_previous;
    };

    // On the owner thread: runs the task now. Otherwise queues it.
    void enqueue(std::function<void()> task, Lane lane = Lane::Normal);

    // As enqueue; with wait, also blocks a caller on another thread until the
    // task has run (returned or thrown), after every task queued before it in
    // its lane.
    void post(std::function<void()> task, bool wait, Lane lane = Lane::Normal);

    // Queues the task in the ordinary lane from any thread, the owner's too:
    // it never runs on the caller's stack but in a process() call, after the
    // task or the work that queued it (during a drain, that drain takes it).
    void enqueueLater(std::function<void()> task);

    // Runs queued tasks on the owner thread: priority tasks first, then
    // ordinary ones, oldest first, at most 500 ordinary ones unless all is
    // true. A priority task queued meanwhile runs before the next ordinary
    // one. An exception from a task leaves here; the tasks behind it stay
    // queued.
    void process(bool all);

    QThread* owner() const;
    // For a render thread that is created after the queue.
    void setOwner(QThread* owner);
    void setNotify(std::function<void()> notify);

    bool isOwnerThread() const;
    // Both lanes.
    std::size_t pendingCount() const;
    std::size_t pendingPriorityCount() const;

private:
    // runHere: on the owner thread the task runs at once instead of queued.
    void queue(std::function<void()> task, Lane lane, bool mayHold, bool runHere = true);
    // The owner asked for the tasks queued while it was not, under m_lock.
    void wakeOwner();

    mutable std::mutex m_lock;
    std::deque<std::function<void()>> m_tasks;
    std::deque<std::function<void()>> m_priorityTasks;
    std::atomic<QThread*> m_owner{nullptr};
    std::function<void()> m_notify;
    // Nested process() calls (a task that processes) count as one drain.
    int m_draining = 0;
    // A task found the queue empty during a drain and was not notified.
    bool m_wakeOwed = false;
};

} // namespace OV2
