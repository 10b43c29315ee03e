#pragma once

// Facade between the rest of the program and the render side. It owns the
// render thread ("Graphics Thread", or none when the setting "singleThreaded"
// is on), the render worker, the task queue, the shared OpenGL context on its
// offscreen surface and the render-side managers. Everything else reaches the
// render side through post().

#include "Quill/opaquelist.h"
#include "src/core/base/anyvalue.h"
#include "src/core/base/beats.h"
#include "src/core/glgeometrycommands.h"
#include "src/core/glappearancecommands.h"
#include "src/core/glcontrollercommands.h"
#include "src/core/glmediacommands.h"
#include "src/core/gloutputcommands.h"
#include "src/core/glscenecommands.h"
#include "src/core/glshadereffectcommands.h"
#include "src/core/glplaybackcommands.h"
#include "src/core/glressourcecommands.h"
#include "src/core/glshadereffectid.h"
#include "src/core/mediasettings.h"
#include "src/core/base/ids.h"
#include "src/core/base/taskqueue.h"
#include "src/core/base/threadawarelocker.h"
#include "src/core/base/rankedmutex.h"
#include "src/core/base/threadawaremutex.h"
#include "src/core/base/coordinates.h"

#include <QMetaType>
#include <QObject>
#include <QRectF>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

Q_DECLARE_METATYPE(std::function<void()>)

class QOffscreenSurface;
class QPixmap;
class QOpenGLContext;
class QOpenGLFunctions_3_3_Core;
class QThread;

