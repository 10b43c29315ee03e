#include "src/core/glmanager.h"

#include "src/core/base/anyvalue.h"
#include "src/core/glcoordinates.h"
#include "src/core/glrenderer.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/rendergroup.h"
#include "src/core/scene.h"
#include "src/core/sceneglobject.h"
#include "src/core/scenemanager.h"
#include "src/appearance/glappearance.h"
#include "src/appearance/textureappearance.h"
#include "src/core/glrendertexture.h"
#include "src/media/media.h"
#include "src/media/playlistmedia.h"
#include "src/media/videomedia.h"
#include "src/ressource/ressourceclientscollection.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/glutils.h"
#include "src/core/glworker.h"
#include "src/geometry/bilinearpatch.h"
#include "src/geometry/curve.h"
#include "src/geometry/geoobject.h"
#include "src/geometry/handleview.h"
#include "src/media/mediabin.h"
#include "src/ressource/ressource.h"
#include "src/ressource/ressourceclient.h"
#include "src/ressource/ressourcemanager.h"
#include "src/ressource/sampleclock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QPixmap>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <tuple>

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

std::mutex& hooksMutex()
{
    static std::mutex m;
    return m;
}
std::function<void()>& modifiedNotifier()
{
    static std::function<void()> notifier;
    return notifier;
}
std::function<void(std::function<void()>)>& guiThreadPoster()
{
    static std::function<void(std::function<void()>)> poster;
    return poster;
}
std::function<Ressource*(RessourceID)>& ressourceLookup()
{
    static std::function<Ressource*(RessourceID)> lookup;
    return lookup;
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

void GLManager::setModifiedNotifier(std::function<void()> notifier)
{
    std::lock_guard<std::mutex> guard(hooksMutex());
    modifiedNotifier() = std::move(notifier);
}

void GLManager::setGuiThreadPoster(std::function<void(std::function<void()>)> poster)
{
    std::lock_guard<std::mutex> guard(hooksMutex());
    guiThreadPoster() = std::move(poster);
}

void GLManager::setRessourceLookup(std::function<Ressource*(RessourceID)> lookup)
{
    std::lock_guard<std::mutex> guard(hooksMutex());
    ressourceLookup() = std::move(lookup);
}

Ressource* GLManager::findRessource(RessourceID id)
{
    if (id.isNull())
        return nullptr;
    if (RessourceManager* ressources = m_ressourceManager.get())
        return ressources->ressource(id);
    std::function<Ressource*(RessourceID)> lookup;
    {
        std::lock_guard<std::mutex> guard(hooksMutex());
        lookup = ressourceLookup();
    }
    return lookup ? lookup(id) : nullptr;
}

void GLManager::markModified()
{
    std::function<void()> notifier;
    {
        std::lock_guard<std::mutex> guard(hooksMutex());
        notifier = modifiedNotifier();
    }
    if (notifier)
        notifier();
}

void GLManager::postToGui(std::function<void()> fun)
{
    std::function<void(std::function<void()>)> poster;
    {
        std::lock_guard<std::mutex> guard(hooksMutex());
        poster = guiThreadPoster();
    }
    if (poster) {
        poster(std::move(fun));
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!ov_verify(app != nullptr, OV_CHECK_MSG("src/core/glmanager", "No application object to run a function on")))
        return;
    QMetaObject::invokeMethod(app, std::move(fun), Qt::QueuedConnection);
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
        // Runs after the worker's finish, last thing on the thread: the join
        // below then also orders its writes for tools that do not see Qt's
        // own synchronisation (ThreadSanitizer).
        connect(m_graphicsThread.get(), &QThread::finished, m_graphicsThread.get(),
                [this] { m_renderThreadDone.store(true, std::memory_order_release); }, Qt::DirectConnection);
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
    deleteGeoObjects();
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

bool GLManager::initializeGL(std::function<void(bool)> completion)
{
    std::function<void()> onReady;
    if (completion)
        onReady = [completion] { completion(true); };
    const bool started = initializeGL(std::move(onReady));
    // A caller waiting for the GL side learns that this call brings none.
    if (!started && completion)
        completion(false);
    return started;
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
    deleteGeoObjects();
}

void GLManager::deleteGeoObjects()
{
    // After the render thread has ended: nothing else reaches them now.
    ThreadAwareLocker guard(m_lock);
    std::vector<GeoObjectID> ids(m_geoObjects.ids().begin(), m_geoObjects.ids().end());
    for (GeoObjectID id : ids)
        delete m_geoObjects.remove(id);
}

void GLManager::endRenderThread()
{
    if (m_graphicsThread) {
        // finished runs the worker's finish, which drains the queue.
        m_graphicsThread->quit();
        m_graphicsThread->wait();
        // Set before the thread ended, so this reads true; the read is the
        // point of it.
        const bool done = m_renderThreadDone.load(std::memory_order_acquire);
        Q_UNUSED(done);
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
        bool senderOn = false;
        if (GLRenderer* output = renderer()) {
            senderOn = output->isOutputSenderEnabled(GLRenderer::SpoutSenderEntry)
                       || output->isOutputSenderEnabled(GLRenderer::NdiSenderEntry);
        }
        m_worker->setSlowMode(mode.slow && !senderOn);
        m_worker->setRenderingRequested(mode.rendering || (mode.ready && senderOn));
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
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(m_stateMutex);
        // The first size (the main window's first show) is no edit of the
        // project: marking it would make every fresh project unsaved.
        changed = m_renderingResolution.isValid() && m_renderingResolution != size;
        m_renderingResolution = size;
    }
    // The canvas coordinate space follows at once; the GL side on its thread.
    OV2::setRenderingResolution(size);
    post([this, size] {
        ThreadAwareLocker effectsGuard = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        if (SceneManager* scenes = m_sceneManager.get())
            scenes->setRenderingResolution(size.width(), size.height());
        if (GLRenderer* renderer = m_renderer.get())
            renderer->setRenderingResolution(size.width(), size.height());
        if (GLShaderEffectManager* effects = m_shaderEffectManager.get())
            effects->setRenderingResolution(size.width(), size.height());
    }, false);
    if (changed)
        markModified();
}

QSize GLManager::renderingResolution() const
{
    std::lock_guard<std::mutex> guard(m_stateMutex);
    return m_renderingResolution;
}

GLShaderEffect* GLManager::shaderEffect(GLShaderEffectId id, ThreadAwareLocker& guard)
{
    return m_shaderEffectManager->shaderEffect(id, guard);
}

void GLManager::beginSceneTextureRead(QOpenGLFunctions_3_3_Core* f, SceneID id)
{
    if (id.isNull())
        return;
    if (SceneManager* scenes = m_sceneManager.get())
        scenes->beginSceneTextureRead(f, id);
}

void GLManager::endSceneTextureRead(QOpenGLFunctions_3_3_Core* f, SceneID id)
{
    if (id.isNull())
        return;
    if (SceneManager* scenes = m_sceneManager.get())
        scenes->endSceneTextureRead(f, id);
}

// ---------------------------------------------------------------------------
// Geometry commands.

namespace {

// The log keeps the positions the checks have always reported, so that
// messages from older logs and crash reports still match.
QString checkMessage(int line, const QString& text)
{
    return QStringLiteral("src/core/glmanager ") + QString::number(line) + QLatin1Char(' ') + text;
}

bool idsValid(int line, std::initializer_list<bool> nonZero)
{
    bool ok = true;
    for (bool b : nonZero)
        ok = ok && b;
    return ov_verify(ok, checkMessage(line, QStringLiteral("Invalid ID")));
}

// Calls a task's callback when the task's scope ends, after the locks
// declared later in the scope are released, with the values set by then
// (zero identifiers unless the command succeeded). Also when the operation
// threw: a caller blocked on the callback (the map inserting a point) must
// never be left waiting.
template<class... Args>
class Reply
{
public:
    explicit Reply(const std::function<void(Args...)>& fun) : m_fun(fun), m_exceptions(std::uncaught_exceptions()) {}
    ~Reply()
    {
        if (!m_fun)
            return;
        if (std::uncaught_exceptions() > m_exceptions) {
            try {
                std::apply(m_fun, m_values);
            } catch (...) {
                qWarning().noquote() << "GLManager: a callback threw while a failed command unwound";
            }
            return;
        }
        std::apply(m_fun, m_values);
    }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;

    void set(Args... values) { m_values = std::make_tuple(values...); }

private:
    const std::function<void(Args...)>& m_fun;
    std::tuple<Args...> m_values{};
    int m_exceptions;
};
using Completion = Reply<>;

template<class... Args>
void callBack(const std::function<void(Args...)>& callback, Args... args)
{
    if (callback)
        callback(args...);
}

// The curve edits are only sent for curves; anything else is a stale or
// mixed-up identifier, refused here rather than taken for a curve.
Curve* asCurve(GeoObject* object, int line)
{
    if (!object)
        return nullptr;
    auto* curve = dynamic_cast<Curve*>(object);
    ov_verify(curve != nullptr, checkMessage(line, QStringLiteral("Not a curve")));
    return curve;
}

} // namespace

GeoObject* GLManager::findGeoObject(GeoObjectID id, int line)
{
    if (!ov_verify(m_geoObjects.contains(id),
                   checkMessage(line, QStringLiteral("No geoObject with given id : ") + QString::number(id.value()))))
        return nullptr;
    return m_geoObjects.at(id);
}

void GLManager::addGeoObject(std::function<void(GeoObjectID)> callback, GeoObject* object, GeoObjectID requested)
{
    if (!ov_verify(object != nullptr, OV_CHECK_MSG("src/core/glmanager", QStringLiteral("Null geoObject")))) {
        callBack(callback, GeoObjectID());
        return;
    }
    moveToGraphicsThread(object);
    post([this, callback = std::move(callback), object, requested] {
        Reply<GeoObjectID> reply(callback);
        {
            GeoObjectID id;
            ThreadAwareLocker guard(m_lock);
            // A requested identifier already in use (a stale undo step, a
            // damaged project) must not replace the object stored under it.
            const bool free = !requested.isNull() && !m_geoObjects.contains(requested);
            ov_verify(requested.isNull() || free,
                      OV_CHECK_MSG("src/core/glmanager", QStringLiteral("Requested geoObject id already in use : ")
                                                             + QString::number(requested.value())));
            if (free) {
                m_geoObjects.insert(requested, object);
                id = requested;
            } else {
                id = m_geoObjects.add(object);
            }
            object->setId(id);
            reply.set(id);
        }
    }, false);
}

void GLManager::removeGeoObject(GeoObjectID id)
{
    if (!idsValid(1340, {!id.isNull()}))
        return;
    post([this, id] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        GeoObject* object = findGeoObject(id, 1344);
        if (!object)
            return;
        // Removing a scene object detaches it from the geometry's own list.
        const std::vector<SceneGLObject*> drawn = object->sceneObjects();
        SceneManager* scenes = m_sceneManager.get();
        for (SceneGLObject* sceneObject : drawn) {
            const SceneID sceneId = sceneObject->sceneID();
            const RenderGroupID groupId = sceneObject->renderGroupID();
            const SceneObjectID objectId = sceneObject->id();
            bool removed = false;
            if (scenes) {
                ThreadAwareLocker sceneGuard = scenes->lock();
                if (scenes->hasScene(sceneId)) {
                    Scene* scene = scenes->scene(sceneId);
                    if (scene->renderGroups().contains(groupId) && scene->renderGroup(groupId)->hasSceneObject(objectId)
                        && scene->renderGroup(groupId)->sceneObject(objectId) == sceneObject) {
                        scene->removeSceneObject(groupId, objectId);
                        removed = true;
                    }
                }
            }
            ov_verify(removed, OV_CHECK_MSG("src/core/glmanager", QStringLiteral("Scene object of geoObject %1 not found")
                                                                      .arg(id.value())));
        }
        m_geoObjects.remove(id);
        bool threadEnded = false;
        {
            std::lock_guard<std::mutex> state(m_stateMutex);
            threadEnded = m_threadEnded;
        }
        // After the stop no event loop would run a deferred deletion.
        if (threadEnded)
            delete object;
        else
            object->destroy();
    }, false);
}

GeoObject* GLManager::geoObject(GeoObjectID id, ThreadAwareLocker& guard)
{
    guard.release();
    if (!idsValid(__LINE__, {!id.isNull()}))
        return nullptr;
    ThreadAwareLocker own(m_lock);
    GeoObject* object = findGeoObject(id, __LINE__);
    if (object)
        guard = object->lock();
    return object;
}

bool GLManager::hasGeoObject(GeoObjectID id)
{
    ThreadAwareLocker own(m_lock);
    return m_geoObjects.contains(id);
}

void GLManager::addSceneObject(std::function<void(SceneObjectID)> callback, GeoObjectID geometry, SceneID scene,
                               RenderGroupID group, int index, SceneObjectID requested)
{
    if (!idsValid(1423, {!geometry.isNull(), !scene.isNull(), !group.isNull()})) {
        callBack(callback, SceneObjectID());
        return;
    }
    post([this, callback = std::move(callback), geometry, scene, group, index, requested] {
        Reply<SceneObjectID> reply(callback);
        {
            ThreadAwareLocker guard(m_lock);
            GeoObject* object = findGeoObject(geometry, 1426);
            SceneManager* scenes = m_sceneManager.get();
            if (object && scenes) {
                ThreadAwareLocker sceneGuard = scenes->lock();
                Scene* target = scenes->hasScene(scene) ? scenes->scene(scene) : nullptr;
                const bool groupExists = target && target->renderGroups().contains(group);
                if (ov_verify(groupExists, OV_CHECK_MSG("src/core/glmanager",
                                                        QStringLiteral("No render group %1 in scene %2")
                                                            .arg(group.value())
                                                            .arg(scene.value())))) {
                    SceneObjectID wanted = requested;
                    if (!wanted.isNull()
                        && !ov_verify(!target->renderGroup(group)->hasSceneObject(wanted),
                                      OV_CHECK_MSG("src/core/glmanager",
                                                   QStringLiteral("Requested scene object id already in use : ")
                                                       + QString::number(wanted.value()))))
                        wanted = SceneObjectID();
                    auto* sceneObject = new SceneGLObject(object);
                    reply.set(target->addSceneObject(group, sceneObject, index, wanted));
                }
            } else if (object) {
                ov_verify(false, OV_CHECK_MSG("src/core/glmanager", QStringLiteral("No scene manager")));
            }
        }
    }, false);
    markModified();
}

void GLManager::generateMediaID(std::function<void(MediaID)> callback)
{
    post([this, callback = std::move(callback)] {
        Reply<MediaID> reply(callback);
        // The bin hands out the identifiers, so a generated one never meets
        // a media it holds.
        reply.set(m_mediaBin ? m_mediaBin->takeNextMediaId() : MediaID());
    }, false);
}

void GLManager::translateGeoObject(GeoObjectID id, Coordinates delta, std::function<void()> callback)
{
    if (!idsValid(1523, {!id.isNull()})) {
        callBack(callback);
        return;
    }
    post([this, id, delta, callback = std::move(callback)] {
        Completion done(callback);
        ThreadAwareLocker guard(m_lock);
        if (GeoObject* object = findGeoObject(id, 1526))
            object->translate(delta);
    }, false);
    markModified();
}

void GLManager::rotateGeoObject(GeoObjectID id, Coordinates centre, float angle, std::function<void()> callback)
{
    if (!idsValid(1536, {!id.isNull()})) {
        callBack(callback);
        return;
    }
    post([this, id, centre, angle, callback = std::move(callback)] {
        Completion done(callback);
        ThreadAwareLocker guard(m_lock);
        if (GeoObject* object = findGeoObject(id, 1539))
            object->rotate(centre, angle);
    }, false);
    markModified();
}

void GLManager::scaleGeoObject(GeoObjectID id, Coordinates origin, float xFactor, float yFactor, float angle,
                               std::function<void()> callback)
{
    if (!idsValid(1549, {!id.isNull()})) {
        callBack(callback);
        return;
    }
    post([this, id, origin, xFactor, yFactor, angle, callback = std::move(callback)] {
        Completion done(callback);
        ThreadAwareLocker guard(m_lock);
        if (GeoObject* object = findGeoObject(id, 1552))
            object->scale(origin, xFactor, yFactor, angle);
    }, false);
    markModified();
}

void GLManager::setHandleCoordinates(GeoObjectID id, HandleID handle, Coordinates position,
                                     std::function<void()> callback)
{
    if (!idsValid(1451, {!id.isNull(), !handle.isNull()})) {
        callBack(callback);
        return;
    }
    post([this, id, handle, position, callback = std::move(callback)] {
        bool moved = false;
        {
            ThreadAwareLocker guard(m_lock);
            if (GeoObject* object = findGeoObject(id, 1454)) {
                object->setHandleCoordinates(handle, position);
                moved = true;
            }
        }
        if (!moved) {
            callBack(callback);
            return;
        }
        if (!callback)
            return;
        // The map's drag code goes on from here on the GUI thread, never
        // inside this task, and only after its event loop has turned once.
        postToGui([callback] { QTimer::singleShot(0, QCoreApplication::instance(), callback); });
    }, false);
    markModified();
}

void GLManager::setAccurateRendering(GeoObjectID id, bool accurate, std::function<void()> callback)
{
    post([this, id, accurate, callback = std::move(callback)] {
        Completion done(callback);
        // Only tasks of this thread write the list, so it can be read here
        // without the manager's lock; the flag has the geometry's own lock.
        if (id.isNull() || !m_geoObjects.contains(id)) {
            ov_verify(false, checkMessage(__LINE__, QStringLiteral("No geoObject with given id : ")
                                                        + QString::number(id.value())));
            return;
        }
        m_geoObjects.at(id)->setAccurateRendering(accurate);
    }, false);
}

void GLManager::resetWarping(GeoObjectID id)
{
    const bool valid = !id.isNull();
    post([this, id] {
        if (!idsValid(1376, {!id.isNull()}))
            return;
        ThreadAwareLocker guard(m_lock);
        GeoObject* object = findGeoObject(id, __LINE__);
        auto* patch = dynamic_cast<BilinearPatch*>(object);
        if (object && ov_verify(patch != nullptr, checkMessage(1379, QStringLiteral("Not a bilinear patch"))))
            patch->resetWarping();
    }, false);
    if (valid)
        markModified();
}

void GLManager::setWarpingResolution(GeoObjectID id, int axis, int count, std::function<void()> callback)
{
    const bool valid = !id.isNull();
    post([this, id, axis, count, callback = std::move(callback)] {
        Completion done(callback);
        if (!idsValid(1388, {!id.isNull()}))
            return;
        ThreadAwareLocker guard(m_lock);
        GeoObject* object = findGeoObject(id, __LINE__);
        auto* patch = dynamic_cast<BilinearPatch*>(object);
        if (!object || !ov_verify(patch != nullptr, checkMessage(1391, QStringLiteral("Not a bilinear patch"))))
            return;
        // Counts outside the grid's range come from files and bindings.
        if (!ov_verify(count >= 0, OV_CHECK_MSG("src/core/glmanager", QStringLiteral("Invalid warping resolution"))))
            return;
        patch->setWarpingResolutionAlongAxis(axis, unsigned(count));
    }, false);
    if (valid)
        markModified();
}

void GLManager::setPlayerCropArea(GeoObjectID id, QRectF area, std::function<void()> callback)
{
    const bool valid = !id.isNull();
    post([this, id, area, callback = std::move(callback)] {
        Completion done(callback);
        if (!idsValid(1403, {!id.isNull()}))
            return;
        ThreadAwareLocker guard(m_lock);
        GeoObject* object = findGeoObject(id, __LINE__);
        auto* patch = dynamic_cast<BilinearPatch*>(object);
        if (object && ov_verify(patch != nullptr, checkMessage(1406, QStringLiteral("Not a bilinear patch"))))
            patch->setTextureRect(area);
    }, false);
    if (valid)
        markModified();
}

void GLManager::insertCurvePoint(std::function<void(HandleID, HandleID, HandleID)> callback, GeoObjectID id,
                                 HandleID previousPoint, Coordinates position, RequestedPointIds requested)
{
    if (!idsValid(1507, {!id.isNull(), !previousPoint.isNull()})) {
        callBack(callback, HandleID(), HandleID(), HandleID());
        return;
    }
    post([this, callback = std::move(callback), id, previousPoint, position, requested] {
        Reply<HandleID, HandleID, HandleID> reply(callback);
        {
            ThreadAwareLocker guard(m_lock);
            auto* curve = asCurve(findGeoObject(id, 1510), __LINE__);
            if (curve) {
                std::optional<Curve::HandleTriple> given;
                if (requested.given)
                    given = Curve::HandleTriple{requested.firstTangent, requested.point, requested.secondTangent};
                const Curve::HandleTriple used = curve->insertPoint(previousPoint, position, given);
                reply.set(used.tangentIn, used.point, used.tangentOut);
                ov_verify(!used.point.isNull(),
                          OV_CHECK_MSG("src/core/glmanager", QStringLiteral("Curve refused a point after handle %1")
                                                                 .arg(previousPoint.value())));
            }
        }
    }, false);
    markModified();
}

void GLManager::removeCurvePoint(GeoObjectID id, HandleID point)
{
    if (!idsValid(1491, {!id.isNull(), !point.isNull()}))
        return;
    post([this, id, point] {
        ThreadAwareLocker guard(m_lock);
        if (Curve* curve = asCurve(findGeoObject(id, 1494), __LINE__))
            ov_verify(curve->removePoint(point),
                      OV_CHECK_MSG("src/core/glmanager", QStringLiteral("Curve refused to remove handle %1")
                                                             .arg(point.value())));
    }, false);
    markModified();
}

void GLManager::resetCurveTangents(GeoObjectID id, HandleID point)
{
    if (!idsValid(1562, {!id.isNull(), !point.isNull()}))
        return;
    post([this, id, point] {
        ThreadAwareLocker guard(m_lock);
        // The curve itself refuses a handle that is not one of its points.
        if (Curve* curve = asCurve(findGeoObject(id, 1565), __LINE__))
            curve->makeDefaultTangents(point);
    }, false);
    markModified();
}

void GLManager::setTangentMode(GeoObjectID id, HandleID point, int mode, std::function<void()> callback)
{
    if (!idsValid(1478, {!id.isNull(), !point.isNull()})) {
        callBack(callback);
        return;
    }
    post([this, id, point, mode, callback = std::move(callback)] {
        Completion done(callback);
        // The curve stores 0 for tangents that move freely, which is what
        // both "no tangent" (0) and "decorrelated" (3) mean to it.
        if (!ov_verify(mode >= 0 && mode <= 3, OV_CHECK_MSG("src/core/glmanager", QStringLiteral("Invalid tangent mode %1")
                                                                                       .arg(mode))))
            return;
        const int stored = mode == 3 ? int(Curve::Decorrelated) : mode;
        ThreadAwareLocker guard(m_lock);
        Curve* curve = asCurve(findGeoObject(id, 1481), __LINE__);
        // Any of the anchor's three handles will do; the curve refuses one it
        // does not know.
        if (curve)
            curve->setTangentsSymmetry(point, stored);
    }, false);
    markModified();
}

void GLManager::reinitializeCurveBackends(GeoObjectID id)
{
    post([this, id] {
        ThreadAwareLocker guard(m_lock);
        if (auto* curve = dynamic_cast<Curve*>(findGeoObject(id, 1467)))
            curve->refreshSegments(true, false);
    }, false);
}

void GLManager::bindCurveCenterToRessource(RessourceID ressource, GeoObjectID id, int axis)
{
    if (!idsValid(308, {findRessource(ressource) != nullptr}))
        return;
    post([this, ressource, id, axis] {
        ThreadAwareLocker guard(m_lock);
        auto* curve = dynamic_cast<Curve*>(findGeoObject(id, 312));
        if (!curve)
            return;
        // Not exclusive, as every client registration; the ressource may have
        // gone while this task waited.
        RessourceClient* client = axis == 0 ? curve->centerXClient() : curve->centerYClient();
        bool connected = false;
        if (RessourceManager* ressources = m_ressourceManager.get()) {
            connected = ressources->connect(ressource, client, false) != nullptr;
        } else if (Ressource* source = findRessource(ressource)) {
            source->addClient(client);
            connected = true;
        }
        ov_verify(connected, checkMessage(312, QStringLiteral("Invalid ID")));
    }, false);
}

void GLManager::unbindCurveCenterFromRessource(GeoObjectID id, int axis)
{
    post([this, id, axis] {
        ThreadAwareLocker guard(m_lock);
        if (auto* curve = dynamic_cast<Curve*>(findGeoObject(id, 327)))
            (axis == 0 ? curve->centerXClient() : curve->centerYClient())->detachFromAll();
    }, false);
}

void GLManager::registerHandleView(GeoObjectID id, HandleID handle, HandleView* view)
{
    if (!idsValid(1574, {!id.isNull(), !handle.isNull()}))
        return;
    if (!ov_verify(view != nullptr, OV_CHECK_MSG("src/core/glmanager", QStringLiteral("Null handle view"))))
        return;
    ThreadAwareLocker guard(m_lock);
    if (GeoObject* object = findGeoObject(id, 1577))
        object->addHandleView(handle, view);
}

void GLManager::unregisterHandleView(GeoObjectID id, HandleID handle, HandleView* view)
{
    if (!idsValid(1585, {!id.isNull(), !handle.isNull()}))
        return;
    ThreadAwareLocker guard(m_lock);
    // A view outliving its geometry (removed first) is normal: no message.
    if (m_geoObjects.contains(id))
        m_geoObjects.at(id)->removeHandleView(handle, view);
}

void GLManager::createShaderEffect(const QString& shaderPath, GLShaderEffectId requested,
                                   std::function<void(GLShaderEffectId)> callback)
{
    post([this, shaderPath, requested, callback = std::move(callback)] {
        Reply<GLShaderEffectId> reply(callback);
        reply.set(m_shaderEffectManager->createShaderEffect(shaderPath, requested));
    }, false);
}

void GLManager::addRenderGroupShaderEffect(SceneID scene, RenderGroupID group, const QString& shaderPath,
                                           GLShaderEffectId requested, std::function<void(GLShaderEffectId)> callback)
{
    if (!idsValid(1704, {!scene.isNull(), !group.isNull()})) {
        callBack(callback, GLShaderEffectId());
        return;
    }
    post([this, scene, group, shaderPath, requested, callback = std::move(callback)] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        SceneManager* scenes = m_sceneManager.get();
        bool exists = false;
        if (scenes) {
            ThreadAwareLocker sceneGuard = scenes->lock();
            exists = scenes->hasScene(scene) && scenes->scene(scene)->renderGroups().contains(group);
        }
        // Checked before the effect exists, so a stale group leaves no
        // orphan effect behind.
        if (!ov_verify(exists, OV_CHECK_MSG("src/core/glmanager", QStringLiteral("No render group %1 in scene %2")
                                                                      .arg(group.value())
                                                                      .arg(scene.value())))) {
            callBack(callback, GLShaderEffectId());
            return;
        }
        // On this thread the nested command runs at once, inside this task.
        createShaderEffect(shaderPath, requested, [this, scene, group, callback](GLShaderEffectId id) {
            SceneManager* scenes = m_sceneManager.get();
            int width = 0, height = 0;
            bool sized = false;
            {
                ThreadAwareLocker sceneGuard = scenes->lock();
                Scene* target = scenes->scene(scene);
                target->addRenderGroupShaderEffect(group, id);
                if (target->isInitialized()) {
                    width = target->width();
                    height = target->height();
                    sized = true;
                }
            }
            if (sized)
                m_shaderEffectManager->setShaderEffectSize(id, width, height);
            callBack(callback, id);
        });
    }, false);
    markModified();
}

