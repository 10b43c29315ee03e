/*
 * Posts tasks to a manager from its own thread and from others, and checks where, when and in what
 * order they run. Nothing here initialises GL, so the tasks run on the thread that made the
 * manager: at once when posted from it, otherwise when its event loop turns or the manager is
 * destroyed.
 */
#include "src/core/glmanager.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

using OV2::GLManager;

TEST(GLManager, PostOnTheOwnerThreadRunsAtOnce)
{
    GLManager manager;
    for (bool wait : {false, true}) {
        bool ran = false;
        manager.post([&] { ran = true; }, wait);
        EXPECT_TRUE(ran) << "wait=" << wait;
    }
}

TEST(GLManager, PostsFromOtherThreadsRunOnTheOwnerInOrder)
{
    GLManager manager;
    std::vector<int> order;
    std::atomic<int> offThread{0};
    QThread* gui = QThread::currentThread();
    std::thread poster([&] {
        for (int i = 0; i < 1200; ++i)
            manager.post([&, i] {
                if (QThread::currentThread() != gui)
                    ++offThread;
                order.push_back(i);
            }, false);
    });
    // All 1200 posts are made before the loop turns. The tasks then run on this thread, so order
    // needs no lock.
    poster.join();
    EXPECT_TRUE(order.empty()); // nothing ran before the event loop turned
    // The 500-per-call limit leaves tasks behind; the manager drains again.
    ASSERT_TRUE(OV2::test::spinUntil([&] { return order.size() == 1200; }));
    EXPECT_EQ(offThread.load(), 0);
    for (int i = 0; i < 1200; ++i)
        ASSERT_EQ(order[size_t(i)], i);
}

TEST(GLManager, WaitingPostFromAnotherThreadReturnsAfterItsTask)
{
    GLManager manager;
    std::atomic<bool> ran{false}, sawRan{false}, done{false};
    std::thread poster([&] {
        // Blocks the poster until this thread's loop has run the task, so sawRan must be true
        // afterwards.
        manager.post([&] { ran = true; }, true);
        sawRan = ran.load();
        done = true;
    });
    // Turns the event loop while the poster waits. Joining first would block both threads, each
    // waiting for the other.
    ASSERT_TRUE(OV2::test::spinUntil([&] { return done.load(); }));
    poster.join();
    EXPECT_TRUE(sawRan.load());
}

TEST(GLManager, ThrowingTaskStaysInsideTheManager)
{
    GLManager manager;
    OV2::test::MessageCapture capture;
    std::atomic<bool> after{false};
    std::thread poster([&] {
        manager.post([] { throw std::runtime_error("broken task"); }, false);
        // Runs only if the exception before it did not end the draining of the queue.
        manager.post([&] { after = true; }, false);
    });
    poster.join();
    EXPECT_TRUE(OV2::test::spinUntil([&] { return after.load(); }));
    EXPECT_TRUE(capture.contains(QStringLiteral("broken task")));
}

TEST(GLManager, DestructorRunsWhatIsStillQueued)
{
    auto manager = std::make_unique<GLManager>();
    std::atomic<int> ran{0};
    std::thread poster([&] {
        // 700 is more than one drain of 500 takes, so the destructor must go on until the queue is
        // empty.
        for (int i = 0; i < 700; ++i)
            manager->post([&] { ++ran; }, false);
    });
    poster.join();
    EXPECT_EQ(ran.load(), 0);
    manager.reset();
    EXPECT_EQ(ran.load(), 700);
    // The drain that was scheduled died with the manager.
    QCoreApplication::processEvents();
}
