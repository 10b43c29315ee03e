#include "src/core/base/taskqueue.h"
#include "support/foreignqueueowner.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using OV2::TaskQueue;

namespace {

using OV2::test::ForeignQueueOwner;

} // namespace

TEST(TaskQueue, OwnerThreadRunsTasksAtOnce)
{
    for (TaskQueue::Lane lane : {TaskQueue::Lane::Normal, TaskQueue::Lane::Priority}) {
        for (bool wait : {false, true}) {
            std::atomic<int> notified{0};
            TaskQueue queue(QThread::currentThread(), [&] { ++notified; });
            int ran = 0;
            queue.post([&] { ++ran; }, wait, lane);
            EXPECT_EQ(ran, 1) << "wait=" << wait << " priority=" << (lane == TaskQueue::Lane::Priority);
            // A task that posts runs its nested task inline too.
            queue.post([&] { queue.post([&] { ran += 10; }, wait, lane); }, false);
            EXPECT_EQ(ran, 11);
            EXPECT_EQ(queue.pendingCount(), 0u);
            EXPECT_EQ(notified.load(), 0);
        }
    }
}

// A task the owner queues for later waits for a process() call, after the
// work that queued it, from the owner's own thread as from any other; queued
// from a task, the same drain takes it after that task.
TEST(TaskQueue, ATaskQueuedForLaterNeverRunsOnTheOwnersStack)
{
    std::atomic<int> notified{0};
    TaskQueue queue(QThread::currentThread(), [&] { ++notified; });
    std::vector<int> order;
    queue.enqueueLater([&] { order.push_back(1); });
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(queue.pendingCount(), 1u);
    EXPECT_EQ(notified.load(), 1) << "the owner is woken for it";
    queue.process(false);
    EXPECT_EQ(order, std::vector<int>({1}));

    // From a task that runs at once: after it, in the next drain.
    queue.post([&] {
        queue.enqueueLater([&] { order.push_back(3); });
        order.push_back(2);
    }, false);
    EXPECT_EQ(order, std::vector<int>({1, 2}));
    // From a task of a drain: that drain, after the task, without a wake-up.
    queue.enqueueLater([&] {
        queue.enqueueLater([&] { order.push_back(5); });
        order.push_back(4);
    });
    const int wakes = notified.load();
    queue.process(false);
    EXPECT_EQ(order, std::vector<int>({1, 2, 3, 4, 5}));
    EXPECT_EQ(notified.load(), wakes);
    EXPECT_EQ(queue.pendingCount(), 0u);

    ForeignQueueOwner owner;
    int ran = 0;
    owner.queue.enqueueLater([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(owner.notified.load(), 1);
    owner.queue.process(false);
    EXPECT_EQ(ran, 1);
}

TEST(TaskQueue, ProcessRunsAtMost500InPostOrder)
{
    ForeignQueueOwner owner;
    std::vector<int> order;
    for (int i = 0; i < 1200; ++i)
        owner.queue.post([&order, i] { order.push_back(i); }, false);
    ASSERT_EQ(owner.queue.pendingCount(), 1200u);

    const size_t expected[] = {500, 1000, 1200, 1200};
    for (size_t total : expected) {
        owner.queue.process(false);
        EXPECT_EQ(order.size(), total);
    }
    for (int i = 0; i < 1200; ++i) {
        ASSERT_EQ(order[size_t(i)], i);
    }

    ForeignQueueOwner all;
    int ran = 0;
    for (int i = 0; i < 1200; ++i)
        all.queue.enqueue([&ran] { ++ran; });
    all.queue.process(true);
    EXPECT_EQ(ran, 1200);
    EXPECT_EQ(all.queue.pendingCount(), 0u);
}

TEST(TaskQueue, NotifyOnlyWhenTheQueueFillsUp)
{
    ForeignQueueOwner owner;
    for (int i = 0; i < 3; ++i)
        owner.queue.post([] {}, false);
    EXPECT_EQ(owner.notified.load(), 1);
    owner.queue.process(true);
    owner.queue.post([] {}, false);
    EXPECT_EQ(owner.notified.load(), 2);
}

// A task queued while the owner drains an empty queue (a waiting poster,
// released by its task, posts again at once) is taken by that drain: a
// notify would wake the owner for nothing. A drain that stops at a throw
// leaves it queued and then does notify.
TEST(TaskQueue, ATaskQueuedDuringADrainIsTakenByItWithoutANotify)
{
    for (TaskQueue::Lane lane : {TaskQueue::Lane::Normal, TaskQueue::Lane::Priority}) {
        for (bool throws : {false, true}) {
            SCOPED_TRACE(testing::Message() << "priority=" << (lane == TaskQueue::Lane::Priority)
                                            << " throws=" << throws);
            ForeignQueueOwner owner;
            int ran = 0;
            owner.queue.post([&] {
                owner.queue.post([&] { ++ran; }, false, lane);
                if (throws)
                    throw std::runtime_error("task failed");
            }, false);
            EXPECT_EQ(owner.notified.load(), 1);
            if (throws) {
                EXPECT_THROW(owner.queue.process(false), std::runtime_error);
                EXPECT_EQ(ran, 0);
                EXPECT_EQ(owner.notified.load(), 2);
                owner.queue.process(false);
            } else {
                owner.queue.process(false);
                EXPECT_EQ(owner.notified.load(), 1);
            }
            EXPECT_EQ(ran, 1);
            EXPECT_EQ(owner.queue.pendingCount(), 0u);
            // The drain is over: the next post into the empty queue notifies.
            owner.queue.post([] {}, false);
            EXPECT_EQ(owner.notified.load(), throws ? 3 : 2);
        }
    }
}

TEST(TaskQueue, EmptyTaskRaisesBadFunctionCall)
{
    TaskQueue here(QThread::currentThread(), nullptr);
    EXPECT_THROW(here.enqueue(std::function<void()>()), std::bad_function_call);

    ForeignQueueOwner owner;
    owner.queue.enqueue(std::function<void()>());
    EXPECT_THROW(owner.queue.process(false), std::bad_function_call);
}

TEST(TaskQueue, DestructorDropsTasksWithoutRunningThem)
{
    int ran = 0;
    auto token = std::make_shared<int>(0);
    {
        ForeignQueueOwner owner;
        for (int i = 0; i < 3; ++i)
            owner.queue.post([&ran, token] { ++ran; }, false);
        EXPECT_EQ(token.use_count(), 4);
    }
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(token.use_count(), 1); // the dropped tasks were destroyed
}

// ---- The priority lane: the tasks whose callers wait.

TEST(TaskQueue, PriorityTasksRunFirstInTheirOwnOrderOutsideTheLimit)
{
    ForeignQueueOwner owner;
    std::vector<int> order;
    for (int i = 0; i < 600; ++i)
        owner.queue.post([&order, i] { order.push_back(i); }, false);
    for (int i = 0; i < 3; ++i)
        owner.queue.post([&order, i] { order.push_back(-1 - i); }, false, TaskQueue::Lane::Priority);
    EXPECT_EQ(owner.queue.pendingCount(), 603u);
    EXPECT_EQ(owner.queue.pendingPriorityCount(), 3u);

    owner.queue.process(false);
    // The three priority tasks first, in posting order, and still the full
    // 500 ordinary ones: they do not count towards the limit.
    ASSERT_EQ(order.size(), 503u);
    EXPECT_EQ(order[0], -1);
    EXPECT_EQ(order[1], -2);
    EXPECT_EQ(order[2], -3);
    for (int i = 0; i < 500; ++i) {
        ASSERT_EQ(order[size_t(i) + 3], i);
    }
    EXPECT_EQ(owner.queue.pendingPriorityCount(), 0u);
    EXPECT_EQ(owner.queue.pendingCount(), 100u);
}

TEST(TaskQueue, PriorityTaskQueuedDuringADrainRunsBeforeTheNextOrdinaryTask)
{
    ForeignQueueOwner owner;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        owner.queue.post([&, i] {
            order.push_back(i);
            // Still not the owner thread: queued, not run inline.
            if (i == 1)
                owner.queue.post([&order] { order.push_back(100); }, false, TaskQueue::Lane::Priority);
        }, false);
    owner.queue.process(false);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 100, 2, 3, 4}));
}

