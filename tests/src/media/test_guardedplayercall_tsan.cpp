// Guarded player calls from several threads at once, some given up by the
// watchdog while they still run, all later ending on their own.

#include "src/media/guardedplayercall.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace OV2;

TEST(GuardedPlayerCallThreads, CallsInFlightTogetherEachKeepTheirOwnState)
{
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        std::atomic<int> ran{0};
        std::atomic<int> running{0};
    };
    auto shared = std::make_shared<Shared>();
    const std::uint64_t abandoned = abandonedGuardedPlayerCalls();
    std::atomic<int> quickEnded{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i)
        callers.emplace_back([&, shared] {
            for (int n = 0; n < 20; ++n)
                if (runGuardedPlayerCall([shared] { ++shared->ran; }, false, 0, 30))
                    ++quickEnded;
        });
    // One stuck call given up by the watchdog on this thread's event loop.
    std::thread stuck([shared] {
        runGuardedPlayerCall([shared] {
            ++shared->running;
            std::unique_lock<std::mutex> lock(shared->mutex);
            shared->opened.wait(lock, [&] { return shared->open; });
            --shared->running;
        }, false, 0, 30);
    });
    for (std::thread& t : callers)
        t.join();
    stuck.join();
    EXPECT_EQ(quickEnded.load(), 80);
    EXPECT_EQ(shared->ran.load(), 80);
    EXPECT_TRUE(test::spinUntil([&] { return abandonedGuardedPlayerCalls() > abandoned; }));
    {
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->open = true;
    }
    shared->opened.notify_all();
    EXPECT_TRUE(test::spinUntil([&] { return shared->running.load() == 0; }));
}
