#include "src/core/glworker.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glmanager.h"
#include "src/core/base/glutils.h"
#include "src/core/renderdevice.h"
#include "src/core/shaderdrawtrial.h"
#include "src/core/base/ovcheck.h"
#include "src/ressource/sampleclock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace OV2 {

std::atomic<int> videoPreviewsInProgress{0};

namespace {
constexpr unsigned GlTimestamp = 0x8E28;
constexpr unsigned GlQueryResult = 0x8866;
constexpr unsigned GlQueryResultAvailable = 0x8867;
constexpr int IdleWindowMs = 50;
constexpr int IdleWakeMs = 33;
constexpr int AfterWindowMs = 16;
// While previews wait for frames and nothing renders: a short timer, not a
// spin on the event loop.
constexpr int PreviewPollMs = 2;

std::atomic<GLWorker*> g_instance{nullptr};
// Scopes of the GUI's drawing open now, whether one is expected, and
// whether a frame waits for them.
std::atomic<int> g_guiDrawing{0};
std::atomic<bool> g_guiDrawingExpected{false};
std::atomic<bool> g_frameWaitsForGui{false};
std::atomic<bool> g_frameRendering{false};
std::atomic<int> g_previewWaitLimitMs{10000};

std::mutex& stepsMutex()
{
    static std::mutex m;
    return m;
}
GLWorker::RenderSteps& steps()
{
    static GLWorker::RenderSteps s;
    return s;
}
GLWorker::SampleSink& sink()
{
    static GLWorker::SampleSink s;
    return s;
}
void addSample(const char* key, float value)
{
    std::lock_guard<std::mutex> guard(stepsMutex());
    if (sink())
        sink()(key, value);
}
} // namespace

void GLWorker::setRenderSteps(RenderSteps s)
{
    std::lock_guard<std::mutex> guard(stepsMutex());
    steps() = std::move(s);
}

const GLWorker::RenderSteps& GLWorker::renderSteps()
{
    return steps();
}

void GLWorker::setSampleSink(SampleSink s)
{
    std::lock_guard<std::mutex> guard(stepsMutex());
    sink() = std::move(s);
}

GLWorker::GLWorker(GLManager* manager, RenderClock::NowFunction now) : m_manager(manager), m_clock(std::move(now))
{
}

GLWorker::~GLWorker()
{
    qDebug().noquote() << "Smoothed duration average : " << m_clock.smoothedGpuMs() << "ms";
    qDebug().noquote() << "Smoothed variance average : " << m_clock.smoothedGpuVariance();
    // The rate of frames really rendered: a figure derived from GPU time
    // claims 60 or 1000 frames a second for a worker that rendered none.
    if (m_fpsIntervals > 0)
        qDebug().noquote() << "FPS : " << measuredFps();
    else
        qDebug().noquote() << "FPS : 0 (no frame rendered)";
    GLWorker* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
    delete m_greenLightTimer;
    delete m_idleTimer;
}

float GLWorker::measuredFps() const
{
    if (m_fpsIntervals == 0 || m_fpsIntervalSumMs <= 0.0)
        return 0.0f;
    return float(1000.0 * double(m_fpsIntervals) / m_fpsIntervalSumMs);
}

void GLWorker::setPreviewWaitLimitMs(int ms)
{
    g_previewWaitLimitMs.store(std::max(0, ms));
}

int GLWorker::previewWaitLimitMs()
{
    return g_previewWaitLimitMs.load();
}

GLWorker* GLWorker::instance()
{
    return g_instance.load();
}

void GLWorker::init()
{
    GLWorker* expected = nullptr;
    ov_assert(g_instance.compare_exchange_strong(expected, this),
              OV_CHECK_MSG("src/core/glworker", "GLWorker instance has already been set, change design ?"));
    connect(this, &GLWorker::askForWork, this, &GLWorker::work, Qt::QueuedConnection);
    connect(this, &GLWorker::askForRendering, this, &GLWorker::onAskedForRendering, Qt::QueuedConnection);
    if (const auto& step = renderSteps().createManagers)
        step(*m_manager);
    m_greenLightTimer = new QTimer();
    m_greenLightTimer->setSingleShot(true);
    m_greenLightTimer->setTimerType(Qt::PreciseTimer);
    connect(m_greenLightTimer, &QTimer::timeout, this, &GLWorker::onGreenLightTimeout);
    m_idleTimer = new QTimer();
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setTimerType(Qt::PreciseTimer);
    connect(m_idleTimer, &QTimer::timeout, this, &GLWorker::onIdleTimerTimeout);
    // An asking made before the connection above reached no one.
    m_workPosted.store(false);
    requestWork();
}

void GLWorker::setContext(QOpenGLContext* context, QSurface* surface)
{
    m_context = context;
    m_surface = surface;
    m_contextReady = true;
    GLContextGuard guard(context, surface, GLContextGuard::OnFailure::Fatal,
                         "src/core/glworker", __LINE__);
    m_gl = guard.functions();
    if (auto* gl = m_gl) {
        gl->glGenQueries(2, m_startQuery);
        gl->glGenQueries(2, m_endQuery);
    }
    // In single-threaded mode the GUI's drawing and the frames take turns
    // on one thread already.
    m_sharedRasterizer = isSoftwareRenderer(currentRenderer()) && QCoreApplication::instance()
                         && thread() != QCoreApplication::instance()->thread();
}

GLWorker::GuiDrawing::GuiDrawing() : m_expected(g_guiDrawingExpected.load())
{
    g_guiDrawing.fetch_add(1);
}

GLWorker::GuiDrawing::~GuiDrawing()
{
    if (m_expected)
        g_guiDrawingExpected.store(false);
    if (g_guiDrawing.fetch_sub(1) != 1 || g_guiDrawingExpected.load() || !g_frameWaitsForGui.exchange(false))
        return;
    if (GLWorker* worker = g_instance.load())
        worker->requestWork();
}

void GLWorker::expectGuiDrawing()
{
    g_guiDrawingExpected.store(true);
}

bool GLWorker::isFrameRendering()
{
    return g_frameRendering.load();
}

bool GLWorker::holdForGuiDrawing()
{
    const auto guiDraws = [] { return g_guiDrawing.load() > 0 || g_guiDrawingExpected.load(); };
    if (m_sharedRasterizer && guiDraws()) {
        const std::int64_t now = m_clock.now();
        if (!m_heldForGui) {
            m_heldForGui = true;
            m_heldForGuiSince = now;
            ++m_framesHeldForGui;
        }
        const float held = RenderClock::msBetween(m_heldForGuiSince, now);
        if (held < float(GuiDrawingHoldMs)) {
            g_frameWaitsForGui.store(true);
            // The drawing may have ended before the mark was set: its end
            // then woke nobody.
            if (guiDraws()) {
                startGreenLight(RenderClock::timerMs(float(GuiDrawingHoldMs) - held));
                return true;
            }
        }
    }
    // Past the limit the expected drawing is given up: a view that did not
    // draw holds no later frame.
    if (m_heldForGui)
        g_guiDrawingExpected.store(false);
    m_heldForGui = false;
    return false;
}

void GLWorker::releaseContext()
{
    if (m_context) {
        {
            GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal,
                                 "src/core/glworker", __LINE__);
            if (auto* gl = m_gl) {
                gl->glDeleteQueries(2, m_startQuery);
                gl->glDeleteQueries(2, m_endQuery);
            }
            for (int i = 0; i < 2; ++i) {
                m_startQuery[i] = m_endQuery[i] = 0;
                m_queryPending[i] = false;
            }
            m_lastGpuMs = 0.0f;
        }
        // The context goes back to the GUI thread, which deletes it; it must
        // not stay current on this thread.
        if (QOpenGLContext::currentContext() == m_context)
            m_context->doneCurrent();
        if (QCoreApplication::instance())
            m_context->moveToThread(QCoreApplication::instance()->thread());
    }
    m_context = nullptr;
    m_surface = nullptr;
    m_gl = nullptr;
    m_finished = true;
    m_contextReady = false;
    m_queryIssued = false;
}

void GLWorker::setRenderingRequested(bool requested)
{
    m_renderingRequested.store(requested);
    if (requested && !m_renderingHeld.load())
        emit askForRendering();
}

