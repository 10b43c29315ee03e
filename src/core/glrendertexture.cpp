#include "src/core/glrendertexture.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/base/ovcheck.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QtDebug>

#include <algorithm>

namespace OV2 {

namespace {

// One handler shared by all render textures; atomic, so it can be installed while another thread
// is notifying.
std::atomic<GLRenderTexture::ProjectionChangedHandler> g_projectionHandler{nullptr};

// Returns null when no fence could be made, so callers must test the result before storing it as
// something to wait on.
GLsync placeFence(QOpenGLFunctions_3_3_Core* f)
{
    GLsync fence = f->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (!fence)
        qDebug() << "Could not create fence sync";
    else
        // Another context can only wait on a fence that reached the GPU queue.
        f->glFlush();
    return fence;
}

} // namespace

// The framebuffer, when given, must outlive this object: the destructor still calls it to detach.
GLRenderTexture::GLRenderTexture(GLRenderFramebuffer* framebuffer, LockRank rank, Creation creation)
    : m_wanted(creation == Creation::AtInitialize), m_onFirstUse(creation == Creation::OnFirstUse),
      m_framebuffer(framebuffer), m_mutex(rank)
{
    m_readFences.reserve(8);
    if (m_framebuffer)
        m_framebuffer->attachRenderTexture(this);
}

GLRenderTexture::~GLRenderTexture()
{
    // A reader on another context (the canvas's SceneTextureRead) holds this
    // texture by its lock alone, between its lock and unlock: wait for it to
    // end before anything goes.
    ThreadAwareLocker readsEnded(m_mutex);
    // Drops a lock still kept from lock(); readersEnded goes on holding the mutex until the body
    // ends, which is before the members are destroyed.
    m_heldLock.release();
    releaseGL();
    if (m_framebuffer)
        m_framebuffer->detachRenderTexture(this);
    m_scenes.clear();
    // Fences live in the share group; delete them when a context of it is current.
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (current && m_context && QOpenGLContext::areSharing(current, m_context)) {
        auto* f = current->versionFunctions<QOpenGLFunctions_3_3_Core>();
        if (f) {
            if (m_writeFence)
                f->glDeleteSync(m_writeFence);
            for (const ReadFence& r : m_readFences)
                f->glDeleteSync(r.fence);
        }
    }
}

AnyValue GLRenderTexture::value() const
{
    return AnyValue(std::uint32_t(m_mainTexture.load()));
}

void GLRenderTexture::initializeGL(QOpenGLContext* context, QSurface* surface)
{
    // A second call changes nothing while a texture exists, not even the stored context; releaseGL
    // has to come first.
    if (m_hasTexture)
        return;
    m_context = context;
    m_surface = surface;
    // Context and surface are stored before this exit because a later prepareTexture refuses to
    // work without a context.
    if (!m_wanted)
        return;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal,
                         QStringLiteral("src/core/glrendertexture"));
    if (!guard.ok())
        return;
    createMainTexture(guard.functions());
}

void GLRenderTexture::prepareTexture(QOpenGLFunctions_3_3_Core* f)
{
    // Set even when there is no context yet, so that a later initializeGL or reinitializeGL
    // creates the full-size texture by itself.
    m_wanted = true;
    if (!m_context || (m_hasTexture && !m_emptyPicture))
        return;
    if (!m_emptyPicture) {
        createMainTexture(f);
        return;
    }
    // The stand-in keeps its name, which readers already hold, and takes the
    // target's size; its pixels are unknown until the frame draws them.
    defineMainTexture(f, width(), height(), nullptr);
    m_emptyPicture = false;
    accountPicture(width(), height());
}

bool GLRenderTexture::holdEmptyPicture(QOpenGLFunctions_3_3_Core* f)
{
    if (!m_onFirstUse || !m_context || m_emptyPicture)
        return false;
    const std::uint32_t transparent = 0;
    const bool shrunk = m_hasTexture;
    if (shrunk) {
        defineMainTexture(f, 1, 1, &transparent);
    } else {
        createMainTexture(f, 1, 1, &transparent);
    }
    // Must be set before accountPicture, which picks its description from this flag.
    m_emptyPicture = true;
    accountPicture(1, 1);
    return shrunk;
}

// Runs in the middle of a caller's frame, so the 2D binding of the active texture unit is saved
// and put back. Null pixels allocate storage with undefined contents.
void GLRenderTexture::defineMainTexture(QOpenGLFunctions_3_3_Core* f, int width, int height, const void* pixels)
{
    GLint previous = 0;
    f->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    f->glBindTexture(GL_TEXTURE_2D, m_mainTexture);
    f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    f->glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}