TEST(TaskQueue, PriorityPostNotifiesOnlyAnEmptyQueue)
{
    const TaskQueue::Lane priority = TaskQueue::Lane::Priority;
    ForeignQueueOwner owner;
    owner.queue.post([] {}, false, priority);
    EXPECT_EQ(owner.notified.load(), 1);
    // Non-empty (either lane): the owner sees it in its current or next drain.
    owner.queue.post([] {}, false, priority);
    owner.queue.post([] {}, false);
    EXPECT_EQ(owner.notified.load(), 1);
    owner.queue.process(true);
    EXPECT_EQ(owner.queue.pendingCount(), 0u);
    owner.queue.post([] {}, false);
    owner.queue.post([] {}, false, priority);
    EXPECT_EQ(owner.notified.load(), 2);
}

// A burst queued under a hold wakes the owner once, when the outermost hold
// ends; a waiting post in it wakes the owner at once, for the held tasks too.
TEST(TaskQueue, AHoldWakesTheOwnerOnceAtItsEndAndAWaitingPostAtOnce)
{
    ForeignQueueOwner owner;
    std::vector<int> order;
    {
        TaskQueue::WakeUpHold hold(owner.queue);
        owner.queue.post([&] { order.push_back(0); }, false);
        {
            TaskQueue::WakeUpHold inner(owner.queue);
            owner.queue.post([&] { order.push_back(1); }, false, TaskQueue::Lane::Priority);
        }
        owner.queue.post([&] { order.push_back(2); }, false);
        EXPECT_EQ(owner.notified.load(), 0);
        EXPECT_EQ(owner.queue.pendingCount(), 3u);
    }
    EXPECT_EQ(owner.notified.load(), 1);
    owner.queue.process(true);
    EXPECT_EQ(order, (std::vector<int> {1, 0, 2}));

    // The owner is a thread that drains when notified.
    std::thread drainer([&] {
        while (owner.notified.load() < 2)
            std::this_thread::yield();
        owner.queue.process(true);
    });
    {
        TaskQueue::WakeUpHold hold(owner.queue);
        owner.queue.post([&] { order.push_back(3); }, false);
        owner.queue.post([&] { order.push_back(4); }, true);
        EXPECT_EQ(order, (std::vector<int> {1, 0, 2, 3, 4}));
        EXPECT_EQ(owner.notified.load(), 2);
    }
    drainer.join();
    // Nothing was held back for the hold's end to wake.
    EXPECT_EQ(owner.notified.load(), 2);
    // A hold of another queue holds nothing of this one.
    ForeignQueueOwner other;
    TaskQueue::WakeUpHold elsewhere(other.queue);
    owner.queue.post([] {}, false);
    EXPECT_EQ(owner.notified.load(), 3);
}
