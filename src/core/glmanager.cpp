/*
 * Owns the render side of the program: the OpenGL context with its offscreen surface, the worker
 * that draws, and the task queue through which other threads reach them. Construction sets up the
 * thread and the queue, initializeGL creates the context on the caller's thread and finishes on
 * the render thread, and stop releases the GL side before ending the thread. Between these,
 * commands travel as posted tasks, which run at once when the caller is already on the render
 * thread. Areas made by key join through such a task and then follow the frame loop. Hooks set by
 * the application are process-wide, while the life-cycle flags belong to one manager and are
 * guarded by its state mutex.
 */
#include "src/core/glmanager.h"

#include "src/core/glcoordinates.h"
#include "src/core/glmanagerarea.h"
#include "src/core/glmanagercommand.h"
#include "src/core/glrenderer.h"
#include "src/core/picturebounds.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/scenemanager.h"
#include "src/core/renderdevice.h"
#include "src/core/base/glcontextguard.h"
#include "src/core/base/glutils.h"
#include "src/core/base/heartbeattimer.h"
#include "src/core/glworker.h"
#include "src/ressource/ressource.h"
#include "src/ressource/ressourcemanager.h"
#include "src/ressource/sampleclock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace OV2 {

using glcommand::checkMessage;

// The areas the command files made, by key. The list is only appended to;
// the render thread keeps its own copy of the prepared ones for the frame
// loop, so a frame never takes the list's lock.
struct GLManager::Areas
{
    struct Slot
    {
        // Compared as an address and not read through: two callers reach the same area only by
        // passing the same pointer.
        const void* key;
        std::unique_ptr<GLManagerArea> area;
    };
    RankedMutex mutex{LockRank::GLManagerAreas};
    std::vector<Slot> entries;
    // Render thread only.
    std::vector<GLManagerArea*> prepared;
    // Set by the initialisation task and cleared by the release task. An area prepared while it is
    // true gets its GL initialisation from prepareAreas; one prepared earlier gets it from the
    // initialisation task.
    bool glReady = false;
};

