// The task queue between threads: posters that wait, a failing task, a
// queue destroyed under a waiter, and many posters against a draining owner.
#include "src/core/base/taskqueue.h"
#include "support/foreignqueueowner.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace test_taskqueue_tsan {

using OV2::TaskQueue;

using OV2::test::waitFor;

namespace {

using OV2::test::ForeignQueueOwner;

} // namespace

TEST(TaskQueue, WaitingPostReturnsAfterEarlierTasksRan)
{
    TaskQueue queue(QThread::currentThread(), nullptr);
    std::atomic<int> ran{0};
    std::atomic<int> seenOnReturn{-1};
    std::atomic<bool> queuedAll{false};
    std::thread poster([&] {
        for (int i = 0; i < 10; ++i)
            queue.post([&] { ++ran; }, false);
        queuedAll = true;
        queue.post([&] { ++ran; }, true);
        seenOnReturn = ran.load();
    });
    // Ten plain posts and the waiting one. The poster is not the owner thread, so its tasks queue
    // up instead of running inline.
    ASSERT_TRUE(waitFor([&] { return queue.pendingCount() == 11; }));
    // Nobody processes yet: the poster must still be blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(seenOnReturn.load(), -1);

    // The poster stores its count some time after its task has run, so the loop goes on draining,
    // if need be an empty queue, until the value shows up.
    while (seenOnReturn.load() < 0)
        queue.process(false);
    poster.join();
    EXPECT_EQ(seenOnReturn.load(), 11);
}

TEST(TaskQueue, ThrowingTaskReleasesItsWaiterAndKeepsTheRest)
{
    TaskQueue queue(QThread::currentThread(), nullptr);
    std::atomic<bool> returned{false};
    int after = 0;
    std::thread poster([&] {
        queue.post([] { throw std::runtime_error("task failed"); }, true);
        returned = true;
    });
    ASSERT_TRUE(waitFor([&] { return queue.pendingCount() == 1; }));
    // This is the owner thread: a task behind the failing one comes from a helper.
    std::thread second([&] { queue.post([&] { ++after; }, false); });
    // Joined before the drain, so this task is certain to sit behind the failing one.
    second.join();

    // The exception reaches the caller of process(), not the poster: had it left post() there, it
    // would have escaped the thread's function and ended the program.
    EXPECT_THROW(queue.process(false), std::runtime_error);
    ASSERT_TRUE(waitFor([&] { return returned.load(); }));
    poster.join();
    EXPECT_EQ(after, 0);
    // The drain stopped at the throw, so the later task is still queued and the next call runs it.
    EXPECT_EQ(queue.pendingCount(), 1u);
    queue.process(false);
    EXPECT_EQ(after, 1);
}

TEST(TaskQueue, DestroyedQueueReleasesAWaitingPoster)
{
    for (TaskQueue::Lane lane : {TaskQueue::Lane::Normal, TaskQueue::Lane::Priority}) {
        auto owner = std::make_unique<ForeignQueueOwner>();
        std::atomic<bool> returned{false};
        bool ran = false;
        std::thread poster([&] {
            owner->queue.post([&] { ran = true; }, true, lane);
            returned = true;
        });
        // The queue may only go once the task is in it; otherwise the poster could still be on its
        // way into post().
        ASSERT_TRUE(waitFor([&] { return owner->queue.pendingCount() == 1; }));
        owner.reset();
        ASSERT_TRUE(waitFor([&] { return returned.load(); }));
        poster.join();
        EXPECT_FALSE(ran);
    }
}

TEST(TaskQueue, WaitingPriorityPostDoesNotWaitForTheOrdinaryBacklog)
{
    ForeignQueueOwner owner;
    // A plain int is enough: the tasks that touch it run on the thread that calls process(), which
    // is this one.
    int ordinaryRan = 0;
    for (int i = 0; i < 2000; ++i)
        owner.queue.post([&ordinaryRan] { ++ordinaryRan; }, false);
    std::atomic<int> seenByWaiter{-1};
    std::atomic<bool> returned{false};
    std::thread poster([&] {
        owner.queue.post([&] { seenByWaiter = ordinaryRan; }, true, TaskQueue::Lane::Priority);
        returned = true;
    });
    ASSERT_TRUE(waitFor([&] { return owner.queue.pendingPriorityCount() == 1; }));
    EXPECT_FALSE(returned.load());
    // One limited drain: the priority task runs first and sees 0, then 500 of the 2000 ordinary
    // tasks run and 1500 stay queued.
    owner.queue.process(false);
    ASSERT_TRUE(waitFor([&] { return returned.load(); }));
    poster.join();
    EXPECT_EQ(seenByWaiter.load(), 0);
    EXPECT_EQ(ordinaryRan, 500);
}

TEST(TaskQueue, ManyPostersKeepTheirOwnOrder)
{
    TaskQueue queue(nullptr, nullptr);
    constexpr int Threads = 4, PerThread = 2000;
    // Only tasks on the owner thread append here, and the test reads the lists after joining that
    // thread, so they need no lock.
    std::vector<std::vector<int>> seen(Threads);
    std::atomic<bool> ownerReady{false}, stop{false};
    // The owner drains while the posters run; every 500th post waits for it.
    std::thread owner([&] {
        queue.setOwner(QThread::currentThread());
        ownerReady = true;
        while (!stop.load())
            queue.process(false);
        queue.process(true);
    });
    // Posting starts only once the queue has its owner, which the draining thread sets itself.
    ASSERT_TRUE(waitFor([&] { return ownerReady.load(); }));

    std::vector<std::thread> posters;
    for (int t = 0; t < Threads; ++t)
        posters.emplace_back([&, t] {
            // The waiting posts are 499, 999, 1499 and 1999. The last is also the poster's final
            // one, so a poster ends only when its own tasks have run.
            for (int i = 0; i < PerThread; ++i)
                queue.post([&seen, t, i] { seen[size_t(t)].push_back(i); }, i % 500 == 499);
        });
    for (auto& p : posters)
        p.join();
    // Set after the posters have ended, so no post can arrive behind the owner's final full drain.
    stop = true;
    owner.join();
    for (int t = 0; t < Threads; ++t) {
        ASSERT_EQ(seen[size_t(t)].size(), size_t(PerThread));
        for (int i = 0; i < PerThread; ++i) {
            ASSERT_EQ(seen[size_t(t)][size_t(i)], i);
        }
    }
}

} // namespace test_taskqueue_tsan
