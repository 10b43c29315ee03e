// Player calls on threads of their own: the caller waits at most a second,
// a watchdog gives a stuck call up and, when asked, makes it again with a
// timeout half as long again, 50 attempts at most.

#include "src/media/guardedplayercall.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

using namespace OV2;

namespace {

// Calls that block until released; shared with the threads, which may
// outlive a test's frame.
struct Gate
{
    void pass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        starts.push_back(clock::now());
        ++running;
        opened.wait(lock, [&] { return open; });
        --running;
        changed.notify_all();
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        opened.notify_all();
    }
    std::size_t startCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return starts.size();
    }
    // Waits for every call to have returned.
    bool drained()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return running == 0; });
    }
    double msBetween(std::size_t a, std::size_t b)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::chrono::duration<double, std::milli>(starts[b] - starts[a]).count();
    }

    using clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::condition_variable opened;
    std::condition_variable changed;
    bool open = false;
    int running = 0;
    std::vector<clock::time_point> starts;
};

} // namespace

TEST(GuardedPlayerCall, AQuickCallReturnsAtOnceAndItsWatchdogDoesNothing)
{
    auto calls = std::make_shared<std::atomic<int>>(0);
    const std::uint64_t abandoned = abandonedGuardedPlayerCalls();
    QElapsedTimer wall;
    wall.start();
    EXPECT_TRUE(runGuardedPlayerCall([calls] { ++*calls; }, true, 0, 20));
    EXPECT_LT(wall.elapsed(), 500);
    EXPECT_EQ(calls->load(), 1);

    // A stuck call with a later watchdog: once it is given up, the quick
    // call's watchdog has run too, and found the call done.
    auto gate = std::make_shared<Gate>();
    EXPECT_FALSE(runGuardedPlayerCall([gate] { gate->pass(); }, false, 0, 40));
    ASSERT_TRUE(test::spinUntil([&] { return abandonedGuardedPlayerCalls() > abandoned; }));
    EXPECT_EQ(abandonedGuardedPlayerCalls(), abandoned + 1);
    EXPECT_EQ(calls->load(), 1) << "a call that ended is never made again";
    gate->release();
    EXPECT_TRUE(gate->drained());
}

TEST(GuardedPlayerCall, AStuckCallReleasesItsCallerAfterASecondAndIsNotRepeatedWithoutRetry)
{
    auto gate = std::make_shared<Gate>();
    const std::uint64_t abandoned = abandonedGuardedPlayerCalls();
    QElapsedTimer wall;
    wall.start();
    EXPECT_FALSE(runGuardedPlayerCall([gate] { gate->pass(); }, false, 0, 100));
    EXPECT_GE(wall.elapsed(), 950);
    EXPECT_LT(wall.elapsed(), 1800);
    ASSERT_TRUE(test::spinUntil([&] { return abandonedGuardedPlayerCalls() > abandoned; }));
    EXPECT_EQ(gate->startCount(), 1u);
    gate->release();
    EXPECT_TRUE(gate->drained());
}

TEST(GuardedPlayerCall, RetriesWaitHalfAsLongAgainEachTimeAndStopAtTheFiftiethAttempt)
{
    auto gate = std::make_shared<Gate>();
    EXPECT_FALSE(runGuardedPlayerCall([gate] { gate->pass(); }, true, 0, 50));
    ASSERT_TRUE(test::spinUntil([&] { return gate->startCount() >= 4; }));
    // Attempts 1, 2 and 3 follow timeouts of 50, 75 and 112 ms. Each start
    // is stamped when its thread first runs, which a loaded machine delays
    // by several milliseconds (8.4 ms seen with four test processes on two
    // cores): a late stamp shortens the gap after it. Past that allowance,
    // the second gap is still longer than the first timeout and the third
    // longer than the second one.
    constexpr double startLatencyMs = 20.0;
    const double second = gate->msBetween(1, 2);
    const double third = gate->msBetween(2, 3);
    EXPECT_GE(second, 75.0 - startLatencyMs);
    EXPECT_GE(third, 112.0 - startLatencyMs);
    gate->release();
    EXPECT_TRUE(gate->drained());

    // From attempt 47 on, three more attempts and no fourth.
    auto last = std::make_shared<Gate>();
    const std::uint64_t abandoned = abandonedGuardedPlayerCalls();
    EXPECT_FALSE(runGuardedPlayerCall([last] { last->pass(); }, true, 47, 50));
    ASSERT_TRUE(test::spinUntil([&] { return abandonedGuardedPlayerCalls() >= abandoned + 3; }));
    // A retry starts before its give-up is counted.
    EXPECT_EQ(last->startCount(), 3u);
    last->release();
    EXPECT_TRUE(last->drained());
}
