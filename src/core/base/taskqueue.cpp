#include "src/core/base/taskqueue.h"

#include <QDebug>

#include <chrono>
#include <condition_variable>
#include <utility>

namespace OV2 {

namespace {

// Completion record of a waiting post; lives on the poster's stack.
struct WaitRecord
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool ran = false;
};

// The queue this thread holds wake-ups for, and whether it owes one.
thread_local TaskQueue* t_held = nullptr;
thread_local bool t_wakeOwed = false;

// Runs the poster's task and then releases the poster, also when the task
// throws. When the queue drops it unrun (destroyed queue), its destructor
// releases the poster too, so a waiting thread can never hang on a task that
// will not come.
class WaitingTask
{
public:
    WaitingTask(std::function<void()> task, WaitRecord* record) : m_task(std::move(task)), m_record(record) {}
    WaitingTask(WaitingTask&& other) noexcept : m_task(std::move(other.m_task)), m_record(other.m_record)
    {
        other.m_record = nullptr;
    }
    // std::function needs a copy constructor; a copy never releases the poster.
    WaitingTask(const WaitingTask& other) : m_task(other.m_task), m_record(nullptr) {}
    WaitingTask& operator=(const WaitingTask&) = delete;
    WaitingTask& operator=(WaitingTask&&) = delete;

    ~WaitingTask() { finish(false); }

    void operator()()
    {
        struct Finish
        {
            WaitingTask* self;
            ~Finish() { self->finish(true); }
        } finishGuard{this};
        m_task();
    }

private:
    void finish(bool ran)
    {
        WaitRecord* record = m_record;
        if (!record)
            return;
        m_record = nullptr;
        std::lock_guard<std::mutex> guard(record->mutex);
        record->ran = ran;
        record->finished = true;
        record->done.notify_all();
    }

    std::function<void()> m_task;
    WaitRecord* m_record = nullptr;
};

} // namespace

TaskQueue::TaskQueue(QThread* owner, std::function<void()> notify) : m_owner(owner), m_notify(std::move(notify)) {}

TaskQueue::~TaskQueue()
{
    std::deque<std::function<void()>> dropped;
    std::deque<std::function<void()>> droppedPriority;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_notify = nullptr;
        dropped.swap(m_tasks);
        droppedPriority.swap(m_priorityTasks);
    }
    // Destroyed outside the lock: a task's captures may post on destruction.
}

bool TaskQueue::isOwnerThread() const
{
    return QThread::currentThread() == m_owner.load(std::memory_order_acquire);
}

TaskQueue::WakeUpHold::WakeUpHold(TaskQueue& queue) : m_queue(&queue), m_previous(t_held)
{
    t_held = m_queue;
}

TaskQueue::WakeUpHold::~WakeUpHold()
{
    t_held = m_previous;
    if (t_held == m_queue || !t_wakeOwed)
        return;
    t_wakeOwed = false;
    std::lock_guard<std::mutex> guard(m_queue->m_lock);
    if (!m_queue->m_tasks.empty() || !m_queue->m_priorityTasks.empty())
        m_queue->wakeOwner();
}

void TaskQueue::wakeOwner()
{
    if (!m_notify)
        return;
    if (m_draining > 0)
        m_wakeOwed = true;
    else
        m_notify();
}

void TaskQueue::enqueue(std::function<void()> task, Lane lane)
{
    queue(std::move(task), lane, true);
}

void TaskQueue::enqueueLater(std::function<void()> task)
{
    queue(std::move(task), Lane::Normal, true, false);
}

void TaskQueue::queue(std::function<void()> task, Lane lane, bool mayHold, bool runHere)
{
    if (runHere && isOwnerThread()) {
        task();
        return;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // A priority task in a non-empty queue needs no wake-up either: an owner
    // in the middle of a drain looks at the priority lane before each task,
    // and one that stopped at the limit has asked for another turn.
    const bool wasEmpty = m_tasks.empty() && m_priorityTasks.empty();
    (lane == Lane::Priority ? m_priorityTasks : m_tasks).push_back(std::move(task));
    // One wake-up per empty-to-non-empty change: the owner's process() sees
    // every task queued until then. A queue without notify is polled. While
    // the owner drains, the drain itself takes the task (it looks at the
    // queue under this lock before it stops): a wake-up now would reach an
    // owner with nothing left to do. A waiting poster released by its task
    // posts again in exactly that moment.
    // A held thread's task leaves the wake-up to the hold's end; one that
    // waits takes it now, for the tasks held before it too.
    if (mayHold && t_held == this) {
        t_wakeOwed = t_wakeOwed || wasEmpty;
        return;
    }
    if (wasEmpty || (t_held == this && t_wakeOwed)) {
        if (t_held == this)
            t_wakeOwed = false;
        wakeOwner();
    }
}

void TaskQueue::post(std::function<void()> task, bool wait, Lane lane)
{
    if (!wait || isOwnerThread()) {
        enqueue(std::move(task), lane);
        return;
    }
    WaitRecord record;
    queue(std::function<void()>(WaitingTask(std::move(task), &record)), lane, false);
    std::unique_lock<std::mutex> guard(record.mutex);
    record.done.wait(guard, [&record] { return record.finished; });
    if (!record.ran)
        qWarning().noquote() << "TaskQueue: a waiting post was dropped before its task ran";
}

void TaskQueue::process(bool all)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // Ends the drain under the lock, also when a task throws: tasks queued
    // during the drain that it leaves behind (a throw, the limit) get the
    // wake-up they were spared.
    struct Drain
    {
        TaskQueue& queue;
        std::unique_lock<std::mutex>& guard;
        ~Drain()
        {
            if (!guard.owns_lock())
                guard.lock();
            if (--queue.m_draining > 0 || !queue.m_wakeOwed)
                return;
            queue.m_wakeOwed = false;
            if ((!queue.m_tasks.empty() || !queue.m_priorityTasks.empty()) && queue.m_notify)
                queue.m_notify();
        }
    } drain{*this, guard};
    ++m_draining;
    int count = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto withinTime = [start] {
        return std::chrono::steady_clock::now() - start < std::chrono::milliseconds(MaxProcessMs);
    };
    for (;;) {
        std::function<void()> task;
        if (!m_priorityTasks.empty()) {
            task = std::move(m_priorityTasks.front());
            m_priorityTasks.pop_front();
        } else if (!m_tasks.empty() && (all || (count < MaxTasksPerProcess && (count == 0 || withinTime())))) {
            ++count;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        } else {
            break;
        }
        guard.unlock();
        task();
        task = nullptr; // destroyed before relocking: its captures may post
        guard.lock();
    }
}

QThread* TaskQueue::owner() const
{
    return m_owner.load(std::memory_order_acquire);
}

void TaskQueue::setOwner(QThread* owner)
{
    m_owner.store(owner, std::memory_order_release);
}

void TaskQueue::setNotify(std::function<void()> notify)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_notify = std::move(notify);
}

std::size_t TaskQueue::pendingCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_tasks.size() + m_priorityTasks.size();
}

std::size_t TaskQueue::pendingPriorityCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_priorityTasks.size();
}

} // namespace OV2
