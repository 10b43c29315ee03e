#include "src/core/glmanager.h"
#include "src/core/glworker.h"
#include "src/core/renderdevice.h"
#include "src/media/mediabin.h"

#include "support/testsupport.h"
#include "support_countedframes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using OV2::GLManager;
using OV2::GLWorker;
using namespace OV2::test;

namespace {

void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Waits for a stretch of 150 ms without a frame (at most 20 of them) and
// answers the frames rendered by then.
int framesOnceSettled()
{
    int last = g_frames.load();
    for (int k = 0; k < 20 && OV2::test::spinUntil([&] { return g_frames.load() > last; }, 150); ++k)
        last = g_frames.load();
    return last;
}

// The interval between the frames rendered from `from` on that `share` of
// them do not exceed (0.5: the median).
double intervalFrom(std::size_t from, double share)
{
    std::vector<double> intervals;
    std::lock_guard<std::mutex> guard(g_frameTimesLock);
    for (std::size_t i = from + 1; i < g_frameTimes.size(); ++i)
        intervals.push_back(double(g_frameTimes[i] - g_frameTimes[i - 1]));
    if (intervals.empty())
        return 0.0;
    std::sort(intervals.begin(), intervals.end());
    return intervals[std::min(intervals.size() - 1, std::size_t(double(intervals.size()) * share))];
}

// Adds work to each counted frame; set before rendering is turned on, while
// the render thread reads no step.
void addToEachFrame(std::function<void()> work)
{
    GLWorker::RenderSteps steps = GLWorker::renderSteps();
    steps.renderScenes = [counted = steps.renderScenes, work = std::move(work)](GLManager& m) {
        counted(m);
        work();
    };
    GLWorker::setRenderSteps(std::move(steps));
}

class Worker : public CountedFramesTest
{
protected:
    void TearDown() override
    {
        CountedFramesTest::TearDown();
        GLWorker::setSampleSink({});
    }
    template <class T, class F>
    T onRenderThread(F read)
    {
        T value{};
        manager->post([&] { value = read(*manager->worker()); }, true);
        return value;
    }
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
    // An animation keeps the frames coming.
    g_moving = true;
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
    // Slow mode (nothing shows the output) with an animation: one frame
    // each 33.333332 ms, never a late frame followed by a hurried one.
    ASSERT_TRUE(onRenderThread<bool>([](GLWorker& w) { return w.slowMode(); }));
    g_moving = true;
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

// A frame slower than the period has spent its own time already: the next
// one starts as it ends, not after a gap as long as the frame, which would
// halve the rate of a machine that could keep up with its frames.
TEST_P(Worker, AFrameSlowerThanThePeriodIsFollowedByTheNextAtOnce)
{
    static constexpr int FrameMs = 34;
    // Each frame's own work, as long as it really took: on a loaded machine
    // the sleep overruns, and the gap after it is what the pacing decides.
    struct Spans
    {
        std::mutex lock;
        std::vector<double> starts, ends;
    };
    // Shared with the step, which the render thread may still hold after
    // the test.
    const auto spans = std::make_shared<Spans>();
    addToEachFrame([spans] {
        const auto now = [] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
        const double start = now();
        std::this_thread::sleep_for(std::chrono::milliseconds(FrameMs));
        std::lock_guard<std::mutex> guard(spans->lock);
        spans->starts.push_back(start);
        spans->ends.push_back(now());
    });
    manager->worker()->setSlowMode(false);
    g_moving = true;
    manager->setRenderingEnabled(true);
    // The smoothed frame time reaches the frame's own within a few frames.
    ASSERT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() >= 16; }, 10000));
    std::size_t from = 0;
    {
        std::lock_guard<std::mutex> guard(spans->lock);
        from = spans->starts.size();
    }
    ASSERT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() >= 30; }, 10000));
    manager->setRenderingEnabled(false);
    manager->waitForPendingTasks();
    std::lock_guard<std::mutex> guard(spans->lock);
    const std::vector<double>& starts = spans->starts;
    const std::vector<double>& ends = spans->ends;
    std::vector<double> gaps;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < starts.size(); ++i)
        gaps.push_back(starts[i] - ends[i - 1]);
    ASSERT_GE(gaps.size(), 8u);
    std::sort(gaps.begin(), gaps.end());
    // Waiting as long as the frame again after it would put about FrameMs
    // between one frame's work and the next.
    EXPECT_LT(gaps[gaps.size() / 2], FrameMs * 0.4) << "an idle gap between frames the machine could draw";
}