void GLRenderTexture::createMainTexture(QOpenGLFunctions_3_3_Core* f)
{
    const int width = m_framebuffer ? m_framebuffer->width() : 0;
    const int height = m_framebuffer ? m_framebuffer->height() : 0;
    createMainTexture(f, width, height, nullptr);
    m_emptyPicture = false;
    accountPicture(width, height);
}

void GLRenderTexture::createMainTexture(QOpenGLFunctions_3_3_Core* f, int width, int height, const void* pixels)
{
    TextureDescription d;
    d.width = width;
    d.height = height;
    d.data = pixels;
    GLuint name = 0;
    createTexture(name, d, f);
    // Stored first so that setMainTexture recognises the name as its own: it then skips the swap
    // and only pushes the value to clients.
    m_mainTexture = name;
    setMainTexture(name);
    m_hasTexture = true;
}

void GLRenderTexture::accountPicture(int width, int height)
{
    if (!m_account)
        m_account.emplace(QStringLiteral("frame buffer"), QStringLiteral("scene render texture"));
    m_account->set(width, height, imageBytes(width, height),
                   m_emptyPicture ? QStringLiteral("a scene's picture while its frames draw nothing: 1 transparent "
                                                   "colour texture of 1 x 1")
                                  : QStringLiteral("a scene's picture: 1 colour texture (its frame buffer's scratch "
                                                   "images are the render target's)"));
}

void GLRenderTexture::releaseGL()
{
    if (!m_hasTexture)
        return;
    checkInvariant();
    QOpenGLFunctions_3_3_Core* f = m_context ? m_context->versionFunctions<QOpenGLFunctions_3_3_Core>() : nullptr;
    GLuint name = m_mainTexture;
    if (f && name)
        f->glDeleteTextures(1, &name);
    m_mainTexture = 0;
    m_hasTexture = false;
    m_emptyPicture = false;
    if (m_account)
        m_account->clear();
}

void GLRenderTexture::reinitializeGL()
{
    releaseGL();
    initializeGL(m_context, m_surface);
}

// The main texture must never also be one of the target's scratch textures, or the renderer would
// draw into the image that readers sample.
void GLRenderTexture::checkInvariant() const
{
    const GLuint main = m_mainTexture;
    const bool lost = m_framebuffer && main != 0 &&
                      (main == m_framebuffer->textureA() || main == m_framebuffer->textureB());
    ov_assert(!lost, OV_CHECK_MSG("src/core/glrendertexture", "Lost a texture somewhere"));
}

void GLRenderTexture::setContentBounds(const int* rect)
{
    m_contentBoundsKnown = rect != nullptr;
    // The bounds are tied to the name that is main at this moment, so they belong after the swap
    // that publishes the image. A reader can compare the name with the texture it samples.
    m_contentBoundsTexture = rect ? m_mainTexture.load() : 0;
    for (int i = 0; i < 4; ++i)
        m_contentBounds[i] = rect ? rect[i] : 0;
}

bool GLRenderTexture::contentBounds(GLuint& texture, int rect[4]) const
{
    // Both outputs are left untouched when nothing is known.
    if (!m_contentBoundsKnown)
        return false;
    texture = m_contentBoundsTexture;
    for (int i = 0; i < 4; ++i)
        rect[i] = m_contentBounds[i];
    return true;
}

// Accepts only the current main texture or one of the target's two scratch textures. With scratch
// textures 5 and 6 and main 7, passing 5 makes 5 the main texture and hands 7 to the target as
// scratch.
void GLRenderTexture::setMainTexture(GLuint texture)
{
    const bool known = texture == m_mainTexture ||
                       (m_framebuffer && (texture == m_framebuffer->textureA() || texture == m_framebuffer->textureB()));
    ov_assert(known, OV_CHECK_MSG("src/core/glrendertexture", "Tried to set external texture as main texture"));
    checkInvariant();
    GLuint main = m_mainTexture;
    if (m_framebuffer && texture != main)
        m_framebuffer->swapTexture(texture, main);
    m_mainTexture = main;
    checkInvariant();
    pushValue(AnyValue(std::uint32_t(main)));
}

// Announces a name to clients without making it the main texture; value() goes on returning the
// main one.
void GLRenderTexture::pushTexture(GLuint texture)
{
    pushValue(AnyValue(std::uint32_t(texture)));
}

void GLRenderTexture::markWritten(QOpenGLFunctions_3_3_Core* f)
{
    {
        ThreadAwareLocker guard(m_mutex);
        if (m_writeFence)
            f->glDeleteSync(m_writeFence);
        m_writeFence = placeFence(f);
    }
    // Counted after the fence is stored, so a reader that sees the new count finds that image's
    // fence, or a later one, when it locks.
    m_written.fetch_add(1, std::memory_order_acq_rel);
}

