/*
 * Owns shader effects by identifier and keeps one shared frame buffer for the passes that use the
 * program-wide multipass target. Calls on an effect take the manager's lock, change the effect,
 * then rebuild its summary, an immutable snapshot that other threads can read without that lock.
 * Effects may be made before there is a GL context: initializeGL compiles those waiting, and
 * releaseGL must run on the context's thread before they are deleted. The shared buffer is
 * counted: effects acquire and release it as they create and free their passes, so a new
 * resolution first makes them all let go.
 */
#include "src/core/glshadereffectmanager.h"

#include "src/core/glshadereffect.h"
#include "src/core/glnonpersistentframebufferspool.h"
#include "src/core/passthroughshader.h"
#include "src/core/base/ovcheck.h"
#include "src/core/base/glcontextguard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QSettings>
#include <QThread>

#include <atomic>
#include <mutex>

// The effects' own resources (the default ISF vertex stage). Referencing the
// registration here pulls it out of the static library.
static void registerEffectResources()
{
    // The static's initialiser runs once however often this is called. Q_INIT_RESOURCE can't be
    // used inside a namespace, which is why the function stands outside OV2.
    static const bool registered = [] {
        Q_INIT_RESOURCE(effects);
        return true;
    }();
    (void)registered;
}

namespace OV2 {

namespace {

// One set for the whole program, used only on the shared context's thread.
struct MultipassState
{
    // Read at each acquire. It may only change while nobody holds the buffer, or the users would
    // be split between two sizes.
    QSize resolution{1920, 1080};
    GLuint fbo = 0;
    GLuint texture = 0;
    // Acquires not yet released; fbo and texture are non-zero while this is above 0.
    int users = 0;
};
MultipassState g_multipass;

// The first manager constructed, until it is destroyed; later ones don't replace it.
std::atomic<GLShaderEffectManager*> g_mainInstance{nullptr};

// Guards the listener, which is set on one thread and read on the GUI thread.
std::mutex g_switchedOffMutex;
GLShaderEffectManager::SwitchedOffListener g_switchedOffListener;

} // namespace

GLShaderEffectManager::GLShaderEffectManager(const ThreadAwareMutex* outerLock)
    : m_outerLock(outerLock), m_singleThreaded(QSettings().value(QStringLiteral("singleThreaded"), false).toBool())
{
    registerEffectResources();
    GLShaderEffectManager* none = nullptr;
    // Succeeds only when no manager is registered yet, so a second manager leaves the first in
    // place.
    g_mainInstance.compare_exchange_strong(none, this);
}

GLShaderEffectManager::~GLShaderEffectManager()
{
    // A failed exchange writes the current value into its first argument, hence the local copy.
    // Only the registered manager clears the pointer.
    GLShaderEffectManager* self = this;
    g_mainInstance.compare_exchange_strong(self, nullptr);
    m_alive.reset();
    // Has to come before the deletes: it lets each effect free its GL objects while the context is
    // still known.
    releaseGL();
    for (GLShaderEffect* effect : m_effects)
        delete effect;
}

GLShaderEffectManager* GLShaderEffectManager::mainInstance()
{
    return g_mainInstance.load();
}

ThreadAwareLocker GLShaderEffectManager::lock()
{
    // This lock comes before the outer one. Holding only the outer lock here fails the check,
    // since another thread taking the two in the right order could deadlock with this one. Taking
    // this lock again while already holding it is fine, and in single-threaded mode the order
    // doesn't matter.
    const bool ordered = m_mutex.isHeldByCurrentThread() || !m_outerLock
                         || !m_outerLock->isHeldByCurrentThread() || m_singleThreaded;
    ov_verify(ordered, OV_CHECK_MSG("src/core/glshadereffectmanager",
                                    QStringLiteral("GLManager lock should not be locked before GLShaderEffectManager lock")));
    return ThreadAwareLocker(m_mutex);
}

GLShaderEffect* GLShaderEffectManager::shaderEffect(GLShaderEffectId id, ThreadAwareLocker& guard)
{
    ThreadAwareLocker own = lock();
    GLShaderEffect* effect = m_effects.at(id);
    // The lock passes to the caller, who may use the effect for as long as guard lives.
    guard = std::move(own);
    return effect;
}

std::vector<GLShaderEffect*> GLShaderEffectManager::shaderEffects(const std::vector<GLShaderEffectId>& ids)
{
    // Covers the lookup only and is released on return. The pointers stay valid only while the
    // caller keeps effects from being deleted, by holding the lock itself or by running on the
    // thread that edits them.
    ThreadAwareLocker guard = lock();
    std::vector<GLShaderEffect*> out;
    out.reserve(ids.size());
    for (GLShaderEffectId id : ids)
        out.push_back(m_effects.at(id));
    return out;
}

std::vector<GLShaderEffect*> GLShaderEffectManager::existingShaderEffects(const std::vector<GLShaderEffectId>& ids)
{
    // Unknown identifiers leave no gap, so the result can be shorter than ids and its positions
    // need not match.
    ThreadAwareLocker guard = lock();
    std::vector<GLShaderEffect*> out;
    for (GLShaderEffectId id : ids)
        if (m_effects.contains(id))
            out.push_back(m_effects.at(id));
    return out;
}

bool GLShaderEffectManager::hasShaderEffect(GLShaderEffectId id)
{
    ThreadAwareLocker guard = lock();
    return m_effects.contains(id);
}

// For callers that already hold the lock or run on the thread that edits the effects.
GLShaderEffect* GLShaderEffectManager::shaderEffectUnlocked(GLShaderEffectId id)
{
    return m_effects.at(id);
}

size_t GLShaderEffectManager::count()
{
    ThreadAwareLocker guard = lock();
    return m_effects.size();
}

QString GLShaderEffectManager::vertexShaderPathFor(const QString& fragmentPath)
{
    // Only the file name's extension changes, never a folder's name.
    const int slash = fragmentPath.lastIndexOf(QLatin1Char('/'));
    const int dot = fragmentPath.lastIndexOf(QLatin1Char('.'));
    // For "a.b/blur" the dot (1) lies before the slash (3), so there is no extension and the
    // candidate is "a.b/blur.vert". "fx/blur.fs" gives "fx/blur.vs". The comparison is
    // case-sensitive: ".FS" counts as plain GLSL.
    const QString ext = dot > slash ? fragmentPath.mid(dot + 1) : QString();
    registerEffectResources();
    const QString vertexExt = ext == QLatin1String("fs") ? QStringLiteral("vs") : QStringLiteral("vert");
    const QString candidate = (dot > slash ? fragmentPath.left(dot) : fragmentPath) + QLatin1Char('.') + vertexExt;
    if (QFileInfo::exists(candidate))
        return candidate;
    // No vertex file beside the fragment shader: use the built-in stage of the matching kind.
    return QString::fromLatin1(ext == QLatin1String("fs") ? passthroughIsfVertexShaderPath : passthroughVertexShaderPath);
}

GLShaderEffect* GLShaderEffectManager::makeShaderEffect(const QString& fragmentPath)
{
    // Not registered: it gets no identifier, summary or GL set-up here, and the caller owns it.
    return new GLShaderEffect(fragmentPath, vertexShaderPathFor(fragmentPath));
}

GLShaderEffectId GLShaderEffectManager::createShaderEffect(const QString& fragmentPath, GLShaderEffectId requested)
{
    ThreadAwareLocker guard = lock();
    auto* effect = new GLShaderEffect(fragmentPath, vertexShaderPathFor(fragmentPath));
    // Without a context the effect waits, uncompiled, for the manager's initializeGL.
    if (m_context)
        effect->initializeGL(m_context, m_surface);
    GLShaderEffectId id = requested;
    // A requested identifier is honoured only when free. Asking for 7 while 7 is in use yields a
    // new one, so callers must go by the returned value.
    if (requested.isNull() || m_effects.contains(requested))
        id = m_effects.add(effect);
    else
        m_effects.insert(requested, effect);
    watchSwitchOff(id, effect);
    // Comes after initializeGL so that the first summary already tells whether the shader
    // compiled.
    publish(id);
    return id;
}

void GLShaderEffectManager::setSwitchedOffListener(SwitchedOffListener listener)
{
    std::lock_guard<std::mutex> guard(g_switchedOffMutex);
    g_switchedOffListener = std::move(listener);
}

void GLShaderEffectManager::watchSwitchOff(GLShaderEffectId id, GLShaderEffect* effect)
{
    effect->setSwitchedOffHook([this, id, effect] {
        // On the render thread, inside the effect's draw: the effect and its
        // manager are alive, and only this thread edits the effects.
        publish(id);
        // Captures the path by value and not the effect, which may be deleted before the GUI
        // thread gets to this.
        GLShaderEffect::postToGuiThread([id, path = effect->fragmentPath()] {
            SwitchedOffListener listener;
            {
                std::lock_guard<std::mutex> guard(g_switchedOffMutex);
                // Copied under the mutex and called outside it, so the listener may itself install
                // another listener without deadlocking.
                listener = g_switchedOffListener;
            }
            if (listener)
                listener(id, path);
        });
    });
}

void GLShaderEffectManager::deleteShaderEffect(GLShaderEffectId id)
{
    ThreadAwareLocker guard = lock();
    if (!m_effects.contains(id))
        return;
    {
        // Scoped so that readers of summaries aren't held up while GL is freed. A summary someone
        // already holds stays valid through its shared pointer.
        std::lock_guard<RankedMutex> summaries(m_summariesMutex);
        m_summaries.erase(id.value());
    }
    GLShaderEffect* effect = m_effects.remove(id);
    if (m_context)
        effect->releaseGL();
    delete effect;
}

void GLShaderEffectManager::reloadShaderEffect(GLShaderEffectId id, const QString& fragmentPath,
                                               const QString& vertexPath)
{
    ThreadAwareLocker guard = lock();
    if (m_effects.contains(id)) {
        GLShaderEffect* effect = m_effects.at(id);
        effect->reload(fragmentPath, vertexPath);
        // Published before the signal, so a slot that reads the summary finds the new program's
        // state.
        publish(id);
        emit effect->reloaded();
    }
}

std::shared_ptr<const ShaderEffectSummary> GLShaderEffectManager::summary(GLShaderEffectId id) const
{
    // Takes only the summaries' mutex, so a reader never waits for a compile running under the
    // manager's lock. An unknown identifier gives null.
    std::lock_guard<RankedMutex> guard(m_summariesMutex);
    auto it = m_summaries.find(id.value());
    return it == m_summaries.end() ? nullptr : it->second;
}

void GLShaderEffectManager::publish(GLShaderEffectId id)
{
    GLShaderEffect* effect = m_effects.at(id);
    // Filled completely before the summaries' mutex is taken, then swapped in. Readers see either
    // the old or the new summary, never a half-written one.
    auto made = std::make_shared<ShaderEffectSummary>();
    made->fragmentPath = effect->fragmentPath();
    made->compiled = effect->isSuccessfullyCompiled();
    made->fragmentMissing = effect->isFragmentMissing();
    made->vertexMissing = effect->isVertexMissing();
    made->isf = effect->isIsf();
    made->errorMessage = effect->errorMessage();
    made->switchedOff = effect->isSwitchedOff();
    if (made->isf && effect->isfParser()->isValid()) {
        made->credits = QString::fromStdString(effect->isfParser()->credits());
        made->description = QString::fromStdString(effect->isfParser()->description());
    }
    // Inputs are listed only for a compiled effect; otherwise the list stays empty.
    if (made->isf && made->compiled) {
        for (const ISFInput& input : effect->isfParser()->inputs())
            made->inputs.push_back({input, effect->clients().client(input.name)});
    }
    std::lock_guard<RankedMutex> guard(m_summariesMutex);
    m_summaries[id.value()] = std::move(made);
}

void GLShaderEffectManager::publishAll()
{
    for (GLShaderEffectId id : m_effects.ids())
        publish(id);
}

void GLShaderEffectManager::setShaderEffectActivated(GLShaderEffectId id, bool activated)
{
    ThreadAwareLocker guard = lock();
    if (!m_effects.contains(id))
        return;
    GLShaderEffect* effect = m_effects.at(id);
    const bool wasOff = effect->isSwitchedOff();
    effect->setActivated(activated);
    // The summary holds the switched-off state but not the activated flag, so only a change of the
    // former needs publishing.
    if (wasOff != effect->isSwitchedOff())
        publish(id);
}

void GLShaderEffectManager::setShaderEffectSize(GLShaderEffectId id, int width, int height)
{
    ThreadAwareLocker guard = lock();
    if (m_effects.contains(id))
        m_effects.at(id)->setRenderSize(static_cast<float>(width), static_cast<float>(height));
}

void GLShaderEffectManager::setShaderEffectsSize(const std::vector<GLShaderEffectId>& ids, int width, int height)
{
    // One lock for the whole list: no other holder of the lock sees some effects resized and
    // others not.
    ThreadAwareLocker guard = lock();
    for (GLShaderEffectId id : ids)
        if (m_effects.contains(id))
            m_effects.at(id)->setRenderSize(static_cast<float>(width), static_cast<float>(height));
}

void GLShaderEffectManager::setShaderEffectParameter(GLShaderEffectId id, const std::string& name,
                                                     const AnyValue& value)
{
    ThreadAwareLocker guard = lock();
    if (!m_effects.contains(id))
        return;
    RessourceClientsCollection& clients = m_effects.at(id)->clients();
    RessourceClient* client = clients.clientByNameOrLabel(name);
    if (!client)
        return;
    try {
        // Throws when the value's type doesn't fit the parameter; that is reported below instead
        // of unwinding into the caller.
        client->setValue(value);
    } catch (const std::bad_any_cast&) {
        ov_verify(false, OV_CHECK_MSG("src/core/glshadereffectmanager",
                                      QString::fromStdString("Wrong value type for parameter " + name)));
    }
}

void GLShaderEffectManager::bindShaderEffectParameterToRessource(
    GLShaderEffectId id, const std::string& name, RessourceID ressource,
    const std::function<void(RessourceID, RessourceClient*)>& binder)
{
    ThreadAwareLocker guard = lock();
    if (!m_effects.contains(id))
        return;
    // The binder runs with the lock held, so the client can't be deleted under it. An unknown name
    // does nothing.
    if (RessourceClient* client = m_effects.at(id)->clients().clientByNameOrLabel(name))
        if (binder)
            binder(ressource, client);
}

void GLShaderEffectManager::initializeGL(QOpenGLContext* context, QSurface* surface)
{
    // Later calls are ignored, even with another context, until releaseGL has cleared this one.
    if (m_context)
        return;
    m_context = context;
    m_surface = surface;
    ThreadAwareLocker guard = lock();
    for (GLShaderEffect* effect : m_effects)
        effect->initializeGL(context, surface);
    // All summaries are renewed before the first signal, so a slot may look up any effect and not
    // just the sender.
    publishAll();
    // The effects made before the context now know whether they compile.
    for (GLShaderEffect* effect : m_effects)
        emit effect->reloaded();
}

void GLShaderEffectManager::releaseGL()
{
    if (!m_context)
        return;
    ThreadAwareLocker guard = lock();
    for (GLShaderEffect* effect : m_effects)
        effect->releaseGL();
    // Their clients are gone.
    publishAll();
    // Cleared last; this makes a second release return at once and allows a new initializeGL.
    m_context = nullptr;
    m_surface = nullptr;
}

void GLShaderEffectManager::setRenderingResolution(int width, int height)
{
    // Without a context no passes are rebuilt here; the size is just kept for when they are
    // created.
    if (!m_context || !m_surface) {
        g_multipass.resolution = QSize(width, height);
        return;
    }
    ThreadAwareLocker guard = lock();
    GLContextGuard scope(m_context, m_surface, GLContextGuard::OnFailure::Fatal, "src/core/glshadereffectmanager", __LINE__);
    QOpenGLFunctions_3_3_Core* f = GLShaderEffect::functions(m_context);
    // Every effect releases before any creates again. Had one kept the old buffer, the first
    // acquire at the new size would find no match for it and fail the overwrite checks.
    for (GLShaderEffect* effect : m_effects)
        effect->releasePasses(f);
    ov_verify(g_multipass.fbo == 0 && g_multipass.texture == 0,
              OV_CHECK_MSG("src/core/glshadereffectmanager",
                           QStringLiteral("Video memory leak : multipass buffers should have been freed since all "
                                          "clients released their usage!")));
    g_multipass.resolution = QSize(width, height);
    for (GLShaderEffect* effect : m_effects)
        effect->createPasses(f);
}

QSize GLShaderEffectManager::multipassResolution()
{
    return g_multipass.resolution;
}

unsigned GLShaderEffectManager::multipassFBO()
{
    return g_multipass.fbo;
}

int GLShaderEffectManager::multipassUsers()
{
    return g_multipass.users;
}

unsigned GLShaderEffectManager::multipassNonPersistentTexture()
{
    return g_multipass.texture;
}

void GLShaderEffectManager::acquireMultipassFBO(QOpenGLFunctions_3_3_Core* f)
{
    const QSize size = g_multipass.resolution;
    // With pool entries 3, 5 and 8 and 5 shared, 3 and 8 are excluded, so the pool can only hand
    // out 5 again. The first user excludes nothing and may get any matching entry.
    std::vector<std::uint32_t> excluded;
    if (g_multipass.fbo) {
        // Only the shared entry: the pool may hold others of the same size.
        for (const PooledFramebuffer& e : GLNonPersistentFramebuffersPool::entries())
            if (e.framebuffer != g_multipass.fbo)
                excluded.push_back(e.framebuffer);
    }
    PooledFramebuffer entry;
    if (GLNonPersistentFramebuffersPool::acquire(size.width(), size.height(), false, GL_RGBA, GL_UNSIGNED_BYTE,
                                                 excluded, entry)) {
        g_multipass.fbo = entry.framebuffer;
        g_multipass.texture = entry.texture;
        ++g_multipass.users;
        return;
    }
    // Reached when the pool has no match. There must be no shared buffer at this point, as its
    // names would be overwritten while effects still use them.
    entry = GLNonPersistentFramebuffersPool::create(size.width(), size.height(), false, GL_RGBA, GL_UNSIGNED_BYTE, f);
    ov_verify(g_multipass.fbo == 0, OV_CHECK_MSG("src/core/glshadereffectmanager",
                                                 QStringLiteral("Should not have a multipassFBO, about to overwrite")));
    ov_verify(g_multipass.texture == 0,
              OV_CHECK_MSG("src/core/glshadereffectmanager",
                           QStringLiteral("Should not have a multipassNonPersistentTexture, about to overwrite")));
    g_multipass.fbo = entry.framebuffer;
    g_multipass.texture = entry.texture;
    ++g_multipass.users;
}

void GLShaderEffectManager::releaseMultipassFBO(QOpenGLFunctions_3_3_Core* f)
{
    // A release without a matching acquire does nothing, so the count can't go below zero.
    if (g_multipass.users <= 0 || !g_multipass.fbo)
        return;
    // Lowered before the test below: going from 2 to 1 keeps the buffer shared, from 1 to 0
    // forgets it.
    --g_multipass.users;
    // Other users of the pool may keep the entry; once no effect holds it,
    // it is no longer the shared multipass buffer.
    if (GLNonPersistentFramebuffersPool::release(g_multipass.fbo, f) || g_multipass.users == 0) {
        g_multipass.fbo = 0;
        g_multipass.texture = 0;
        g_multipass.users = 0;
    }
}

} // namespace OV2