void GLManager::addAppearanceShaderEffect(SceneID scene, RenderGroupID group, SceneObjectID object,
                                          GLAppearanceID appearance, const QString& shaderPath,
                                          GLShaderEffectId requested, std::function<void(GLShaderEffectId)> callback)
{
    if (!idsValid(1886, {!scene.isNull(), !group.isNull(), !object.isNull(), !appearance.isNull()})) {
        callBack(callback, GLShaderEffectId());
        return;
    }
    post([this, scene, group, object, appearance, shaderPath, requested, callback = std::move(callback)] {
        // Only texture looks keep an effect stack: any other look, or one
        // that has gone, is refused before an effect is made for it.
        if (!textureAppearance(scene, group, object, appearance, __LINE__)) {
            callBack(callback, GLShaderEffectId());
            return;
        }
        // On this thread the nested command runs at once, inside this task.
        createShaderEffect(shaderPath, requested, [this, scene, group, object, appearance, callback](GLShaderEffectId id) {
            if (TextureAppearance* look = textureAppearance(scene, group, object, appearance, __LINE__))
                look->addShaderEffect(id);
            callBack(callback, id);
        });
    }, false);
    markModified();
}

// ---------------------------------------------------------------------------
// Scenes, render groups and scene objects.

namespace {

std::function<SceneID()>& displayedSequenceSceneSource()
{
    static std::function<SceneID()> source;
    return source;
}
std::function<bool()>& closingCheck()
{
    static std::function<bool()> closing;
    return closing;
}

enum class Target { Scene, Group, Object };

// Runs op on the scene under the scene manager's lock when the scene (and
// the group and object, as far as target asks) still exists; otherwise one
// ov_verify names what is missing and nothing runs. Commands queued behind
// a removal, or sent by a binding or an undo step, may name objects that
// are gone: skipping them keeps the show running.
template<class F>
bool applyToPresent(SceneManager* scenes, Target target, SceneID scene, RenderGroupID group, SceneObjectID object,
                    int line, F&& op)
{
    if (!ov_verify(scenes != nullptr, checkMessage(line, QStringLiteral("No scene manager"))))
        return false;
    ThreadAwareLocker guard = scenes->lock();
    QString missing;
    if (scene.isNull() || !scenes->hasScene(scene)) {
        missing = QStringLiteral("No scene with given id : ") + QString::number(scene.value());
    } else if (target != Target::Scene) {
        Scene* s = scenes->scene(scene);
        if (group.isNull() || !s->renderGroups().contains(group)) {
            missing = QStringLiteral("No render group %1 in scene %2").arg(group.value()).arg(scene.value());
        } else if (target == Target::Object
                   && (object.isNull() || !s->renderGroup(group)->hasSceneObject(object))) {
            missing = QStringLiteral("No scene object %1 in render group %2").arg(object.value()).arg(group.value());
        }
    }
    if (!ov_verify(missing.isEmpty(), checkMessage(line, missing)))
        return false;
    std::forward<F>(op)(*scenes->scene(scene));
    return true;
}

} // namespace

void GLManager::setDisplayedSequenceSceneSource(std::function<SceneID()> source)
{
    std::lock_guard<std::mutex> guard(hooksMutex());
    displayedSequenceSceneSource() = std::move(source);
}

void GLManager::setClosingCheck(std::function<bool()> closing)
{
    std::lock_guard<std::mutex> guard(hooksMutex());
    closingCheck() = std::move(closing);
}

void GLManager::addRenderGroup(std::function<void(RenderGroupID)> callback, SceneID scene, RenderGroupID requested)
{
    if (!idsValid(__LINE__, {!scene.isNull()})) {
        callBack(callback, RenderGroupID());
        return;
    }
    post([this, callback = std::move(callback), scene, requested] {
        Reply<RenderGroupID> reply(callback);
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Scene, scene, {}, {}, __LINE__, [&](Scene& s) {
            // A requested identifier in use (a stale undo step, a damaged
            // project) must not replace the group stored under it.
            RenderGroupID wanted = requested;
            if (!wanted.isNull()
                && !ov_verify(!s.renderGroups().contains(wanted),
                              checkMessage(__LINE__, QStringLiteral("Requested render group id already in use : ")
                                                         + QString::number(wanted.value()))))
                wanted = RenderGroupID();
            reply.set(s.addRenderGroup(wanted));
        });
    }, false);
    markModified();
}

void GLManager::removeRenderGroup(SceneID scene, RenderGroupID group)
{
    if (!idsValid(__LINE__, {!scene.isNull(), !group.isNull()}))
        return;
    post([this, scene, group] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Group, scene, group, {}, __LINE__,
                       [&](Scene& s) { s.removeRenderGroup(group); });
    }, false);
    markModified();
}

void GLManager::setRenderGroupOrder(SceneID scene, RenderGroupID group, int order)
{
    post([this, scene, group, order] {
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Group, scene, group, {}, __LINE__,
                       [&](Scene& s) { s.setRenderGroupOrder(group, order); });
    }, false);
    markModified();
}

void GLManager::setRenderGroupBlendMode(SceneID scene, RenderGroupID group, int mode, std::function<void()>&& done)
{
    if (!idsValid(__LINE__, {!scene.isNull(), !group.isNull()})) {
        callBack(done);
        return;
    }
    post([this, scene, group, mode, done = std::move(done)] {
        ThreadAwareLocker guard(m_lock);
        // Declared after the lock: runs before it is released.
        Completion reply(done);
        applyToPresent(m_sceneManager.get(), Target::Group, scene, group, {}, __LINE__,
                       [&](Scene& s) { s.setRenderGroupBlendMode(group, mode); });
    }, false);
    markModified();
}

void GLManager::setRenderGroupOpacity(SceneID scene, RenderGroupID group, float percent, std::function<void()>&& done)
{
    if (!idsValid(__LINE__, {!scene.isNull(), !group.isNull()})) {
        callBack(done);
        return;
    }
    post([this, scene, group, percent, done = std::move(done)] {
        Completion reply(done);
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Group, scene, group, {}, __LINE__,
                       [&](Scene& s) { s.setRenderGroupOpacity(group, percent); });
    }, false);
    markModified();
}

void GLManager::setRenderGroupMsaaCorrection(SceneID scene, RenderGroupID group, bool on,
                                             const std::function<void()>& done)
{
    post([this, scene, group, on, done] {
        Completion reply(done);
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Group, scene, group, {}, __LINE__,
                       [&](Scene& s) { s.setRenderGroupMsaaCorrection(group, on); });
    }, false);
    markModified();
}

void GLManager::setRenderGroupEffectsClipped(SceneID scene, RenderGroupID group, bool on,
                                             std::function<void()>&& done)
{
    post([this, scene, group, on, done = std::move(done)] {
        Completion reply(done);
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Group, scene, group, {}, __LINE__,
                       [&](Scene& s) { s.setRenderGroupEffectsClipped(group, on); });
    }, false);
    markModified();
}

void GLManager::setRenderGroupShadersClipped(SceneID scene, RenderGroupID group, bool on,
                                             std::function<void()>&& done)
{
    post([this, scene, group, on, done = std::move(done)] {
        Completion reply(done);
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Group, scene, group, {}, __LINE__,
                       [&](Scene& s) { s.setRenderGroupShadersClipped(group, on); });
    }, false);
    markModified();
}

void GLManager::removeSceneObject(SceneID scene, RenderGroupID group, SceneObjectID object)
{
    if (!idsValid(__LINE__, {!scene.isNull(), !group.isNull()}))
        return;
    post([this, scene, group, object] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Object, scene, group, object, __LINE__,
                       [&](Scene& s) { s.removeSceneObject(group, object); });
    }, false);
    markModified();
}

void GLManager::moveSceneObject(SceneID scene, RenderGroupID group, SceneObjectID object, int position)
{
    post([this, scene, group, object, position] {
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Object, scene, group, object, __LINE__,
                       [&](Scene& s) { s.moveSceneObject(group, object, position); });
    }, false);
    markModified();
}

void GLManager::setSceneObjectHidden(SceneID scene, RenderGroupID group, SceneObjectID object, bool hidden)
{
    post([this, scene, group, object, hidden] {
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Object, scene, group, object, __LINE__,
                       [&](Scene& s) { s.setSceneObjectHidden(group, object, hidden); });
    }, false);
    markModified();
}

void GLManager::setSceneObjectClipShape(SceneID scene, RenderGroupID group, SceneObjectID object, bool on,
                                        const std::function<void()>& done)
{
    post([this, scene, group, object, on, done] {
        Completion reply(done);
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Object, scene, group, object, __LINE__,
                       [&](Scene& s) { s.setSceneObjectClipShape(group, object, on); });
    }, false);
    markModified();
}

void GLManager::setSceneObjectMask(SceneID scene, RenderGroupID group, SceneObjectID object, bool on,
                                   const std::function<void()>& done)
{
    post([this, scene, group, object, on, done] {
        Completion reply(done);
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Object, scene, group, object, __LINE__,
                       [&](Scene& s) { s.setSceneObjectMask(group, object, on); });
    }, false);
    markModified();
}

