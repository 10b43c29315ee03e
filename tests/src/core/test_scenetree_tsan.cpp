// The scene manager's lock between threads: a GUI lookup waits while the
// render side holds it.

#include "src/core/scenemanager.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace OV2;

TEST(SceneManager, GuiLookupsWaitForTheOwnersLock)
{
    SceneManager manager;
    const SceneID sid = manager.addScene(SceneID());
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread renderSide([&] {
        ThreadAwareLocker guard = manager.lock();
        // Set once the lock is taken, so the lookup below starts with the lock surely held.
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    ASSERT_TRUE(test::spinUntil([&] { return held.load(); }));
    // Forced onto its own thread: a deferred call would answer wait_for with deferred, not
    // timeout.
    auto lookup = std::async(std::launch::async, [&] { return manager.hasScene(sid); });
    EXPECT_EQ(lookup.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "the lookup must not read the list while the render side holds the lock";
    // The render thread must leave its loop and drop the guard first; calling get() before this
    // would wait forever.
    release = true;
    EXPECT_TRUE(lookup.get());
    renderSide.join();
}
