/*
 * Keeps a list of the ranked locks each thread holds and reports a lock taken while one of equal
 * or higher rank is held. acquiring() compares and then records, released() drops the record, and
 * report() hands an inversion to the installed hook or else to ov_verify. The lists are
 * thread-local and need no lock; the hook is shared and guarded by hookMutex(). s_state stays -1
 * until setEnabled or resolveFromEnvironment decides on 0 or 1.
 */
#include "src/core/base/lockorder.h"

#include "src/core/base/ovcheck.h"

#include <QByteArray>
#include <QtGlobal>

#include <mutex>

namespace OV2 {

namespace {

#ifdef NDEBUG
constexpr int kBuildDefault = 0;
#else
constexpr int kBuildDefault = 1;
#endif

// Deeper nesting than this is not tracked (and reported once per thread).
constexpr int kMaxHeld = 32;

struct HeldLock
{
    const void* lock;
    LockRank id;
    int rank;
};

struct HeldLocks
{
    HeldLock locks[kMaxHeld];
    int count = 0;
    // Acquisitions past kMaxHeld, released without a record.
    int untracked = 0;
    bool reporting = false;
};

thread_local HeldLocks t_held;

// Built on first use, as is hook() below, so a call made during static initialisation already
// finds it constructed.
std::mutex& hookMutex()
{
    static std::mutex m;
    return m;
}

LockOrder::ReportHook& hook()
{
    static LockOrder::ReportHook h;
    return h;
}

void report(const LockOrder::Inversion& inversion)
{
    HeldLocks& held = t_held;
    // A report that itself takes a lock out of order does not report again.
    if (held.reporting)
        return;
    held.reporting = true;
    LockOrder::ReportHook installed;
    {
        // The hook is copied under the mutex and called after its release, so it may itself call
        // setReportHook without deadlock.
        std::lock_guard<std::mutex> guard(hookMutex());
        installed = hook();
    }
    if (installed)
        installed(inversion);
    else
        ov_verify(false, OV_CHECK_MSG("src/core/base/lockorder", inversion.message()));
    held.reporting = false;
}

} // namespace

std::atomic<int> LockOrder::s_state{-1};

QString LockOrder::Inversion::message() const
{
    return QStringLiteral("Lock order inversion: taking \"%1\" (rank %2) while holding \"%3\" (rank %4)")
        .arg(QLatin1String(lockRankName(taken)))
        .arg(lockRankValue(taken))
        .arg(QLatin1String(lockRankName(held)))
        .arg(lockRankValue(held));
}

bool LockOrder::resolveFromEnvironment()
{
    int state = kBuildDefault;
    // Values other than "1" and "0", and an unset variable, leave the build's default in place.
    const QByteArray value = qgetenv("ORVANE_LOCK_ORDER_CHECK");
    if (value == "1")
        state = 1;
    else if (value == "0")
        state = 0;
    int expected = -1;
    // setEnabled may have won meanwhile: its choice stays.
    s_state.compare_exchange_strong(expected, state, std::memory_order_relaxed);
    return s_state.load(std::memory_order_relaxed) > 0;
}

void LockOrder::setEnabled(bool on)
{
    s_state.store(on ? 1 : 0, std::memory_order_relaxed);
}

LockOrder::ReportHook LockOrder::setReportHook(ReportHook next)
{
    std::lock_guard<std::mutex> guard(hookMutex());
    ReportHook previous = std::move(hook());
    hook() = std::move(next);
    return previous;
}

void LockOrder::acquiring(const void* lock, LockRank rank)
{
    HeldLocks& held = t_held;
    const int value = lockRankValue(rank);
    const HeldLock* highest = nullptr;
    for (int i = 0; i < held.count; ++i)
        if (!highest || held.locks[i].rank > highest->rank)
            highest = &held.locks[i];
    // The highest rank held is compared, not the latest, since the list need not be in rank order.
    // Holding 3 and 7, taking 5 or 7 is reported and taking 8 is not. The lock is recorded below
    // either way, so that its release finds a match.
    if (highest && highest->rank >= value)
        report({rank, highest->id});
    if (held.count == kMaxHeld) {
        if (held.untracked++ == 0)
            ov_verify(false, OV_CHECK_MSG("src/core/base/lockorder",
                                          QStringLiteral("More ranked locks held at once than the check follows")));
        return;
    }
    held.locks[held.count++] = {lock, rank, value};
}

void LockOrder::released(const void* lock)
{
    HeldLocks& held = t_held;
    // Guards end in any order; the latest record of this lock goes.
    for (int i = held.count - 1; i >= 0; --i) {
        if (held.locks[i].lock == lock) {
            // Closing the gap keeps the others in order of acquisition: A, B, C without B becomes
            // A, C.
            for (int j = i + 1; j < held.count; ++j)
                held.locks[j - 1] = held.locks[j];
            --held.count;
            return;
        }
    }
    // A lock without a record is taken for one of those past kMaxHeld; with none of them counted,
    // the release changes nothing.
    if (held.untracked > 0)
        --held.untracked;
}

int LockOrder::heldCount()
{
    return t_held.count;
}

} // namespace OV2
