// The installed render pipeline: managers made on the render side, the
// rendering mode with output senders, and the ressources' clock following
// the renderer's.
#include "src/core/glmanager.h"
#include "src/core/glrenderer.h"
#include "src/core/glshadereffectid.h"
#include "src/core/glworker.h"
#include "src/core/renderpipeline.h"
#include "src/ressource/ressourcemanager.h"
#include "src/ressource/sampleclock.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <atomic>

using OV2::GLManager;
using OV2::GLRenderer;

namespace {

// Each test runs twice: the parameter is the value stored under singleThreaded, false for a
// graphics thread and true for a single thread.
class RenderPipeline : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The setting is written before the pipeline is installed and before a test constructs its
        // manager, so both steps find the mode under test.
        QSettings().setValue(QStringLiteral("singleThreaded"), GetParam());
        OV2::installRenderPipeline();
    }
    void TearDown() override
    {
        // The source is static and outlives the test body. The sender test's lambda holds a
        // reference to a local there, so it must be dropped before another test runs.
        GLManager::setRenderingModeSource({});
        QSettings().remove(QStringLiteral("singleThreaded"));
    }

    static void start(GLManager& manager)
    {
        // Atomic because the callback may set it from the graphics thread while this thread spins
        // on it.
        std::atomic<bool> ready{false};
        ASSERT_TRUE(manager.initializeGL([&] { ready = true; }));
        ASSERT_TRUE(OV2::test::spinUntil([&] { return ready.load(); }));
    }

    struct WorkerState
    {
        bool slow = false;
        bool rendering = false;
    };
    // Reads both flags in one posted call, so they describe the same moment on the render side.
    // The result is returned right after post, which relies on the true argument making the call
    // wait.
    static WorkerState workerState(GLManager& manager)
    {
        WorkerState state;
        manager.post([&] {
            state.slow = manager.worker()->slowMode();
            state.rendering = manager.worker()->isRenderingRequested();
        }, true);
        return state;
    }
};

} // namespace

TEST_P(RenderPipeline, AnOutputSenderThatIsOnKeepsFramesComing)
{
    // Declared before the manager, so it is destroyed after it and the source's reference stays
    // valid while the manager lives.
    bool windowReady = true;
    GLManager::setRenderingModeSource([&windowReady] {
        GLManager::RenderingMode mode;
        // Only ready is set. The other fields keep their defaults, so the sender alone can ask for
        // frames.
        mode.ready = windowReady;
        return mode;
    });
    GLManager manager;
    start(manager);
    manager.updateRenderingMode();
    WorkerState state = workerState(manager);
    EXPECT_TRUE(state.slow);
    EXPECT_FALSE(state.rendering) << "nothing shows the output";

    manager.post([&] { manager.renderer()->setOutputSenderEnabled(GLRenderer::NdiSenderEntry, true); }, true);
    // Changing the sender or windowReady is followed by this call before the worker is read, so
    // that the new mode is in place.
    manager.updateRenderingMode();
    state = workerState(manager);
    EXPECT_FALSE(state.slow);
    EXPECT_TRUE(state.rendering);

    windowReady = false; // closing: no frames, the sender still keeps the period
    manager.updateRenderingMode();
    state = workerState(manager);
    EXPECT_FALSE(state.slow);
    EXPECT_FALSE(state.rendering);

    manager.post([&] { manager.renderer()->setOutputSenderEnabled(GLRenderer::NdiSenderEntry, false); }, true);
    // Ready again but with the sender off, the worker must return to the first state: slow and not
    // rendering.
    windowReady = true;
    manager.updateRenderingMode();
    state = workerState(manager);
    EXPECT_TRUE(state.slow);
    EXPECT_FALSE(state.rendering);
    manager.stop();
}

TEST_P(RenderPipeline, RessourcesSampleOnTheRenderersClock)
{
    GLManager manager;
    start(manager);
    bool hasManager = false;
    manager.post([&] { hasManager = manager.ressourceManager() != nullptr; }, true);
    ASSERT_TRUE(hasManager);
    manager.setRenderingEnabled(true);
    double clockTime = 0.0;
    double rendererTime = 0.0;
    // Copies both times in one posted call so that they can be compared, and succeeds once the
    // clock has passed zero.
    const auto read = [&] {
        manager.post([&] {
            clockTime = manager.sampleClock()->time();
            rendererTime = manager.renderer()->time();
        }, true);
        return clockTime > 0.0;
    };
    ASSERT_TRUE(OV2::test::spinUntil(read)) << "the clock never left zero";
    EXPECT_LE(clockTime, rendererTime);
    // With the renderer at 5000, for example, the clock must lie above 4000 and at most at 5000.
    EXPECT_GT(clockTime, rendererTime - 1000.0) << "the clock follows the renderer, not its own start";
    manager.setRenderingEnabled(false);
    manager.stop();
    EXPECT_EQ(manager.ressourceManager(), nullptr) << "the ressources go with the render side";
}

TEST_P(RenderPipeline, MasterPostShaderListChangesReachTheGLManager)
{
    GLManager manager;
    start(manager);
    std::atomic<int> changes{0};
    // Connected without a context object, the lambda runs in whichever thread emits the signal,
    // hence the atomic counter.
    QObject::connect(&manager, &GLManager::masterShaderEffectsListChanged, [&changes] { ++changes; });
    // Zero stands for no identifier delivered yet; the wait below needs both a nonzero identifier
    // and a change signal.
    std::atomic<quint32> added{0};
    manager.addMasterShaderEffect(QStringLiteral(":/shaders/postprocessing/core/passthrough.frag"), {},
                                  [&added](OV2::GLShaderEffectId id) { added = id.value(); });
    ASSERT_TRUE(OV2::test::spinUntil([&] { return added.load() != 0 && changes.load() > 0; }))
        << "the master stack's change never reached the GL manager";
    // Baseline for the removal: if adding raised the count to 1, it must reach at least 2.
    const int afterAdd = changes.load();
    manager.removeMasterShaderEffect(OV2::GLShaderEffectId(added.load()));
    EXPECT_TRUE(OV2::test::spinUntil([&] { return changes.load() > afterAdd; }));
    // Stops the render side while the counters its callbacks refer to still exist, as they are
    // destroyed before the manager.
    manager.stop();
}

// Installing again after other steps were set (a tool, an earlier test)
// gives the next manager the renderer back instead of silently none.
TEST_P(RenderPipeline, InstallingAgainAfterOtherStepsRestoresTheRenderer)
{
    // The steps are shared by all managers, so they are saved here and put back at the end.
    const OV2::GLWorker::RenderSteps before = OV2::GLWorker::renderSteps();
    OV2::GLWorker::setRenderSteps({});
    OV2::installRenderPipeline();
    {
        // The inner scope destroys this manager before the saved steps are restored.
        GLManager manager;
        start(manager);
        bool hasRenderer = false;
        manager.post([&] { hasRenderer = manager.renderer() && manager.renderer()->isInitialised(); }, true);
        EXPECT_TRUE(hasRenderer);
        EXPECT_NE(manager.sceneManager(), nullptr);
        manager.stop();
    }
    OV2::GLWorker::setRenderSteps(before);
}

INSTANTIATE_TEST_SUITE_P(Modes, RenderPipeline, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });
