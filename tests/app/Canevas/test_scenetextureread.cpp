// The canvas's read scope against a render thread that takes the locks as
// its scene loop does: the scene tree's lock first, then the scene's render
// texture. A read that ends while the render thread waits in between must
// let it through; a deadlock fails the run after a bounded wait instead of
// hanging it.
#include "app/Canevas/scenetextureread.h"
#include "src/core/glrendertexture.h"
#include "src/core/scene.h"
#include "src/core/scenemanager.h"
#include "support/glmanagerfixture.h"
#include "support/sharedguicontext.h"

#include <QOpenGLFunctions_3_3_Core>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace OV2::test {
namespace {

// Ends the process when disarmed too late: threads stuck in each other's
// locks can neither be joined nor torn down, so the run reports the
// deadlock and exits with a failure.
class DeadlockWatchdog
{
public:
    DeadlockWatchdog(const char* what, std::chrono::seconds limit)
        : m_thread([this, what, limit] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_disarmed; })) {
                  std::fprintf(stderr, "Deadlock: %s did not end within %lld s\n", what,
                               static_cast<long long>(limit.count()));
                  std::fflush(stderr);
                  std::_Exit(EXIT_FAILURE);
              }
          })
    {
    }
    ~DeadlockWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_disarmed = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_disarmed = false;
    std::thread m_thread;
};

class SceneTextureReadTest : public GLManagerTest
{
public:
    SceneTextureReadTest() : GLManagerTest(Options::installedPipeline(false)) {}
};

TEST_P(SceneTextureReadTest, EndsWhileTheRenderThreadHoldsTheSceneTreeAndWaitsForTheTexture)
{
    const SceneID id = addScene();
    ASSERT_FALSE(id.isNull());

    OV2::test::SharedGuiContext gui;
    QOpenGLFunctions_3_3_Core* f = gui.makeCurrent();
    ASSERT_NE(f, nullptr);

    std::atomic<bool> holdsSceneTree{false};
    std::atomic<bool> drew{false};
    {
        DeadlockWatchdog watchdog("the canvas's read against the scene loop", std::chrono::seconds(20));
        SceneTextureRead read(manager.get(), f, id);
        ASSERT_TRUE(read.isActive());
        // The scene loop's order: the tree's lock, then the texture's, which
        // the read holds.
        manager->post(
            [&] {
                if (!manager->makeCurrent())
                    return;
                auto* rf = manager->context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
                ThreadAwareLocker tree = manager->sceneManager()->lock();
                holdsSceneTree = true;
                Scene* scene = manager->sceneManager()->scene(id);
                scene->lockRenderTexture(rf, true);
                scene->unlockRenderTexture(rf, false);
                drew = true;
            },
            false);
        ASSERT_TRUE(spinUntil([&] { return holdsSceneTree.load(); }));
        read.end();
        EXPECT_TRUE(spinUntil([&] { return drew.load(); }));
    }
    EXPECT_TRUE(drew.load());
    manager->waitForPendingTasks();
    gui.context.doneCurrent();
}

// The render thread holds one of the read's locks for a long stretch, as a
// frame on a slow GPU does: the read comes back at once, inactive and busy,
// and succeeds once the lock is free.
TEST_P(SceneTextureReadTest, DoesNotWaitForALockTheRenderThreadHolds)
{
    const SceneID id = addScene();
    ASSERT_FALSE(id.isNull());

    OV2::test::SharedGuiContext gui;
    QOpenGLFunctions_3_3_Core* f = gui.makeCurrent();
    ASSERT_NE(f, nullptr);

    enum class Held { SceneTree, Texture };
    const struct
    {
        const char* name;
        Held held;
    } cases[] = {{"the scene tree", Held::SceneTree}, {"the render texture", Held::Texture}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::mutex mutex;
        std::condition_variable changed;
        bool holding = false;
        bool letGo = false;
        manager->post(
            [&] {
                if (!manager->makeCurrent())
                    return;
                auto* rf = manager->context()->versionFunctions<QOpenGLFunctions_3_3_Core>();
                Scene* scene = manager->sceneManager()->scene(id);
                ThreadAwareLocker tree;
                if (c.held == Held::SceneTree)
                    tree = manager->sceneManager()->lock();
                else
                    scene->lockRenderTexture(rf, true);
                std::unique_lock<std::mutex> lock(mutex);
                holding = true;
                changed.notify_all();
                // Bounded: a read that waits fails on its deadline below
                // instead of hanging the run.
                changed.wait_for(lock, std::chrono::seconds(10), [&] { return letGo; });
                lock.unlock();
                if (c.held == Held::Texture)
                    scene->unlockRenderTexture(rf, false);
            },
            false);
        {
            std::unique_lock<std::mutex> lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return holding; }));
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        {
            SceneTextureRead read(manager.get(), f, id);
            EXPECT_LT(std::chrono::steady_clock::now(), deadline) << "the read waited for the render thread";
            EXPECT_FALSE(read.isActive());
            EXPECT_TRUE(read.isBusy());
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            letGo = true;
        }
        changed.notify_all();
        manager->waitForPendingTasks();
        SceneTextureRead read(manager.get(), f, id);
        EXPECT_TRUE(read.isActive());
        EXPECT_FALSE(read.isBusy());
    }
    // A scene that is not there is no busy read.
    SceneTextureRead missing(manager.get(), f, SceneID(id.value() + 50));
    EXPECT_FALSE(missing.isActive());
    EXPECT_FALSE(missing.isBusy());
    gui.context.doneCurrent();
}

INSTANTIATE_TEST_SUITE_P(RenderThread, SceneTextureReadTest, ::testing::Values(false));

} // namespace
} // namespace OV2::test