void GLManager::setSceneObjectClipped(SceneID scene, RenderGroupID group, SceneObjectID object, bool on,
                                      std::function<void()>&& done)
{
    post([this, scene, group, object, on, done = std::move(done)] {
        ThreadAwareLocker guard(m_lock);
        // Declared after the lock: runs before it is released.
        Completion reply(done);
        applyToPresent(m_sceneManager.get(), Target::Object, scene, group, object, __LINE__,
                       [&](Scene& s) { s.setSceneObjectClipped(group, object, on); });
    }, false);
    markModified();
}

void GLManager::resetSceneObjectClipping(SceneID scene, RenderGroupID group, SceneObjectID object,
                                         const std::function<void()>& done)
{
    post([this, scene, group, object, done] {
        Completion reply(done);
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Object, scene, group, object, __LINE__,
                       [&](Scene& s) { s.resetSceneObjectClipping(group, object); });
    }, false);
    markModified();
}

void GLManager::setSceneShadersClipped(SceneID scene, bool on, std::function<void()>&& done)
{
    post([this, scene, on, done = std::move(done)] {
        Completion reply(done);
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Scene, scene, {}, {}, __LINE__,
                       [&](Scene& s) { s.setShadersClipped(on); });
    }, false);
    markModified();
}

void GLManager::setSceneTransitionClipped(SceneID scene, bool on, std::function<void()>&& done)
{
    post([this, scene, on, done = std::move(done)] {
        Completion reply(done);
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Scene, scene, {}, {}, __LINE__,
                       [&](Scene& s) { s.setTransitionClipped(on); });
    }, false);
    markModified();
}

void GLManager::setSceneTransition(SceneID scene, const QString& shaderPath, qint64 durationMs,
                                   GLShaderEffectId requested, std::function<void()>&& done)
{
    post([this, scene, shaderPath, durationMs, requested, done = std::move(done)] {
        Completion reply(done);
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Scene, scene, {}, {}, __LINE__,
                       [&](Scene& s) { s.setTransition(shaderPath, durationMs, requested); });
    }, false);
    markModified();
}

void GLManager::setSceneTransitionDuration(SceneID scene, qint64 durationMs, std::function<void()>&& done)
{
    post([this, scene, durationMs, done = std::move(done)] {
        ThreadAwareLocker guard(m_lock);
        // Declared after the lock: runs before it is released.
        Completion reply(done);
        applyToPresent(m_sceneManager.get(), Target::Scene, scene, {}, {}, __LINE__,
                       [&](Scene& s) { s.setTransitionDuration(durationMs); });
    }, false);
    markModified();
}

void GLManager::clearSceneTransition(SceneID scene)
{
    post([this, scene] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Scene, scene, {}, {}, __LINE__,
                       [&](Scene& s) { s.clearTransition(); });
    }, false);
    markModified();
}

void GLManager::removeScene(SceneID scene)
{
    if (!idsValid(__LINE__, {!scene.isNull()}))
        return;
    post([this, scene] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        SceneManager* scenes = m_sceneManager.get();
        if (!applyToPresent(scenes, Target::Scene, scene, {}, {}, __LINE__, [](Scene&) {}))
            return;
        // On this thread both run at once, inside this task.
        setAdditionalSceneRendered(scene, false);
        if (m_displayedSceneId == scene)
            clearDisplayedScene();
        scenes->removeScene(scene);
    }, false);
    markModified();
}

void GLManager::setDisplayedScene(SceneID scene)
{
    post([this, scene] {
        if (scene.isNull()) {
            clearDisplayedScene();
            return;
        }
        ThreadAwareLocker guard(m_lock);
        SceneManager* scenes = m_sceneManager.get();
        Scene* shown = nullptr;
        if (!applyToPresent(scenes, Target::Scene, scene, {}, {}, __LINE__, [&](Scene& s) { shown = &s; }))
            return;
        // The scene shown so far (when it still exists) is where the new
        // one's transition starts from.
        scenes->setTransitionBeginScene(scene, m_displayedSceneId);
        scenes->startTransition(scene);
        m_displayedSceneId = scene;
        m_displayedScene = shown;
    }, false);
}

void GLManager::clearDisplayedScene()
{
    post([this] {
        GLRenderer* output = m_renderer.get();
        SceneManager* scenes = m_sceneManager.get();
        if (output && scenes && output->isInitialised() && scenes->isInitialized())
            output->clearToTextureAndSend(scenes->outputFramebuffer(), scenes->outputTexture());
        m_displayedSceneId = SceneID();
        m_displayedScene = nullptr;
    }, false);
}

void GLManager::setAdditionalSceneRendered(SceneID scene, bool rendered)
{
    if (!idsValid(__LINE__, {!scene.isNull()}))
        return;
    post([this, scene, rendered] {
        Scene* target = nullptr;
        if (!applyToPresent(m_sceneManager.get(), Target::Scene, scene, {}, {}, __LINE__,
                            [&](Scene& s) { target = &s; }))
            return;
        auto it = std::find(m_additionalScenes.begin(), m_additionalScenes.end(), target);
        if (rendered && it == m_additionalScenes.end())
            m_additionalScenes.push_back(target);
        else if (!rendered && it != m_additionalScenes.end())
            m_additionalScenes.erase(it);
    }, false);
}

Scene* GLManager::scene(SceneID id)
{
    ThreadAwareLocker guard(m_lock);
    Scene* found = nullptr;
    applyToPresent(m_sceneManager.get(), Target::Scene, id, {}, {}, __LINE__, [&](Scene& s) { found = &s; });
    return found;
}

void GLManager::onDisplayedSequenceChanged()
{
    std::function<SceneID()> source;
    std::function<bool()> closing;
    {
        std::lock_guard<std::mutex> guard(hooksMutex());
        source = displayedSequenceSceneSource();
        closing = closingCheck();
    }
    // The export steps through its own timeline; a closing window tears down.
    if ((closing && closing()) || fixedStepMode())
        return;
    const SceneID shown = source ? source() : SceneID();
    if (shown.isNull())
        clearDisplayedScene();
    else
        setDisplayedScene(shown);
}

// ---------------------------------------------------------------------------
// Renderer and outputs.

void GLManager::setFxaaEnabled(bool enabled)
{
    post([this, enabled] {
        if (GLRenderer* output = m_renderer.get())
            output->setFxaaEnabled(enabled);
    }, false);
}

void GLManager::setMsaaEnabled(bool enabled)
{
    post([this, enabled] {
        if (GLRenderer* output = m_renderer.get())
            output->setMultisampling(enabled);
    }, false);
}

void GLManager::enableOutputSender(int entry, bool enabled)
{
    post([this, entry, enabled] {
        if (GLRenderer* output = m_renderer.get())
            output->setOutputSenderEnabled(entry, enabled);
        // An active sender keeps the normal frame period; on this thread it
        // runs at once.
        updateRenderingMode();
    }, false);
}

void GLManager::setNdiOutputEnabled(bool enabled)
{
    enableOutputSender(GLRenderer::NdiSenderEntry, enabled);
}

void GLManager::setSpoutOutputEnabled(bool enabled)
{
    enableOutputSender(GLRenderer::SpoutSenderEntry, enabled);
}

void GLManager::setMasterOpacity(float opacity)
{
    post([this, opacity] {
        if (GLRenderer* output = m_renderer.get())
            output->setMasterOpacity(opacity);
    }, false);
}

void GLManager::setMasterShadersClipping(bool clipped)
{
    post([this, clipped] {
        if (GLRenderer* output = m_renderer.get())
            output->setMasterShadersClipping(clipped);
    }, false);
}

void GLManager::setRenderingResolution(int width, int height)
{
    setRenderingResolution(QSize(width, height));
}

void GLManager::resetRenderClock()
{
    post([this] {
        if (GLRenderer* output = m_renderer.get())
            output->resetClock();
        if (SceneManager* scenes = m_sceneManager.get())
            scenes->resetTime();
    }, false);
}

void GLManager::pushClearedOutputToClient(RessourceClient* client)
{
    if (!ov_verify(client != nullptr, OV_CHECK_MSG("src/core/glmanager", QStringLiteral("Null ressource client"))))
        return;
    post([this, client] {
        GLRenderer* output = m_renderer.get();
        SceneManager* scenes = m_sceneManager.get();
        if (!ov_verify(output && scenes && output->isInitialised() && scenes->isInitialized(),
                       OV_CHECK_MSG("src/core/glmanager", QStringLiteral("No output to clear"))))
            return;
        output->clearToTexture(scenes->outputFramebuffer(), scenes->outputTexture(),
                               [client](GLRenderer::GLName, GLRenderer::GLName texture) {
                                   // A client of another type refuses the value:
                                   // reported, the export goes on.
                                   try {
                                       client->setValue(AnyValue(int(texture)));
                                   } catch (const std::exception& e) {
                                       ov_verify(false, OV_CHECK_MSG("src/core/glmanager",
                                                                     QStringLiteral("Client refused the output: ")
                                                                         + QString::fromUtf8(e.what())));
                                       return;
                                   }
                                   client->runChangeCallback();
                               });
    }, false);
}

GeoObjectID GLManager::nextGeoObjectId()
{
    ThreadAwareLocker guard(m_lock);
    return m_geoObjects.takeNextId();
}

bool GLManager::hasRessource(RessourceID id) const
{
    if (id.isNull())
        return false;
    const RessourceManager* ressources = m_ressourceManager.get();
    return ressources && ressources->contains(id);
}


// ---------------------------------------------------------------------------
// Appearances.

namespace {

// The look at that address, or null. Silent: the tasks that use it skip a
// look that has gone since the command was checked. Takes the scene
// manager's lock for the lookup; the pointer stays valid on the render
// thread, the only thread that changes the scene tree.
GLAppearance* presentAppearance(SceneManager* scenes, SceneID scene, RenderGroupID group, SceneObjectID object,
                                GLAppearanceID appearance)
{
    if (!scenes)
        return nullptr;
    ThreadAwareLocker guard = scenes->lock();
    if (!scenes->hasScene(scene))
        return nullptr;
    Scene* s = scenes->scene(scene);
    if (!s->renderGroups().contains(group))
        return nullptr;
    RenderGroup* g = s->renderGroup(group);
    if (!g->hasSceneObject(object))
        return nullptr;
    const SceneGLObject::Appearances& looks = g->sceneObject(object)->appearances();
    // Every look reaches the scene tree through addAppearance, as a GLAppearance.
    return looks.contains(appearance) ? static_cast<GLAppearance*>(looks.at(appearance)) : nullptr;
}

// The five address checks, in order, stopping at the first that fails; all
// share one line. The caller holds the GL manager's lock.
bool appearanceAddressValid(SceneManager* scenes, SceneID scene, RenderGroupID group, SceneObjectID object,
                            GLAppearanceID appearance, int line)
{
    if (!ov_verify(!scene.isNull() && !group.isNull() && !object.isNull() && !appearance.isNull(),
                   checkMessage(line, QStringLiteral("Invalid ID"))))
        return false;
    if (!ov_verify(scenes != nullptr, checkMessage(line, QStringLiteral("Invalid sceneID"))))
        return false;
    ThreadAwareLocker guard = scenes->lock();
    if (!ov_verify(scenes->hasScene(scene), checkMessage(line, QStringLiteral("Invalid sceneID"))))
        return false;
    Scene* s = scenes->scene(scene);
    if (!ov_verify(s->renderGroups().contains(group), checkMessage(line, QStringLiteral("Invalid renderGroupID"))))
        return false;
    RenderGroup* g = s->renderGroup(group);
    if (!ov_verify(g->hasSceneObject(object), checkMessage(line, QStringLiteral("Invalid soid"))))
        return false;
    return ov_verify(g->sceneObject(object)->appearances().contains(appearance),
                     checkMessage(line, QStringLiteral("Invalid aid")));
}

// A value of another type than the uniform's is refused with a message,
// never let through to a bad cast that would end the program.
void setClientValue(RessourceClientsCollection& clients, const std::string& name, const AnyValue& value, int line)
{
    try {
        clients.setValue(name, value);
    } catch (const std::exception& e) {
        ov_verify(false, checkMessage(line, QStringLiteral("Value refused for ") + QString::fromStdString(name)
                                                + QStringLiteral(": ") + QString::fromUtf8(e.what())));
    }
}

} // namespace

void GLManager::addAppearance(const std::function<void(GLAppearanceID)>& callback, SceneID scene,
                              RenderGroupID group, SceneObjectID object, GLAppearance* appearance)
{
    if (!idsValid(__LINE__, {!scene.isNull(), !group.isNull(), !object.isNull()})
        || !ov_verify(appearance != nullptr, OV_CHECK_MSG("src/core/glmanager", QStringLiteral("Null appearance")))) {
        callBack(callback, GLAppearanceID());
        return;
    }
    moveToGraphicsThread(appearance);
    post([this, callback, scene, group, object, appearance] {
        // Declared first: runs after both locks are released.
        Reply<GLAppearanceID> reply(callback);
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        const bool adopted = applyToPresent(m_sceneManager.get(), Target::Object, scene, group, object, __LINE__,
                                            [&](Scene& s) { reply.set(s.addAppearance(group, object, appearance)); });
        // Nobody else holds the look any more: a vanished object must not
        // leak it.
        if (!adopted)
            delete appearance;
    }, false);
    markModified();
}

void GLManager::removeAppearance(std::function<void()>&& done, SceneID scene, RenderGroupID group,
                                 SceneObjectID object, GLAppearanceID appearance)
{
    ThreadAwareLocker guard(m_lock);
    if (!appearanceAddressValid(m_sceneManager.get(), scene, group, object, appearance, __LINE__)) {
        // The caller may be waiting for the removal to end: it ends here.
        guard.release();
        callBack(done);
        return;
    }
    // On the render thread the task runs at once and takes the effect
    // manager's lock, which must come first.
    if (m_taskQueue->isOwnerThread())
        guard.release();
    post([this, done = std::move(done), scene, group, object, appearance] {
        Completion reply(done);
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker lock(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Object, scene, group, object, __LINE__, [&](Scene& s) {
            if (ov_verify(s.renderGroup(group)->sceneObject(object)->appearances().contains(appearance),
                          checkMessage(__LINE__, QStringLiteral("Invalid aid"))))
                s.removeAppearance(group, object, appearance);
        });
    }, false);
    markModified();
}

void GLManager::setAppearanceParameter(const SceneID& scene, const RenderGroupID& group, const SceneObjectID& object,
                                       const GLAppearanceID& appearance, const std::string& name,
                                       const AnyValue& value)
{
    ThreadAwareLocker guard(m_lock);
    if (!appearanceAddressValid(m_sceneManager.get(), scene, group, object, appearance, __LINE__))
        return;
    post([this, scene, group, object, appearance, name, value] {
        if (GLAppearance* look = presentAppearance(m_sceneManager.get(), scene, group, object, appearance))
            setClientValue(look->clients(), name, value, __LINE__);
    }, false);
    markModified();
}

void GLManager::bindAppearanceParameterToRessource(RessourceID ressource, SceneID scene, RenderGroupID group,
                                                   SceneObjectID object, GLAppearanceID appearance,
                                                   const std::string& name, const std::function<void()>& done,
                                                   bool exclusive)
{
    ThreadAwareLocker guard(m_lock);
    // Every failed check ends the command with done(), so a caller waiting
    // for the binding is never left waiting.
    const int line = __LINE__;
    if (!appearanceAddressValid(m_sceneManager.get(), scene, group, object, appearance, line)
        || !ov_verify(hasRessource(ressource), checkMessage(line + 1, QStringLiteral("Invalid ID")))) {
        guard.release();
        callBack(done);
        return;
    }
    post([this, ressource, scene, group, object, appearance, name, done, exclusive] {
        Completion reply(done);
        GLAppearance* look = presentAppearance(m_sceneManager.get(), scene, group, object, appearance);
        RessourceManager* ressources = m_ressourceManager.get();
        if (!look || !ressources)
            return;
        if (RessourceClient* client = look->clients().clientByNameOrLabel(name))
            ressources->connect(ressource, client, exclusive);
    }, false);
    markModified();
}

void GLManager::resetAppearanceContinuity(SceneID scene, RenderGroupID group, const SceneObjectID& object,
                                          GLAppearanceID appearance)
{
    if (!idsValid(__LINE__, {!scene.isNull(), !group.isNull(), !object.isNull(), !appearance.isNull()}))
        return;
    post([this, scene, group, object, appearance] {
        GLAppearance* look = presentAppearance(m_sceneManager.get(), scene, group, object, appearance);
        if (ov_verify(look != nullptr, checkMessage(__LINE__, QStringLiteral("No appearance %1 in scene object %2")
                                                                  .arg(appearance.value())
                                                                  .arg(object.value()))))
            look->resetContinuityOffsets();
    }, false);
}

// ---------------------------------------------------------------------------
// Shader-effect stacks.

namespace {

std::vector<GLShaderEffectId> toVector(const std::list<GLShaderEffectId>& ids)
{
    return std::vector<GLShaderEffectId>(ids.begin(), ids.end());
}

std::list<GLShaderEffect*> toList(const std::vector<GLShaderEffect*>& effects)
{
    return std::list<GLShaderEffect*>(effects.begin(), effects.end());
}

} // namespace

TextureAppearance* GLManager::textureAppearance(SceneID scene, RenderGroupID group, SceneObjectID object,
                                                GLAppearanceID appearance, int line)
{
    GLAppearance* look = presentAppearance(m_sceneManager.get(), scene, group, object, appearance);
    if (!ov_verify(look != nullptr, checkMessage(line, QStringLiteral("No appearance %1 in scene object %2")
                                                           .arg(appearance.value())
                                                           .arg(object.value()))))
        return nullptr;
    auto* texture = dynamic_cast<TextureAppearance*>(look);
    ov_verify(texture != nullptr, checkMessage(line, QStringLiteral("Not a texture appearance")));
    return texture;
}

void GLManager::addSceneShaderEffect(SceneID scene, const QString& shaderPath, GLShaderEffectId requested,
                                     std::function<void(GLShaderEffectId)> callback)
{
    if (!idsValid(__LINE__, {!scene.isNull()})) {
        callBack(callback, GLShaderEffectId());
        return;
    }
    post([this, scene, shaderPath, requested, callback = std::move(callback)] {
        Reply<GLShaderEffectId> reply(callback);
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        // The scene is looked for before the effect exists, so a stale scene
        // leaves no orphan effect behind.
        applyToPresent(m_sceneManager.get(), Target::Scene, scene, {}, {}, __LINE__, [&](Scene& s) {
            const GLShaderEffectId id = m_shaderEffectManager->createShaderEffect(shaderPath, requested);
            s.addShaderEffect(id);
            if (s.isInitialized())
                m_shaderEffectManager->setShaderEffectSize(id, s.width(), s.height());
            reply.set(id);
        });
    }, false);
    markModified();
}

void GLManager::addMasterShaderEffect(const QString& shaderPath, GLShaderEffectId requested,
                                      std::function<void(GLShaderEffectId)> callback)
{
    post([this, shaderPath, requested, callback = std::move(callback)] {
        Reply<GLShaderEffectId> reply(callback);
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        SceneManager* scenes = m_sceneManager.get();
        if (!ov_verify(scenes != nullptr, checkMessage(__LINE__, QStringLiteral("No scene manager"))))
            return;
        const GLShaderEffectId id = m_shaderEffectManager->createShaderEffect(shaderPath, requested);
        scenes->addMasterShaderEffect(id);
        reply.set(id);
    }, false);
    markModified();
}

void GLManager::moveSceneShaderEffect(SceneID scene, unsigned from, unsigned to)
{
    if (!idsValid(__LINE__, {!scene.isNull()}))
        return;
    post([this, scene, from, to] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Scene, scene, {}, {}, __LINE__,
                       [&](Scene& s) { s.moveShaderEffect(from, to); });
    }, false);
    markModified();
}

void GLManager::moveRenderGroupShaderEffect(SceneID scene, RenderGroupID group, unsigned from, unsigned to)
{
    if (!idsValid(__LINE__, {!scene.isNull(), !group.isNull()}))
        return;
    post([this, scene, group, from, to] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Group, scene, group, {}, __LINE__,
                       [&](Scene& s) { s.moveRenderGroupShaderEffect(group, from, to); });
    }, false);
    markModified();
}

void GLManager::moveMasterShaderEffect(unsigned from, unsigned to)
{
    post([this, from, to] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        if (SceneManager* scenes = m_sceneManager.get())
            scenes->moveMasterShaderEffect(from, to);
    }, false);
    markModified();
}

void GLManager::moveAppearanceShaderEffect(SceneID scene, RenderGroupID group, SceneObjectID object,
                                           GLAppearanceID appearance, unsigned from, unsigned to)
{
    if (!idsValid(__LINE__, {!scene.isNull(), !group.isNull(), !object.isNull(), !appearance.isNull()}))
        return;
    post([this, scene, group, object, appearance, from, to] {
        if (TextureAppearance* look = textureAppearance(scene, group, object, appearance, __LINE__))
            look->moveShaderEffect(from, to);
    }, false);
    markModified();
}

void GLManager::removeSceneShaderEffect(SceneID scene, GLShaderEffectId effect)
{
    if (!idsValid(__LINE__, {!scene.isNull()}))
        return;
    post([this, scene, effect] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Scene, scene, {}, {}, __LINE__,
                       [&](Scene& s) { s.removeShaderEffect(effect); });
    }, false);
    markModified();
}

void GLManager::removeRenderGroupShaderEffect(SceneID scene, RenderGroupID group, GLShaderEffectId effect)
{
    if (!idsValid(__LINE__, {!scene.isNull(), !group.isNull()}))
        return;
    post([this, scene, group, effect] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        applyToPresent(m_sceneManager.get(), Target::Group, scene, group, {}, __LINE__,
                       [&](Scene& s) { s.removeRenderGroupShaderEffect(group, effect); });
    }, false);
    markModified();
}

void GLManager::removeMasterShaderEffect(GLShaderEffectId effect)
{
    post([this, effect] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        if (SceneManager* scenes = m_sceneManager.get())
            scenes->removeMasterShaderEffect(effect);
    }, false);
    markModified();
}

void GLManager::removeAppearanceShaderEffect(SceneID scene, RenderGroupID group, SceneObjectID object,
                                             GLAppearanceID appearance, GLShaderEffectId effect)
{
    if (!idsValid(__LINE__, {!scene.isNull(), !group.isNull(), !object.isNull(), !appearance.isNull()}))
        return;
    post([this, scene, group, object, appearance, effect] {
        if (TextureAppearance* look = textureAppearance(scene, group, object, appearance, __LINE__))
            look->removeShaderEffect(effect);
    }, false);
    markModified();
}

void GLManager::deleteShaderEffect(GLShaderEffectId effect)
{
    post([this, effect] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        m_shaderEffectManager->deleteShaderEffect(effect);
    }, false);
}

void GLManager::reloadShaderEffect(GLShaderEffectId effect, const QString& fragmentPath, const QString& vertexPath,
                                   std::function<void()> done)
{
    post([this, effect, fragmentPath, vertexPath, done = std::move(done)] {
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        // Declared after the locks: done runs while they are held.
        Completion reply(done);
        m_shaderEffectManager->reloadShaderEffect(effect, fragmentPath, vertexPath);
    }, false);
}

void GLManager::setShaderEffectActivated(GLShaderEffectId effect, bool activated, std::function<void()> done)
{
    post([this, effect, activated, done = std::move(done)] {
        Completion reply(done);
        m_shaderEffectManager->setShaderEffectActivated(effect, activated);
    }, false);
}

void GLManager::setShaderEffectSize(GLShaderEffectId effect, int width, int height)
{
    post([this, effect, width, height] { m_shaderEffectManager->setShaderEffectSize(effect, width, height); },
         false);
}

void GLManager::setShaderEffectsSize(const std::list<GLShaderEffectId>& effects, int width, int height)
{
    post([this, ids = toVector(effects), width, height] {
        m_shaderEffectManager->setShaderEffectsSize(ids, width, height);
    }, false);
}

void GLManager::setShaderEffectParameter(GLShaderEffectId effect, const std::string& name, const AnyValue& value)
{
    post([this, effect, name, value] {
        try {
            m_shaderEffectManager->setShaderEffectParameter(effect, name, value);
        } catch (const std::exception& e) {
            ov_verify(false, checkMessage(__LINE__, QStringLiteral("Value refused for ") + QString::fromStdString(name)
                                                        + QStringLiteral(": ") + QString::fromUtf8(e.what())));
        }
    }, false);
    markModified();
}

void GLManager::bindShaderEffectParameterToRessource(GLShaderEffectId effect, const std::string& name,
                                                     RessourceID ressource)
{
    if (!ov_verify(!ressource.isNull(), checkMessage(__LINE__, QStringLiteral("Resid shouldnt be null"))))
        return;
    post([this, effect, name, ressource] {
        // The registration checks the ressource again and marks the project;
        // from this thread it runs at once.
        m_shaderEffectManager->bindShaderEffectParameterToRessource(
            effect, name, ressource,
            [this](RessourceID id, RessourceClient* client) { registerClientForRessource(id, client); });
    }, false);
}

unsigned GLManager::masterShaderEffectIndex(GLShaderEffectId effect)
{
    ThreadAwareLocker effects = m_shaderEffectManager->lock();
    ThreadAwareLocker guard(m_lock);
    SceneManager* scenes = m_sceneManager.get();
    return scenes ? scenes->masterShaderEffectIndex(effect) : 0u;
}

std::list<GLShaderEffect*> GLManager::shaderEffects(const std::list<GLShaderEffectId>& effects)
{
    // Callers name effects they hold; one that has gone is reported and left
    // out instead of failing an asserting lookup.
    const std::vector<GLShaderEffect*> found = m_shaderEffectManager->existingShaderEffects(toVector(effects));
    ov_verify(found.size() == effects.size(), checkMessage(__LINE__, QStringLiteral("Unknown shader effect in list")));
    return toList(found);
}

std::list<GLShaderEffect*> GLManager::existingShaderEffects(const std::list<GLShaderEffectId>& effects)
{
    return toList(m_shaderEffectManager->existingShaderEffects(toVector(effects)));
}

bool GLManager::hasShaderEffect(GLShaderEffectId effect)
{
    return m_shaderEffectManager->hasShaderEffect(effect);
}

// ---------------------------------------------------------------------------
// Ressources and their clients.

void GLManager::postWaiting(std::function<void()> task)
{
    // The caller blocks until the task ran: it goes ahead of the ordinary
    // tasks, so the GUI never waits behind a long batch of them.
    m_taskQueue->post(std::move(task), true, TaskQueue::Lane::Priority);
}

RessourceManager* GLManager::ressourcesForTask(int line)
{
    RessourceManager* ressources = m_ressourceManager.get();
    ov_verify(ressources != nullptr, checkMessage(line, QStringLiteral("No ressource manager")));
    return ressources;
}

void GLManager::addRessource(std::function<void(RessourceID)> callback, Ressource* ressource, bool owned)
{
    if (!ov_verify(ressource != nullptr, checkMessage(219, QStringLiteral("Res is nullptr")))) {
        callBack(callback, RessourceID());
        return;
    }
    if (owned)
        if (auto* object = dynamic_cast<QObject*>(ressource))
            moveToGraphicsThread(object);
    post([this, callback = std::move(callback), ressource, owned] {
        Reply<RessourceID> reply(callback);
        RessourceManager* ressources = ressourcesForTask(__LINE__);
        if (!ressources) {
            // Handed over for good: without a manager nobody else frees it.
            if (owned)
                delete ressource;
            return;
        }
        reply.set(ressources->addRessource(ressource, owned));
    }, false);
}

void GLManager::addRessource(std::function<void(RessourceID)> callback, Ressource* ressource)
{
    addRessource(std::move(callback), ressource, false);
}

void GLManager::dropRessource(RessourceID id)
{
    RessourceManager* ressources = ressourcesForTask(__LINE__);
    if (!ressources)
        return;
    // No controller may drive a ressource that is going.
    ressources->dropProtocolBindings(id);
    ressources->removeRessource(id);
}

void GLManager::removeRessource(RessourceID id)
{
    if (!idsValid(246, {!id.isNull()}))
        return;
    postWaiting([this, id] { dropRessource(id); });
}

void GLManager::removeRessourceIfNoClient(RessourceID id)
{
    if (!idsValid(255, {!id.isNull()}))
        return;
    post([this, id] {
        RessourceManager* ressources = ressourcesForTask(__LINE__);
        if (ressources && ressources->contains(id) && ressources->clientCount(id) == 0)
            dropRessource(id);
    }, false);
}

void GLManager::takeRessource(RessourceID id, std::function<void(Ressource*)> callback)
{
    if (!idsValid(269, {!id.isNull()})) {
        callBack<Ressource*>(callback, nullptr);
        return;
    }
    post([this, id, callback = std::move(callback)] {
        Reply<Ressource*> reply(callback);
        if (RessourceManager* ressources = ressourcesForTask(__LINE__))
            reply.set(ressources->takeRessource(id));
    }, false);
}

Ressource* GLManager::ressource(RessourceID id)
{
    return findRessource(id);
}

void GLManager::setRessourceValue(RessourceID id, const AnyValue& value)
{
    post([this, id, value] {
        RessourceManager* ressources = ressourcesForTask(__LINE__);
        if (!ressources)
            return;
        // A client of another type refuses the value: reported, not fatal.
        try {
            ressources->setRessourceValue(id, value);
        } catch (const std::exception& e) {
            ov_verify(false, checkMessage(__LINE__, QStringLiteral("Value refused: ") + QString::fromUtf8(e.what())));
        }
    }, false);
}

void GLManager::addScene(std::function<void(SceneID)> callback, SceneID requested)
{
    post([this, callback = std::move(callback), requested] {
        Reply<SceneID> reply(callback);
        ThreadAwareLocker effects = m_shaderEffectManager->lock();
        ThreadAwareLocker guard(m_lock);
        SceneManager* scenes = m_sceneManager.get();
        if (!ov_verify(scenes != nullptr, checkMessage(__LINE__, QStringLiteral("No scene manager"))))
            return;
        const SceneID id = scenes->addScene(requested);
        reply.set(id);
        GLRenderTexture* texture = nullptr;
        {
            ThreadAwareLocker sceneGuard = scenes->lock();
            if (scenes->hasScene(id))
                texture = scenes->scene(id)->mainRenderTexture();
        }
        // The scene-texture commands read the identifier from the texture.
        if (RessourceManager* ressources = ressourcesForTask(__LINE__); ressources && texture)
            ressources->addRessource(texture, false);
    }, false);
    markModified();
}

void GLManager::registerClientForRessource(RessourceID id, RessourceClient* client)
{
    if (!idsValid(298, {!id.isNull()}) || !idsValid(299, {hasRessource(id)})
        || !ov_verify(client != nullptr, checkMessage(__LINE__, QStringLiteral("Null ressource client"))))
        return;
    postWaiting([this, id, client] {
        if (RessourceManager* ressources = ressourcesForTask(__LINE__))
            ressources->connect(id, client, false);
    });
    markModified();
}

void GLManager::unregisterClientForRessource(RessourceID id, RessourceClient* client)
{
    if (!idsValid(698, {!id.isNull()})
        || !ov_verify(client != nullptr, checkMessage(__LINE__, QStringLiteral("Null ressource client"))))
        return;
    postWaiting([this, id, client] {
        if (RessourceManager* ressources = ressourcesForTask(__LINE__))
            ressources->disconnect(id, client);
    });
    markModified();
}

void GLManager::unregisterAllClientsOfRessource(RessourceID id, std::function<void()> done)
{
    if (!idsValid(368, {!id.isNull()})) {
        callBack(done);
        return;
    }
    post([this, id, done = std::move(done)] {
        Completion reply(done);
        if (RessourceManager* ressources = ressourcesForTask(__LINE__))
            ressources->unregisterAllClients(id);
    }, false);
    markModified();
}

void GLManager::unregisterClientFromAllRessources(RessourceClient* client)
{
    if (!ov_verify(client != nullptr, checkMessage(__LINE__, QStringLiteral("Null ressource client"))))
        return;
    post([this, client] {
        if (RessourceManager* ressources = m_ressourceManager.get())
            ressources->detachClientFromAll(client);
        else
            client->detachFromAll();
    }, false);
}

RessourceID GLManager::sceneTextureRessource(SceneID scene)
{
    SceneManager* scenes = m_sceneManager.get();
    if (!scenes)
        return RessourceID();
    ThreadAwareLocker guard = scenes->lock();
    if (!scenes->hasScene(scene))
        return RessourceID();
    GLRenderTexture* texture = scenes->scene(scene)->mainRenderTexture();
    return texture ? texture->id() : RessourceID();
}

void GLManager::registerClientForSceneTextureRessource(SceneID scene, RessourceClient* client,
                                                       std::function<bool(LockPtrWrapper&)> lockCallback)
{
    if (scene.isNull()) {
        qWarning().noquote() << "registerClientForSceneTextureRessource : sid is null !";
        return;
    }
    if (!ov_verify(client != nullptr, checkMessage(__LINE__, QStringLiteral("Null ressource client"))))
        return;
    post([this, scene, client, lockCallback = std::move(lockCallback)] {
        // Released when the task ends, whichever way the callback answers.
        LockPtrWrapper wrapper;
        if (lockCallback && !lockCallback(wrapper))
            return;
        const RessourceID id = sceneTextureRessource(scene);
        if (id.isNull())
            return;
        if (RessourceManager* ressources = ressourcesForTask(__LINE__))
            ressources->connect(id, client, true);
    }, false);
}

void GLManager::unregisterClientForSceneTextureRessource(SceneID scene, RessourceClient* client,
                                                         std::function<bool(LockPtrWrapper&)> lockCallback)
{
    if (!idsValid(356, {!scene.isNull()})
        || !ov_verify(client != nullptr, checkMessage(__LINE__, QStringLiteral("Null ressource client"))))
        return;
    post([this, scene, client, lockCallback = std::move(lockCallback)] {
        LockPtrWrapper wrapper;
        if (lockCallback && !lockCallback(wrapper))
            return;
        const RessourceID id = sceneTextureRessource(scene);
        if (id.isNull())
            return;
        if (RessourceManager* ressources = ressourcesForTask(__LINE__))
            ressources->disconnect(id, client);
    }, false);
}

void GLManager::registerRenderGroupClientForRessource(RessourceID ressource, SceneID scene, RenderGroupID group)
{
    if (!idsValid(1646, {!group.isNull(), !scene.isNull(), !ressource.isNull(), hasRessource(ressource)}))
        return;
    post([this, ressource, scene, group] {
        ThreadAwareLocker guard(m_lock);
        RessourceManager* ressources = ressourcesForTask(__LINE__);
        if (!ressources)
            return;
        applyToPresent(m_sceneManager.get(), Target::Group, scene, group, {}, __LINE__, [&](Scene& s) {
            if (RessourceClient* client = s.renderGroup(group)->ressourceClient())
                ressources->connect(ressource, client, false);
        });
    }, false);
    markModified();
}

void GLManager::unbindAppearanceParameterFromRessource(RessourceID ressource, SceneID scene, RenderGroupID group,
                                                       SceneObjectID object, GLAppearanceID appearance,
                                                       const std::string& name, std::function<void(bool)> callback)
{
    if (!idsValid(1214, {!ressource.isNull(), !scene.isNull(), !group.isNull(), !object.isNull(),
                         !appearance.isNull()})) {
        callBack(callback, false);
        return;
    }
    post([this, ressource, scene, group, object, appearance, name, callback = std::move(callback)] {
        Reply<bool> reply(callback);
        GLAppearance* look = presentAppearance(m_sceneManager.get(), scene, group, object, appearance);
        if (!ov_verify(look != nullptr, checkMessage(__LINE__, QStringLiteral("No appearance %1 in scene object %2")
                                                                   .arg(appearance.value())
                                                                   .arg(object.value()))))
            return;
        RessourceManager* ressources = ressourcesForTask(__LINE__);
        RessourceClient* client = look->clients().clientByNameOrLabel(name);
        if (!ressources || !client)
            return;
        const bool attached = ressources->hasClient(ressource, client);
        reply.set(ressources->disconnect(ressource, client) && attached);
    }, false);
    markModified();
}

bool GLManager::isAppearanceParameterBoundToRessource(RessourceID ressource, SceneID scene, RenderGroupID group,
                                                      SceneObjectID object, GLAppearanceID appearance,
                                                      const std::string& name)
{
    if (!idsValid(592, {!scene.isNull(), !group.isNull(), !object.isNull(), !appearance.isNull()}))
        return false;
    SceneManager* scenes = m_sceneManager.get();
    RessourceManager* ressources = m_ressourceManager.get();
    if (!scenes || !ressources)
        return false;
    // Held while the look is read, so a render task cannot delete it
    // meanwhile.
    ThreadAwareLocker guard = scenes->lock();
    GLAppearance* look = presentAppearance(scenes, scene, group, object, appearance);
    if (!look)
        return false;
    RessourceClient* client = look->clients().client(name);
    return client && ressources->hasClient(ressource, client);
}

