#include "src/core/textureconverter.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glrenderframebuffer.h"
#include "src/core/glrendertexture.h"
#include "src/core/glshadereffect.h"
#include "src/core/glshadereffectmanager.h"
#include "src/core/base/anyvalue.h"
#include "src/core/base/glutils.h"
#include "src/core/base/ovcheck.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>

namespace OV2 {

namespace {
// Crash reports for a failed switch of context are filed under this tag.
const char* const kUnit = "src/core/textureconverter";
constexpr int kGuardLine = 33;
} // namespace

const char* const TextureConverter::ShaderPath = ":/shaders/postprocessing/core/textureformatconvertion.frag";

TextureConverter::TextureConverter(QOpenGLContext* context, QSurface* surface, bool verticalFlip)
    : m_context(context),
      m_surface(surface),
      m_verticalFlip(verticalFlip),
      m_effect(GLShaderEffectManager::makeShaderEffect(QString::fromLatin1(ShaderPath)))
{
    m_description.internalFormat = GL_RGBA8;
    m_description.format = GL_RGBA;
    m_description.type = GL_UNSIGNED_BYTE;
    m_description.data = nullptr;
    m_description.mipmaps = false;
    m_description.multisample = false;
    m_description.linear = true;
    setUpEffect();
}

TextureConverter::~TextureConverter()
{
    free();
}

void TextureConverter::setUpEffect()
{
    if (!m_context || !m_surface || m_effect->isGLInitialised())
        return;
    m_effect->initializeGL(m_context, m_surface);
    m_effect->setVerticalFlip(m_verticalFlip);
    // A fresh effect starts from its defaults: the next convert sets the input.
    m_lastInput = 0;
}

bool TextureConverter::isReady() const
{
    return m_effect->isGLInitialised() && m_effect->isSuccessfullyCompiled() && m_effect->passesCreated();
}

void TextureConverter::setFormat(const ConversionFormat& format, QOpenGLFunctions_3_3_Core* f)
{
    if (format == m_format)
        return;
    m_format = format;
    m_effectiveDestination = format.destination;
    if (isPackedPixelFormat(m_effectiveDestination) || !isValidPixelFormat(static_cast<int>(m_effectiveDestination))) {
        qWarning() << "Unsupported destination format. Fallback to RGBA.";
        m_effectiveDestination = PixelFormat::RGBA;
    }
    m_description.width = textureWidthFor(m_effectiveDestination, format.width);
    m_description.height = format.height;

    if (m_texture != 0) {
        f->glDeleteTextures(1, &m_texture);
        m_texture = 0;
    }
    GLRenderTexture::createTexture(m_texture, m_description, f);

    setUpEffect();
    m_effect->clients().setValue("srcFormat", AnyValue(static_cast<int>(format.source)));
    m_effect->clients().setValue("dstFormat", AnyValue(static_cast<int>(m_effectiveDestination)));

    if (m_framebuffer == 0) {
        GLRenderFramebuffer::createFramebuffer(f, m_framebuffer, m_texture, 0, false);
    } else {
        GLint previous = 0;
        f->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
        f->glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
    }
}

void TextureConverter::convert(GLuint inputTexture, QOpenGLFunctions_3_3_Core* f)
{
    if (inputTexture != m_lastInput) {
        m_lastInput = inputTexture;
        if (isReady())
            m_effect->clients().setValue("processedImage", AnyValue(static_cast<unsigned>(inputTexture)));
    }
    if (!isReady() || m_texture == 0 || m_framebuffer == 0)
        return;

    const int width = m_description.width;
    const int height = m_description.height;
    f->glViewport(0, 0, width, height);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_framebuffer);
    f->glClear(GL_COLOR_BUFFER_BIT);
    m_effect->program()->bind();
    f->glDisable(GL_BLEND);
    m_effect->renderPasses(m_framebuffer, m_texture, width, height, f, false);
    f->glEnable(GL_BLEND);
    // The output is made without mip levels and sampled without them: building
    // a chain every frame would only cost (half the frame on a software
    // renderer). An output described with mipmaps gets them.
    if (m_description.mipmaps) {
        f->glBindTexture(GL_TEXTURE_2D, m_texture);
        f->glGenerateMipmap(GL_TEXTURE_2D);
    }
    f->glBindTexture(GL_TEXTURE_2D, 0);
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

void TextureConverter::releaseObjects(QOpenGLFunctions_3_3_Core* f)
{
    if (m_texture != 0)
        f->glDeleteTextures(1, &m_texture);
    if (m_framebuffer != 0)
        f->glDeleteFramebuffers(1, &m_framebuffer);
    m_texture = 0;
    m_framebuffer = 0;
}

void TextureConverter::free()
{
    if (!m_context || !m_surface)
        return;
    // Nothing held: no need for the context (which may be gone by now).
    if (m_texture == 0 && m_framebuffer == 0 && !m_effect->isGLInitialised())
        return;
    {
        GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kUnit, kGuardLine);
        if (QOpenGLFunctions_3_3_Core* f = guard.functions())
            releaseObjects(f);
        m_effect->releaseGL();
    }
    m_lastInput = 0;
    m_format = ConversionFormat();
    m_effectiveDestination = PixelFormat::RGBA;
    m_description.width = 0;
    m_description.height = 0;
}

} // namespace OV2