namespace {
std::atomic<bool> g_metaTypesRegistered{false};

// Like the other accessors here, a static inside a function: it is built at the first call, so
// code that runs during the static initialisation of another source file already finds it
// constructed.
RankedMutex& modeSourceMutex()
{
    static RankedMutex m{LockRank::GLManagerModeSource};
    return m;
}

std::function<GLManager::RenderingMode()>& modeSource()
{
    static std::function<GLManager::RenderingMode()> source;
    return source;
}

// Guards the notifier, the poster, the ressource lookup, the displayed scene source and the
// closing check. Their users copy the hook under this mutex and call the copy after releasing it,
// so a hook is free to take locks of its own or to replace a hook.
RankedMutex& hooksMutex()
{
    static RankedMutex m{LockRank::GLManagerHooks};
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

RankedMutex& atStartMutex()
{
    static RankedMutex m{LockRank::GLManagerAtStart};
    return m;
}
std::vector<std::pair<const void*, GLManagerAreaMaker>>& areasAtStart()
{
    static std::vector<std::pair<const void*, GLManagerAreaMaker>> makers;
    return makers;
}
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

// Both missing functions and a null answer from the driver give the failure text, so the log lines
// can be built without further tests.
QString glString(QOpenGLFunctions_3_3_Core* gl, unsigned name, const char* failure)
{
    const auto* text = gl ? gl->glGetString(name) : nullptr;
    return text ? QString::fromLatin1(reinterpret_cast<const char*>(text)) : QString::fromLatin1(failure);
}

} // namespace

// The list is read once per manager, at the end of construct: a maker registered later reaches
// only the managers built after it.
void makeGLManagerAreaAtStart(const void* key, GLManagerAreaMaker make)
{
    std::lock_guard<RankedMutex> guard(atStartMutex());
    areasAtStart().emplace_back(key, std::move(make));
}

void GLManager::setRenderingModeSource(std::function<RenderingMode()> source)
{
    std::lock_guard<RankedMutex> guard(modeSourceMutex());
    modeSource() = std::move(source);
}

void GLManager::setModifiedNotifier(std::function<void()> notifier)
{
    std::lock_guard<RankedMutex> guard(hooksMutex());
    modifiedNotifier() = std::move(notifier);
}

void GLManager::setGuiThreadPoster(std::function<void(std::function<void()>)> poster)
{
    std::lock_guard<RankedMutex> guard(hooksMutex());
    guiThreadPoster() = std::move(poster);
}

void GLManager::setRessourceLookup(std::function<Ressource*(RessourceID)> lookup)
{
    std::lock_guard<RankedMutex> guard(hooksMutex());
    ressourceLookup() = std::move(lookup);
}

// Once a ressource manager is set, its answer is final, also when it knows no such ressource; the
// lookup hook serves only while there is none. The acquire load pairs with the release store in
// setRessourceManager, so a thread that sees the address also sees the manager fully built.
Ressource* GLManager::findRessource(RessourceID id)
{
    if (id.isNull())
        return nullptr;
    if (RessourceManager* ressources = m_ressourceManagerAddress.load(std::memory_order_acquire))
        return ressources->ressource(id);
    std::function<Ressource*(RessourceID)> lookup;
    {
        std::lock_guard<RankedMutex> guard(hooksMutex());
        lookup = ressourceLookup();
    }
    return lookup ? lookup(id) : nullptr;
}

void GLManager::markModified()
{
    std::function<void()> notifier;
    {
        std::lock_guard<RankedMutex> guard(hooksMutex());
        notifier = modifiedNotifier();
    }
    if (notifier)
        notifier();
}

// The poster hook, when set, takes the function over entirely. Otherwise it is queued to the
// application object and runs when that thread's event loop turns, so even a caller on the GUI
// thread returns before it has run. With neither, the function is dropped after the report.
void GLManager::postToGui(std::function<void()> fun)
{
    std::function<void(std::function<void()>)> poster;
    {
        std::lock_guard<RankedMutex> guard(hooksMutex());
        poster = guiThreadPoster();
    }
    if (poster) {
        poster(std::move(fun));
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!ov_verify(app != nullptr, checkMessage("GLManager::postToGui", "No application object to run a function on")))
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
    m_areas = std::make_unique<Areas>();
    m_sampleClock = std::make_unique<SampleClock>();
    if (!singleThreaded)
        m_graphicsThread = std::make_unique<QThread>();
    m_worker = new GLWorker(this);
    // In single-threaded mode the constructing thread owns the queue and plays the render thread,
    // so what it posts runs at once.
    QThread* owner = m_graphicsThread ? m_graphicsThread.get() : QThread::currentThread();
    // Called with the queue's lock held: emitting a queued signal only posts.
    m_taskQueue = std::make_unique<TaskQueue>(owner, [this] {
        if (m_worker)
            m_worker->requestWork();
    });
    m_context = std::make_unique<QOpenGLContext>();
    m_surface = std::make_unique<QOffscreenSurface>();
    registerMetaTypes();
    // Qt lets an object be moved only from the thread it lives in, so both moves are made here,
    // and before start() the new thread cannot yet be using them. The connections are made before
    // start() as well, or the started signal could be missed.
    if (m_graphicsThread) {
        moveToThread(m_graphicsThread.get());
        m_worker->moveToThread(m_graphicsThread.get());
        // The QThread object itself still lives in the constructing thread. A direct connection
        // runs the slot in the thread that emits, which is the new one; with an automatic
        // connection the lambdas whose context is the QThread would be queued to the constructing
        // thread instead.
        connect(m_graphicsThread.get(), &QThread::started, m_worker, &GLWorker::init, Qt::DirectConnection);
        // The watchdog hears the thread's event loop while it runs.
        connect(m_graphicsThread.get(), &QThread::started, m_graphicsThread.get(),
                [] { HeartbeatTimer::startForCurrentThread("Graphics Thread"); }, Qt::DirectConnection);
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
    // Copied so that the makers run without this mutex held; area() then takes the lock of the
    // area list for each of them.
    std::vector<std::pair<const void*, GLManagerAreaMaker>> atStart;
    {
        std::lock_guard<RankedMutex> guard(atStartMutex());
        atStart = areasAtStart();
    }
    for (const auto& entry : atStart)
        area(entry.first, [this, &entry] { return entry.second(*this); });
}

// The context is withdrawn from sharing while it is still alive, and the queue outlives it. The
// QThread goes last, by then finished, because stop() has joined it.
GLManager::~GLManager()
{
    // Ends the render thread also when GL was never initialised: a running
    // QThread must not be destroyed.
    stop();
    m_surface.reset();
    withdrawApplicationShareContext(m_context.get());
    m_context.reset();
    m_taskQueue.reset();
    m_graphicsThread.reset();
}

// The names let these types travel as arguments of queued signals. Two threads that pass the test
// together both register, which Qt answers with the same type ids, so the flag only saves the
// work. It is set last: once true, the whole list is registered.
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

// Format and share context only count when set before create(). The context is registered for
// sharing after a successful create(), so a failed one is not offered to others. A context that is
// already valid is kept as it is.
bool GLManager::createContext()
{
    if (m_context->isValid())
        return true;
    QSurfaceFormat format = defaultSurfaceFormat();
    format.setSwapBehavior(QSurfaceFormat::SingleBuffer);
    m_context->setFormat(format);
    if (QOpenGLContext* share = applicationShareContext())
        m_context->setShareContext(share);
    if (!m_context->create())
        return false;
    registerApplicationShareContext(m_context.get());
    return true;
}

// Works in two halves: this thread creates the surface and the context and reads the device's name
// and limits, then a posted task initialises the GL users on the render thread. True therefore
// means that the second half was posted, not that GL is ready; completion runs on the render
// thread when it is. After false, completion does not run.
bool GLManager::initializeGL(std::function<void()> completion)
{
    {
        std::lock_guard<RankedMutex> guard(m_stateMutex);
        if (m_glInitialized || m_initializing || m_threadEnded)
            return false;
        m_initializing = true;
    }
    // Qt requires an offscreen surface to be created on the GUI thread, which makes that the
    // thread to call initializeGL from.
    m_surface->setFormat(defaultSurfaceFormat());
    m_surface->create();
    // Reported, not thrown: the caller shows the user why nothing renders.
    // initializing stays set, so no later call retries.
    if (!createContext() || !m_surface->isValid()) {
        qCritical().noquote() << "GLManager: context creation failed";
        return false;
    }
    // Current on this thread only for the queries below; the render thread takes the context over
    // afterwards.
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
        std::lock_guard<RankedMutex> guard(m_stateMutex);
        m_device = device;
    }
    setRenderDevice(device);
    qInfo().noquote() << "GLManager Device : " + device;
    int maxSize = 0;
    if (gl)
        gl->glGetIntegerv(0x0D33 /* GL_MAX_TEXTURE_SIZE */, &maxSize);
    // The limit stays 0 when the OpenGL 3.3 functions could not be obtained, and both receivers
    // then get that 0.
    m_maxTextureSize.store(maxSize);
    setPictureTextureLimit(maxSize);
    // A context can be made current only on the thread it lives in. It is let go and moved here,
    // before the task that uses it is posted, so the render thread finds it already its own.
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
        }
        // From here on prepareAreas initialises newcomers itself, and the loop below serves those
        // prepared before GL was there. Both run on the render thread, so the flag needs no lock.
        m_areas->glReady = true;
        for (GLManagerArea* area : m_areas->prepared) {
            // One guard per area, so that whatever context an area leaves current is not carried
            // into the next one's initialisation.
            GLContextGuard guard(m_context.get(), m_surface.get(), GLContextGuard::OnFailure::Fatal,
                                 "src/core/glmanager", __LINE__);
            area->initializeGL(m_context.get(), m_surface.get());
        }
        {
            std::lock_guard<RankedMutex> guard(m_stateMutex);
            m_glInitialized = true;
            m_initializing = false;
        }
        // Already on the render thread, so the mode is applied before glInitialized is emitted.
        // The flags were set just above, so receivers and the completion see isGLInitialized()
        // return true.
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
    // Copied rather than moved, because the refused case below still needs the callback. True
    // arrives on the render thread; false arrives at once on the calling thread, before this
    // function returns.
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
    std::lock_guard<RankedMutex> guard(m_stateMutex);
    return m_glInitialized && !m_initializing;
}

