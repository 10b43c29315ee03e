#pragma once

// The watchdog of the threads that run an event loop (the GUI thread, the
// "Graphics Thread"): each renews a heartbeat every time its loop turns (a
// HeartbeatTimer on the thread), and a thread of the watchdog's own looks at
// the heartbeats. A thread whose heartbeat is older than the stall time gets
// one warning in the log naming it, with a dump of every thread's stack
// (crashdump::writeDumpOfAllThreads); when it beats again, one line says it
// is back. A thread that stays stuck is not reported again.
//
// The heartbeats live in a fixed table of atomics shared by the process:
// neither the beating threads nor the watcher take a lock to use it, so a
// stuck thread, whatever it holds, cannot stop the watcher.

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace OV2 {

class ThreadWatchdog
{
public:
    struct Options
    {
        // A heartbeat older than this is a stalled thread.
        std::chrono::milliseconds stallAfter{5000};
        // Time between two looks at the heartbeats.
        std::chrono::milliseconds checkEvery{500};
    };

    // Starts watching every heartbeat of the table, now and to come.
    ThreadWatchdog();
    explicit ThreadWatchdog(Options options);
    // Stops the watcher and waits for it (at most one look and the dump it
    // may be writing).
    ~ThreadWatchdog();
    ThreadWatchdog(const ThreadWatchdog&) = delete;
    ThreadWatchdog& operator=(const ThreadWatchdog&) = delete;

    // Looks at the heartbeats completed since the start.
    std::uint64_t checks() const { return m_checks.load(); }

    // The table. enlist() takes a free entry for the calling thread under
    // name (a string of static storage), beating now; -1 when the table is
    // full (the thread is then not watched). beat() renews an entry's stamp;
    // discharge() frees it.
    static int enlist(const char* name);
    static void beat(int entry) noexcept;
    static void discharge(int entry) noexcept;

private:
    void run();
    void look();

    const Options m_options;
    std::atomic<std::uint64_t> m_checks{0};
    // The watcher's own: no watched thread takes it.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    struct Seen
    {
        std::uint32_t generation = 0;
        bool stalled = false;
        std::int64_t stalledBeat = 0;
    };
    static constexpr int kEntries = 64;
    Seen m_seen[kEntries];
    std::thread m_thread;
};

} // namespace OV2