// LFOs and envelopes: the ressource manager checks the ressource's kind.
#define OV_RESSOURCE_SETTER(NAME)                                                                                     \
    void GLManager::NAME(RessourceID id, float value)                                                                 \
    {                                                                                                                 \
        post([this, id, value] {                                                                                      \
            if (RessourceManager* ressources = ressourcesForTask(__LINE__))                                           \
                ressources->NAME(id, value);                                                                          \
        }, false);                                                                                                    \
        markModified();                                                                                               \
    }
OV_RESSOURCE_SETTER(setLFOFrequency)
OV_RESSOURCE_SETTER(setLFOMin)
OV_RESSOURCE_SETTER(setLFOMax)
OV_RESSOURCE_SETTER(setLFOPhaseOffset)
OV_RESSOURCE_SETTER(setLFOInterSetPhaseFactor)
OV_RESSOURCE_SETTER(setCyclicEnveloppeAttack)
OV_RESSOURCE_SETTER(setCyclicEnveloppeDecay)
OV_RESSOURCE_SETTER(setCyclicEnveloppeSustain)
OV_RESSOURCE_SETTER(setCyclicEnveloppeRelease)
OV_RESSOURCE_SETTER(setCyclicEnveloppeSustainLevel)
#undef OV_RESSOURCE_SETTER

// ---------------------------------------------------------------------------
// Controller inputs and protocol settings.

void GLManager::withRessources(std::function<void(RessourceManager&)> op, bool modified)
{
    post([this, op = std::move(op)] {
        if (RessourceManager* ressources = ressourcesForTask(__LINE__))
            op(*ressources);
    }, false);
    if (modified)
        markModified();
}

void GLManager::addKeyboardInputCallback(RessourceID id, std::function<void(const binding::Key&)> callback)
{
    if (!idsValid(1008, {!id.isNull()}))
        return;
    withRessources([id, callback = std::move(callback)](RessourceManager& r) { r.addKeyboardInputCallback(id, callback); },
                   false);
}

void GLManager::addMidiInputCallback(RessourceID id, std::function<void(const binding::MIDI&)> callback)
{
    if (!idsValid(1000, {!id.isNull()}))
        return;
    withRessources([id, callback = std::move(callback)](RessourceManager& r) { r.addMidiInputCallback(id, callback); },
                   false);
}

void GLManager::addOSCInputCallback(RessourceID id, std::function<void(const binding::OSC&)> callback)
{
    if (!idsValid(1091, {!id.isNull()}))
        return;
    withRessources([id, callback = std::move(callback)](RessourceManager& r) { r.addOSCInputCallback(id, callback); },
                   false);
}

void GLManager::addArtnetInputCallback(RessourceID id, std::function<void(const binding::Artnet&)> callback)
{
    if (!idsValid(1153, {!id.isNull()}))
        return;
    withRessources(
        [id, callback = std::move(callback)](RessourceManager& r) { r.addArtnetInputCallback(id, callback); }, false);
}

void GLManager::startKeyboardLearning(RessourceID id)
{
    if (!idsValid(968, {hasRessource(id)}))
        return;
    withRessources([id](RessourceManager& r) { r.startKeyboardLearning(id); }, false);
}

