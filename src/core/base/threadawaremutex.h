#pragma once

// The lock state that every object guarded by ThreadAwareLocker embeds: one
// plain mutex plus the thread that holds it and how many guards of that
// thread are alive. A thread re-enters only its own hold; any other thread,
// whatever its kind, waits for the mutex.
//
// Every mutex has a rank from the table of lockrank.h, given where it is
// declared: ThreadAwareLocker checks that a thread takes its locks in rank
// order (LockOrder).

#include "src/core/base/lockrank.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace OV2 {

class ThreadAwareLocker;

class ThreadAwareMutex
{
public:
    explicit ThreadAwareMutex(LockRank rank) : m_rank(rank) {}
    ThreadAwareMutex(const ThreadAwareMutex&) = delete;
    ThreadAwareMutex& operator=(const ThreadAwareMutex&) = delete;

    // Whether the calling thread holds the lock (through any of its guards).
    bool isHeldByCurrentThread() const
    {
        return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }
    // Number of live guards of the holding thread; 0 when free. Only
    // meaningful on the holding thread.
    int depth() const { return m_depth; }
    LockRank rank() const { return m_rank; }
    const char* name() const { return lockRankName(m_rank); }

private:
    friend class ThreadAwareLocker;

    const LockRank m_rank;
    std::mutex m_mutex;
    // Written only by the thread that holds m_mutex, so a thread that reads
    // its own id here knows it holds the lock; any other value means it does
    // not, whoever else holds it.
    std::atomic<std::thread::id> m_owner{std::thread::id()};
    int m_depth = 0;
};

} // namespace OV2