void GLRenderTexture::lock(QOpenGLFunctions_3_3_Core* f, bool waitForReaders)
{
    holdLock(f, waitForReaders, ThreadAwareLocker(m_mutex));
}

bool GLRenderTexture::tryLockForRead(QOpenGLFunctions_3_3_Core* f)
{
    ThreadAwareLocker guard(m_mutex, std::try_to_lock);
    if (!guard.holds())
        return false;
    // The guard already owns the mutex and is moved on, so there is no gap in which another thread
    // could take it.
    holdLock(f, false, std::move(guard));
    return true;
}

void GLRenderTexture::holdLock(QOpenGLFunctions_3_3_Core* f, bool waitForReaders, ThreadAwareLocker&& guard)
{
    if (waitForReaders) {
        // The GPU waits for every reader; once queued the waits are kept by
        // GL, so the fences can go and the next frame waits only on new reads.
        for (const ReadFence& r : m_readFences) {
            // Queues a wait on the GPU and does not block this thread.
            f->glWaitSync(r.fence, 0, GL_TIMEOUT_IGNORED);
            f->glDeleteSync(r.fence);
        }
        m_readFences.clear();
    } else if (m_writeFence) {
        // The write fence is kept, unlike the read fences above, because several readers may each
        // have to wait on it.
        f->glWaitSync(m_writeFence, 0, GL_TIMEOUT_IGNORED);
    }
    // When this thread already keeps the lock from an earlier call, the new guard simply ends with
    // the caller's scope.
    if (!m_heldLock.holds())
        m_heldLock = std::move(guard);
}

void GLRenderTexture::unlock(QOpenGLFunctions_3_3_Core* f, bool markRead)
{
    if (markRead) {
        // Taken while m_heldLock still owns the mutex, so this relies on the mutex admitting its
        // owning thread again.
        ThreadAwareLocker guard(m_mutex);
        QOpenGLContext* reader = QOpenGLContext::currentContext();
        GLsync fence = placeFence(f);
        auto it = std::find_if(m_readFences.begin(), m_readFences.end(),
                               [reader](const ReadFence& r) { return r.context == reader; });
        // A context's newer fence also covers its earlier reads, so it replaces the old one. If A
        // reads twice and B once between frames, two fences remain.
        if (it != m_readFences.end()) {
            f->glDeleteSync(it->fence);
            if (fence)
                it->fence = fence;
            else
                m_readFences.erase(it);
        } else if (fence) {
            m_readFences.push_back({reader, fence});
        }
    }
    m_heldLock.release();
}

int GLRenderTexture::pendingReadFences() const
{
    ThreadAwareLocker guard(m_mutex);
    return int(m_readFences.size());
}

GLuint GLRenderTexture::framebufferName() const
{
    return m_framebuffer ? m_framebuffer->framebuffer() : 0;
}

GLuint GLRenderTexture::multisampleFramebufferName() const
{
    return m_framebuffer ? m_framebuffer->multisampleFramebuffer() : 0;
}

int GLRenderTexture::width() const
{
    return m_framebuffer ? m_framebuffer->width() : 0;
}

int GLRenderTexture::height() const
{
    return m_framebuffer ? m_framebuffer->height() : 0;
}

const glm::mat4* GLRenderTexture::projection() const
{
    return m_framebuffer ? &m_framebuffer->projection() : nullptr;
}

void GLRenderTexture::scratchTextures(GLuint& a, GLuint& b) const
{
    a = m_framebuffer ? m_framebuffer->textureA() : 0;
    b = m_framebuffer ? m_framebuffer->textureB() : 0;
}

void GLRenderTexture::addScene(Scene* scene)
{
    m_scenes.push_back(scene);
}

// Removes one entry per call and ignores an unknown scene. addScene does not filter duplicates, so
// a scene added twice is notified twice and needs two removals.
void GLRenderTexture::removeScene(Scene* scene)
{
    const auto it = std::find(m_scenes.begin(), m_scenes.end(), scene);
    if (it != m_scenes.end())
        m_scenes.erase(it);
}

void GLRenderTexture::setProjectionChangedHandler(ProjectionChangedHandler handler)
{
    g_projectionHandler.store(handler);
}

void GLRenderTexture::notifyProjectionChanged()
{
    // Loaded once, so the pointer tested is the one called for every scene. The handler must not
    // add or remove scenes on this texture, as that would invalidate the loop.
    const ProjectionChangedHandler handler = g_projectionHandler.load();
    if (!handler || !m_framebuffer)
        return;
    for (Scene* scene : m_scenes)
        handler(scene, m_framebuffer->width(), m_framebuffer->height(), m_framebuffer->projection());
}

} // namespace OV2
