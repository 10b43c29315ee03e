#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/media/mediabin.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

using OV2::GLManager;
using OV2::GLWorker;

namespace {

void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

std::atomic<int> g_frames{0};

class Worker : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        QSettings().setValue(QStringLiteral("singleThreaded"), GetParam());
        g_frames = 0;
        // Put back afterwards whatever steps the program had installed.
        m_previousSteps = GLWorker::renderSteps();
        GLWorker::RenderSteps steps;
        steps.renderScenes = [](GLManager&) { ++g_frames; };
        GLWorker::setRenderSteps(steps);
        manager = std::make_unique<GLManager>();
        std::atomic<bool> done{false};
        ASSERT_TRUE(manager->initializeGL([&] { done = true; }));
        ASSERT_TRUE(OV2::test::spinUntil([&] { return done.load(); }));
    }
    void TearDown() override
    {
        manager.reset();
        GLWorker::setRenderSteps(m_previousSteps);
        GLWorker::setSampleSink({});
        QSettings().remove(QStringLiteral("singleThreaded"));
    }
    GLWorker::RenderSteps m_previousSteps;
    template <class T, class F>
    T onRenderThread(F read)
    {
        T value{};
        manager->post([&] { value = read(*manager->worker()); }, true);
        return value;
    }

    std::unique_ptr<GLManager> manager;
};

} // namespace

TEST_P(Worker, FrameRateCountsRenderedFramesOnly)
{
    // Awake but not rendering: no rate, whatever the GPU figures say.
    idleFor(80);
    EXPECT_EQ(onRenderThread<float>([](GLWorker& w) { return w.measuredFps(); }), 0.0f);
    EXPECT_EQ(g_frames.load(), 0);

    std::mutex lock;
    std::vector<float> intervals; // every "render_interval_msec" sample, in order
    GLWorker::setSampleSink([&](const char* key, float value) {
        if (std::string(key) == "render_interval_msec") {
            std::lock_guard<std::mutex> guard(lock);
            intervals.push_back(value);
        }
    });
    manager->setRenderingEnabled(true);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() >= 8; }));
    manager->setRenderingEnabled(false);
    manager->waitForPendingTasks();
    size_t beforePause = 0;
    {
        std::lock_guard<std::mutex> guard(lock);
        beforePause = intervals.size();
    }
    idleFor(250);
    const int framesBefore = g_frames.load();
    manager->setRenderingEnabled(true);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() >= framesBefore + 8; }));
    manager->setRenderingEnabled(false);
    manager->waitForPendingTasks();
    const float fps = onRenderThread<float>([](GLWorker& w) { return w.measuredFps(); });

    // The rate is that of the intervals between rendered frames; the one
    // spanning the pause is left out.
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_GT(intervals.size(), beforePause + 1);
    EXPECT_GT(intervals[beforePause], 200.0f) << "the first interval after the pause spans it";
    double sum = 0;
    for (size_t i = 0; i < intervals.size(); ++i)
        if (i != beforePause)
            sum += intervals[i];
    const double expected = 1000.0 * double(intervals.size() - 1) / sum;
    EXPECT_NEAR(fps, expected, expected * 0.01);
    EXPECT_LT(fps, 100.0f) << "paced frames, not a GPU figure";
}

TEST_P(Worker, FramesOutsideTheRequestWindowKeepTheirPeriod)
{
    std::mutex lock;
    std::vector<float> intervals;
    GLWorker::setSampleSink([&](const char* key, float value) {
        if (std::string(key) == "render_interval_msec") {
            std::lock_guard<std::mutex> guard(lock);
            intervals.push_back(value);
        }
    });
    // Slow mode (nothing shows the output): one frame each 33.333332 ms,
    // never a late frame followed by a hurried one.
    ASSERT_TRUE(onRenderThread<bool>([](GLWorker& w) { return w.slowMode(); }));
    manager->setRenderingEnabled(true);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() >= 12; }));
    manager->setRenderingEnabled(false);
    manager->waitForPendingTasks();
    GLWorker::setSampleSink({});
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_GE(intervals.size(), 8u);
    // The first ones include the request window and the first wake after it.
    for (size_t i = 2; i < intervals.size(); ++i) {
        EXPECT_GT(intervals[i], 28.0f) << "frame " << i;
    }
}

TEST_P(Worker, ReportsNoRateWhenNothingWasRendered)
{
    OV2::test::MessageCapture capture;
    manager->stop();
    manager.reset();
    // Single-threaded, the worker's deferred deletion waits for the GUI loop.
    ASSERT_TRUE(OV2::test::spinUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return capture.contains("FPS : ");
    }));
    EXPECT_TRUE(capture.contains("FPS : 0 (no frame rendered)"));
}

TEST_P(Worker, PendingPreviewsArePolledQuicklyOnlyForAWhile)
{
    GLWorker::setPreviewWaitLimitMs(60);
    OV2::test::MessageCapture capture;
    OV2::videoPreviewsInProgress = 1;
    const auto wakes = [&] { return onRenderThread<std::uint64_t>([](GLWorker& w) { return w.wakeCount(); }); };
    const std::uint64_t before = wakes();
    idleFor(50);
    const std::uint64_t quick = wakes() - before;
    idleFor(400);
    const std::uint64_t slow = wakes() - before - quick;
    OV2::videoPreviewsInProgress = 0;
    GLWorker::setPreviewWaitLimitMs(10000);
    // First every few milliseconds, then at the idle wake of about 33 ms.
    EXPECT_GE(quick, 8u);
    EXPECT_GE(slow, 5u);
    EXPECT_LE(slow, 40u);
    EXPECT_TRUE(capture.contains("Video previews still pending after 60 ms; polling slowly"));
    EXPECT_EQ(g_frames.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, Worker, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });
