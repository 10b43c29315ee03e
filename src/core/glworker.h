#pragma once

// The object that lives on the render thread (the "Graphics Thread", or the
// GUI thread in single-threaded mode) and produces frames: it drains the task
// queue, updates media, renders through the renderer's steps, ticks the
// sample clock, measures CPU/GPU time and decides when the next frame starts.
// Pacing is event driven: a single-shot green-light timer starts each frame.
// A frame is drawn only when one is asked for (a render request, a task
// that ran) or while the image keeps changing on its own (an animation,
// playing media, a sampled ressource, an output sender). While an output
// shows the image the frames keep their period, but a frame whose inputs
// did not change keeps the picture it has: nothing is drawn or presented.
// Otherwise the thread sleeps in its event loop until the next task or
// request arrives.

#include "src/core/renderclock.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>

class QOpenGLContext;
class QSurface;
class QTimer;
class QOpenGLFunctions_3_3_Core;

namespace OV2 {

// Video previews being made right now; the render worker keeps working while
// it is not zero. The media raise and lower it.
extern std::atomic<int> videoPreviewsInProgress;

class GLManager;

class GLWorker : public QObject
{
    Q_OBJECT

public:
    // The render-side steps the worker drives, supplied by the renderer and
    // the scene tree (installed once, before the first manager exists). Any
    // step may be empty.
    struct RenderSteps
    {
        // Worker start-up: create renderer, scene manager, ressource manager.
        std::function<void(GLManager&)> createManagers;
        // Inside the manager's GL initialisation task, context current.
        std::function<void(GLManager&)> initializeGL;
        std::function<void(GLManager&)> tickClock;
        // Master effects, the displayed scene, then every additional scene.
        std::function<void(GLManager&)> renderScenes;
        std::function<void(GLManager&, double stepMs)> advanceClockFixedStep;
        std::function<void(GLManager&)> countFrame;
        // After a frame: whether the next one would differ from it by time
        // alone (LFOs, effects reading the clock) or must be drawn anyway
        // (an output sender's receivers take every frame), so that frames
        // keep coming without a request. The areas (playing media) are
        // asked too.
        std::function<bool(GLManager&)> moving;
        // Teardown task, context current.
        std::function<void(GLManager&)> releaseGL;
        // Worker finish: destroy renderer, scene manager, ressource manager.
        std::function<void(GLManager&)> destroyManagers;
    };
    static void setRenderSteps(RenderSteps steps);
    static const RenderSteps& renderSteps();

    // Receives the frame statistics ("glworker_fps" samples) when installed;
    // the application forwards them to its Benchmarker.
    using SampleSink = std::function<void(const char* key, float value)>;
    static void setSampleSink(SampleSink sink);

    explicit GLWorker(GLManager* manager, RenderClock::NowFunction now = {});
    ~GLWorker() override;

    static GLWorker* instance();

    void setContext(QOpenGLContext* context, QSurface* surface);
    void releaseContext();
    // Whether frames are shown at all (the canvas preview, an output): while
    // off nothing renders. Turning it on asks for a frame.
    void setRenderingRequested(bool requested);
    bool isRenderingRequested() const { return m_renderingRequested.load(); }
    // Any thread. While held (a video export), frames render only when the
    // holder's own switch is on: the requests of everyone else are kept and
    // decide again once the hold ends. An export that waits for a read-back,
    // for its encoder or for the next sequence would otherwise have frames
    // drawn, and the clock stepped, that its file never gets.
    void holdRendering(bool held);
    void setHeldRenderingRequested(bool requested);
    bool isRenderingHeld() const { return m_renderingHeld.load(); }
    // Any thread: the next frame shows something new. Opens the request
    // window; a frame follows as soon as the pacing allows.
    void requestFrame();
    // Any thread: something that only the outputs show changed (their own
    // geometry, the canvas's overlay on them). Asks for a frame as
    // requestFrame does while something shows the output; in slow mode the
    // next frame that renders shows it.
    void requestOutputFrame();
    // Slow mode: nothing shows the output (no exposed projection window, no
    // active output sender). Off, frames follow one another at the normal
    // period even when nothing moves (those with nothing new keep their
    // picture); on, they come only when asked for or while the image moves,
    // at the slow period.
    void setSlowMode(bool slow);
    bool slowMode() const { return m_slowMode; }
    void setFixedStep(bool on) { m_fixedStep = on; }

    bool isContextReady() const { return m_contextReady; }
    bool isFinished() const { return m_finished; }
    const RenderClock& clock() const { return m_clock; }
    std::uint64_t renderedFrames() const { return m_renderedFrames.load(); }
    // Frames that kept the last picture, their inputs unchanged.
    std::uint64_t keptFrames() const { return m_keptFrames.load(); }
    // Calls of work(), rendered or not: shows how often the worker wakes.
    std::uint64_t wakeCount() const { return m_wakes.load(); }
    // Frames per second of the frames really rendered, from the intervals
    // between consecutive rendered frames (a pause in rendering or a
    // fixed-step export frame starts a new run); 0 before two frames.
    float measuredFps() const;

    // How long the worker polls quickly for pending video previews while it
    // renders nothing; after that it falls back to the idle wake, so a
    // preview that never finishes cannot keep the thread busy.
    static void setPreviewWaitLimitMs(int ms);
    static int previewWaitLimitMs();

