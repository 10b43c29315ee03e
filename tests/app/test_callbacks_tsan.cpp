// The callback combinators called from other threads: a counted completion
// called concurrently, and a guarded callback that runs in its context's
// thread, never on a context being destroyed.
#include "app/Help/ov_orvane.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

namespace test_callbacks_tsan {

using OV2::test::MessageCapture;
using OV2::test::spinUntil;

namespace {

const QString extraCallWarning = QStringLiteral("metaCallback triggered more than once!");

// A context that can tell whether it is still whole when the guarded
// function runs.
class Context : public QObject
{
public:
    ~Context() override { alive = false; }
    std::atomic<bool> alive{true};
};

TEST(MetaCallback, ExactlyOnceUnderConcurrentCalls)
{
    constexpr int threads = 8;
    constexpr int callsPerThread = 200;
    constexpr int count = 1000; // below the 1600 calls made
    for (int round = 0; round < 20; ++round) {
        MessageCapture messages;
        std::atomic<int> runs{0};
        std::function<void()> counted = OV2::metaCallback(count, [&] { ++runs; });
        std::atomic<bool> go{false};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                while (!go.load())
                    std::this_thread::yield();
                for (int i = 0; i < callsPerThread; ++i)
                    counted();
            });
        go = true;
        for (auto& worker : workers)
            worker.join();
        ASSERT_EQ(runs.load(), 1) << "round " << round;
        ASSERT_EQ(messages.count(extraCallWarning), threads * callsPerThread - count);
    }
}

TEST(GuardedCallback, CalledFromAnotherThreadRunsInTheContextsThread)
{
    Context context;
    std::atomic<int> runs{0};
    Qt::HANDLE ranOn = nullptr;
    std::function<void()> guarded = OV2::makeGuardedCallback(&context, [&] {
        ranOn = QThread::currentThreadId();
        ++runs;
    });
    std::thread worker(guarded);
    worker.join();
    ASSERT_TRUE(spinUntil([&] { return runs.load() == 1; }));
    EXPECT_EQ(ranOn, QThread::currentThreadId());
}

TEST(GuardedCallback, NeverRunsOnAContextThatIsBeingDestroyed)
{
    // A worker keeps calling while the GUI thread destroys the context; the
    // function reads the context, so it must only ever see it whole.
    // The worker keeps a bounded number of calls in flight, so that the GUI
    // thread is never buried under a queue it cannot drain on a slow machine.
    constexpr int inFlight = 64;
    constexpr int callsAfterDeletion = 200;
    for (int round = 0; round < 20; ++round) {
        auto* context = new Context;
        std::atomic<int> runs{0};
        std::atomic<int> sawDeadContext{0};
        std::function<void()> guarded = OV2::makeGuardedCallback(context, [&, context] {
            if (!context->alive.load())
                ++sawDeadContext;
            ++runs;
        });
        std::atomic<bool> deleted{false};
        std::atomic<int> posted{0};
        std::atomic<int> postedAfterDeletion{0};
        std::thread worker([&] {
            while (postedAfterDeletion.load() < callsAfterDeletion) {
                if (deleted.load()) {
                    guarded();
                    ++postedAfterDeletion;
                } else if (posted.load() - runs.load() < inFlight) {
                    guarded();
                    ++posted;
                } else {
                    std::this_thread::yield();
                }
            }
        });
        const bool started = spinUntil([&] { return runs.load() > 10; });
        delete context;
        // The function runs on this thread only, so this count is exact.
        const int runsAtDeletion = runs.load();
        deleted = true;
        worker.join();
        ASSERT_TRUE(started) << "round " << round;
        // Whatever was queued before or after the deletion is delivered now:
        // none of it may run.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(sawDeadContext.load(), 0) << "round " << round;
        EXPECT_EQ(runs.load(), runsAtDeletion) << "round " << round;
    }
}

} // namespace

} // namespace test_callbacks_tsan