// A second call returns at the first test, which is how the destructor can follow an explicit
// stop().
void GLManager::stop()
{
    bool initialized = false;
    {
        std::lock_guard<RankedMutex> guard(m_stateMutex);
        if (m_threadEnded)
            return;
        initialized = m_glInitialized;
    }
    // The post waits, so the GL objects are released while the render thread and its context still
    // exist. The shader effect manager was initialised first and is released last: the render step
    // and the areas can still rely on it while they let go of their own objects.
    if (initialized) {
        post([this] {
            m_worker->setRenderingRequested(false);
            {
                GLContextGuard guard(m_context.get(), m_surface.get(), GLContextGuard::OnFailure::Fatal,
                                     "src/core/glmanager", __LINE__);
                if (const auto& step = GLWorker::renderSteps().releaseGL)
                    step(*this);
                for (GLManagerArea* area : m_areas->prepared)
                    area->releaseGL();
                m_areas->glReady = false;
                m_shaderEffectManager->releaseGL();
            }
            m_worker->releaseContext();
            std::lock_guard<RankedMutex> guard(m_stateMutex);
            m_glInitialized = false;
        }, true);
    }
    endRenderThread();
    // Every area, prepared or not: the render thread is gone.
    std::vector<GLManagerArea*> all;
    {
        // The addresses are collected first so that renderThreadEnded() runs without the list's
        // lock. An area that asked for another one through area() from there would otherwise lock
        // the same mutex twice.
        std::lock_guard<RankedMutex> guard(m_areas->mutex);
        for (Areas::Slot& slot : m_areas->entries)
            all.push_back(slot.area.get());
    }
    for (GLManagerArea* area : all)
        area->renderThreadEnded();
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
        // Without a thread there is no finished signal, so the worker's finish is called directly
        // to end its work.
        m_worker->finish();
    }
    // The null pointer switches the rendering controls off: from now on setRenderingEnabled,
    // holdRendering and requestOutputFrame do nothing, isRenderingEnabled gives false, and
    // postLater enqueues without its delay.
    m_worker = nullptr;
    {
        std::lock_guard<RankedMutex> guard(m_stateMutex);
        m_threadEnded = true;
    }
    // Nothing runs tasks any more: later posts run at once on the caller
    // instead of waiting for a thread that is gone.
    m_taskQueue->setNotify({});
    m_taskQueue->setOwner(QThread::currentThread());
}