    // The frames and the GUI thread's OpenGL drawing (Qt composes the main
    // window, its canvas and QML views with OpenGL) take turns on a software
    // rasteriser, which serves every context in the order their work
    // arrives: behind a frame's passes, a window's drawing, which the GUI
    // thread waits for, would keep the GUI from its events for as long as
    // the frame takes. While the GUI draws, a frame that falls due waits,
    // GuiDrawingHoldMs at most; while a frame renders, the windows that can
    // wait draw after it (app/guidrawingturns.h), and each frame is drawn
    // to its end before it ends. Hardware GL takes no turns. Scopes may
    // nest. GUI thread.
    class GuiDrawing
    {
    public:
        GuiDrawing();
        ~GuiDrawing();
        GuiDrawing(const GuiDrawing&) = delete;
        GuiDrawing& operator=(const GuiDrawing&) = delete;

    private:
        // The drawing began while one was expected: its end is that drawing.
        bool m_expected = false;
    };
    // A GUI view told of a new image that it is about to draw: the next
    // frame also waits, within the same limit, for the GUI's next drawing,
    // which must not queue behind it either. Any thread.
    static void expectGuiDrawing();
    static constexpr int GuiDrawingHoldMs = 100;
    // A frame is being rendered on a rasteriser shared with the GUI: a
    // window drawn now would wait for it. Any thread.
    static bool isFrameRendering();
    // Frames that waited for the GUI's drawing (a test's count).
    std::uint64_t framesHeldForGui() const { return m_framesHeldForGui.load(); }

    // Asks for a call of work() from the event loop, from any thread. At most
    // one call is waiting at a time: askings before it runs join it, so that
    // a queue of calls, each rendering a frame of its own in fixed steps,
    // never keeps the thread's timers and other events waiting.
    void requestWork();

signals:
    void askForWork();
    void askForRendering();

public slots:
    void work();
    void init();
    void finish();

private slots:
    void onAskedForRendering();
    void onGreenLightTimeout();
    void onIdleTimerTimeout();

private:
    bool makeCurrentForFrame();
    void renderFrame();
    void startGreenLight(int ms);
    // Whether frames follow one another without a request.
    bool keepsRendering() const { return m_moving || !m_slowMode || m_fixedStep; }
    // Whether the frame due would differ from the last one: one is owed (a
    // task ran, a request came) or the image moves on its own. A frame that
    // would not keeps the picture it has (keepFrame).
    bool frameChanges() const { return m_frameWanted || m_moving || m_fixedStep; }
    // A frame whose inputs did not change: nothing is drawn, no listener
    // (output, canvas) hears of a new image, and the next frame is paced
    // from this one.
    void keepFrame();
    // Rendering not asked for: waits for pending video previews, or sleeps.
    void waitWithoutFrame(bool rendering);
    // Whether the frame due now waits for the GUI's drawing (see
    // GuiDrawing); the end of the drawing, or the limit, calls work() again.
    bool holdForGuiDrawing();

    GLManager* m_manager = nullptr;
    bool m_contextReady = false;
    bool m_finished = false;
    std::atomic<bool> m_renderingRequested{false};
    std::atomic<bool> m_renderingHeld{false};
    std::atomic<bool> m_heldRenderingRequested{false};
    // The switch the frames follow: the holder's while held.
    bool renderingOn() const
    {
        return m_renderingHeld.load() ? m_heldRenderingRequested.load() : m_renderingRequested.load();
    }
    std::atomic<bool> m_greenLight{true};
    bool m_slowMode = true;
    QTimer* m_greenLightTimer = nullptr;
    QTimer* m_idleTimer = nullptr;
    std::atomic<bool> m_askWindowOpen{false};
    // A frame is owed: set by a request or a task that ran, cleared when a
    // frame renders.
    bool m_frameWanted = false;
    // The last frame said the image moves on its own.
    bool m_moving = false;
    // Set while a frame renders: work posted from inside it asks for none.
    bool m_inFrame = false;
    QOpenGLContext* m_context = nullptr;
    QSurface* m_surface = nullptr;
    // Resolved once in setContext: looking it up allocates.
    QOpenGLFunctions_3_3_Core* m_gl = nullptr;
    // Two pairs of timestamp queries, used by turns: a frame reads the pair
    // the frame before issued, so the CPU never waits for the GPU to finish
    // the frame it has just sent.
    unsigned m_startQuery[2] = {0, 0};
    unsigned m_endQuery[2] = {0, 0};
    bool m_queryPending[2] = {false, false};
    int m_queryTurn = 0;
    std::uint64_t m_gpuStart = 0;
    std::uint64_t m_gpuEnd = 0;
    bool m_queryIssued = false;
    // The last GPU time read, kept while no newer result is available.
    float m_lastGpuMs = 0.0f;
    bool m_fixedStep = false;
    RenderClock m_clock;
    std::int64_t m_lastRequest = 0;
    bool m_hasLastRequest = false;
    std::atomic<std::uint64_t> m_renderedFrames{0};
    std::atomic<std::uint64_t> m_keptFrames{0};
    // Frame-rate statistic: intervals of runs of rendered frames only.
    double m_fpsIntervalSumMs = 0.0;
    std::uint64_t m_fpsIntervals = 0;
    bool m_fpsRunBroken = true;
    // Start of the current wait for video previews, when one is going on.
    std::int64_t m_previewWaitStart = 0;
    bool m_previewWaiting = false;
    bool m_previewWaitReported = false;
    std::atomic<std::uint64_t> m_wakes{0};
    // A call of work() is posted and has not started yet.
    std::atomic<bool> m_workPosted{false};
    // The context's rasteriser is software, shared with the GUI's contexts.
    bool m_sharedRasterizer = false;
    // Since when the frame due waits for the GUI's drawing, when it does.
    bool m_heldForGui = false;
    std::int64_t m_heldForGuiSince = 0;
    std::atomic<std::uint64_t> m_framesHeldForGui{0};
};

} // namespace OV2
