/*
 * Watches threads that stamp the time into a fixed global table, and reports one whose stamp grows
 * too old. A thread claims an entry with enlist(), refreshes it with beat() and frees it with
 * discharge(), all through atomics without a lock. The watcher thread, started by the constructor
 * and joined by the destructor, compares the table with its own m_seen records each period, so
 * that one stall gives one dump and one later notice of return.
 */
#include "src/core/base/threadwatchdog.h"

#include "src/core/base/crashdump.h"

#include <QDebug>

#include <sys/syscall.h>
#include <unistd.h>

namespace OV2 {

namespace {

struct Entry
{
    // Null: free. Claimed entries show kClaiming until their stamp is set.
    std::atomic<const char*> name{nullptr};
    std::atomic<std::int64_t> lastBeat{0}; // steady clock, ns
    std::atomic<long> threadId{0};
    // Counts the enlistments of the entry: the watcher tells a new thread
    // in a reused entry from the one it saw before.
    std::atomic<std::uint32_t> generation{0};
};

// Compared by address, so it marks a claimed entry whatever its text.
const char kClaiming[] = "";
constexpr int kEntryCount = 64;
Entry g_entries[kEntryCount];

std::int64_t nowNs() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString seconds(std::int64_t ns)
{
    return QString::number(double(ns) / 1e9, 'f', 1);
}

} // namespace

ThreadWatchdog::ThreadWatchdog() : ThreadWatchdog(Options{}) {}

ThreadWatchdog::ThreadWatchdog(Options options) : m_options(options)
{
    static_assert(kEntries == kEntryCount, "one watcher record per table entry");
    m_thread = std::thread([this] { run(); });
}

ThreadWatchdog::~ThreadWatchdog()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

int ThreadWatchdog::enlist(const char* name)
{
    if (!name || !*name)
        return -1;
    for (int i = 0; i < kEntryCount; ++i) {
        Entry& entry = g_entries[i];
        const char* expected = nullptr;
        if (!entry.name.compare_exchange_strong(expected, kClaiming))
            continue;
        entry.lastBeat.store(nowNs());
        entry.threadId.store(long(::syscall(SYS_gettid)));
        entry.generation.fetch_add(1);
        // Stored last: until then a look at the entry finds kClaiming and passes over it, instead
        // of judging the thread by the stamp left there. Only the pointer is kept, so the text
        // must outlive the enlistment.
        entry.name.store(name);
        return i;
    }
    return -1;
}

void ThreadWatchdog::beat(int entry) noexcept
{
    if (entry >= 0 && entry < kEntryCount)
        g_entries[entry].lastBeat.store(nowNs(), std::memory_order_relaxed);
}

void ThreadWatchdog::discharge(int entry) noexcept
{
    if (entry >= 0 && entry < kEntryCount)
        g_entries[entry].name.store(nullptr);
}

void ThreadWatchdog::run()
{
    // Warmed here: the first dump must not wait for the unwinder to load.
    crashdump::prepareCurrentThread();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        if (m_wake.wait_for(lock, m_options.checkEvery, [this] { return m_stopping; }))
            break;
        // Unlocked during the look, so that the destructor can set m_stopping meanwhile; its
        // join() still waits for a dump being written.
        lock.unlock();
        look();
        m_checks.fetch_add(1);
        lock.lock();
    }
}

void ThreadWatchdog::look()
{
    const std::int64_t stallNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(m_options.stallAfter).count();
    for (int i = 0; i < kEntryCount; ++i) {
        Entry& entry = g_entries[i];
        const char* name = entry.name.load();
        Seen& seen = m_seen[i];
        if (!name || name == kClaiming) {
            seen = Seen{};
            continue;
        }
        // Without this, a thread that took over the entry between two looks would inherit the
        // stall state of the one before.
        const std::uint32_t generation = entry.generation.load();
        if (seen.generation != generation)
            seen = Seen{generation, false, 0};
        // Read before the clock, so that a beat in between cannot make the age negative.
        const std::int64_t last = entry.lastBeat.load();
        const std::int64_t now = nowNs();
        const QString who = QStringLiteral("\"%1\" (thread %2)").arg(QString::fromUtf8(name)).arg(entry.threadId.load());
        if (!seen.stalled && now - last >= stallNs) {
            // Holds back further dumps of the same stall until the stamp changes.
            seen.stalled = true;
            seen.stalledBeat = last;
            const QString reason =
                QStringLiteral("%1 has not come back to its event loop for %2 s").arg(who, seconds(now - last));
            const QString dump = crashdump::writeDumpOfAllThreads(reason);
            qWarning().noquote() << QStringLiteral("Watchdog: %1; %2")
                                        .arg(reason, dump.isEmpty()
                                                         ? QStringLiteral("no dump could be written")
                                                         : QStringLiteral("the stacks of every thread are in %1")
                                                               .arg(dump));
        } else if (seen.stalled && last != seen.stalledBeat) {
            // The time reported runs from the last beat before the stall to the newest one seen:
            // stamps at 10 s and 18 s give 8.0 s, even when the look comes at 19 s.
            seen.stalled = false;
            qWarning().noquote() << QStringLiteral("Watchdog: %1 is back in its event loop after %2 s")
                                        .arg(who, seconds(last - seen.stalledBeat));
        }
    }
}

} // namespace OV2
