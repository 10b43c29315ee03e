#pragma once

// The lock-order check: every thread keeps the list of the ranked locks it
// holds, and taking a lock whose rank is not above every one of them is an
// inversion, reported at once (before the thread blocks on the lock) with
// both locks' names. ThreadAwareLocker and RankedMutex call it on every
// first acquisition and last release; re-entry into a held ThreadAwareMutex
// does not count.
//
// On in builds without NDEBUG; ORVANE_LOCK_ORDER_CHECK=1 turns it on in any
// build, =0 off; the test programs turn it on. Off, an acquisition costs one
// relaxed atomic load; on, a scan of the few locks the thread holds.

#include "src/core/base/lockrank.h"

#include <QString>

#include <atomic>
#include <functional>

namespace OV2 {

class LockOrder
{
public:
    struct Inversion
    {
        LockRank taken;
        // The held lock of highest rank, at or above the taken one.
        LockRank held;
        QString message() const;
    };
    using ReportHook = std::function<void(const Inversion&)>;

    static bool enabled()
    {
        const int state = s_state.load(std::memory_order_relaxed);
        return state > 0 || (state < 0 && resolveFromEnvironment());
    }
    static void setEnabled(bool on);

    // The report goes to the hook when one is installed (tests, the test
    // programs), else to ov_verify. Returns the previous hook.
    static ReportHook setReportHook(ReportHook hook);

    // lock is the lock's address, only compared.
    static void acquiring(const void* lock, LockRank rank);
    static void released(const void* lock);
    // Ranked locks the calling thread holds now (while the check is on).
    static int heldCount();

private:
    static bool resolveFromEnvironment();
    static std::atomic<int> s_state;
};

} // namespace OV2
