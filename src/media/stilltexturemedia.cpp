/*
 * Publishes the media's own texture when a play starts, and on release deletes it under a GL
 * context guard. The subclass creates the texture in m_texture, where 0 means none.
 */
#include "src/media/stilltexturemedia.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/base/ovcheck.h"

#include <QOpenGLFunctions_3_3_Core>

namespace OV2 {

void StillTextureMedia::setTextureId(GLuint)
{
    ov_assert(false, OV_CHECK_MSG("src/media/stilltexturemedia", QStringLiteral("should not set")));
}

void StillTextureMedia::setFboId(GLuint)
{
    ov_assert(false, OV_CHECK_MSG("src/media/stilltexturemedia", QStringLiteral("should not set")));
}

void StillTextureMedia::play()
{
    publishTexture(m_texture);
    TimedMedia::play();
}

void StillTextureMedia::releaseTexture()
{
    if (!isGLInitialized())
        return;
    GLContextGuard guard(glContext(), glSurface(), GLContextGuard::OnFailure::Fatal, "src/media/stilltexturemedia",
                         __LINE__);
    if (m_texture != 0) {
        if (QOpenGLFunctions_3_3_Core* f = guard.functions())
            f->glDeleteTextures(1, &m_texture);
        // Back to 0, so that TextMedia::initDisplay finds no texture and paints a new one.
        m_texture = 0;
    }
    if (!(isInPlaylist() && !isDisplaying()))
        publishTexture(0);
}

} // namespace OV2
