#include "src/core/textureuploader.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glrendertexture.h"
#include "src/core/base/ovcheck.h"
#include "src/core/textureconverter.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

namespace OV2 {

namespace {
// Crash reports for a failed switch of context are filed under these tags.
const char* const kUnit = "src/core/textureuploader";
constexpr int kConstructorLine = 19;
constexpr int kDestructorLine = 26;

bool frameUsable(const FrameData& frame)
{
    return frame.width > 0 && frame.height > 0 && isValidPixelFormat(static_cast<int>(frame.format));
}
} // namespace

TextureUploader::TextureUploader(QOpenGLContext* context, QSurface* surface, bool verticalFlip)
    : m_context(context),
      m_surface(surface),
      m_converter(std::make_unique<TextureConverter>(context, surface, verticalFlip))
{
    if (!ov_verify(context && surface, OV_CHECK_MSG("src/core/textureuploader", QStringLiteral("No context to upload with"))))
        return;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kUnit, kConstructorLine);
    if (QOpenGLFunctions_3_3_Core* f = guard.functions())
        f->glGenBuffers(2, m_buffers);
}

TextureUploader::~TextureUploader()
{
    if (m_context && m_surface) {
        GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kUnit, kDestructorLine);
        if (QOpenGLFunctions_3_3_Core* f = guard.functions()) {
            if (m_sourceTexture != 0)
                f->glDeleteTextures(1, &m_sourceTexture);
            f->glDeleteBuffers(2, m_buffers);
        }
        m_sourceTexture = 0;
        m_buffers[0] = m_buffers[1] = 0;
        m_converter->free();
    }
    m_converter.reset();
}

void TextureUploader::swapBuffers()
{
    std::swap(m_transferIndex, m_fillIndex);
}

std::uint32_t TextureUploader::byteSize() const
{
    const ConversionFormat& format = m_converter->format();
    return frameByteSize(format.source, static_cast<std::uint32_t>(format.width),
                         static_cast<std::uint32_t>(format.height));
}

void TextureUploader::allocate(const FrameData& frame, QOpenGLFunctions_3_3_Core* f)
{
    if (m_sourceTexture != 0) {
        f->glDeleteTextures(1, &m_sourceTexture);
        m_sourceTexture = 0;
    }
    m_sourceWidth = m_sourceHeight = 0;
    m_allocated = FrameData();
    if (!ov_verify(frameUsable(frame), OV_CHECK_MSG("src/core/textureuploader", QStringLiteral("Unusable frame format"))))
        return;

    TextureDescription d;
    d.width = textureWidthFor(frame.format, frame.width);
    d.height = frame.height;
    d.internalFormat = GL_RGBA8;
    d.format = GL_RGBA;
    d.type = GL_UNSIGNED_BYTE;
    // The first frame goes straight into the texture: nothing drawn from it
    // ever shows uninitialised memory.
    d.data = frame.pixels;
    d.mipmaps = false;
    d.multisample = false;
    d.linear = true;
    GLint unpackAlignment = 4;
    f->glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const QSize created = GLRenderTexture::createTexture(m_sourceTexture, d, f);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    if (!ov_verify(created == QSize(d.width, d.height),
                   OV_CHECK_MSG("src/core/textureuploader", QStringLiteral("Frame too large for a texture"))))
        return;
    m_sourceWidth = d.width;
    m_sourceHeight = d.height;
    m_allocated = frame;

    m_converter->setFormat({frame.format, PixelFormat::RGBA, frame.width, frame.height}, f);

    const GLsizeiptr bytes = static_cast<GLsizeiptr>(byteSize());
    for (GLuint buffer : m_buffers) {
        f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
        f->glBufferData(GL_PIXEL_UNPACK_BUFFER, bytes, frame.pixels, GL_STREAM_DRAW);
    }
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    m_converter->convert(m_sourceTexture, f);
}

void TextureUploader::upload(const FrameData& frame, QOpenGLFunctions_3_3_Core* f)
{
    // A frame of another size or layout than the allocated one would read
    // past the buffers: the source must allocate again.
    if (m_sourceTexture == 0 || frame.width != m_allocated.width || frame.height != m_allocated.height
        || frame.format != m_allocated.format) {
        ov_verify(false, OV_CHECK_MSG("src/core/textureuploader", QStringLiteral("Frame does not match the allocated texture")));
        return;
    }
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(byteSize());

    m_converter->convert(m_sourceTexture, f);

    f->glBindTexture(GL_TEXTURE_2D, m_sourceTexture);
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_buffers[m_transferIndex]);
    f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_sourceWidth, m_sourceHeight, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    f->glBindTexture(GL_TEXTURE_2D, 0);

    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_buffers[m_fillIndex]);
    f->glBufferData(GL_PIXEL_UNPACK_BUFFER, bytes, frame.pixels, GL_STREAM_DRAW);
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

GLuint TextureUploader::texture() const
{
    return m_converter->texture();
}

void TextureUploader::setTexture(GLuint texture)
{
    m_converter->setTexture(texture);
}

GLuint TextureUploader::framebuffer() const
{
    return m_converter->framebuffer();
}

void TextureUploader::setFramebuffer(GLuint framebuffer)
{
    m_converter->setFramebuffer(framebuffer);
}

} // namespace OV2