void GLManager::post(std::function<void()> task, bool wait)
{
    // On the render thread the task runs here and now, past the worker's
    // queue: the worker learns of the change it may bring this way.
    const bool runsHere = m_taskQueue->isOwnerThread();
    m_taskQueue->post(std::move(task), wait);
    if (runsHere && m_worker)
        m_worker->requestFrame();
}

// A delay of zero or less goes straight to the queue. A task still counting down when the worker
// is destroyed does not run, since Qt drops a single shot together with its context object.
void GLManager::postLater(std::function<void()> task, int delayMs)
{
    if (delayMs <= 0 || !m_worker) {
        m_taskQueue->enqueueLater(std::move(task));
        return;
    }
    // The worker's timer counts the delay on the render thread's event loop.
    QTimer::singleShot(delayMs, m_worker, [this, task = std::move(task)]() mutable {
        m_taskQueue->enqueueLater(std::move(task));
    });
}

// An empty task that is waited for: once it has run, the ordinary tasks queued ahead of it have
// run too. Called on the render thread it runs at once and waits for nothing.
void GLManager::waitForPendingTasks()
{
    post([] {}, true);
}

TaskQueue& GLManager::taskQueue()
{
    return *m_taskQueue;
}

void GLManager::requestOutputFrame()
{
    if (m_worker)
        m_worker->requestOutputFrame();
}

void GLManager::setRenderingEnabled(bool enabled)
{
    if (m_worker)
        m_worker->setRenderingRequested(enabled);
}

void GLManager::holdRendering(bool held)
{
    if (m_worker)
        m_worker->holdRendering(held);
}

void GLManager::setHeldRenderingEnabled(bool enabled)
{
    if (m_worker)
        m_worker->setHeldRenderingRequested(enabled);
}

bool GLManager::isRenderingEnabled() const
{
    return m_worker && m_worker->isRenderingRequested();
}

// Unlike the other hooks, the mode source is called with its mutex held, so it must not call
// setRenderingModeSource itself. It runs on the calling thread; the output senders are then looked
// at in a task, on the render thread. Without a source the default mode applies.
void GLManager::updateRenderingMode()
{
    RenderingMode mode;
    {
        std::lock_guard<RankedMutex> guard(modeSourceMutex());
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
        // An enabled output sender overrides the slow mode and keeps frames coming: with rendering
        // false, ready true and a sender on, rendering is requested; with the sender off it is
        // not.
        m_worker->setSlowMode(mode.slow && !senderOn);
        m_worker->setRenderingRequested(mode.rendering || (mode.ready && senderOn));
    }, false);
}