// The GPU time of a frame is that of its own drawing, whatever the wait
// before the next frame: counting the wait in it, the pacing would wait as
// long again, and the frames would slow down to the longest delay.
TEST_P(Worker, AFramesGpuTimeLeavesOutTheWaitForTheNext)
{
    std::mutex lock;
    std::vector<float> gpu, intervals;
    GLWorker::setSampleSink([&](const char* key, float value) {
        std::lock_guard<std::mutex> guard(lock);
        if (std::string(key) == "gpu_time_msec")
            gpu.push_back(value);
        else if (std::string(key) == "render_interval_msec")
            intervals.push_back(value);
    });
    // Each frame clears a buffer of its own and leaves it bound, as the
    // renderer's passes do; slow mode spaces the frames by 33 ms. The
    // buffer goes with the context.
    addToEachFrame([framebuffer = GLuint(0)]() mutable {
        QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
        if (!framebuffer) {
            GLuint texture = 0;
            gl->glGenTextures(1, &texture);
            gl->glBindTexture(GL_TEXTURE_2D, texture);
            gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            gl->glGenFramebuffers(1, &framebuffer);
            gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        }
        gl->glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl->glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
    });
    ASSERT_TRUE(onRenderThread<bool>([](GLWorker& w) { return w.slowMode(); }));
    g_moving = true;
    manager->setRenderingEnabled(true);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() >= 14; }));
    manager->setRenderingEnabled(false);
    manager->waitForPendingTasks();
    GLWorker::setSampleSink({});
    std::lock_guard<std::mutex> guard(lock);
    ASSERT_GE(gpu.size(), 10u);
    const auto median = [](std::vector<float> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // The first samples lag: a frame reads the pair of the one before.
    gpu.erase(gpu.begin(), gpu.begin() + 2);
    intervals.erase(intervals.begin(), intervals.begin() + 2);
    EXPECT_LT(median(gpu), median(intervals) / 4) << "the GPU time takes in the wait between frames";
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
    GLWorker::setPreviewWaitLimitMs(300);
    OV2::test::MessageCapture capture;
    OV2::videoPreviewsInProgress = 1;
    const auto wakes = [&] { return onRenderThread<std::uint64_t>([](GLWorker& w) { return w.wakeCount(); }); };
    // Polled at the idle wake of about 33 ms, a stretch would hold one wake
    // a period, one more at its start and the reading's own: on a loaded
    // machine late wakes only make fewer.
    const auto atIdlePeriod = [](qint64 ms) { return std::uint64_t(ms / 33 + 2); };
    QElapsedTimer clock;
    const std::uint64_t before = wakes();
    clock.start();
    idleFor(250);
    const std::uint64_t quick = wakes() - before;
    const qint64 quickMs = clock.elapsed();
    // First every few milliseconds, then at the idle wake once the limit
    // has passed.
    EXPECT_GT(quick, 2 * atIdlePeriod(quickMs)) << quick << " wakes in " << quickMs << " ms";
    EXPECT_TRUE(OV2::test::spinUntil(
        [&] { return capture.contains("Video previews still pending after 300 ms; polling slowly"); }));
    const std::uint64_t slowFrom = wakes();
    clock.restart();
    idleFor(400);
    const std::uint64_t slow = wakes() - slowFrom;
    const qint64 slowMs = clock.elapsed();
    OV2::videoPreviewsInProgress = 0;
    GLWorker::setPreviewWaitLimitMs(10000);
    EXPECT_GE(slow, 5u);
    EXPECT_LE(slow, 40u) << slow << " wakes in " << slowMs << " ms";
    EXPECT_EQ(g_frames.load(), 0);
}

