// The black frame handed to a texture client while no scene is displayed
// (the intro of a video export): one cleared texture of the rendering
// resolution, kept by the manager's area and made again when the size
// changes.

#include "src/core/base/glcontextguard.h"
#include "src/core/glmanager.h"
#include "src/core/glmanagerarea.h"
#include "src/ressource/ressourceclient.h"

#include <QOffscreenSurface>
#include <QOpenGLFunctions_3_3_Core>

#include <cstdint>
#include <vector>

namespace OV2 {

namespace {

class EmptyFrameArea : public GLManagerArea
{
public:
    explicit EmptyFrameArea(GLManager&) {}

    void releaseGL() override
    {
        if (m_texture != 0)
            if (QOpenGLContext* context = QOpenGLContext::currentContext())
                if (auto* f = context->versionFunctions<QOpenGLFunctions_3_3_Core>())
                    f->glDeleteTextures(1, &m_texture);
        m_texture = 0;
        m_size = QSize();
    }

    // Render thread, a context current.
    GLuint texture(QOpenGLFunctions_3_3_Core* f, QSize size)
    {
        if (m_texture != 0 && size == m_size)
            return m_texture;
        if (m_texture != 0)
            f->glDeleteTextures(1, &m_texture);
        m_size = size;
        const std::vector<std::uint8_t> black(std::size_t(size.width()) * std::size_t(size.height()) * 4u, 0);
        f->glGenTextures(1, &m_texture);
        f->glBindTexture(GL_TEXTURE_2D, m_texture);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        black.data());
        f->glBindTexture(GL_TEXTURE_2D, 0);
        return m_texture;
    }

private:
    GLuint m_texture = 0;
    QSize m_size;
};

} // namespace

void GLOutputCommands::renderEmptyFrameToClient(RessourceClient* client)
{
    if (!client)
        return;
    self().post([this, client = client->handle()] {
        if (!self().m_context || !self().m_surface)
            return;
        QSize size = self().renderingResolution();
        if (!size.isValid() || size.isEmpty())
            size = QSize(1, 1);
        GLuint texture = 0;
        {
            GLContextGuard guard(self().m_context.get(), self().m_surface.get(), GLContextGuard::OnFailure::Fatal,
                                 "src/core/glmanageremptyframe", __LINE__);
            texture = glManagerArea<EmptyFrameArea>(self()).texture(guard.functions(), size);
        }
        client.withClient([&](RessourceClient& c) {
            c.setValue(AnyValue(std::uint32_t(texture)));
            c.runChangeCallback();
        });
    }, false);
}

} // namespace OV2
