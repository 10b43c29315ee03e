/*
 * Runs a shader effect that lives in the effect manager and draws it into a texture, once per
 * render call while the media is displayed. The media holds only the effect's id and looks the
 * effect up for each use, after checking through a weak token that the manager still exists. The
 * render thread copies the effect's path, validity and ISF texts into m_info, and the getters read
 * those copies under a mutex. In a playlist the drawing size comes from the playlist, and each new
 * picture is reported to it as well as to the media's own clients.
 */
#include "src/media/shadermedia.h"
#include "src/media/mediablueprint.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glrenderer.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/texturecreation.h"
#include "src/core/base/ovcheck.h"
#include "src/media/playlistmedia.h"

#include <QFileInfo>
#include <QOpenGLFunctions_3_3_Core>

namespace OV2 {

namespace {
constexpr int maxShaderSide = 16384;
}

ShaderMedia::ShaderMedia(const std::string& path, GLShaderEffectId requested, GLShaderEffectManager* effects,
                         GLRenderer* renderer)
    : m_effects(effects)
    , m_renderer(renderer)
    , m_path(QString::fromStdString(path))
{
    // Without a manager the id stays null and the token empty. effects() and effect() then return
    // null, and the other methods take their path without an effect.
    if (ov_verify(m_effects != nullptr, OV_CHECK_MSG("src/media/shadermedia",
                                                     QStringLiteral("No shader effects for shader media \"%1\"")
                                                         .arg(m_path)))) {
        m_effectsAlive = m_effects->aliveToken();
        m_shaderEffectId = m_effects->createShaderEffect(m_path, requested);
    }
    // Fills the copies now, so the name and path can be read before the first frame.
    refreshInfo();
}

GLShaderEffectManager* ShaderMedia::effects() const
{
    // An expired token means the raw pointer may dangle. The other methods therefore reach the
    // manager through here instead of using m_effects directly.
    return m_effectsAlive.expired() ? nullptr : m_effects;
}

ShaderMedia::~ShaderMedia()
{
    // The manager owns the effect, so it is deleted there, and only if the manager is still alive.
    if (GLShaderEffectManager* manager = effects(); manager && !m_shaderEffectId.isNull())
        manager->deleteShaderEffect(m_shaderEffectId);
    m_shaderEffectId = GLShaderEffectId();
    disconnect(this, nullptr, nullptr, nullptr);
    freeGL();
}

GLShaderEffect* ShaderMedia::effect() const
{
    GLShaderEffectManager* manager = effects();
    // The id may outlive its effect, so the manager is asked first. Callers fetch the pointer anew
    // for each use instead of storing it.
    if (!manager || m_shaderEffectId.isNull() || !manager->hasShaderEffect(m_shaderEffectId))
        return nullptr;
    return manager->shaderEffectUnlocked(m_shaderEffectId);
}

void ShaderMedia::setEffectSize(int width, int height)
{
    if (GLShaderEffectManager* manager = effects(); manager && !m_shaderEffectId.isNull())
        manager->setShaderEffectSize(m_shaderEffectId, width, height);
}

void ShaderMedia::fillBlueprint(MediaBlueprint& bp) const
{
    TimedMedia::fillBlueprint(bp);
    bp.filePath = filePath();
    bp.resolution = size();
    bp.shaderID = int(m_shaderEffectId.value());
}

void ShaderMedia::setSize(QSize size)
{
    // Each side must be from 1 to 16384; any other size is reported and leaves the media
    // unchanged.
    if (!ov_verify(size.width() > 0 && size.height() > 0 && size.width() <= maxShaderSide &&
                       size.height() <= maxShaderSide,
                   OV_CHECK_MSG("src/media/shadermedia",
                                QStringLiteral("Invalid shader size %1 x %2").arg(size.width()).arg(size.height()))))
        return;
    setWidth(size.width());
    setHeight(size.height());
    // In a playlist the effect follows the playlist's size, set in updateSurfaceSize. The size
    // given here is then only recorded as the media's own.
    if (!isInPlaylist())
        setEffectSize(size.width(), size.height());
    // initDisplay allocates only when there is no texture, so the old one has to go first.
    releaseDisplay();
    initDisplay();
    setDisplayInitialized(true);
    // Sent last, so receivers read the new size; a playlist recomputes its own from it.
    emit mediaSizeChanged(mediaId());
}

void ShaderMedia::refreshInfo()
{
    const GLShaderEffect* e = effect();
    const QString path = e ? e->fragmentPath() : m_path;
    const bool valid = e && e->isSuccessfullyCompiled();
    // Read without the lock: only this thread writes the copies.
    if (path == m_info.path && valid == m_info.valid && !m_info.path.isNull())
        return;
    // Built outside the lock and moved in as a whole, so readers wait only for the move and never
    // see a half-filled record. For plain GLSL the credit, description and inputs stay empty.
    Info info;
    info.path = path;
    info.valid = valid;
    if (e && e->isIsf() && e->isfParser()) {
        info.credit = QString::fromStdString(e->isfParser()->credits());
        info.description = QString::fromStdString(e->isfParser()->description());
        info.inputs = e->isfParser()->inputs();
    }
    std::lock_guard<std::mutex> guard(m_infoMutex);
    m_info = std::move(info);
}

QString ShaderMedia::filePath() const
{
    std::lock_guard<std::mutex> guard(m_infoMutex);
    return m_info.path;
}

QString ShaderMedia::displayName() const
{
    return QFileInfo(filePath()).fileName();
}

QString ShaderMedia::fileBaseName() const
{
    // Drops only the last suffix: "plasma.v2.fs" gives "plasma.v2", while displayName keeps the
    // whole file name.
    return QFileInfo(filePath()).completeBaseName();
}

QString ShaderMedia::isfCredit() const
{
    std::lock_guard<std::mutex> guard(m_infoMutex);
    return m_info.credit;
}

QString ShaderMedia::isfDescription() const
{
    std::lock_guard<std::mutex> guard(m_infoMutex);
    return m_info.description;
}

std::vector<ISFInput> ShaderMedia::isfInputs() const
{
    std::lock_guard<std::mutex> guard(m_infoMutex);
    return m_info.inputs;
}

bool ShaderMedia::isShaderValid() const
{
    // The effects' owner may be gone before the next refresh.
    if (m_effectsAlive.expired())
        return false;
    std::lock_guard<std::mutex> guard(m_infoMutex);
    return m_info.valid;
}

RessourceClientsCollection* ShaderMedia::uniformClients() const
{
    GLShaderEffect* e = effect();
    // Points into the effect, so it must not be kept beyond the effect's life.
    return e ? &e->clients() : nullptr;
}

void ShaderMedia::showShaderError() const
{
    if (const GLShaderEffect* e = effect())
        GLShaderEffect::showShaderErrorDialog(*e);
}

void ShaderMedia::play()
{
    publishTexture(m_textureId);
    TimedMedia::play();
}

void ShaderMedia::initDisplay()
{
    // A framebuffer and texture that belong to someone else are left alone, and a second call
    // keeps what is already allocated.
    if (ownsFboAndTexture() && m_textureId == 0 && isGLInitialized())
        allocateFboAndTexture(&m_fboId, &m_textureId, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

void ShaderMedia::releaseDisplay()
{
    if (ownsFboAndTexture() && isGLInitialized()) {
        GLContextGuard guard(glContext(), glSurface(), GLContextGuard::OnFailure::Fatal, "src/media/shadermedia",
                             __LINE__);
        deallocateFboAndTexture(&m_fboId, &m_textureId, guard.functions());
    }
    if (isInPlaylist())
        notifyPlaylistTextureUpdated();
}

void ShaderMedia::onIdAssigned()
{
    // Loaded as soon as it has an id, even if the shader did not build; validity is reported
    // separately.
    setLoaded(mediaId());
}

void ShaderMedia::onInitGL(QOpenGLFunctions_3_3_Core*)
{
    if (GLShaderEffect* e = effect()) {
        // effects() cannot be null here, since effect() has just found the effect through it. The
        // flip is set under the manager's lock.
        ThreadAwareLocker guard = effects()->lock();
        e->setVerticalFlip(true);
    }
    if (!isInPlaylist())
        setEffectSize(width(), height());
    // Must precede the check below, which reads the copied validity and not the effect itself.
    refreshInfo();
    // Reported once here; the sources panel shows the compiler's message.
    ov_verify(isShaderValid(), OV_CHECK_MSG("src/media/shadermedia",
                                            QStringLiteral("Shader media could not build \"%1\"").arg(m_path)));
}

void ShaderMedia::updateSurfaceSize()
{
    if (isInPlaylist())
        setEffectSize(playlist()->width(), playlist()->height());
}

void ShaderMedia::render()
{
    // Runs before the early returns, so a shader that is not displayed still has its path and
    // validity kept up to date.
    refreshInfo();
    if (!isDisplaying() || isStoppedAtEnd() || isPausedAtEnd())
        return;
    if (isInPlaylist() && !playlist()->isDisplaying())
        return;
    if (m_fboId == 0 || m_textureId == 0 || !isGLInitialized())
        return;
    if (!m_renderer || !effects()) {
        // The flag limits this report to one per media; otherwise it would repeat every frame.
        if (!m_reportedNoRenderer)
            ov_verify(false, OV_CHECK_MSG("src/media/shadermedia", QStringLiteral("No renderer to draw shader media")));
        m_reportedNoRenderer = true;
        return;
    }
    bool drawn = false;
    {
        GLContextGuard guard(glContext(), glSurface(), GLContextGuard::OnFailure::Fatal, "src/media/shadermedia",
                             __LINE__);
        // A member draws at the playlist's size: an 800 x 600 shader in a 1920 x 1080 playlist is
        // drawn at 1920 x 1080.
        const int w = isInPlaylist() ? playlist()->width() : width();
        const int h = isInPlaylist() ? playlist()->height() : height();
        drawn = m_renderer->renderEffectToTexture(m_shaderEffectId.value(), m_fboId, m_textureId, w, h,
                                                  guard.functions());
    }
    // A shader switched off for its time draws nothing more: its players
    // keep the last picture it drew.
    if (!drawn) {
        // The attempt itself may have changed the effect's state, so the copies are refreshed
        // without waiting for the next frame.
        refreshInfo();
        return;
    }
    ++m_renders;
    // Sent after the guard's scope has closed, so receivers do not run inside it.
    notifyTextureUpdated();
    if (isInPlaylist())
        notifyPlaylistTextureUpdated();
}

void ShaderMedia::requestPreview(PreviewCallback callback)
{
    const int w = isInPlaylist() ? playlist()->width() : width();
    const int h = isInPlaylist() ? playlist()->height() : height();
    // Without a callback, GL, a renderer, an effect or a usable size, the base class answers
    // instead.
    if (!callback || !isGLInitialized() || !m_renderer || !effects() || m_shaderEffectId.isNull() || w <= 0
        || h <= 0) {
        TimedMedia::requestPreview(std::move(callback));
        return;
    }
    QImage image;
    {
        GLContextGuard guard(glContext(), glSurface(), GLContextGuard::OnFailure::Fatal, "src/media/shadermedia",
                             __LINE__);
        QOpenGLFunctions_3_3_Core* f = guard.functions();
        GLuint texture = 0;
        GLuint fbo = 0;
        TextureDescription description;
        description.width = w;
        description.height = h;
        description.mipmaps = true;
        createTexture(texture, description, f);
        if (texture != 0) {
            GLRenderFramebuffer::createFramebuffer(f, fbo, texture, 0, false);
            // If the effect then draws nothing, the preview is transparent and not whatever the
            // new texture's memory held.
            GLRenderFramebuffer::clearToTransparent(f, fbo);
            m_renderer->renderEffectToTexture(m_shaderEffectId.value(), fbo, texture, w, h, f);
            // Read back before the temporary texture and framebuffer are deleted. If no texture
            // could be created, the image stays null and the base class answers below.
            image = GLRenderer::textureToImage(texture, f);
            f->glDeleteFramebuffers(1, &fbo);
            f->glDeleteTextures(1, &texture);
        }
    }
    if (image.isNull()) {
        TimedMedia::requestPreview(std::move(callback));
        return;
    }
    // Called before this method returns, but outside the GL guard.
    callback(std::move(image));
}

} // namespace OV2