void GLWorker::holdRendering(bool held)
{
    m_heldRenderingRequested.store(false);
    m_renderingHeld.store(held);
    if (!held && m_renderingRequested.load())
        emit askForRendering();
}

void GLWorker::setHeldRenderingRequested(bool requested)
{
    m_heldRenderingRequested.store(requested);
    if (requested && m_renderingHeld.load())
        emit askForRendering();
}

void GLWorker::setSlowMode(bool slow)
{
    m_manager->post([this, slow] { m_slowMode = slow; }, false);
}

void GLWorker::finish()
{
    m_renderingRequested.store(false);
    m_renderingHeld.store(false);
    // Deletion is deferred; a manager made meanwhile gets its own worker.
    GLWorker* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
    try {
        m_manager->taskQueue().process(true);
    } catch (const std::exception& e) {
        qWarning().noquote() << "GLWorker: a task threw during shutdown:" << e.what();
    } catch (...) {
        qWarning().noquote() << "GLWorker: a task threw during shutdown";
    }
    if (const auto& step = renderSteps().destroyManagers)
        step(*m_manager);
    delete m_greenLightTimer;
    m_greenLightTimer = nullptr;
    delete m_idleTimer;
    m_idleTimer = nullptr;
    m_finished = true;
    deleteLater();
}

void GLWorker::requestWork()
{
    if (!m_workPosted.exchange(true))
        emit askForWork();
}

bool GLWorker::makeCurrentForFrame()
{
    if (QOpenGLContext::currentContext() == m_context)
        return true;
    return m_context && m_surface && m_context->makeCurrent(m_surface);
}

void GLWorker::startGreenLight(int ms)
{
    if (m_greenLightTimer)
        m_greenLightTimer->start(ms);
}

void GLWorker::work()
{
    // Cleared before the tasks run: one posted while they run asks again.
    m_workPosted.store(false);
    ++m_wakes;
    if (m_finished)
        return;
    if (m_contextReady && !makeCurrentForFrame())
        return;
    m_clock.beginFrame();
    // A task may change what the next frame shows: one ran, one is owed.
    if (m_manager->taskQueue().pendingCount() > 0)
        m_frameWanted = true;
    try {
        m_manager->taskQueue().process(false);
    } catch (const std::exception& e) {
        // An exception must not cross the event loop; the tasks behind the
        // failed one run in the next turn.
        qWarning().noquote() << "GLWorker: a task threw:" << e.what();
        requestWork();
    } catch (...) {
        qWarning().noquote() << "GLWorker: a task threw";
        requestWork();
    }
    // Tasks left by the per-call limit get no new notify from the queue.
    if (m_manager->taskQueue().pendingCount() > 0)
        requestWork();
    if (m_finished)
        return;
    const bool rendering = renderingOn();
    if (m_contextReady) {
        if (!makeCurrentForFrame())
            return;
        if (rendering && (m_frameWanted || keepsRendering())) {
            if (m_greenLight.load()) {
                if (!frameChanges()) {
                    keepFrame();
                    return;
                }
                if (holdForGuiDrawing())
                    return;
                m_previewWaiting = false;
                renderFrame();
                return;
            }
            // The frame waits for its green light; a wanted frame with none
            // on its way gets one the way a request does.
            if (m_frameWanted && m_greenLightTimer && !m_greenLightTimer->isActive()) {
                emit askForRendering();
                return;
            }
            if (m_greenLightTimer && m_greenLightTimer->isActive())
                return;
        }
    }
    waitWithoutFrame(rendering);
}

void GLWorker::waitWithoutFrame(bool rendering)
{
    if (!rendering)
        m_fpsRunBroken = true;
    if (videoPreviewsInProgress.load() <= 0) {
        // Nothing to do until a task or a request arrives: the queue's
        // notify and the request signal wake the thread.
        m_previewWaiting = false;
        return;
    }
    // Previews need the media updated although no frame renders.
    if (m_contextReady)
        m_manager->updateAreas();
    if (videoPreviewsInProgress.load() <= 0) {
        m_previewWaiting = false;
        return;
    }
    const std::int64_t now = m_clock.now();
    if (!m_previewWaiting) {
        m_previewWaiting = true;
        m_previewWaitReported = false;
        m_previewWaitStart = now;
    }
    const bool quick = RenderClock::msBetween(m_previewWaitStart, now) < float(previewWaitLimitMs());
    if (!quick && !m_previewWaitReported) {
        m_previewWaitReported = true;
        qWarning().noquote() << QStringLiteral("Video previews still pending after %1 ms; polling slowly")
                                    .arg(previewWaitLimitMs());
    }
    if (m_greenLightTimer && !m_askWindowOpen.load() && (quick || !m_greenLightTimer->isActive()))
        startGreenLight(quick ? PreviewPollMs : IdleWakeMs);
}

void GLWorker::renderFrame()
{
    GLManager& manager = *m_manager;
    const RenderSteps& s = renderSteps();
    m_frameWanted = false;
    struct InFrame
    {
        bool& flag;
        bool shared;
        InFrame(bool& f, bool sharedRasterizer) : flag(f), shared(sharedRasterizer)
        {
            flag = true;
            if (shared)
                g_frameRendering.store(true);
        }
        ~InFrame()
        {
            flag = false;
            if (shared)
                g_frameRendering.store(false);
        }
    } inFrame(m_inFrame, m_sharedRasterizer);
    // The GPU time is the frame's own: one timestamp pair a frame. A stamp
    // at every wake (thousands while a big project's tasks run) piles up in
    // the driver with no frame to close it, and llvmpipe crashed on it.
    if (m_gl && m_startQuery[m_queryTurn] && !m_queryIssued) {
        m_gl->glQueryCounter(m_startQuery[m_queryTurn], GlTimestamp);
        m_queryIssued = true;
    }
    // The operator's shaders drawn in a frame that takes longer than they
    // may are tried again at their next draw (ShaderDrawTrial).
    ShaderDrawTrial::frameStarted();
    const auto drawStart = std::chrono::steady_clock::now();
    manager.updateAreas();
    if (!m_fixedStep && s.tickClock)
        s.tickClock(manager);
    if (s.renderScenes)
        s.renderScenes(manager);
    // The end stamp goes with the frame's last drawing and is flushed with
    // it: a software rasteriser keeps what is not flushed until the next
    // frame's first flush, and the frame's GPU time would take in the wait
    // between the two frames (which the pacing then waits again).
    const bool stampsEnd = m_queryIssued && m_gl && !m_fixedStep;
    if (stampsEnd) {
        m_gl->glQueryCounter(m_endQuery[m_queryTurn], GlTimestamp);
        m_gl->glFlush();
    }
    // On a rasteriser shared with the GUI the frame is drawn to its end
    // here: the windows that draw in their turn after it wait for none of it.
    if (m_sharedRasterizer && m_gl)
        m_gl->glFinish();
    // Without the finish the GPU's own time comes a frame later; either
    // tells of a frame that overran.
    const float drawMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - drawStart).count();
    if (std::max(drawMs, m_lastGpuMs) > ShaderDrawTrial::BudgetMs)
        ShaderDrawTrial::frameOverran();
    manager.sampleClock()->tick();
    // Both asked every frame: the renderer's mark is cleared by its read.
    const bool stepsMoving = s.moving && s.moving(manager);
    m_moving = stepsMoving || manager.areasMoving();
    ++m_renderedFrames;
    if (m_fixedStep) {
        const double step = manager.fixedFrameStep();
        manager.advanceAreasFixedStep(step);
        if (s.advanceClockFixedStep)
            s.advanceClockFixedStep(manager, step);
        m_fpsRunBroken = true;
        requestWork();
        return;
    }
    if (s.countFrame)
        s.countFrame(manager);

    float gpuMs = 0.0f;
    QOpenGLFunctions_3_3_Core* gl = m_gl;
    if (stampsEnd) {
        const int turn = m_queryTurn;
        m_queryPending[turn] = true;
        m_queryIssued = false;
        // The previous frame's pair, read only once its result is there: the
        // smoothed GPU time lags one frame instead of stalling this one.
        const int previous = 1 - turn;
        if (m_queryPending[previous]) {
            GLint available = 0;
            gl->glGetQueryObjectiv(m_endQuery[previous], GlQueryResultAvailable, &available);
            if (available) {
                GLuint64 start = 0, end = 0;
                gl->glGetQueryObjectui64v(m_startQuery[previous], GlQueryResult, &start);
                gl->glGetQueryObjectui64v(m_endQuery[previous], GlQueryResult, &end);
                m_gpuStart = start;
                m_gpuEnd = end;
                m_lastGpuMs = end > start ? float(double(end - start) * 0.000001) : 0.0f;
                m_queryPending[previous] = false;
            }
        }
        gpuMs = m_lastGpuMs;
        m_queryTurn = previous;
    }
    const RenderClock::FrameTimes times = m_clock.endFrame(gpuMs);
    if (times.hadLastFrame && !m_fpsRunBroken) {
        m_fpsIntervalSumMs += double(times.intervalMs);
        ++m_fpsIntervals;
    }
    m_fpsRunBroken = false;
    if (times.hadLastFrame) {
        addSample("cpu_time_msec", times.cpuMs);
        addSample("gpu_time_msec", times.gpuMs);
        addSample("render_interval_msec", times.intervalMs);
    }
    m_greenLight.store(false);
    // The period counts from the end of this frame: the interval since the
    // previous frame would make the next one follow a late frame at once,
    // and frames would come in pairs. The frame's own time counts as spent
    // towards the smoothed frame time: a frame slower than the period is
    // followed by the next at once, not after a gap as long as itself. With
    // nothing moving and nothing shown live, no next frame is scheduled.
    if (m_askWindowOpen.load())
        return;
    if (keepsRendering())
        startGreenLight(RenderClock::timerMs(m_clock.frameDelay(
            RenderClock::msBetween(m_clock.lastFrameEnd(), m_clock.now()), m_slowMode, times.cpuMs)));
    else
        waitWithoutFrame(true);
}

void GLWorker::keepFrame()
{
    ++m_keptFrames;
    m_greenLight.store(false);
    // The frame-rate statistic counts rendered frames in a row only.
    m_fpsRunBroken = true;
    if (m_askWindowOpen.load())
        return;
    // The next frame is paced from this one, as a rendered frame paces it.
    startGreenLight(RenderClock::timerMs(m_clock.frameDelay(0.0f, m_slowMode)));
}

void GLWorker::requestFrame()
{
    // Work done inside a frame (the frame's own posts) is drawn by it.
    if (m_inFrame && QThread::currentThread() == thread())
        return;
    emit askForRendering();
}

void GLWorker::requestOutputFrame()
{
    QMetaObject::invokeMethod(this, [this] {
        if (!m_slowMode)
            onAskedForRendering();
    }, Qt::QueuedConnection);
}

void GLWorker::onAskedForRendering()
{
    m_frameWanted = true;
    if (!m_greenLightTimer)
        return;
    // Without rendering the frame stays owed (turning rendering on asks
    // again); a post run at once may still have started a preview.
    if (!renderingOn()) {
        waitWithoutFrame(false);
        return;
    }
    m_askWindowOpen.store(true);
    m_idleTimer->start(IdleWindowMs);
    const float delay = m_clock.requestDelay();
    const std::int64_t now = m_clock.now();
    if (m_hasLastRequest) {
        addSample("ask_interval_msec", RenderClock::msBetween(m_lastRequest, now));
        addSample("green_light_delay", delay);
    }
    m_lastRequest = now;
    m_hasLastRequest = true;
    if (delay > 0.0f) {
        // A request never puts off a frame already due sooner: requests that
        // follow one another faster than the delay would hold it back for
        // good.
        const int ms = RenderClock::timerMs(delay);
        if (!m_greenLightTimer->isActive() || m_greenLightTimer->remainingTime() > ms)
            startGreenLight(ms);
    } else {
        m_greenLightTimer->stop();
        m_greenLight.store(true);
        work();
    }
}

void GLWorker::onGreenLightTimeout()
{
    m_greenLight.store(true);
    work();
}

void GLWorker::onIdleTimerTimeout()
{
    m_greenLightTimer->stop();
    m_askWindowOpen.store(false);
    // A frame still owed, or frames that keep coming, resume the frame's own
    // pacing; otherwise the thread sleeps until the next task or request.
    if (renderingOn() && (m_frameWanted || keepsRendering()))
        startGreenLight(AfterWindowMs);
    else
        waitWithoutFrame(renderingOn());
}

} // namespace OV2