void GLManager::startMidiLearning(RessourceID id)
{
    if (!idsValid(952, {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.startMidiLearning(id); }, false);
}

void GLManager::startOSCLearning(RessourceID id)
{
    if (!idsValid(1016, {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.startOSCLearning(id); }, false);
}

void GLManager::startArtnetLearning(RessourceID id)
{
    if (!idsValid(1129, {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.startArtnetLearning(id); }, false);
}

namespace {
bool knownRessource(bool known, int line)
{
    return ov_verify(known, checkMessage(line, QStringLiteral("Invalid Resource ID")));
}
} // namespace

void GLManager::setKeyboardBinding(RessourceID id, const binding::Key& binding)
{
    if (!knownRessource(hasRessource(id), 983))
        return;
    withRessources([id, binding](RessourceManager& r) { r.setKeyboardBinding(id, binding); }, true);
}

void GLManager::setMidiBinding(RessourceID id, const binding::MIDI& binding)
{
    if (!knownRessource(hasRessource(id), 943))
        return;
    withRessources([id, binding](RessourceManager& r) { r.setMidiBinding(id, binding); }, true);
}

void GLManager::setOSCBinding(RessourceID id, const binding::OSC& binding)
{
    if (!idsValid(1082, {!id.isNull()}))
        return;
    withRessources([id, binding](RessourceManager& r) { r.setOSCBinding(id, binding); }, true);
}

void GLManager::setArtnetBinding(RessourceID id, const binding::Artnet& binding)
{
    if (!knownRessource(hasRessource(id), 1137))
        return;
    withRessources([id, binding](RessourceManager& r) { r.setArtnetBinding(id, binding); }, true);
}

void GLManager::resetKeyboardBinding(RessourceID id)
{
    if (!idsValid(992, {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.resetKeyboardBinding(id); }, false);
}

void GLManager::resetMidiBinding(RessourceID id)
{
    if (!idsValid(960, {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.resetMidiBinding(id); }, false);
}

void GLManager::resetOSCBinding(RessourceID id)
{
    if (!idsValid(1067, {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.resetOSCBinding(id); }, false);
}

void GLManager::resetArtnetBinding(RessourceID id)
{
    if (!idsValid(1161, {!id.isNull()}))
        return;
    withRessources([id](RessourceManager& r) { r.resetArtnetBinding(id); }, false);
}

void GLManager::stopKeyboardLearning()
{
    withRessources([](RessourceManager& r) { r.stopKeyboardLearning(); }, false);
}

void GLManager::stopMidiLearning()
{
    withRessources([](RessourceManager& r) { r.stopMidiLearning(); }, false);
}

void GLManager::stopOSCLearning()
{
    withRessources([](RessourceManager& r) { r.stopOSCLearning(); }, false);
}

void GLManager::stopArtnetLearning()
{
    withRessources([](RessourceManager& r) { r.stopArtnetLearning(); }, false);
}

void GLManager::setOSCEnabled(bool enabled)
{
    withRessources([enabled](RessourceManager& r) { r.setOSCEnabled(enabled); }, false);
}

void GLManager::setOSCInputPort(int port)
{
    withRessources([port](RessourceManager& r) { r.setOSCInputPort(port); }, false);
}

void GLManager::setOSCOutputPort(int port)
{
    withRessources([port](RessourceManager& r) { r.setOSCOutputPort(port); }, false);
}

void GLManager::setOSCOutputIp(const QString& address)
{
    withRessources([address](RessourceManager& r) { r.setOSCOutputIp(address); }, false);
}

void GLManager::closeMidiDevices()
{
    withRessources([](RessourceManager& r) { r.closeMidiDevices(); }, false);
}

void GLManager::switchToMidiDevice(const std::string& name, std::function<void(bool)> callback)
{
    post([this, name, callback = std::move(callback)] {
        Reply<bool> reply(callback);
        if (RessourceManager* ressources = ressourcesForTask(__LINE__))
            reply.set(ressources->switchToMidiDevice(name));
    }, false);
}

void GLManager::setMidiFeedbackEnabled(bool enabled)
{
    withRessources([enabled](RessourceManager& r) { r.setMidiFeedbackEnabled(enabled); }, false);
}

void GLManager::setMidiMessageCallback(std::function<void(unsigned int, unsigned int, unsigned int, int)> callback)
{
    withRessources([callback = std::move(callback)](RessourceManager& r) { r.setMidiMessageCallback(callback); },
                   false);
}

void GLManager::resetArtnetNetwork()
{
    withRessources([](RessourceManager& r) { r.resetArtnetNetwork(); }, false);
}

void GLManager::setArtnetNetwork(const QString& address, std::function<void(const QString&)> onError)
{
    // The Art-Net manager binds on the chosen address only (every interface
    // only when the user's setting asks for it).
    withRessources([address, onError = std::move(onError)](RessourceManager& r) { r.setArtnetNetwork(address, onError); },
                   false);
}

void GLManager::setArtnetSubnet(int subnet)
{
    withRessources([subnet](RessourceManager& r) { r.setArtnetSubnet(subnet); }, false);
}

void GLManager::setArtnetUniverse(int universe)
{
    withRessources([universe](RessourceManager& r) { r.setArtnetUniverse(universe); }, false);
}

// ---------------------------------------------------------------------------
// Media creation and playlists.

void GLManager::createMedia(MediaCallback callback, std::function<MediaID(MediaBin&, Ressource**)> create)
{
    post([this, callback = std::move(callback), create = std::move(create)] {
        Reply<OpaqueMediaID> reply(callback);
        Ressource* texture = nullptr;
        const MediaID id = create(*m_mediaBin, &texture);
        // The media stays the owner of its texture.
        RessourceID textureId;
        if (RessourceManager* ressources = ressourcesForTask(__LINE__); ressources && texture)
            textureId = ressources->addRessource(texture, false);
        reply.set(makeOpaqueMediaID(id, textureId));
    }, false);
    markModified();
}

void GLManager::addCameraMedia(MediaCallback callback, MediaID requested)
{
    createMedia(std::move(callback),
                [=](MediaBin& bin, Ressource** texture) { return bin.addCameraMedia(texture, requested); });
}

void GLManager::addCameraMediaToPlaylist(MediaCallback callback, MediaID playlist, int index, MediaID requested)
{
    createMedia(std::move(callback), [=](MediaBin& bin, Ressource** texture) {
        return bin.addCameraMediaToPlaylist(playlist, texture, index, requested);
    });
}

void GLManager::addDeckLinkMedia(MediaCallback callback, MediaID requested)
{
    createMedia(std::move(callback),
                [=](MediaBin& bin, Ressource** texture) { return bin.addDeckLinkMedia(texture, requested); });
}

void GLManager::addDeckLinkMediaToPlaylist(MediaCallback callback, MediaID playlist, int index, MediaID requested)
{
    createMedia(std::move(callback), [=](MediaBin& bin, Ressource** texture) {
        return bin.addDeckLinkMediaToPlaylist(playlist, texture, index, requested);
    });
}

void GLManager::addGifMedia(MediaCallback callback, const std::string& path, MediaID requested)
{
    createMedia(std::move(callback),
                [=](MediaBin& bin, Ressource** texture) { return bin.addGifMedia(path, texture, requested); });
}

void GLManager::addGifMediaToPlaylist(MediaCallback callback, MediaID playlist, const std::string& path, int index,
                                      MediaID requested)
{
    createMedia(std::move(callback), [=](MediaBin& bin, Ressource** texture) {
        return bin.addGifMediaToPlaylist(playlist, path, texture, index, requested);
    });
}

void GLManager::addImageMedia(MediaCallback callback, const std::string& path, MediaID requested)
{
    createMedia(std::move(callback),
                [=](MediaBin& bin, Ressource** texture) { return bin.addImageMedia(path, texture, requested); });
}

void GLManager::addImageMediaToPlaylist(MediaCallback callback, MediaID playlist, const std::string& path, int index,
                                        MediaID requested)
{
    createMedia(std::move(callback), [=](MediaBin& bin, Ressource** texture) {
        return bin.addImageMediaToPlaylist(playlist, path, texture, index, requested);
    });
}

void GLManager::addNDIMedia(MediaCallback callback, MediaID requested)
{
    createMedia(std::move(callback),
                [=](MediaBin& bin, Ressource** texture) { return bin.addNDIMedia(texture, requested); });
}

void GLManager::addNDIMediaToPlaylist(MediaCallback callback, MediaID playlist, int index, MediaID requested)
{
    createMedia(std::move(callback), [=](MediaBin& bin, Ressource** texture) {
        return bin.addNDIMediaToPlaylist(playlist, texture, index, requested);
    });
}

void GLManager::addPlaylistMedia(MediaCallback callback, MediaID requested)
{
    createMedia(std::move(callback),
                [=](MediaBin& bin, Ressource** texture) { return bin.addPlaylistMedia(texture, requested); });
}

void GLManager::addShaderMedia(MediaCallback callback, const std::string& path, MediaID requested,
                               int requestedEffect)
{
    const GLShaderEffectId effect(static_cast<GLShaderEffectId::value_type>(requestedEffect));
    createMedia(std::move(callback), [=](MediaBin& bin, Ressource** texture) {
        return bin.addShaderMedia(path, texture, requested, effect);
    });
}

void GLManager::addShaderMediaToPlaylist(MediaCallback callback, MediaID playlist, const std::string& path,
                                         int index, MediaID requested, int requestedEffect)
{
    const GLShaderEffectId effect(static_cast<GLShaderEffectId::value_type>(requestedEffect));
    createMedia(std::move(callback), [=](MediaBin& bin, Ressource** texture) {
        return bin.addShaderMediaToPlaylist(playlist, path, texture, index, requested, effect);
    });
}

void GLManager::addSpoutSyphonMedia(MediaCallback callback, MediaID requested)
{
    createMedia(std::move(callback),
                [=](MediaBin& bin, Ressource** texture) { return bin.addSpoutSyphonMedia(texture, requested); });
}

void GLManager::addSpoutSyphonMediaToPlaylist(MediaCallback callback, MediaID playlist, int index,
                                              MediaID requested)
{
    createMedia(std::move(callback), [=](MediaBin& bin, Ressource** texture) {
        return bin.addSpoutSyphonMediaToPlaylist(playlist, texture, index, requested);
    });
}

void GLManager::addTextMedia(MediaCallback callback, MediaID requested)
{
    createMedia(std::move(callback),
                [=](MediaBin& bin, Ressource** texture) { return bin.addTextMedia(texture, requested); });
}

void GLManager::addTextMediaToPlaylist(MediaCallback callback, MediaID playlist, int index, MediaID requested)
{
    createMedia(std::move(callback), [=](MediaBin& bin, Ressource** texture) {
        return bin.addTextMediaToPlaylist(playlist, texture, index, requested);
    });
}

void GLManager::addVideoMedia(MediaCallback callback, const std::string& path, MediaID requested)
{
    createMedia(std::move(callback),
                [=](MediaBin& bin, Ressource** texture) { return bin.addVideoMedia(path, texture, requested); });
}

void GLManager::addVideoMediaToPlaylist(MediaCallback callback, MediaID playlist, const std::string& path, int index,
                                        MediaID requested)
{
    createMedia(std::move(callback), [=](MediaBin& bin, Ressource** texture) {
        return bin.addVideoMediaToPlaylist(playlist, path, texture, index, requested);
    });
}

void GLManager::removeMediaRessources(const std::vector<RessourceID>& textures)
{
    // The ressource manager reads a ressource when it forgets it: the
    // textures leave it while their media still exist. Nothing removed
    // hands the null identifier on, which the removal reports.
    if (textures.empty()) {
        removeRessource(RessourceID());
        return;
    }
    for (RessourceID texture : textures)
        if (!texture.isNull())
            removeRessource(texture);
}

void GLManager::removeMedia(MediaID id)
{
    post([this, id] {
        MediaBin& bin = *m_mediaBin;
        removeMediaRessources(bin.hasMedia(id) ? bin.ressourcesOf(id) : std::vector<RessourceID>());
        if (bin.hasMedia(id))
            bin.removeMedia(id);
    }, false);
    markModified();
}

void GLManager::removeMediaFromPlaylist(MediaID member, MediaID playlist)
{
    post([this, member, playlist] {
        MediaBin& bin = *m_mediaBin;
        auto* list = bin.hasMedia(playlist) ? dynamic_cast<PlaylistMedia*>(bin.media(playlist)) : nullptr;
        const bool held = list && list->hasMember(member);
        removeMediaRessources(held ? bin.ressourcesOf(member) : std::vector<RessourceID>());
        if (held)
            bin.removeMediaFromPlaylist(member, playlist);
    }, false);
    markModified();
}

void GLManager::withMediaBin(std::function<void(MediaBin&)> op, bool modified)
{
    post([this, op = std::move(op)] { op(*m_mediaBin); }, false);
    if (modified)
        markModified();
}

void GLManager::addMediaToPlaylist(MediaID playlist, MediaID member, int index)
{
    withMediaBin([=](MediaBin& bin) { bin.addMediaToPlaylist(playlist, member, index); }, true);
}

void GLManager::movePlaylistMember(MediaID playlist, MediaID member, int index)
{
    withMediaBin([=](MediaBin& bin) { bin.movePlaylistMember(playlist, member, index); }, true);
}

void GLManager::playPlaylistMember(MediaID playlist, MediaID member)
{
    withMediaBin([=](MediaBin& bin) { bin.playPlaylistMember(playlist, member); }, false);
}

void GLManager::rewindPlaylist(MediaID playlist)
{
    withMediaBin([=](MediaBin& bin) { bin.rewindPlaylist(playlist); }, false);
}

void GLManager::playNextPlaylistMember(MediaID playlist)
{
    withMediaBin([=](MediaBin& bin) { bin.playNextPlaylistMember(playlist); }, false);
}

void GLManager::playPreviousPlaylistMember(MediaID playlist)
{
    withMediaBin([=](MediaBin& bin) { bin.playPreviousPlaylistMember(playlist); }, false);
}

void GLManager::reserveMediaId(MediaID id, std::function<void(bool)> callback)
{
    post([this, id, callback = std::move(callback)] {
        Reply<bool> reply(callback);
        reply.set(m_mediaBin->reserveMediaId(id));
    }, false);
}

void GLManager::clearReservedMediaIds()
{
    withMediaBin([](MediaBin& bin) { bin.clearReservedMediaIds(); }, false);
}

Media* GLManager::media(MediaID id)
{
    return m_mediaBin->media(id);
}

bool GLManager::hasMedia(MediaID id)
{
    return m_mediaBin->hasMedia(id);
}

// ---------------------------------------------------------------------------
// Media playback and settings. The media bin skips, with a message, an
// identifier it does not hold; completions run in every case.

void GLManager::withMedia(std::function<void(MediaBin&)> op, std::function<void()> done, bool modified)
{
    post([this, op = std::move(op), done = std::move(done)] {
        Completion reply(done);
        op(*m_mediaBin);
    }, false);
    if (modified)
        markModified();
}

void GLManager::startMediaDisplay(MediaID id)
{
    withMediaBin([id](MediaBin& bin) { bin.startMediaDisplay(id); }, false);
}

void GLManager::endMediaDisplay(MediaID id)
{
    withMediaBin([id](MediaBin& bin) { bin.endMediaDisplay(id); }, false);
}

void GLManager::restartMedia(MediaID id, std::function<void()> done)
{
    withMedia([id](MediaBin& bin) { bin.restartMedia(id); }, std::move(done), false);
}

void GLManager::seekVideo(MediaID id, float position, std::function<void()> done)
{
    withMedia([id, position](MediaBin& bin) { bin.seekVideo(id, position); }, std::move(done), false);
}

void GLManager::setVideoPlaybackSpeed(MediaID id, float speed)
{
    withMediaBin([id, speed](MediaBin& bin) { bin.setVideoPlaybackSpeed(id, speed); }, true);
}

void GLManager::setVideoPlaybackDirection(MediaID id, VideoPlaybackDirection direction)
{
    const int value = static_cast<int>(direction);
    withMediaBin([id, value](MediaBin& bin) { bin.setVideoPlaybackDirection(id, value); }, true);
}

void GLManager::setVideoVolume(MediaID id, float volume)
{
    withMediaBin([id, volume](MediaBin& bin) { bin.setVideoVolume(id, volume); }, true);
}

void GLManager::setVideoStartPosition(MediaID id, std::int64_t ms)
{
    withMediaBin([id, ms](MediaBin& bin) { bin.setVideoStartPosition(id, ms); }, true);
}

void GLManager::setVideoEndPosition(MediaID id, std::int64_t ms)
{
    withMediaBin([id, ms](MediaBin& bin) { bin.setVideoEndPosition(id, ms); }, true);
}

void GLManager::setVideoHardwareAcceleration(MediaID id, bool enabled, std::function<void()> done)
{
    withMedia([id, enabled](MediaBin& bin) { bin.setVideoHardwareAcceleration(id, enabled); }, std::move(done), false);
}

void GLManager::setMediaDuration(MediaID id, int ms)
{
    withMediaBin([id, ms](MediaBin& bin) { bin.setMediaDuration(id, ms); }, true);
}

void GLManager::setMediaBeatDuration(MediaID id, const Beats& beats)
{
    withMediaBin([id, beats](MediaBin& bin) { bin.setMediaBeatDuration(id, beats); }, true);
}

void GLManager::setMediaUsesBeatDuration(MediaID id, bool uses)
{
    withMediaBin([id, uses](MediaBin& bin) { bin.setMediaUsesBeatDuration(id, uses); }, true);
}

void GLManager::setMediaLoopMode(MediaID id, MediaLoopMode mode, std::function<void(bool, MediaLoopMode)> callback)
{
    post([this, id, mode, callback = std::move(callback)] {
        Reply<bool, MediaLoopMode> reply(callback);
        // An absent media keeps nothing: it answers no change with the mode
        // that was asked for.
        MediaLoopMode current = mode;
        const bool changed = m_mediaBin->setMediaLoopMode(id, mode, &current);
        reply.set(changed, current);
    }, false);
    markModified();
}

void GLManager::setMediaResolution(MediaID id, QSize size, std::function<void()> done)
{
    withMedia([id, size](MediaBin& bin) { bin.setMediaResolution(id, size); }, std::move(done), true);
}

void GLManager::requestMediaPreview(MediaID id, std::function<void(QPixmap&&)> callback)
{
    if (!callback)
        return;
    // Pixmaps belong to the GUI thread: the render side hands over an image
    // and the conversion, like the callback, runs there.
    auto deliver = [callback](QImage image) {
        postToGui([callback, image = std::move(image)] {
            QPixmap pixmap = QPixmap::fromImage(image);
            callback(std::move(pixmap));
        });
    };
    post([this, id, deliver] {
        if (!m_mediaBin->hasMedia(id)) {
            QImage empty(100, 100, QImage::Format_ARGB32_Premultiplied);
            empty.fill(Qt::transparent);
            deliver(std::move(empty));
            return;
        }
        m_mediaBin->requestMediaPreview(id, deliver);
    }, false);
}

void GLManager::setText(MediaID id, const QString& text)
{
    withMediaBin([id, text](MediaBin& bin) { bin.setText(id, text); }, true);
}

void GLManager::setTextFontFamily(MediaID id, const QString& family)
{
    withMediaBin([id, family](MediaBin& bin) { bin.setTextFontFamily(id, family); }, true);
}

void GLManager::setTextFontSize(MediaID id, int pointSize)
{
    withMediaBin([id, pointSize](MediaBin& bin) { bin.setTextFontSize(id, pointSize); }, true);
}

void GLManager::setTextHorizontalAlignment(MediaID id, Qt::AlignmentFlag alignment)
{
    const int flags = static_cast<int>(alignment);
    withMediaBin([id, flags](MediaBin& bin) { bin.setTextHorizontalAlignment(id, flags); }, true);
}

void GLManager::setStreamDevice(MediaID id, const QString& device, std::function<void()> done)
{
    withMedia([id, device](MediaBin& bin) { bin.setStreamDevice(id, device); }, std::move(done), true);
}

void GLManager::reconnectStreamMedia(MediaID id, std::function<void()> done)
{
    withMedia([id](MediaBin& bin) { bin.reconnectStreamMedia(id); }, std::move(done), false);
}

void GLManager::setNDISender(MediaID id, const QString& sender, std::function<void()> done)
{
    withMedia([id, sender](MediaBin& bin) { bin.setNDISender(id, sender); }, std::move(done), true);
}

void GLManager::setSpoutSyphonSender(MediaID id, const QString& sender, std::function<void()> done)
{
    withMedia([id, sender](MediaBin& bin) { bin.setSpoutSyphonSender(id, sender); }, std::move(done), true);
}

void GLManager::setVideoExportMode(bool enabled)
{
    post([this, enabled] {
        m_videoExportMode = enabled;
        m_fixedStepMode = enabled;
        if (m_worker)
            m_worker->setFixedStep(enabled);
        m_mediaBin->setExportMode(enabled);
        // From this thread it runs at once.
        resetRenderClock();
    }, false);
}

} // namespace OV2
