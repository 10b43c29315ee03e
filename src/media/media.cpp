/*
 * Keeps the state common to all media: loading, GL setup, display, the end of playback and the
 * texture shown to clients. Display needs a loaded media, so starts asked for earlier are queued
 * and run by setLoaded. startDisplay and endDisplay drive the virtual initDisplay, play and pause,
 * while onMediaReachedEnd records how playback ended and resetPlayback clears that. Textures go
 * out through publishTexture, which publishes none while the media is stopped at its end; in a
 * playlist, the member on show also passes its texture to the playlist.
 */
#include "src/media/media.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glrenderer.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/base/ovcheck.h"
#include "src/core/texturecreation.h"
#include "src/media/mediablueprint.h"
#include "src/media/playlistmedia.h"
#include "src/media/videomedia.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

namespace OV2 {

#define MEDIA_CHECK(text) OV_CHECK_MSG("src/media/media", QStringLiteral(text))

void Media::registerMetaTypes()
{
    // The static's initialiser runs once however many media are built. Registration lets queued
    // signals carry these types between threads.
    static const bool registered = [] {
        qRegisterMetaType<MediaID>("OV2::MediaID");
        qRegisterMetaType<MediaLoopMode>("OV2::MediaLoopMode");
        qRegisterMetaType<VideoPlaybackDirection>("OV2::VideoPlaybackDirection");
        return true;
    }();
    Q_UNUSED(registered);
}

Media::Media()
{
    registerMetaTypes();
    // Emitted on this thread the end is handled at once; from a player's
    // thread it is queued to the render thread.
    connect(this, &Media::mediaReachedEnd, this, &Media::onMediaReachedEnd);
}

Media::~Media() = default;

void Media::fillBlueprint(MediaBlueprint& bp) const
{
    bp.loopMode = int(m_loopMode);
}

// PauseAtEnd falls to the default and is refused here, although handleReachedEnd knows the mode.
bool Media::supportsLoopMode(MediaLoopMode mode) const
{
    switch (mode) {
    case MediaLoopMode::Loop:
    case MediaLoopMode::StopAtEnd:
        return true;
    case MediaLoopMode::FollowNext:
        return m_inPlaylist;
    default:
        return false;
    }
}

std::int64_t Media::remainingMs() const
{
    // Not clamped: a duration of 5000 with a position of 5200 gives -200.
    return std::int64_t(durationMs()) - positionMs();
}

void Media::publishNoTexture()
{
    // Inside a playlist the clearing is left to the playlist, and this media's own published value
    // stays as it was.
    if (m_inPlaylist && m_playlist) {
        m_playlist->publishNoTexture();
        return;
    }
    m_publishedTexture = 0;
    pushValue(AnyValue(std::uint32_t(0)));
}

void Media::setSize(QSize)
{
}

void Media::requestPreview(PreviewCallback callback)
{
    if (!ov_verify(bool(callback), MEDIA_CHECK("Preview requested without a callback")))
        return;
    QImage image;
    // Before initGL there is no context to read the texture with, so the blank picture is used.
    if (m_glInitialized) {
        GLContextGuard guard(m_glContext, m_glSurface, GLContextGuard::OnFailure::Fatal, "src/media/media", __LINE__);
        if (QOpenGLFunctions_3_3_Core* f = guard.functions())
            image = GLRenderer::textureToImage(textureId(), f);
    }
    if (image.isNull()) {
        // Nothing shown yet: a blank picture rather than none.
        image = QImage(100, 100, QImage::Format_RGBA8888);
        image.fill(Qt::transparent);
    }
    callback(std::move(image));
}

void Media::applyLoopMode(MediaLoopMode)
{
}

bool Media::handleReachedEnd()
{
    switch (m_loopMode) {
    case MediaLoopMode::Loop:
        return true;
    case MediaLoopMode::StopAtEnd:
        pause();
        // A media that draws into a framebuffer it does not own, outside a playlist, is paused
        // without being blanked here.
        if (m_ownsFboAndTexture || m_inPlaylist)
            publishNoTexture();
        return true;
    case MediaLoopMode::PauseAtEnd:
        return true;
    case MediaLoopMode::FollowNext:
        // A playlist moves on by itself.
        if (!m_inPlaylist)
            pause();
        return true;
    }
    return false;
}

void Media::onIdAssigned()
{
}

void Media::onInitGL(QOpenGLFunctions_3_3_Core*)
{
}

void Media::onFreeGL(QOpenGLFunctions_3_3_Core*)
{
}

void Media::updateSurfaceSize()
{
}

Media::OptionalLock Media::lockFramebuffer()
{
    return {};
}

Media::OptionalLock Media::lockDisplay()
{
    return {};
}

Media::OptionalLock Media::lockPlaylist()
{
    return {};
}

void Media::setContinueAtEnd(bool)
{
}

AnyValue Media::value() const
{
    return AnyValue(std::uint32_t(textureId()));
}

void Media::initGL(QOpenGLContext* context, QSurface* surface)
{
    // A repeated call is ignored, even with another context; freeGL must come first to change it.
    if (m_glInitialized)
        return;
    m_glContext = context;
    m_glSurface = surface;
    {
        GLContextGuard guard(context, surface, GLContextGuard::OnFailure::Fatal, "src/media/media", __LINE__);
        onInitGL(guard.functions());
    }
    // Set after onInitGL, so code run from that hook still finds the media uninitialised.
    m_glInitialized = true;
}

void Media::freeGL()
{
    // Runs even when GL was never initialised, and before the guard below makes the context
    // current.
    releaseDisplay();
    if (!m_glInitialized)
        return;
    {
        GLContextGuard guard(m_glContext, m_glSurface, GLContextGuard::OnFailure::Fatal, "src/media/media", __LINE__);
        // A media freed while on show ends its display as endDisplay would, so listeners still get
        // endedDisplay. The context is current during pause.
        if (m_displaying) {
            {
                OptionalLock l = lockDisplay();
                m_displaying = false;
            }
            pause();
            m_displayInitialized = false;
            emit endedDisplay();
        }
        onFreeGL(guard.functions());
    }
    m_glContext = nullptr;
    m_glSurface = nullptr;
    m_glInitialized = false;
}

void Media::setLoaded(MediaID id)
{
    ov_assert(!id.isNull(), MEDIA_CHECK("ID should not be null !"));
    // The actions run outside the lock (a display start publishes a texture
    // to the ressource's clients); they may queue further actions: run until
    // none is left.
    for (;;) {
        std::vector<std::function<void()>> pending;
        {
            ThreadAwareLocker guard(m_lock);
            m_loaded = true;
            // Swapping empties the shared queue under the lock, so actions queued while this batch
            // runs land in the next round.
            pending.swap(m_pendingUntilLoaded);
        }
        if (pending.empty())
            break;
        for (auto& action : pending)
            action();
    }
    // Emitted after the queued actions, so a display start that was waiting has already run when
    // listeners hear of the load.
    emit mediaLoaded(id);
}

void Media::startDisplayWhenLoaded()
{
    if (m_loaded)
        startDisplay();
    else
        m_pendingUntilLoaded.push_back([this] { startDisplay(); });
}

void Media::startDisplay()
{
    ov_assert(m_loaded, MEDIA_CHECK("Cannot start display : media is not loaded yet"));
    // initDisplay runs while m_displaying is still false; code it calls cannot take the media for
    // one on show.
    if (!m_displayInitialized) {
        initDisplay();
        m_displayInitialized = true;
    }
    if (m_displaying)
        return;
    {
        OptionalLock l = lockDisplay();
        m_displaying = true;
    }
    // An ended media shows again without playing until it is reset.
    if (!m_stoppedAtEnd && !m_pausedAtEnd) {
        play();
        emit startedDisplay();
    }
}

void Media::endDisplay()
{
    if (!m_displaying)
        return;
    {
        OptionalLock l = lockDisplay();
        m_displaying = false;
    }
    // The display is not released here. Clearing the flag below makes the next startDisplay call
    // initDisplay again, which is where a paused GIF rewinds.
    pause();
    m_displayInitialized = false;
    emit endedDisplay();
}

bool Media::setLoopMode(MediaLoopMode mode)
{
    if (!supportsLoopMode(mode))
        return false;
    // The result tells whether the mode changed, not whether it was accepted: setting StopAtEnd
    // twice returns false the second time, yet still restarts a media that had ended.
    const bool changed = mode != m_loopMode;
    m_loopMode = mode;
    if (m_stoppedAtEnd || m_pausedAtEnd)
        resetPlayback();
    applyLoopMode(mode);
    return changed;
}

void Media::resetPlayback()
{
    // Cleared before publishing, since publishTexture would send no texture while m_stoppedAtEnd
    // is set.
    m_stoppedAtEnd = false;
    m_pausedAtEnd = false;
    publishTexture(textureId());
    if (m_inPlaylist)
        setPlaylistTexture(textureId());
    if (m_displaying)
        play();
    restart();
}

void Media::publishTexture(GLuint texture)
{
    if (m_stoppedAtEnd) {
        publishNoTexture();
        return;
    }
    m_publishedTexture = texture;
    pushValue(AnyValue(std::uint32_t(texture)));
}

void Media::notifyTextureUpdated()
{
    notifyClients();
}

void Media::allocateFboAndTexture(GLuint* fbo, GLuint* texture, GLenum format, GLenum type, const void* data)
{
    GLContextGuard guard(m_glContext, m_glSurface, GLContextGuard::OnFailure::Fatal, "src/media/media", __LINE__);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    OptionalLock l = lockFramebuffer();
    // Needs m_ownsFboAndTexture, which the call asserts. Clients are sent 0 if there was something
    // to delete, then the new texture at the end.
    deallocateFboAndTexture(fbo, texture, f);
    TextureDescription description;
    description.width = m_width;
    description.height = m_height;
    description.internalFormat = GL_RGBA8;
    description.format = format;
    description.type = type;
    description.data = data;
    description.mipmaps = true;
    description.linear = true;
    createTexture(*texture, description, f);
    if (*texture != 0) {
        GLRenderFramebuffer::createFramebuffer(f, *fbo, *texture, 0, false);
        // A new texture holds whatever the driver left: start transparent.
        if (!data)
            GLRenderFramebuffer::clearToTransparent(f, *fbo);
    }
    publishTexture(*texture);
}

void Media::deallocateFboAndTexture(GLuint* fbo, GLuint* texture, QOpenGLFunctions_3_3_Core* f)
{
    ov_assert(m_ownsFboAndTexture, MEDIA_CHECK("Cannot deallocateFboAndTexture : does not own either"));
    if (*texture == 0 && *fbo == 0)
        return;
    if (f) {
        if (*texture != 0)
            f->glDeleteTextures(1, texture);
        if (*fbo != 0)
            f->glDeleteFramebuffers(1, fbo);
    }
    *texture = 0;
    *fbo = 0;
    publishTexture(0);
    // A member that is not on show must not blank the playlist's picture.
    if (m_inPlaylist && m_playlist && m_playlist->currentMemberId() == m_mediaId)
        m_playlist->onMemberTextureChanged(0);
}

void Media::setFboAndTexture(GLuint fbo, GLuint texture)
{
    OptionalLock l = lockFramebuffer();
    if (m_ownsFboAndTexture && m_glInitialized) {
        GLContextGuard guard(m_glContext, m_glSurface, GLContextGuard::OnFailure::Fatal, "src/media/media", __LINE__);
        // Copies, because deallocateFboAndTexture zeroes what it is given; the setters below then
        // store the new names.
        GLuint oldFbo = fboId();
        GLuint oldTexture = textureId();
        deallocateFboAndTexture(&oldFbo, &oldTexture, guard.functions());
    }
    setFboId(fbo);
    setTextureId(texture);
    publishTexture(textureId());
    // Dropped last: the deallocation above asserts ownership. From here on the framebuffer and
    // texture belong to someone else and are not deleted by this media.
    m_ownsFboAndTexture = false;
}

void Media::updateFboAndTextureFromPlaylist()
{
    ov_assert(m_inPlaylist, MEDIA_CHECK("Cannot updateFboAndTextureFromPlaylist because Media is not in playlist"));
    if (!supportsExternalFramebuffer())
        return;
    setFboAndTexture(m_playlist->fboId(), m_playlist->ownTexture());
    updateSurfaceSize();
    if (m_displayInitialized) {
        // A display set up on the former framebuffer is released and built again on the
        // playlist's; playing resumes only if the media is on show.
        releaseDisplay();
        initDisplay();
        m_displayInitialized = true;
    }
    if (m_displaying)
        play();
}

void Media::setPlaylist(PlaylistMedia* playlist)
{
    // Stored before the flag, so on joining, whoever sees m_inPlaylist true finds the pointer set.
    m_playlist = playlist;
    {
        OptionalLock l = lockPlaylist();
        m_inPlaylist = playlist != nullptr;
    }
    if (playlist)
        updateFboAndTextureFromPlaylist();
}

PlaylistMedia* Media::playlist() const
{
    ov_assert(m_playlist != nullptr, MEDIA_CHECK("Should have a playlist"));
    return m_playlist;
}

void Media::setPlaylistTexture(GLuint texture)
{
    PlaylistMedia* p = playlist();
    // Only the member on show decides what the playlist shows.
    if (p->currentMemberId() == m_mediaId)
        p->onMemberTextureChanged(texture);
}

void Media::notifyPlaylistTextureUpdated()
{
    playlist()->notifyTextureUpdated();
}

bool Media::lock(ThreadAwareLocker& holder)
{
    // The holder keeps the lock after the return, whatever the result, so the loaded state cannot
    // change under setLoaded until the caller lets go.
    holder = ThreadAwareLocker(m_lock);
    return m_loaded;
}

void Media::onMediaReachedEnd()
{
    // The flags are set before handleReachedEnd, so a texture published while pausing is already
    // held back. Loop and FollowNext leave both flags alone.
    if (m_loopMode == MediaLoopMode::StopAtEnd) {
        m_stoppedAtEnd = true;
        m_pausedAtEnd = false;
    } else if (m_loopMode == MediaLoopMode::PauseAtEnd) {
        m_stoppedAtEnd = false;
        m_pausedAtEnd = true;
    }
    handleReachedEnd();
}

} // namespace OV2
