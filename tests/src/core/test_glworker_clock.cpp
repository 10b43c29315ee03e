/*
 * Runs a GLManager with the singleThreaded setting off, then on, and checks that the effects'
 * clock advances with rendered frames. The fixture stores the setting before the test body
 * constructs the manager; the test compares two clock samples at least three frames apart.
 */
#include "src/core/glmanager.h"
#include "src/core/glshadereffect.h"
#include "src/core/glworker.h"
#include "src/core/renderpipeline.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QSettings>

#include <atomic>
#include <memory>

using OV2::GLManager;
using OV2::GLShaderEffect;

namespace {

class WorkerClock : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        QSettings().setValue(QStringLiteral("singleThreaded"), GetParam());
        OV2::installRenderPipeline();
    }
    // QSettings outlives the test, so the key is removed to keep it from later ones.
    void TearDown() override { QSettings().remove(QStringLiteral("singleThreaded")); }
};

GLShaderEffect::FrameClock clockOnRenderThread(GLManager& manager)
{
    GLShaderEffect::FrameClock clock;
    // The task fills a local by reference, so the post must block (the true) until it has run.
    manager.post([&] { clock = GLShaderEffect::frameClock(); }, true);
    return clock;
}

} // namespace

// Every rendered frame moves the values the effects read (TIME, TIMEDELTA,
// FRAMEINDEX), with the real renderer behind the worker.
TEST_P(WorkerClock, EachRenderedFrameAdvancesTheEffectsClock)
{
    GLManager manager;
    std::atomic<bool> ready{false};
    ASSERT_TRUE(manager.initializeGL([&] { ready = true; }));
    ASSERT_TRUE(OV2::test::spinUntil([&] { return ready.load(); }));
    manager.setRenderingEnabled(true);
    const int start = clockOnRenderThread(manager).frameIndex;
    ASSERT_TRUE(OV2::test::spinUntil([&] { return clockOnRenderThread(manager).frameIndex >= start + 3; }));
    // Sampled afresh, as more frames may have passed: with start at 5 the wait ends at 8 or later,
    // and a first sample of 9 makes the next wait run to 12.
    const GLShaderEffect::FrameClock first = clockOnRenderThread(manager);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return clockOnRenderThread(manager).frameIndex >= first.frameIndex + 3; }));
    const GLShaderEffect::FrameClock later = clockOnRenderThread(manager);
    EXPECT_GT(later.time, first.time);
    EXPECT_GT(later.timeDelta, 0.0f);
    // Frames are paced: one frame's step is far below the whole span.
    EXPECT_LT(later.timeDelta, later.time - first.time + 1.0f);
    EXPECT_GT(later.date.x, 2000.0f); // the year
    manager.setRenderingEnabled(false);
    manager.stop();
}

INSTANTIATE_TEST_SUITE_P(Modes, WorkerClock, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });
