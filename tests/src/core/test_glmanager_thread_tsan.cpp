/*
 * Drives GLManager and its GLWorker through their life: tasks before GL exists, one
 * initialisation, frames, texture sharing, idling and shutdown. The fixture stores the threading
 * mode in QSettings before a test body builds its manager, and swaps the render steps for stubs
 * that count frames and report a settable flag. Test bodies pass lambdas to post; with true as
 * second argument the call waits, so plain locals written by the lambda can be read afterwards.
 * Work that is not waited for is tracked through atomics or under a mutex and awaited with
 * spinUntil. Steps, mode source and sample sink are set statically on the classes, so they outlive
 * a manager and have to be reset.
 */
#include "src/core/glmanager.h"
#include "src/core/base/glutils.h"
#include "src/core/glworker.h"
#include "src/media/mediabin.h"
#include "src/ressource/sampleclock.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <QEventLoop>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace test_glmanager_thread_tsan {

using OV2::GLManager;
using OV2::GLWorker;

namespace {

// Runs the event loop idle (blocked in the dispatcher) for ms.
void idleFor(int ms)
{
    // A plain sleep would hold back this thread's events. When single-threaded, tasks and frames
    // run here, so checks that no frame came would then prove nothing.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Counts the CPU time of all threads in the process, so a spinning render thread shows up even
// while the caller sleeps. For example, 2 s and 500000000 ns give 2500.0.
double processCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// Incremented by the render step and read by the test thread, hence atomic.
std::atomic<int> g_scenesRendered{0};
// What the render steps report after each frame: the image moves on its own.
std::atomic<bool> g_moving{false};

// The parameter is the mode: true runs the worker's tasks on the GUI thread, false on a thread of
// its own.
class GLManagerThread : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The constructor takes no mode argument, so the setting has to be in place before the
        // test body creates its manager.
        QSettings().setValue(QStringLiteral("singleThreaded"), GetParam());
        QSettings().sync();
        g_scenesRendered = 0;
        g_moving = false;
        // Put back afterwards whatever steps the program had installed.
        m_previousSteps = GLWorker::renderSteps();
        GLWorker::RenderSteps steps;
        // The stub draws nothing: the count shows whether frames are scheduled, not what they
        // contain.
        steps.renderScenes = [](GLManager&) { ++g_scenesRendered; };
        steps.moving = [](GLManager&) { return g_moving.load(); };
        GLWorker::setRenderSteps(steps);
    }
    void TearDown() override
    {
        // The test body's locals, its manager among them, are already destroyed here, so the steps
        // are not exchanged under a running worker.
        GLWorker::setRenderSteps(m_previousSteps);
        GLManager::setRenderingModeSource({});
        QSettings().remove(QStringLiteral("singleThreaded"));
    }
    GLWorker::RenderSteps m_previousSteps;
    bool singleThreaded() const { return GetParam(); }

    // Initialises and waits for the completion.
    void initialize(GLManager& manager)
    {
        // Turns the asynchronous start into a blocking one. The manager must not have been
        // initialised before, since a second initializeGL returns false.
        std::atomic<bool> done{false};
        ASSERT_TRUE(manager.initializeGL([&] { done = true; }));
        ASSERT_TRUE(OV2::test::spinUntil([&] { return done.load(); }));
    }
};

} // namespace

TEST_P(GLManagerThread, TasksRunOnTheRenderThreadBeforeGLExists)
{
    GLManager manager;
    EXPECT_EQ(manager.isSingleThreaded(), singleThreaded());
    QThread* gui = QThread::currentThread();
    std::atomic<QThread*> ranOn{nullptr};
    QString name;
    // The wait makes it correct to read name, an unguarded QString, right after the call.
    manager.post([&] {
        ranOn = QThread::currentThread();
        name = QThread::currentThread()->objectName();
    }, true);
    if (singleThreaded()) {
        EXPECT_EQ(ranOn.load(), gui);
    } else {
        EXPECT_NE(ranOn.load(), gui);
        EXPECT_EQ(name, QStringLiteral("Graphics Thread"));
    }
    // Without a context nothing is rendered, even when asked to.
    manager.setRenderingEnabled(true);
    idleFor(60);
    EXPECT_EQ(g_scenesRendered.load(), 0);
    // Posting without waiting from the GUI: at once when single-threaded,
    // within an event-loop turn of the render thread otherwise.
    std::atomic<bool> ran{false};
    manager.post([&] { ran = true; }, false);
    // Checked before any event loop turn, so only a task run inside post itself can pass.
    if (singleThreaded()) {
        EXPECT_TRUE(ran.load());
    }
    EXPECT_TRUE(OV2::test::spinUntil([&] { return ran.load(); }));
}

TEST_P(GLManagerThread, InitializeOnceThenRenderFramesAndStop)
{
    GLManager manager;
    std::atomic<int> emitted{0}, completions{0};
    // A direct connection counts in the emitting thread, without needing a turn of the GUI event
    // loop.
    QObject::connect(&manager, &GLManager::glInitialized, &manager, [&] { ++emitted; }, Qt::DirectConnection);
    EXPECT_FALSE(manager.isGLInitialized());
    ASSERT_TRUE(manager.initializeGL([&] {
        EXPECT_TRUE(manager.context() == QOpenGLContext::currentContext());
        ++completions;
    }));
    // The refusal must hold whether or not the first initialisation has completed by now.
    EXPECT_FALSE(manager.initializeGL([&] { ++completions; }));
    ASSERT_TRUE(OV2::test::spinUntil([&] { return completions.load() == 1; }));
    EXPECT_TRUE(manager.isGLInitialized());
    EXPECT_GT(manager.maxTextureSize(), 0);
    EXPECT_FALSE(manager.device().isEmpty());
    EXPECT_EQ(manager.context()->shareContext(), QOpenGLContext::globalShareContext());

    // No source says anything shows the output: rendering stays off.
    manager.updateRenderingMode();
    // Puts the read below after whatever the mode update queued for the worker.
    manager.waitForPendingTasks();
    EXPECT_FALSE(manager.isRenderingEnabled());

    std::mutex samplesLock;
    std::map<std::string, std::vector<float>> samples;
    // Installed before rendering is switched on so that early frames are recorded too. Samples may
    // arrive from the render thread while the test reads the map, hence the lock.
    GLWorker::setSampleSink([&](const char* key, float value) {
        std::lock_guard<std::mutex> guard(samplesLock);
        samples[key].push_back(value);
    });
    // This pair must lead to rendering on and slow mode off, as the checks below demand.
    GLManager::setRenderingModeSource([] { return GLManager::RenderingMode{false, true}; });
    // An image that moves: every frame is drawn (one that does not keeps
    // the picture it has).
    g_moving = true;
    // Started before rendering is enabled, so its reading is an upper bound for the sum of all
    // frame intervals.
    QElapsedTimer sinceEnabled;
    sinceEnabled.start();
    manager.updateRenderingMode();
    manager.waitForPendingTasks();
    EXPECT_TRUE(manager.isRenderingEnabled());
    // Starts as true so that the check fails if the task never assigns it.
    bool slow = true;
    manager.post([&] { slow = manager.worker()->slowMode(); }, true);
    EXPECT_FALSE(slow);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return g_scenesRendered.load() >= 5; }));
    std::uint64_t ticks = 0, mediaFrames = 0;
    // Both counters are read in one waited task on the worker's own thread, so they need no lock.
    manager.post([&] {
        ticks = manager.sampleClock()->tickCount();
        mediaFrames = manager.mediaBin()->frameCount();
    }, true);
    EXPECT_GE(ticks, 5u);
    EXPECT_GE(mediaFrames, 5u);
    {
        // Every frame after the first reports its times; the GPU time comes
        // from timestamp queries (llvmpipe may report 0, never negative).
        std::lock_guard<std::mutex> guard(samplesLock);
        // Five frames less the silent first leave four reports; asking for three keeps one to
        // spare.
        EXPECT_GE(samples["cpu_time_msec"].size(), 3u);
        EXPECT_EQ(samples["gpu_time_msec"].size(), samples["cpu_time_msec"].size());
        for (float gpu : samples["gpu_time_msec"]) {
            EXPECT_GE(gpu, 0.0f);
        }
        // Intervals are in milliseconds: together they never exceed the time
        // rendering has been on, however slow this machine is.
        double intervals = 0.0;
        for (float interval : samples["render_interval_msec"]) {
            EXPECT_GT(interval, 0.0f);
            intervals += interval;
        }
        // elapsed() drops fractions: after 83.7 ms it returns 83, and a true sum of 83.5 would
        // fail without the extra millisecond.
        EXPECT_LE(intervals, double(sinceEnabled.elapsed()) + 1.0);
    }
    // The sink refers to the local map and mutex, so it is removed before they go out of scope.
    GLWorker::setSampleSink({});

    manager.stop();
    EXPECT_FALSE(manager.isGLInitialized());
    EXPECT_EQ(GLWorker::instance(), nullptr);
    // g_moving is still true, so a worker that survived the stop would go on drawing and change
    // this count during the idle time.
    const int after = g_scenesRendered.load();
    idleFor(50);
    EXPECT_EQ(g_scenesRendered.load(), after);
    // Posting after the stop neither hangs nor is lost.
    bool late = false;
    manager.post([&] { late = true; }, true);
    EXPECT_TRUE(late);
    // Checked last, so it covers the refused second call and the stop as well.
    EXPECT_EQ(emitted.load(), 1);
}

TEST_P(GLManagerThread, FixedStepFramesFollowEachOtherAtTheStep)
{
    GLManager manager;
    initialize(manager);
    manager.setFixedFrameStep(40.0);
    manager.setFixedStepMode(true);
    manager.setRenderingEnabled(true);
    ASSERT_TRUE(OV2::test::spinUntil([&] { return g_scenesRendered.load() >= 20; }));
    manager.setRenderingEnabled(false);
    // Twenty steps of 40 ms make 800 ms. The lower bound of 600 ms allows five frames without a
    // step, and the upper bound allows no more than one step per counted frame.
    std::uint64_t frames = 0;
    double fixedTime = 0;
    manager.post([&] {
        frames = manager.mediaBin()->frameCount();
        fixedTime = manager.mediaBin()->fixedTimeMs();
    }, true);
    // The first frames may predate fixed-step mode; every later one adds 40 ms.
    EXPECT_GE(fixedTime, 40.0 * 15);
    EXPECT_LE(fixedTime, 40.0 * double(frames));
    // The total must be a whole number of steps: 800 / 40 is 20 and passes, while 810 / 40 is
    // 20.25, is cut to 20 and fails. Sums of 40.0 are exact in a double, so the cut loses nothing
    // by rounding.
    EXPECT_DOUBLE_EQ(fixedTime / 40.0, double(qint64(fixedTime / 40.0)));
}

TEST_P(GLManagerThread, TextureMadeOnTheRenderSideIsSampledByAGuiContext)
{
    GLManager manager;
    initialize(manager);
    GLuint texture = 0;
    manager.post([&] {
        // A failed ASSERT leaves just this lambda. The texture name then stays 0, and the check
        // after the post ends the test.
        ASSERT_TRUE(manager.makeCurrent());
        auto* gl = OV2::gl33Functions(manager.context());
        ASSERT_NE(gl, nullptr);
        // Four different values, so swapped channels would be noticed.
        const unsigned char texel[4] = {200, 40, 90, 255};
        gl->glGenTextures(1, &texture);
        gl->glBindTexture(GL_TEXTURE_2D, texture);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        gl->glBindTexture(GL_TEXTURE_2D, 0);
        // The upload has to be complete before another context samples the texture; sharing alone
        // gives no such ordering.
        gl->glFinish();
    }, true);
    ASSERT_NE(texture, 0u);

    QOffscreenSurface surface;
    surface.setFormat(OV2::defaultSurfaceFormat());
    surface.create();
    QOpenGLContext gui;
    gui.setFormat(OV2::defaultSurfaceFormat());
    // The manager's context shares with this same global context, which makes its texture name
    // valid here.
    gui.setShareContext(QOpenGLContext::globalShareContext());
    ASSERT_TRUE(gui.create());
    ASSERT_TRUE(gui.makeCurrent(&surface));
    auto* gl = OV2::gl33Functions(&gui);
    ASSERT_NE(gl, nullptr);
    QOpenGLShaderProgram program;
    // Builds one triangle covering the viewport without vertex buffers: ids 0, 1 and 2 give p =
    // (0,0), (2,0), (0,2), hence corners (-1,-1), (3,-1), (-1,3).
    ASSERT_TRUE(program.addShaderFromSourceCode(QOpenGLShader::Vertex,
        "#version 330 core\n"
        "void main(){ vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);"
        " gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n"));
    ASSERT_TRUE(program.addShaderFromSourceCode(QOpenGLShader::Fragment,
        "#version 330 core\nuniform sampler2D tex; out vec4 color;\n"
        "void main(){ color = texture(tex, vec2(0.5)); }\n"));
    ASSERT_TRUE(OV2::linkShaderProgram(&program, gl));
    // Framebuffers and vertex arrays are not shared between contexts, so they are made and deleted
    // while this one is current.
    GLuint target = 0, fbo = 0, vao = 0;
    gl->glGenTextures(1, &target);
    gl->glBindTexture(GL_TEXTURE_2D, target);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl->glGenFramebuffers(1, &fbo);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(gl->glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    gl->glViewport(0, 0, 4, 4);
    // Clearing to zero makes a draw that produced nothing distinguishable from the expected texel.
    gl->glClearColor(0, 0, 0, 0);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    // The core profile refuses to draw without a bound vertex array, even when no attributes are
    // used.
    gl->glGenVertexArrays(1, &vao);
    gl->glBindVertexArray(vao);
    program.bind();
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    program.setUniformValue("tex", 0);
    gl->glDrawArrays(GL_TRIANGLES, 0, 3);
    unsigned char pixel[4] = {0, 0, 0, 0};
    // Both textures are RGBA8 and blending is off by default, so the bytes come back exactly.
    gl->glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 200);
    EXPECT_EQ(pixel[1], 40);
    EXPECT_EQ(pixel[2], 90);
    EXPECT_EQ(pixel[3], 255);
    gl->glDeleteVertexArrays(1, &vao);
    gl->glDeleteFramebuffers(1, &fbo);
    gl->glDeleteTextures(1, &target);
    gui.doneCurrent();
    // The lambda takes the texture name by reference, and the wait keeps that local alive until
    // the deletion is done.
    manager.post([&] {
        manager.makeCurrent();
        OV2::gl33Functions(manager.context())->glDeleteTextures(1, &texture);
    }, true);
}

TEST_P(GLManagerThread, NoBusyLoopWhileRenderingIsOff)
{
    GLManager manager;
    initialize(manager);
    manager.setRenderingEnabled(false);
    manager.waitForPendingTasks();
    for (int previews : {0, 1}) {
        OV2::videoPreviewsInProgress = previews;
        std::uint64_t wakesBefore = 0;
        // Asking for the count is itself a task that wakes the worker, which is why the idle case
        // below still allows one wake.
        manager.post([&] { wakesBefore = manager.worker()->wakeCount(); }, true);
        const double cpuBefore = processCpuMs();
        idleFor(330);
        const double cpu = processCpuMs() - cpuBefore;
        std::uint64_t wakes = 0;
        manager.post([&] { wakes = manager.worker()->wakeCount(); }, true);
        // Reset before the checks, so the global count does not leak into later tests.
        OV2::videoPreviewsInProgress = 0;
        // With nothing to do the worker sleeps: only the read posted last
        // wakes it. Pending previews are polled, but the worker does not
        // spin: at most one wake per poll period.
        if (previews)
            EXPECT_GE(wakes - wakesBefore, 4u) << "previews " << previews;
        EXPECT_LE(wakes - wakesBefore, previews ? 200u : 1u) << "previews " << previews;
        // A thread spinning through the 330 ms would burn about that much CPU time, well over the
        // limit.
        EXPECT_LT(cpu, 150.0) << "previews " << previews;
        EXPECT_EQ(g_scenesRendered.load(), 0);
    }
}

TEST_P(GLManagerThread, DestroyingANeverInitialisedManagerEndsItsThread)
{
    // The slot has no receiver object, so it runs in the thread that emits finished; hence the
    // atomic.
    std::atomic<bool> finished{false};
    {
        GLManager manager;
        manager.waitForPendingTasks();
        EXPECT_NE(GLWorker::instance(), nullptr);
        if (!singleThreaded())
            QObject::connect(manager.renderThread(), &QThread::finished, [&] { finished = true; });
        // The destructor follows at the end of the block, so shutting down after an explicit stop
        // must work too.
        manager.stop();
        EXPECT_EQ(GLWorker::instance(), nullptr);
    }
    if (!singleThreaded()) {
        // Read without spinning: the thread has to be over by the time the manager is gone.
        EXPECT_TRUE(finished.load());
    }
    // A new manager can be made at once: the old worker let go of its place.
    GLManager again;
    again.waitForPendingTasks();
    EXPECT_NE(GLWorker::instance(), nullptr);
}

TEST_P(GLManagerThread, ManyPostsFromAnotherThreadRunInOrderAndSurviveAThrow)
{
    // Filled on the render thread (or here when single-threaded), read here.
    std::mutex orderLock;
    std::vector<int> order;
    const auto ran = [&] {
        std::lock_guard<std::mutex> guard(orderLock);
        return order.size();
    };
    std::atomic<int> offRenderThread{0};
    OV2::test::MessageCapture capture;
    // Held by pointer so that the test can destroy it at a chosen moment, with tasks still queued.
    auto manager = std::make_unique<GLManager>();
    QThread* render = manager->renderThread();
    std::thread poster([&] {
        // Posted first, so the numbered tasks after it show that the worker outlives an exception.
        manager->post([] { throw std::runtime_error("broken task"); }, false);
        // More than one drain's worth: the worker must come back for the rest.
        for (int i = 0; i < 1200; ++i)
            manager->post([&, i] {
                // i is captured by value because the loop moves on before the task runs; the rest
                // are references to locals that outlive the tasks.
                if (QThread::currentThread() != render)
                    ++offRenderThread;
                std::lock_guard<std::mutex> guard(orderLock);
                order.push_back(i);
            }, false);
    });
    // When single-threaded, this join blocks the very thread that runs the tasks, so they pile up
    // until spinUntil lets them through.
    poster.join();
    ASSERT_TRUE(OV2::test::spinUntil([&] { return ran() == 1200; }));
    EXPECT_EQ(offRenderThread.load(), 0);
    {
        std::lock_guard<std::mutex> guard(orderLock);
        for (int i = 0; i < 1200; ++i) {
            // With a single posting thread, queue order equals counting order, so position i must
            // hold i.
            ASSERT_EQ(order[size_t(i)], i);
        }
    }
    EXPECT_TRUE(capture.contains(QStringLiteral("broken task")));

    // Tasks still queued when the manager goes away run before it is gone.
    std::atomic<int> lateRan{0};
    std::thread late([&] {
        for (int i = 0; i < 700; ++i)
            manager->post([&] { ++lateRan; }, false);
    });
    // The posting thread uses the manager, so it must have ended before the reset.
    late.join();
    // Nothing is awaited in between: destruction itself has to run what is left of the 700 tasks.
    manager.reset();
    EXPECT_EQ(lateRan.load(), 700);
}

INSTANTIATE_TEST_SUITE_P(Modes, GLManagerThread, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Names the two runs of each test in the output in place of the
                             // indices 0 and 1.
                             return info.param ? "SingleThreaded" : "GraphicsThread";
                         });

} // namespace test_glmanager_thread_tsan
