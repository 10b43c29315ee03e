#include "src/core/glmanager.h"

#include "src/core/glcoordinates.h"
#include "src/core/glrenderer.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/scenemanager.h"

#include "src/core/glcontextguard.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/glutils.h"
#include "src/core/glworker.h"
#include "src/media/mediabin.h"
#include "src/ressource/sampleclock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QSettings>
#include <QThread>

#include <exception>

namespace OV2 {

namespace {
std::atomic<bool> g_metaTypesRegistered{false};

std::mutex& modeSourceMutex()
{
    static std::mutex m;
    return m;
}
std::function<GLManager::RenderingMode()>& modeSource()
{
    static std::function<GLManager::RenderingMode()> source;
    return source;
}

QString glString(QOpenGLFunctions_3_3_Core* gl, unsigned name, const char* failure)
{
    const auto* text = gl ? gl->glGetString(name) : nullptr;
    return text ? QString::fromLatin1(reinterpret_cast<const char*>(text)) : QString::fromLatin1(failure);
}
} // namespace

void GLManager::setRenderingModeSource(std::function<RenderingMode()> source)
{
    std::lock_guard<std::mutex> guard(modeSourceMutex());
    modeSource() = std::move(source);
}

GLManager::GLManager()
{
    construct(QSettings().value(QStringLiteral("singleThreaded"), false).toBool());
}

GLManager::GLManager(bool singleThreaded)
{
    construct(singleThreaded);
}

void GLManager::construct(bool singleThreaded)
{
    m_shaderEffectManager = std::make_shared<GLShaderEffectManager>(&m_lock);
    m_mediaBin = std::make_unique<MediaBin>();
    m_sampleClock = std::make_unique<SampleClock>();
    if (!singleThreaded)
        m_graphicsThread = std::make_unique<QThread>();
    m_worker = new GLWorker(this);
    QThread* owner = m_graphicsThread ? m_graphicsThread.get() : QThread::currentThread();
    // Called with the queue's lock held: emitting a queued signal only posts.
    m_taskQueue = std::make_unique<TaskQueue>(owner, [this] {
        if (m_worker)
            emit m_worker->askForWork();
    });
    m_context = std::make_unique<QOpenGLContext>();
    m_surface = std::make_unique<QOffscreenSurface>();
    registerMetaTypes();
    if (m_graphicsThread) {
        moveToThread(m_graphicsThread.get());
        m_worker->moveToThread(m_graphicsThread.get());
        connect(m_graphicsThread.get(), &QThread::started, m_worker, &GLWorker::init, Qt::DirectConnection);
        connect(m_graphicsThread.get(), &QThread::finished, m_worker, &GLWorker::finish, Qt::DirectConnection);
        m_graphicsThread->setObjectName(QStringLiteral("Graphics Thread"));
        m_graphicsThread->start(QThread::TimeCriticalPriority);
    } else {
        m_worker->init();
    }
}

GLManager::~GLManager()
{
    // Ends the render thread also when GL was never initialised: a running
    // QThread must not be destroyed.
    stop();
    m_surface.reset();
    m_context.reset();
    m_taskQueue.reset();
    m_graphicsThread.reset();
}

void GLManager::registerMetaTypes()
{
    if (g_metaTypesRegistered.load())
        return;
    qRegisterMetaType<std::function<void()>>("std::function<void()>");
    qRegisterMetaType<MappingID>("OV2::MappingID");
    qRegisterMetaType<MappingGeoObjectID>("OV2::MappingGeoObjectID");
    qRegisterMetaType<GeoObjectID>("OV2::GeoObjectID");
    qRegisterMetaType<RessourceID>("OV2::RessourceID");
    qRegisterMetaType<SceneID>("OV2::SceneID");
    qRegisterMetaType<RenderGroupID>("OV2::RenderGroupID");
    qRegisterMetaType<SceneObjectID>("OV2::SceneObjectID");
    qRegisterMetaType<GLAppearanceID>("OV2::GLAppearanceID");
    qRegisterMetaType<OpaqueMediaID>("OV2::OpaqueMediaID");
    qRegisterMetaType<MediaID>("OV2::MediaID");
    qRegisterMetaType<HandleID>("OV2::HandleID");
    g_metaTypesRegistered.store(true);
}

bool GLManager::metaTypesRegistered()
{
    return g_metaTypesRegistered.load();
}

bool GLManager::initializeGL(std::function<void()> completion)
{
    {
        std::lock_guard<std::mutex> guard(m_stateMutex);
        if (m_glInitialized || m_initializing || m_threadEnded)
            return false;
        m_initializing = true;
    }
    QOpenGLContext* share = QOpenGLContext::globalShareContext();
    m_surface->setFormat(defaultSurfaceFormat());
    m_surface->create();
    QSurfaceFormat format = defaultSurfaceFormat();
    format.setSwapBehavior(QSurfaceFormat::SingleBuffer);
    m_context->setFormat(format);
    if (share)
        m_context->setShareContext(share);
    // Reported, not thrown: the caller shows the user why nothing renders.
    // initializing stays set, so no later call retries.
    if (!m_context->create() || !m_surface->isValid()) {
        qCritical().noquote() << "GLManager: context creation failed";
        return false;
    }
    if (!m_context->makeCurrent(m_surface.get())) {
        qCritical().noquote() << "GLManager: context creation failed (cannot make it current)";
        return false;
    }
    QOpenGLFunctions_3_3_Core* gl = gl33Functions(m_context.get());
    const QSurfaceFormat created = m_context->format();
    const char* profile = created.profile() == QSurfaceFormat::CoreProfile
                              ? "CoreProfile"
                              : created.profile() == QSurfaceFormat::CompatibilityProfile ? "CompatibilityProfile"
                                                                                          : "NoProfile (?)";
    qInfo().noquote() << "GLManager OpenGL context version: "
                             + glString(gl, 0x1F02 /* GL_VERSION */, "gl->glGetString(GL_VERSION) failed") + " "
                             + profile;
    const QString device = glString(gl, 0x1F01 /* GL_RENDERER */, "gl->glGetString(GL_RENDERER) failed");
    {
        std::lock_guard<std::mutex> guard(m_stateMutex);
        m_device = device;
    }
    qInfo().noquote() << "GLManager Device : " + device;
    int maxSize = 0;
    if (gl)
        gl->glGetIntegerv(0x0D33 /* GL_MAX_TEXTURE_SIZE */, &maxSize);
    m_maxTextureSize.store(maxSize);
    m_context->doneCurrent();
    if (m_graphicsThread)
        m_context->moveToThread(m_graphicsThread.get());

    post([this, completion = std::move(completion)] {
        m_worker->setContext(m_context.get(), m_surface.get());
        {
            GLContextGuard guard(m_context.get(), m_surface.get(), GLContextGuard::OnFailure::Fatal,
                                 "src/core/glmanager", __LINE__);
            m_shaderEffectManager->initializeGL(m_context.get(), m_surface.get());
            if (const auto& step = GLWorker::renderSteps().initializeGL)
                step(*this);
            m_mediaBin->initGL(m_context.get(), m_surface.get());
        }
        {
            std::lock_guard<std::mutex> guard(m_stateMutex);
            m_glInitialized = true;
            m_initializing = false;
        }
        updateRenderingMode();
        emit glInitialized();
        if (completion)
            completion();
    }, false);
    return true;
}

bool GLManager::isGLInitialized() const
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    return m_glInitialized && !m_initializing;
}