// With rendering on but nothing asking for a frame, the worker renders the
// frame it was asked for and then sleeps: no frame and no wake over a long
// stretch. A posted task or a render request brings a frame at once.
TEST_P(Worker, RestsUntilSomethingAsksForAFrame)
{
    struct Case
    {
        const char* what;
        std::function<void(GLManager&)> ask;
    };
    const Case cases[] = {
        {"a posted task", [](GLManager& m) { m.post([] {}, false); }},
        {"a render request", [](GLManager& m) { m.worker()->requestFrame(); }},
        {"rendering enabled again", [](GLManager& m) { m.setRenderingEnabled(true); }},
    };
    manager->setRenderingEnabled(true);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() >= 1; })) << "the request renders a frame";
    // The request window closes 50 ms after the request; a frame still owed
    // then renders 16 ms later. Nothing follows that.
    const int settled = framesOnceSettled();
    EXPECT_LE(settled, 2) << "frames kept coming with nothing asking for them";
    for (const Case& c : cases) {
        const int before = g_frames.load();
        const std::uint64_t wakes = manager->worker()->wakeCount();
        EXPECT_FALSE(OV2::test::spinUntil([&] { return g_frames.load() > before; }, 400))
            << "a frame rendered at rest, before " << c.what;
        EXPECT_LE(manager->worker()->wakeCount() - wakes, 1u) << "the worker polled at rest, before " << c.what;
        c.ask(*manager);
        EXPECT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() > before; }))
            << "no frame after " << c.what;
        // Let the window of this request close before the next case.
        framesOnceSettled();
    }
}

// Frames that come without a request follow the period the exposure
// chooses: 16.666666 ms while an output shows the image (not slow) and
// 33.333332 ms while only an animation asks for them. While an output shows
// an image that does not move, the frames keep that period but keep their
// picture: none is drawn.
TEST_P(Worker, FramesKeepComingAtThePeriodOfTheExposure)
{
    struct Case
    {
        bool moving;
        bool slow;
        bool keepComing;
        // Bounds of the interval: a loaded machine wakes the thread late,
        // which lengthens intervals and never shortens them, so the median
        // is held above minMs and the quickest quarter under maxMs.
        double minMs, maxMs;
    };
    const Case cases[] = {
        {true, true, true, 27.0, 45.0},
        {true, false, true, 12.0, 24.0},
        {false, false, false, 12.0, 24.0},
        {false, true, false, 0.0, 0.0},
    };
    manager->setRenderingEnabled(true);
    const auto kept = [&] { return onRenderThread<std::uint64_t>([](GLWorker& w) { return w.keptFrames(); }); };
    for (const Case& c : cases) {
        g_moving = c.moving;
        // The mode change is a task: it asks for a frame itself.
        manager->worker()->setSlowMode(c.slow);
        const int start = g_frames.load();
        ASSERT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() > start; }));
        if (!c.keepComing) {
            EXPECT_LE(framesOnceSettled() - start, 3) << "frames drawn at rest, slow " << c.slow;
            // Kept frames at the period while an output shows the image,
            // none in slow mode.
            const std::uint64_t keptBefore = kept();
            const std::int64_t from = steadyMs();
            idleFor(500);
            const double elapsed = double(steadyMs() - from);
            const double keptNow = double(kept() - keptBefore);
            if (c.slow) {
                EXPECT_EQ(keptNow, 0.0) << "frames paced in slow mode at rest";
            } else {
                // Half the frames of the slowest period at least (a loaded
                // machine wakes late), never faster than the quickest one.
                EXPECT_GE(keptNow, elapsed / c.maxMs / 2.0) << "kept frames lost their period";
                EXPECT_LE(keptNow, elapsed / c.minMs + 2.0) << "kept frames came too fast";
            }
            continue;
        }
        // Past the request window, the frames pace themselves.
        ASSERT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() >= start + 4; }));
        std::size_t from = 0;
        {
            std::lock_guard<std::mutex> guard(g_frameTimesLock);
            from = g_frameTimes.size();
        }
        ASSERT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() >= start + 4 + 12; }))
            << "moving " << c.moving << " slow " << c.slow;
        const double median = intervalFrom(from, 0.5);
        const double quickQuarter = intervalFrom(from, 0.25);
        EXPECT_GE(median, c.minMs) << "moving " << c.moving << " slow " << c.slow;
        EXPECT_LE(quickQuarter, c.maxMs) << "moving " << c.moving << " slow " << c.slow << " median " << median;
    }
}

// While an output shows the image, a frame whose inputs did not change
// draws nothing: the scene is drawn again only once a task ran, a frame was
// asked for (by the scene or by an output's own change) or the image moves.
TEST_P(Worker, AFrameWithUnchangedInputsDrawsNothingNew)
{
    struct Case
    {
        const char* what;
        std::function<void(GLManager&)> change;
        bool drawn; // with an output shown; in slow mode too unless outputOnly
        bool outputOnly;
    };
    const Case cases[] = {
        {"nothing", [](GLManager&) {}, false, false},
        {"a posted task", [](GLManager& m) { m.post([] {}, false); }, true, false},
        {"a render request", [](GLManager& m) { m.worker()->requestFrame(); }, true, false},
        {"an output's own change", [](GLManager& m) { m.requestOutputFrame(); }, true, true},
    };
    manager->setRenderingEnabled(true);
    for (const bool slow : {false, true}) {
        manager->worker()->setSlowMode(slow);
        for (const Case& c : cases) {
            framesOnceSettled();
            const int before = g_frames.load();
            c.change(*manager);
            const bool drawn = c.drawn && !(slow && c.outputOnly);
            if (drawn) {
                EXPECT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() > before; }))
                    << "no frame after " << c.what << ", slow " << slow;
            }
            // What follows rests: a few kept frames' time passes, nothing drawn.
            const int after = framesOnceSettled();
            EXPECT_LE(after - before, drawn ? 2 : 0) << "frames drawn after " << c.what << ", slow " << slow;
        }
    }
    // The image moving again draws every frame.
    g_moving = true;
    manager->worker()->setSlowMode(false);
    const int before = g_frames.load();
    EXPECT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() >= before + 10; }));
}

// Frames in fixed steps (an export) follow one another as fast as they
// render while other threads post tasks (a decoder's frames, the
// ressources). A call of the thread's own asked for while one is waiting
// joins it, so a queued call (the export's next step, a heartbeat) runs
// between two frames instead of behind every frame asked for meanwhile.
TEST_P(Worker, FixedStepFramesLetAQueuedCallThroughBetweenTwoFrames)
{
    manager->setFixedStepMode(true);
    manager->setRenderingEnabled(true);
    std::atomic<bool> posting{true};
    std::thread poster([&] {
        while (posting.load()) {
            manager->post([] {}, false);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Long enough for a queue of askings to build up.
    ASSERT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() >= 20000; }, 60000));
    // Read just after posting: what the call waits behind is queued before
    // it, so the frames counted are those that ran after the read (a read
    // before the post would also count every frame of a moment this thread
    // loses its core in between, as on a loaded machine).
    std::atomic<int> framesAtRun{-1};
    QMetaObject::invokeMethod(manager->worker(), [&] { framesAtRun = g_frames.load(); }, Qt::QueuedConnection);
    const int framesAtPost = g_frames.load();
    const bool ran = OV2::test::spinUntil([&] { return framesAtRun.load() >= 0; }, 60000);
    posting = false;
    poster.join();
    manager->setRenderingEnabled(false);
    manager->setFixedStepMode(false);
    manager->waitForPendingTasks();
    ASSERT_TRUE(ran);
    EXPECT_LE(framesAtRun.load() - framesAtPost, 8) << "the queued call waited behind that many frames";
}

// While the rendering is held (a video export), the holder's switch alone
// decides whether frames render: the rendering enabled by anyone else, or
// switched off, is kept and decides again once the hold ends. Each step in
// turn, in fixed steps (frames back to back while rendering is on).
TEST_P(Worker, WhileTheRenderingIsHeldOnlyTheHoldersSwitchRendersFrames)
{
    manager->setFixedStepMode(true);
    struct Step
    {
        const char* what;
        std::function<void(GLManager&)> act;
        bool frames;
    };
    const Step steps[] = {
        {"the hold begins", [](GLManager& m) { m.holdRendering(true); }, false},
        {"rendering enabled meanwhile", [](GLManager& m) { m.setRenderingEnabled(true); }, false},
        {"the holder switches on", [](GLManager& m) { m.setHeldRenderingEnabled(true); }, true},
        {"rendering disabled meanwhile", [](GLManager& m) { m.setRenderingEnabled(false); }, true},
        {"rendering enabled again meanwhile", [](GLManager& m) { m.setRenderingEnabled(true); }, true},
        {"the holder switches off", [](GLManager& m) { m.setHeldRenderingEnabled(false); }, false},
        {"the hold ends with rendering enabled", [](GLManager& m) { m.holdRendering(false); }, true},
    };
    for (const Step& step : steps) {
        step.act(*manager);
        // Frames under way when the switch turned off end first.
        manager->waitForPendingTasks();
        if (!step.frames)
            framesOnceSettled();
        const int before = g_frames.load();
        if (step.frames)
            EXPECT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() > before + 10; }))
                << "no frames after " << step.what;
        else
            EXPECT_FALSE(OV2::test::spinUntil([&] { return g_frames.load() > before; }, 400))
                << "frames rendered after " << step.what;
    }
    manager->setRenderingEnabled(false);
    manager->setFixedStepMode(false);
    manager->waitForPendingTasks();
}

// A frame that falls due while the GUI thread draws a window waits on the
// render thread until the drawing ends (the software rasteriser they share
// would serve the frame's passes first), or GuiDrawingHoldMs at most. With
// one thread for both (single-threaded) nothing waits.
TEST_P(Worker, AFrameDueWhileTheGuiDrawsWaitsForTheDrawingOrItsLimit)
{
    if (!OV2::isSoftwareRenderer(OV2::renderDevice()))
        GTEST_SKIP() << "frames wait for the GUI's drawing on a software rasteriser only";
    const bool waits = !GetParam();
    GLWorker* worker = manager->worker();
    manager->setRenderingEnabled(true);
    framesOnceSettled();

    int before = g_frames.load();
    {
        const GLWorker::GuiDrawing drawing;
        const std::uint64_t held = worker->framesHeldForGui();
        worker->requestFrame();
        if (waits) {
            ASSERT_TRUE(OV2::test::spinUntil([&] { return worker->framesHeldForGui() > held; }));
            EXPECT_EQ(g_frames.load(), before) << "the frame rendered while the GUI drew";
        } else {
            EXPECT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() > before; }));
            EXPECT_EQ(worker->framesHeldForGui(), held);
        }
    }
    EXPECT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() > before; })) << "no frame once drawn";
    framesOnceSettled();

    // A drawing that does not end holds the frame for the limit only.
    before = g_frames.load();
    const GLWorker::GuiDrawing drawing;
    const std::int64_t asked = steadyMs();
    worker->requestFrame();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return g_frames.load() > before; }));
    if (waits) {
        std::lock_guard<std::mutex> guard(g_frameTimesLock);
        EXPECT_GE(g_frameTimes.back() - asked, GLWorker::GuiDrawingHoldMs - 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Worker, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });
