/*
 * Pits threads against one re-entrant mutex and checks who gets in, how deep the hold is and what
 * a moved guard leaves behind. Most tests hold the mutex on the test's own thread, start a
 * Contender that must stay blocked, then release and wait for it to get through. The threads
 * report through atomics, so a result can be read while the mutex is still held. A thread refers
 * to the test's locals, so it is joined before they go out of scope.
 */
#include "src/core/base/threadawarelocker.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using OV2::ThreadAwareLocker;
using OV2::ThreadAwareMutex;

using OV2::test::waitFor;

namespace {

// Another thread that takes the lock once and holds it until told to go.
class Contender
{
public:
    // The thread starts inside the initialiser list and at once tries to lock m, so m has to
    // outlive this object.
    explicit Contender(ThreadAwareMutex& m)
        : m_thread([this, &m] {
              ThreadAwareLocker guard(m);
              m_acquired = true;
              waitFor([this] { return m_letGo.load(); });
          })
    {
    }
    // The flag is set before the join because the thread waits for it while holding the lock. A
    // test must also have released its own hold by now, or the thread is still waiting for the
    // mutex and the join does not return.
    ~Contender()
    {
        m_letGo = true;
        m_thread.join();
    }
    // True when it still has not got the lock after a short while.
    bool stillBlocked()
    {
        // Being blocked raises no event to wait for, so a lock that is wrongly free gets 30 ms to
        // be taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return !m_acquired.load();
    }
    bool acquires() { return waitFor([this] { return m_acquired.load(); }); }

private:
    std::atomic<bool> m_acquired{false};
    std::atomic<bool> m_letGo{false};
    // Declared last so that both flags are initialised before the thread that uses them starts.
    std::thread m_thread;
};

// A thread whose Qt thread object carries the name: the kind follows the
// name. Ended by a join, which a race detector sees (the end of a QThread
// is announced through Qt's own synchronisation, which it does not).
template<class Body>
std::thread namedThread(const QString& name, Body body)
{
    // Name and body are copied into the thread, so the arguments may be temporaries. Whatever body
    // captures by reference must live until the join.
    return std::thread([name, body] {
        QThread::currentThread()->setObjectName(name);
        body();
    });
}

// Leaves the hold with the caller: mine is empty after the move, so its end releases nothing. If
// holder already held m, the depth is 2 at the move, and the assignment has to give up the old
// hold for one later release to be enough.
void callee(ThreadAwareMutex& m, ThreadAwareLocker& holder)
{
    ThreadAwareLocker mine(m);
    holder = std::move(mine);
}

} // namespace

TEST(ThreadAwareLocker, NestedGuardNeitherBlocksNorUnlocks)
{
    ThreadAwareMutex m{OV2::LockRank::SceneManager};
    ThreadAwareLocker outer(m);
    {
        ThreadAwareLocker inner(m);
        EXPECT_TRUE(inner.holds());
        EXPECT_EQ(m.depth(), 2);
    }
    // The end of inner takes the depth from 2 back to 1, which must not free the mutex.
    EXPECT_TRUE(m.isHeldByCurrentThread());
    Contender other(m);
    EXPECT_TRUE(other.stillBlocked());
    // Has to come before other is destroyed, whose join needs the thread to have got the lock.
    outer.release();
    EXPECT_TRUE(other.acquires());
}

TEST(ThreadAwareLocker, GuiWaitsWhileTheGraphicsThreadHolds)
{
    ThreadAwareMutex m{OV2::LockRank::SceneManager};
    std::atomic<bool> held{false}, letGo{false};
    std::thread render = namedThread(QStringLiteral("Graphics Thread"), [&] {
        ThreadAwareLocker guard(m);
        {
            ThreadAwareLocker again(m); // the render thread re-enters its own hold
        }
        held = true;
        waitFor([&] { return letGo.load(); });
    });
    // Only once the render thread is known to hold the mutex does the guard below have something
    // to block on.
    ASSERT_TRUE(waitFor([&] { return held.load(); }));

    std::atomic<bool> guiGotIt{false};
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // Checked before letGo is set, while the render thread still holds the mutex.
        EXPECT_FALSE(guiGotIt.load());
        letGo = true;
    });
    {
        ThreadAwareLocker gui(m); // blocks until the render thread lets go
        guiGotIt = true;
        // The render thread gives up its guard only after letGo is seen, so getting the lock
        // implies the flag.
        EXPECT_TRUE(letGo.load());
    }
    releaser.join();
    render.join();
}

TEST(ThreadAwareLocker, MovedGuardKeepsTheLockForTheCaller)
{
    struct Case
    {
        const char* name;
        bool callerAlreadyHolds;
    };
    for (const Case& c : {Case{"empty holder", false}, Case{"holder already holding", true}}) {
        SCOPED_TRACE(c.name);
        ThreadAwareMutex m{OV2::LockRank::SceneManager};
        ThreadAwareLocker holder;
        // Gives the second case a hold of its own, which callee then replaces.
        if (c.callerAlreadyHolds)
            holder = ThreadAwareLocker(m);
        callee(m, holder);
        EXPECT_TRUE(holder.holds());
        EXPECT_TRUE(m.isHeldByCurrentThread());
        Contender other(m);
        EXPECT_TRUE(other.stillBlocked());
        // One release must free the mutex in both cases; a hold left over from before the move
        // would keep the contender out.
        holder.release();
        EXPECT_TRUE(other.acquires());
    }
}

TEST(ThreadAwareLocker, ReleaseOnAnEmptyGuardDoesNothing)
{
    ThreadAwareMutex m{OV2::LockRank::SceneManager};
    ThreadAwareLocker outer(m);
    ThreadAwareLocker empty;
    empty.release();
    // The hold changes guards without changing the depth, which stays 1 until moved is released.
    ThreadAwareLocker moved(std::move(outer));
    outer.release(); // moved-from: empty
    EXPECT_FALSE(outer.holds());
    EXPECT_TRUE(m.isHeldByCurrentThread());
    EXPECT_EQ(m.depth(), 1);
    moved.release();
    EXPECT_FALSE(m.isHeldByCurrentThread());
    EXPECT_EQ(m.depth(), 0);
}

TEST(ThreadAwareLocker, TwoOtherThreadsNeverHoldTogether)
{
    ThreadAwareMutex m{OV2::LockRank::SceneManager};
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 3000; ++i) {
                ThreadAwareLocker guard(m);
                ThreadAwareLocker nested(m); // re-enters its own hold only
                // fetch_add returns the value before the addition, so anything but 0 means another
                // thread was inside at the same time.
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                // Yields while holding the lock at i = 0, 100, up to 2900, which invites the other
                // threads to try it in the middle of a hold.
                if (i % 100 == 0)
                    std::this_thread::yield();
                inside.fetch_sub(1);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(m.depth(), 0);
}

TEST(ThreadAwareLocker, ThreadKinds)
{
    EXPECT_EQ(ThreadAwareLocker::currentThreadKind(), ThreadAwareLocker::ThreadKind::Gui);
    struct Case
    {
        QString name;
        ThreadAwareLocker::ThreadKind expected;
    };
    for (const Case& c : {Case{"Graphics Thread", ThreadAwareLocker::ThreadKind::Render},
                          Case{"Asio Thread", ThreadAwareLocker::ThreadKind::Other}}) {
        // Starts as Gui, which neither case expects, so a body that stored nothing would fail the
        // comparison.
        std::atomic<ThreadAwareLocker::ThreadKind> seen{ThreadAwareLocker::ThreadKind::Gui};
        namedThread(c.name, [&] { seen = ThreadAwareLocker::currentThreadKind(); }).join();
        EXPECT_EQ(seen.load(), c.expected) << c.name.toStdString();
    }
    // A plain variable is enough, since the join orders the thread's write before the read below.
    ThreadAwareLocker::ThreadKind fromStd = ThreadAwareLocker::ThreadKind::Gui;
    std::thread([&] { fromStd = ThreadAwareLocker::currentThreadKind(); }).join();
    EXPECT_EQ(fromStd, ThreadAwareLocker::ThreadKind::Other);
}