// Does nothing in single-threaded mode, where the object is already where it should be. Otherwise
// the call has to come from the object's present thread, and the object must have no parent, or Qt
// refuses the move.
void GLManager::moveToGraphicsThread(QObject* object)
{
    if (object && m_graphicsThread)
        object->moveToThread(m_graphicsThread.get());
}

// Taken from the queue, so it also holds without a graphics thread: then it is the constructing
// thread, and after stop() the thread that called it.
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
    std::lock_guard<RankedMutex> guard(m_stateMutex);
    return m_device;
}

// Switched inside a task, so commands posted before it still run in the old mode. Areas prepared
// later read the flag in prepareAreas.
void GLManager::setFixedStepMode(bool on)
{
    post([this, on] {
        m_fixedStepMode = on;
        if (m_worker)
            m_worker->setFixedStep(on);
        for (GLManagerArea* area : m_areas->prepared)
            area->setExportMode(on);
    }, false);
}

void GLManager::setRenderingResolution(QSize size)
{
    if (!ov_verify(size.width() > 0 && size.height() > 0,
                   checkMessage("GLManager::setRenderingResolution", "Invalid rendering resolution")))
        return;
    bool changed = false;
    {
        std::lock_guard<RankedMutex> guard(m_stateMutex);
        // The first size (the main window's first show) is no edit of the
        // project: marking it would make every fresh project unsaved.
        changed = m_renderingResolution.isValid() && m_renderingResolution != size;
        m_renderingResolution = size;
    }
    // The canvas coordinate space follows at once; the GL side on its thread.
    OV2::setRenderingResolution(size);
    post([this, size] {
        // The effect manager's lock comes first, then the manager's own. Code that needs both has
        // to keep this order, or two threads could each hold one and wait for the other.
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
    std::lock_guard<RankedMutex> guard(m_stateMutex);
    return m_renderingResolution;
}

GLShaderEffect* GLManager::shaderEffect(GLShaderEffectId id, ThreadAwareLocker& guard)
{
    return m_shaderEffectManager->shaderEffect(id, guard);
}

std::shared_ptr<const ShaderEffectSummary> GLManager::shaderEffectSummary(GLShaderEffectId id) const
{
    return m_shaderEffectManager ? m_shaderEffectManager->summary(id) : nullptr;
}

// Reads the published address instead of the shared pointer, so the reader does not take the
// manager's lock. busy may be null; it is cleared first, so that the early returns report "no
// texture" and not "try again".
GLRenderTexture* GLManager::beginSceneTextureRead(QOpenGLFunctions_3_3_Core* f, SceneID id, bool* busy)
{
    if (busy)
        *busy = false;
    if (id.isNull())
        return nullptr;
    SceneManager* scenes = m_sceneManagerAddress.load(std::memory_order_acquire);
    return scenes ? scenes->beginSceneTextureRead(f, id, busy) : nullptr;
}

void GLManager::setDisplayedSequenceSceneSource(std::function<SceneID()> source)
{
    std::lock_guard<RankedMutex> guard(hooksMutex());
    displayedSequenceSceneSource() = std::move(source);
}

void GLManager::setClosingCheck(std::function<bool()> closing)
{
    std::lock_guard<RankedMutex> guard(hooksMutex());
    closingCheck() = std::move(closing);
}

// The closing check comes before the source is called, so a window being torn down is not asked
// for its scene. A missing source counts like a null scene and clears the display.
void GLManager::onDisplayedSequenceChanged()
{
    std::function<SceneID()> source;
    std::function<bool()> closing;
    {
        std::lock_guard<RankedMutex> guard(hooksMutex());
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

// Asks the ressource manager only. Before one is set this gives false, even for an identifier that
// findRessource could reach through the lookup hook.
bool GLManager::hasRessource(RessourceID id) const
{
    if (id.isNull())
        return false;
    const RessourceManager* ressources = m_ressourceManagerAddress.load(std::memory_order_acquire);
    return ressources && ressources->contains(id);
}

void GLManager::postWaiting(std::function<void()> task)
{
    // The caller blocks until the task ran: it goes ahead of the ordinary
    // tasks, so the GUI never waits behind a long batch of them.
    m_taskQueue->post(std::move(task), true, TaskQueue::Lane::Priority);
}

// The report does not stop the task: the caller still gets the null pointer and has to test it, as
// dropRessource does.
RessourceManager* GLManager::ressourcesForTask(const char* where)
{
    RessourceManager* ressources = m_ressourceManager.get();
    ov_verify(ressources != nullptr, checkMessage(where, QStringLiteral("No ressource manager")));
    return ressources;
}

void GLManager::dropRessource(RessourceID id)
{
    RessourceManager* ressources = ressourcesForTask("GLManager::dropRessource");
    if (!ressources)
        return;
    // A reader holding the ressource through ressource() finishes first.
    ThreadAwareLocker guard(m_lock);
    // No controller may drive a ressource that is going.
    ressources->dropProtocolBindings(id);
    ressources->removeRessource(id);
}

// Walks the prepared list, which belongs to the render thread, so it has to be called there. Areas
// that join later get the renderer from prepareAreas.
void GLManager::setRenderer(std::shared_ptr<GLRenderer> renderer)
{
    m_renderer = std::move(renderer);
    for (GLManagerArea* area : m_areas->prepared)
        area->setRenderer(m_renderer.get());
}

void GLManager::setSceneManager(std::shared_ptr<SceneManager> manager)
{
    // Swapped under the manager's lock, which the readers on other threads
    // hold (scene, masterShaderEffectIndex); the one replaced goes after
    // the lock, so its destructor takes its own lock outside this one.
    std::shared_ptr<SceneManager> previous;
    {
        ThreadAwareLocker guard(m_lock);
        previous = std::exchange(m_sceneManager, std::move(manager));
        m_sceneManagerAddress.store(m_sceneManager.get(), std::memory_order_release);
    }
}

// The address changes first: when the assignment then lets go of the previous manager, new lookups
// no longer find it. A null manager sends findRessource back to the lookup hook.
void GLManager::setRessourceManager(std::shared_ptr<RessourceManager> manager)
{
    m_ressourceManagerAddress.store(manager.get(), std::memory_order_release);
    m_ressourceManager = std::move(manager);
}

// Finding and making happen under one lock, so two threads asking for the same key get the same
// area. For that reason make() must not call area() itself. The reference stays valid when the
// list grows, because the vector moves the owning pointers and not the areas.
GLManagerArea& GLManager::area(const void* key, const std::function<std::unique_ptr<GLManagerArea>()>& make)
{
    GLManagerArea* found = nullptr;
    {
        std::lock_guard<RankedMutex> guard(m_areas->mutex);
        for (Areas::Slot& slot : m_areas->entries)
            if (slot.key == key)
                return *slot.area;
        m_areas->entries.push_back({key, make()});
        found = m_areas->entries.back().area.get();
    }
    // The new area joins the frame loop on the render thread, ahead of any
    // command posted after this one; there it runs at once.
    post([this] { prepareAreas(); }, false);
    return *found;
}

// Picks up whatever the list holds beyond the prepared ones, not just the area that caused the
// call. If two areas are made before the first task runs, that task prepares both and the second
// finds nothing to do. The set-up itself runs after the list's lock is released.
void GLManager::prepareAreas()
{
    std::vector<GLManagerArea*> fresh;
    {
        std::lock_guard<RankedMutex> guard(m_areas->mutex);
        for (Areas::Slot& slot : m_areas->entries)
            if (std::find(m_areas->prepared.begin(), m_areas->prepared.end(), slot.area.get())
                == m_areas->prepared.end())
                fresh.push_back(slot.area.get());
    }
    for (GLManagerArea* area : fresh) {
        m_areas->prepared.push_back(area);
        // A newcomer is brought to the state the others have already reached: first the renderer,
        // then the export mode if it is on, and GL last, if it is ready.
        area->setRenderer(m_renderer.get());
        if (m_fixedStepMode.load())
            area->setExportMode(true);
        if (m_areas->glReady) {
            GLContextGuard guard(m_context.get(), m_surface.get(), GLContextGuard::OnFailure::Fatal,
                                 "src/core/glmanager", __LINE__);
            area->initializeGL(m_context.get(), m_surface.get());
        }
    }
}

void GLManager::updateAreas()
{
    for (GLManagerArea* area : m_areas->prepared)
        area->updateFrame();
}

void GLManager::advanceAreasFixedStep(double stepMs)
{
    for (GLManagerArea* area : m_areas->prepared)
        area->advanceFixedStep(stepMs);
}

// One moving area settles it; with none prepared the answer is false. Like the two loops above, it
// reads the render thread's own list and belongs on that thread.
bool GLManager::areasMoving() const
{
    for (const GLManagerArea* area : m_areas->prepared)
        if (area->moving())
            return true;
    return false;
}

} // namespace OV2

