#pragma once

// Facade between the rest of the program and the render side. It owns the
// render thread ("Graphics Thread", or none when the setting "singleThreaded"
// is on), the render worker, the task queue, the shared OpenGL context on its
// offscreen surface and the render-side managers. Everything else reaches the
// render side through post().

#include "src/core/ids.h"
#include "src/core/taskqueue.h"
#include "src/core/threadawarelocker.h"
#include "src/core/threadawaremutex.h"

#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

Q_DECLARE_METATYPE(std::function<void()>)

class QOffscreenSurface;
class QOpenGLContext;
class QThread;

namespace OV2 {

class GLRenderer;
class GLShaderEffectManager;
class GLWorker;
class MediaBin;
class RessourceManager;
class SampleClock;
class Scene;
class SceneManager;

class GLManager : public QObject
{
    Q_OBJECT

public:
    // What the rest of the program says about showing the output; the main
    // window installs the source (projections, senders, canvas preview).
    struct RenderingMode
    {
        bool slow = true;
        bool rendering = false;
    };
    static void setRenderingModeSource(std::function<RenderingMode()> source);

    // Reads "singleThreaded" from the settings.
    GLManager();
    explicit GLManager(bool singleThreaded);
    ~GLManager() override;

    static void registerMetaTypes();
    static bool metaTypesRegistered();

    // On the GUI thread, once: creates the shared context and posts its GL
    // initialisation; the completion runs on the render thread at the end.
    // A second call is ignored and its completion dropped. Returns false, with
    // a message in the log, when the context cannot be created.
    bool initializeGL(std::function<void()> completion);
    bool isGLInitialized() const;
    // Tears the GL side down and ends the render thread; always safe to call.
    void stop();

    // Runs the task on the render thread: at once when called there,
    // otherwise queued; with wait the caller blocks until it has run.
    void post(std::function<void()> task, bool wait);
    void waitForPendingTasks();
    TaskQueue& taskQueue();

    void setRenderingEnabled(bool enabled);
    bool isRenderingEnabled() const;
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
    bool fixedStepMode() const { return m_fixedStepMode; }
    void setFixedFrameStep(double ms) { m_fixedFrameStep = ms; }
    double fixedFrameStep() const { return m_fixedFrameStep; }

    void setRenderingResolution(QSize size);
    QSize renderingResolution() const;

    // Render-side managers (render thread). The renderer's and the scene
    // tree's units create them through GLWorker::RenderSteps.
    GLRenderer* renderer() const { return m_renderer.get(); }
    SceneManager* sceneManager() const { return m_sceneManager.get(); }
    RessourceManager* ressourceManager() const { return m_ressourceManager.get(); }
    GLShaderEffectManager* shaderEffectManager() const { return m_shaderEffectManager.get(); }
    MediaBin* mediaBin() const { return m_mediaBin.get(); }
    SampleClock* sampleClock() const { return m_sampleClock.get(); }
    void setRenderer(std::shared_ptr<GLRenderer> renderer) { m_renderer = std::move(renderer); }
    void setSceneManager(std::shared_ptr<SceneManager> manager) { m_sceneManager = std::move(manager); }
    void setRessourceManager(std::shared_ptr<RessourceManager> manager) { m_ressourceManager = std::move(manager); }
    void setShaderEffectManager(std::shared_ptr<GLShaderEffectManager> manager)
    {
        m_shaderEffectManager = std::move(manager);
    }

    Scene* displayedScene() const { return m_displayedScene; }
    void setDisplayedScene(Scene* scene) { m_displayedScene = scene; }
    std::vector<Scene*>& additionalScenes() { return m_additionalScenes; }

signals:
    void glInitialized();
    void masterShaderEffectsListChanged();

private:
    friend class GLWorker;
    void construct(bool singleThreaded);
    void endRenderThread();

    std::shared_ptr<GLRenderer> m_renderer;
    std::shared_ptr<SceneManager> m_sceneManager;
    std::shared_ptr<RessourceManager> m_ressourceManager;
    std::unique_ptr<MediaBin> m_mediaBin;
    std::unique_ptr<SampleClock> m_sampleClock;
    std::shared_ptr<GLShaderEffectManager> m_shaderEffectManager;
    std::vector<Scene*> m_additionalScenes;
    Scene* m_displayedScene = nullptr;
    std::unique_ptr<QThread> m_graphicsThread;
    GLWorker* m_worker = nullptr;
    std::unique_ptr<TaskQueue> m_taskQueue;
    std::unique_ptr<QOpenGLContext> m_context;
    ThreadAwareMutex m_lock;
    std::unique_ptr<QOffscreenSurface> m_surface;
    mutable std::mutex m_stateMutex;
    bool m_glInitialized = false;
    bool m_initializing = false;
    bool m_threadEnded = false;
    bool m_fixedStepMode = false;
    double m_fixedFrameStep = 1000.0 / 60.0;
    QString m_device;
    std::atomic<int> m_maxTextureSize{0};
    QSize m_renderingResolution;
};

} // namespace OV2
