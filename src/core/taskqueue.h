#pragma once

// Work sent from any thread to the one thread that owns the OpenGL context.
// A task posted on the owner thread runs at once on the caller's stack, so the
// owner never waits on itself; from any other thread it is queued and the
// owner runs it in a later process() call, at most 500 per call.
//
// notify is called, with the queue lock held, when a task queued from another
// thread finds the queue empty. The owner drains everything that is queued in
// one process() call, so waking it once per empty-to-non-empty change is
// equivalent to waking it after each task and spares the owner one wake-up
// (a queued event, a context switch) per task in a burst. When process(false)
// stops at the 500-task limit, the tasks left get no new notify: the owner
// calls process again (the render worker does so every frame).
// A queue without notify is simply polled by its owner.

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

    TaskQueue(QThread* owner, std::function<void()> notify);
    ~TaskQueue();

    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // On the owner thread: runs the task now. Otherwise queues it.
    void enqueue(std::function<void()> task);

    // As enqueue; with wait, also blocks a caller on another thread until the
    // task has run (returned or thrown), after every task queued before it.
    void post(std::function<void()> task, bool wait);

    // Runs queued tasks on the owner thread, oldest first: at most 500 unless
    // all is true. An exception from a task leaves here; the tasks behind it
    // stay queued.
    void process(bool all);

    QThread* owner() const;
    // For a render thread that is created after the queue.
    void setOwner(QThread* owner);
    void setNotify(std::function<void()> notify);

    bool isOwnerThread() const;
    std::size_t pendingCount() const;

private:
    mutable std::mutex m_lock;
    std::deque<std::function<void()>> m_tasks;
    std::atomic<QThread*> m_owner{nullptr};
    std::function<void()> m_notify;
};

} // namespace OV2