void GLManager::stop()
{
    bool initialized = false;
    {
        std::lock_guard<std::mutex> guard(m_stateMutex);
        if (m_threadEnded)
            return;
        initialized = m_glInitialized;
    }
    if (initialized) {
        post([this] {
            m_worker->setRenderingRequested(false);
            {
                GLContextGuard guard(m_context.get(), m_surface.get(), GLContextGuard::OnFailure::Fatal,
                                     "src/core/glmanager", __LINE__);
                if (const auto& step = GLWorker::renderSteps().releaseGL)
                    step(*this);
                m_mediaBin->releaseAllGL();
                m_shaderEffectManager->releaseGL();
            }
            m_worker->releaseContext();
            std::lock_guard<std::mutex> guard(m_stateMutex);
            m_glInitialized = false;
        }, true);
    }
    endRenderThread();
}

void GLManager::endRenderThread()
{
    if (m_graphicsThread) {
        // finished runs the worker's finish, which drains the queue.
        m_graphicsThread->quit();
        m_graphicsThread->wait();
    } else if (m_worker) {
        m_worker->finish();
    }
    m_worker = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_stateMutex);
        m_threadEnded = true;
    }
    // Nothing runs tasks any more: later posts run at once on the caller
    // instead of waiting for a thread that is gone.
    m_taskQueue->setNotify({});
    m_taskQueue->setOwner(QThread::currentThread());
}

void GLManager::post(std::function<void()> task, bool wait)
{
    m_taskQueue->post(std::move(task), wait);
}

void GLManager::waitForPendingTasks()
{
    post([] {}, true);
}

TaskQueue& GLManager::taskQueue()
{
    return *m_taskQueue;
}

void GLManager::setRenderingEnabled(bool enabled)
{
    if (m_worker)
        m_worker->setRenderingRequested(enabled);
}

bool GLManager::isRenderingEnabled() const
{
    return m_worker && m_worker->isRenderingRequested();
}

void GLManager::updateRenderingMode()
{
    RenderingMode mode;
    {
        std::lock_guard<std::mutex> guard(modeSourceMutex());
        if (modeSource())
            mode = modeSource()();
    }
    post([this, mode] {
        if (!m_worker)
            return;
        m_worker->setSlowMode(mode.slow);
        m_worker->setRenderingRequested(mode.rendering);
    }, false);
}

void GLManager::moveToGraphicsThread(QObject* object)
{
    if (object && m_graphicsThread)
        object->moveToThread(m_graphicsThread.get());
}

QThread* GLManager::renderThread() const
{
    return m_taskQueue->owner();
}

bool GLManager::makeCurrent()
{
    if (QOpenGLContext::currentContext() == m_context.get())
        return true;
    return m_context->makeCurrent(m_surface.get());
}

QString GLManager::device() const
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    return m_device;
}

void GLManager::setFixedStepMode(bool on)
{
    post([this, on] {
        m_fixedStepMode = on;
        if (m_worker)
            m_worker->setFixedStep(on);
        m_mediaBin->setExportMode(on);
    }, false);
}

void GLManager::setRenderingResolution(QSize size)
{
    if (!ov_verify(size.width() > 0 && size.height() > 0,
                   OV_CHECK_MSG("src/core/glmanager", "Invalid rendering resolution")))
        return;
    {
        std::lock_guard<std::mutex> guard(m_stateMutex);
        m_renderingResolution = size;
    }
    // The canvas coordinate space follows at once; the GL side on its thread.
    OV2::setRenderingResolution(size);
    post([this, size] {
        if (GLRenderer* renderer = m_renderer.get())
            renderer->setRenderingResolution(size.width(), size.height());
        if (SceneManager* scenes = m_sceneManager.get())
            scenes->setRenderingResolution(size.width(), size.height());
        if (GLShaderEffectManager* effects = m_shaderEffectManager.get())
            effects->setRenderingResolution(size.width(), size.height());
    }, false);
}

QSize GLManager::renderingResolution() const
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    return m_renderingResolution;
}

} // namespace OV2
