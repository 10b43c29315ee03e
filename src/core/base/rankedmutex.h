#pragma once

// A plain (not re-entrant) mutex with a rank from the table of lockrank.h,
// for std::lock_guard and std::unique_lock: its acquisitions take part in
// the lock-order check like ThreadAwareMutex's.

#include "src/core/base/lockorder.h"
#include "src/core/base/lockrank.h"

#include <mutex>

namespace OV2 {

class RankedMutex
{
public:
    explicit RankedMutex(LockRank rank) : m_rank(rank) {}
    RankedMutex(const RankedMutex&) = delete;
    RankedMutex& operator=(const RankedMutex&) = delete;

    void lock()
    {
        if (LockOrder::enabled())
            LockOrder::acquiring(this, m_rank);
        m_mutex.lock();
    }
    void unlock()
    {
        m_mutex.unlock();
        LockOrder::released(this);
    }
    LockRank rank() const { return m_rank; }

private:
    const LockRank m_rank;
    std::mutex m_mutex;
};

} // namespace OV2