namespace OV2 {
class GeoObject;
class GLAppearance;
class GLManagerArea;
class GLRenderer;
class GLRenderTexture;
class GLShaderEffect;
class GLShaderEffectManager;
class GLWorker;
class HandleView;
class Media;
class MediaBin;
class RenderGroup;
class Ressource;
class RessourceClient;
class TextureAppearance;
class RessourceManager;
class SampleClock;
class Scene;
class SceneGLObject;
class SceneManager;
struct ShaderEffectSummary;

enum class MediaLoopMode : std::int32_t;

class GLManager : public QObject,
                  public GLGeometryCommands,
                  public GLRessourceCommands,
                  public GLMediaCommands,
                  public GLSceneCommands,
                  public GLShaderEffectCommands,
                  public GLAppearanceCommands,
                  public GLOutputCommands,
                  public GLPlaybackCommands,
                  public GLControllerCommands,
                  public MediaSettingDoors<GLManager>
{
    Q_OBJECT

public:
    // What the rest of the program says about showing the output; the main
    // window installs the source (projections, senders, canvas preview).
    // An output sender that is on is added to it on the render thread: it
    // keeps the normal period and, once the window is ready, the rendering.
    struct RenderingMode
    {
        bool slow = true;
        bool rendering = false;
        // The main window has finished its initialisation and is not closing.
        bool ready = false;
    };
    static void setRenderingModeSource(std::function<RenderingMode()> source);
    // Called on the calling thread after every command that changes the
    // project; the application installs the project manager's markModified.
    static void setModifiedNotifier(std::function<void()> notifier);
    // Hands a function to the GUI thread; the application installs its own
    // (OV_Orvane's internal signal). Without one, a queued call on the
    // application object is used.
    static void setGuiThreadPoster(std::function<void(std::function<void()>)> poster);
    // Runs fun on the GUI thread through the installed poster.
    static void postToGui(std::function<void()> fun);
    // Finds a ressource for the curve-centre bindings while no ressource
    // manager is set (the manager, when there is one, is asked instead).
    static void setRessourceLookup(std::function<Ressource*(RessourceID)> lookup);

    // Reads "singleThreaded" from the settings.
    GLManager();
    explicit GLManager(bool singleThreaded);
    ~GLManager() override;

    static void registerMetaTypes();
    static bool metaTypesRegistered();

    // On the GUI thread, before initializeGL: makes the render context, not
    // yet current anywhere, which every later context of the application
    // shares with (applicationShareContext). Made once; true when it exists.
    // initializeGL makes it when nobody did.
    bool createContext();
    // On the GUI thread, once: creates the shared context and posts its GL
    // initialisation; the completion runs on the render thread at the end.
    // A second call is ignored and its completion dropped. Returns false, with
    // a message in the log, when the context cannot be created.
    bool initializeGL(std::function<void()> completion);
    // The same, with a completion that always runs once: true on the render
    // thread once initialised; false at once on the calling thread when this
    // call starts nothing (a second call, or no context could be created).
    bool initializeGL(std::function<void(bool)> completion);
    bool isGLInitialized() const;
    // Tears the GL side down and ends the render thread; always safe to call.
    void stop();

    // Runs the task on the render thread: at once when called there,
    // otherwise queued; with wait the caller blocks until it has run.
    void post(std::function<void()> task, bool wait);
    // Queues the task for the render thread, also when called there: it runs
    // after the task or frame that posts it, in a later turn of the queue;
    // with delayMs, not before that many milliseconds (a poll from inside a
    // frame, without spinning).
    void postLater(std::function<void()> task, int delayMs = 0);
    void waitForPendingTasks();
    TaskQueue& taskQueue();

    // Any thread: an output's own picture changed (GLWorker::requestOutputFrame).
    void requestOutputFrame();
    void setRenderingEnabled(bool enabled);
    bool isRenderingEnabled() const;
    // Any thread: a video export holds the rendering while it runs and
    // switches its frames on and off itself; setRenderingEnabled and the
    // rendering mode meanwhile only decide what follows the hold (see
    // GLWorker::holdRendering). The hold starts with the frames off.
    void holdRendering(bool held);
    void setHeldRenderingEnabled(bool enabled);
    void updateRenderingMode();

    void moveToGraphicsThread(QObject* object);
    bool isSingleThreaded() const { return m_graphicsThread == nullptr; }
    QThread* renderThread() const;
    GLWorker* worker() const { return m_worker; }

    QOpenGLContext* context() const { return m_context.get(); }
    QOffscreenSurface* surface() const { return m_surface.get(); }
    // Makes the shared context current on its surface on the calling thread.
    bool makeCurrent();
    QString device() const;
    int maxTextureSize() const { return m_maxTextureSize.load(); }

    ThreadAwareMutex& mutex() { return m_lock; }
    ThreadAwareLocker lock() { return ThreadAwareLocker(m_lock); }
    bool isLockedByCurrentThread() const { return m_lock.isHeldByCurrentThread(); }

    void setFixedStepMode(bool on);
    bool fixedStepMode() const { return m_fixedStepMode.load(); }
    void setFixedFrameStep(double ms) { m_fixedFrameStep.store(ms); }
    double fixedFrameStep() const { return m_fixedFrameStep.load(); }

    void setRenderingResolution(QSize size);
    // By width and height too: the output commands' door.
    using GLOutputCommands::setRenderingResolution;
    QSize renderingResolution() const;

    // Render-side managers (render thread). The renderer's and the scene
    // tree's units create them through GLWorker::RenderSteps.
    GLRenderer* renderer() const { return m_renderer.get(); }
    SceneManager* sceneManager() const { return m_sceneManager.get(); }
    RessourceManager* ressourceManager() const { return m_ressourceManager.get(); }
    GLShaderEffectManager* shaderEffectManager() const { return m_shaderEffectManager.get(); }
    SampleClock* sampleClock() const { return m_sampleClock.get(); }
    // The render areas hear of the renderer as it comes and goes.
    void setRenderer(std::shared_ptr<GLRenderer> renderer);
    void setSceneManager(std::shared_ptr<SceneManager> manager);
    void setRessourceManager(std::shared_ptr<RessourceManager> manager);

    // The area stored under key, made by make when there is none yet; any
    // thread. Use glManagerArea<Kind>() (glmanagerarea.h) rather than this.
    GLManagerArea& area(const void* key, const std::function<std::unique_ptr<GLManagerArea>()>& make);
    void setShaderEffectManager(std::shared_ptr<GLShaderEffectManager> manager)
    {
        m_shaderEffectManager = std::move(manager);
    }

    // Shader effect by identifier; its manager's lock moves into guard.
    GLShaderEffect* shaderEffect(GLShaderEffectId id, ThreadAwareLocker& guard);
    // What the GUI side reads of the effect, null without it; never waits
    // for the render loop's frame, which holds the effects' manager's lock.
    std::shared_ptr<const ShaderEffectSummary> shaderEffectSummary(GLShaderEffectId id) const;
    // The canvas reads a scene's image with its own context from here until
    // it unlocks the texture handed back (SceneManager::beginSceneTextureRead,
    // which never waits: busy tells a refused read from a missing scene).
    GLRenderTexture* beginSceneTextureRead(QOpenGLFunctions_3_3_Core* f, SceneID id, bool* busy = nullptr);

    // Where onDisplayedSequenceChanged asks which scene the displayed
    // sequence has (0: none) and whether the main window is closing; the
    // sequence displayer and the main window install them.
    static void setDisplayedSequenceSceneSource(std::function<SceneID()> source);
    static void setClosingCheck(std::function<bool()> closing);

    bool hasRessource(RessourceID id) const;

public slots:
    void onDisplayedSequenceChanged();

signals:
    void glInitialized();
    void masterShaderEffectsListChanged();

private:
    friend class GLWorker;
    // The families reach the posting, the checks' helpers and the managers.
    friend class GLRessourceCommands;
    friend class GLPlaybackCommands;
    friend class GLMediaCommands;
    friend class GLSceneCommands;
    friend class GLGeometryCommands;
    friend class GLShaderEffectCommands;
    friend class GLAppearanceCommands;
    friend class GLOutputCommands;
    friend class GLControllerCommands;
    void construct(bool singleThreaded);
    void endRenderThread();
    // Render thread: an area made since the last call learns the renderer,
    // the export mode and, when GL is up, gets its GL.
    void prepareAreas();
    // Render thread, for the worker's frame loop.
    void updateAreas();
    void advanceAreasFixedStep(double stepMs);
    // Whether an area's next frame differs from its last by time alone.
    bool areasMoving() const;
    static void markModified();
    // The ressource of that identifier, from the ressource manager or the
    // installed lookup; null when neither knows it. Any thread.
    Ressource* findRessource(RessourceID id);
    // Posts a task whose caller blocks, ahead of the queued ordinary tasks.
    void postWaiting(std::function<void()> task);
    // Render thread: the manager, or null after one ov_verify at line.
    RessourceManager* ressourcesForTask(const char* where);
    // Render thread: the controller bindings of the ressource go, then the
    // ressource.
    void dropRessource(RessourceID id);

    std::shared_ptr<GLRenderer> m_renderer;
    std::shared_ptr<SceneManager> m_sceneManager;
    std::shared_ptr<RessourceManager> m_ressourceManager;
    // Copies of the managers' addresses for the readers on other threads;
    // the render thread sets and resets them with the managers.
    std::atomic<SceneManager*> m_sceneManagerAddress{nullptr};
    std::atomic<RessourceManager*> m_ressourceManagerAddress{nullptr};
    struct Areas;
    std::unique_ptr<Areas> m_areas;
    std::unique_ptr<SampleClock> m_sampleClock;
    std::shared_ptr<GLShaderEffectManager> m_shaderEffectManager;
    std::unique_ptr<QThread> m_graphicsThread;
    GLWorker* m_worker = nullptr;
    std::unique_ptr<TaskQueue> m_taskQueue;
    std::unique_ptr<QOpenGLContext> m_context;
    ThreadAwareMutex m_lock{LockRank::GLManager};
    std::unique_ptr<QOffscreenSurface> m_surface;
    mutable RankedMutex m_stateMutex{LockRank::GLManagerState};
    bool m_glInitialized = false;
    bool m_initializing = false;
    bool m_threadEnded = false;
    std::atomic<bool> m_renderThreadDone{false};
    std::atomic<bool> m_fixedStepMode{false};
    std::atomic<double> m_fixedFrameStep{1000.0 / 60.0};
    QString m_device;
    std::atomic<int> m_maxTextureSize{0};
    QSize m_renderingResolution;
};

} // namespace OV2
