#pragma once

// Scoped guard over a ThreadAwareMutex, re-entrant per thread: a thread that
// already holds the lock passes a nested guard without locking again, so a
// public operation can call others of the same object and hand its guard on
// to its caller. Every live guard of the holding thread counts once; the
// mutex is unlocked when the last one ends.
//
// Movable, not copyable. A guard must end on the thread that created it.

#include "src/core/base/threadawaremutex.h"

namespace OV2 {

class ThreadAwareLocker
{
public:
    enum class ThreadKind { Gui, Render, Other };

    // An empty guard that holds nothing (to be assigned into later).
    ThreadAwareLocker() noexcept = default;
    // Takes the lock, or joins the calling thread's existing hold.
    explicit ThreadAwareLocker(ThreadAwareMutex& mutex);
    explicit ThreadAwareLocker(ThreadAwareMutex* mutex);
    // Takes the lock only if it is free (or joins the calling thread's
    // hold); otherwise the guard stays empty and nothing waits. A failed try
    // is not checked against the lock order; a successful one is an
    // ordinary acquisition.
    ThreadAwareLocker(ThreadAwareMutex& mutex, std::try_to_lock_t);
    ~ThreadAwareLocker();

    ThreadAwareLocker(const ThreadAwareLocker&) = delete;
    ThreadAwareLocker& operator=(const ThreadAwareLocker&) = delete;

    ThreadAwareLocker(ThreadAwareLocker&& other) noexcept;
    // Releases this guard's hold first, then takes over the other's.
    ThreadAwareLocker& operator=(ThreadAwareLocker&& other) noexcept;

    // Ends this guard's hold now; the guard becomes empty. Nothing on an
    // empty guard.
    void release();
    bool holds() const { return m_mutex != nullptr; }
    ThreadAwareMutex* mutex() const { return m_mutex; }

    // GUI: the application object's thread; Render: a thread named
    // "Graphics Thread"; Other: everything else.
    static ThreadKind currentThreadKind();

private:
    void acquire(ThreadAwareMutex* mutex);
    void tryAcquire(ThreadAwareMutex& mutex);

    ThreadAwareMutex* m_mutex = nullptr;
};

// What a condition_variable_any unlocks and locks again while it waits: the
// guard's own hold of its mutex, so that the wait keeps the guard's
// bookkeeping (and the lock-order check) right.
struct ThreadAwareLockable
{
    ThreadAwareLocker& guard;
    ThreadAwareMutex& mutex;
    void unlock() { guard.release(); }
    void lock() { guard = ThreadAwareLocker(mutex); }
};

} // namespace OV2
