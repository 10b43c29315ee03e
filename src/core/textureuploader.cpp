#include "src/core/textureuploader.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/glrendertexture.h"
#include "src/core/base/ovcheck.h"
#include "src/core/textureconverter.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

#include <cstring>

namespace OV2 {

namespace {
// Crash reports for a failed switch of context are filed under these tags.
const char* const kUploaderUnit = "src/core/textureuploader";
constexpr int kConstructorLine = 19;
constexpr int kUploaderDestructorLine = 26;

// Bytes of one frame row as it comes, and as the source texture holds it
// (4:2:2 frames of an odd width lose their last pixel).
int frameRowBytes(const FrameData& frame)
{
    return isPackedPixelFormat(frame.format) ? frame.width * 2 : frame.width * 4;
}
int textureRowBytes(const FrameData& frame)
{
    return textureWidthFor(frame.format, frame.width) * 4;
}

// How glTexSubImage2D reads a frame's texels: a 4-byte layout is reordered
// into the RGBA texture by the transfer itself, with no shader pass; packed
// 4:2:2 texels go in as they are, for the converter.
struct TexelTransfer
{
    GLenum format;
    GLenum type;
};
TexelTransfer texelTransfer(PixelFormat layout)
{
    // GL_UNSIGNED_INT_8_8_8_8 puts its first component in the word's high
    // byte: on a little-endian machine the last in memory.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    constexpr GLenum reversedBytes = GL_UNSIGNED_INT_8_8_8_8;
#else
    constexpr GLenum reversedBytes = GL_UNSIGNED_INT_8_8_8_8_REV;
#endif
    switch (layout) {
    case PixelFormat::BGRA: return {GL_BGRA, GL_UNSIGNED_BYTE};
    case PixelFormat::ARGB: return {GL_BGRA, reversedBytes};
    case PixelFormat::ABGR: return {GL_RGBA, reversedBytes};
    default: return {GL_RGBA, GL_UNSIGNED_BYTE};
    }
}

bool frameUsable(const FrameData& frame)
{
    return frame.width > 0 && frame.height > 0 && isValidPixelFormat(static_cast<int>(frame.format))
           && textureWidthFor(frame.format, frame.width) > 0 && (frame.stride == 0 || frame.stride >= frameRowBytes(frame));
}
} // namespace

TextureUploader::TextureUploader(QOpenGLContext* context, QSurface* surface, bool verticalFlip)
    : m_context(context),
      m_surface(surface),
      m_verticalFlip(verticalFlip),
      m_converter(std::make_unique<TextureConverter>(context, surface, verticalFlip))
{
    if (!ov_verify(context && surface, OV_CHECK_MSG("src/core/textureuploader", QStringLiteral("No context to upload with"))))
        return;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kUploaderUnit, kConstructorLine);
    if (QOpenGLFunctions_3_3_Core* f = guard.functions())
        f->glGenBuffers(2, m_buffers);
}

TextureUploader::~TextureUploader()
{
    if (m_context && m_surface) {
        GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kUploaderUnit, kUploaderDestructorLine);
        if (QOpenGLFunctions_3_3_Core* f = guard.functions()) {
            deleteFences(f);
            if (m_sourceTexture != 0)
                f->glDeleteTextures(1, &m_sourceTexture);
            if (m_spareTexture != 0)
                f->glDeleteTextures(1, &m_spareTexture);
            f->glDeleteBuffers(2, m_buffers);
        }
        m_sourceTexture = m_spareTexture = 0;
        m_buffers[0] = m_buffers[1] = 0;
        m_converter->free();
    }
    m_converter.reset();
}

void TextureUploader::swapBuffers()
{
    std::swap(m_transferIndex, m_fillIndex);
}

void TextureUploader::deleteFences(QOpenGLFunctions_3_3_Core* f)
{
    for (GLsync& fence : m_fences) {
        if (fence)
            f->glDeleteSync(fence);
        fence = nullptr;
    }
}

void TextureUploader::fill(int index, const FrameData& frame, QOpenGLFunctions_3_3_Core* f)
{
    GLsync& fence = m_fences[index];
    // Written in place once the transfer that read it is done; while it is
    // still under way the driver hands out fresh storage instead, so the
    // render thread never waits for the GPU here.
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
    if (fence) {
        if (f->glClientWaitSync(fence, 0, 0) == GL_TIMEOUT_EXPIRED) {
            access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
            ++m_busyBuffers;
        }
        f->glDeleteSync(fence);
        fence = nullptr;
    }
    const int rowBytes = textureRowBytes(frame);
    const int stride = frame.stride > 0 ? frame.stride : frameRowBytes(frame);
    const bool flip = m_passThrough && m_verticalFlip;
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_buffers[index]);
    auto* out = static_cast<std::uint8_t*>(
        f->glMapBufferRange(GL_PIXEL_UNPACK_BUFFER, 0, static_cast<GLsizeiptr>(m_bufferBytes), access));
    const auto* in = static_cast<const std::uint8_t*>(frame.pixels);
    if (out) {
        if (!flip && stride == rowBytes) {
            std::memcpy(out, in, m_bufferBytes);
        } else {
            for (int y = 0; y < frame.height; ++y) {
                const int row = flip ? frame.height - 1 - y : y;
                std::memcpy(out + std::size_t(row) * std::size_t(rowBytes), in + std::size_t(y) * std::size_t(stride),
                            std::size_t(rowBytes));
            }
        }
        f->glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
    } else {
        for (int y = 0; y < frame.height; ++y) {
            const int row = flip ? frame.height - 1 - y : y;
            f->glBufferSubData(GL_PIXEL_UNPACK_BUFFER, GLintptr(row) * rowBytes, rowBytes,
                               in + std::size_t(y) * std::size_t(stride));
        }
    }
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
}

void TextureUploader::transfer(int index, QOpenGLFunctions_3_3_Core* f)
{
    GLint unpackAlignment = 4;
    f->glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    f->glBindTexture(GL_TEXTURE_2D, m_sourceTexture);
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, m_buffers[index]);
    const TexelTransfer texels = texelTransfer(m_passThrough ? m_allocated.format : PixelFormat::RGBA);
    f->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_sourceWidth, m_sourceHeight, texels.format, texels.type, nullptr);
    f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    f->glBindTexture(GL_TEXTURE_2D, 0);
    f->glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    if (m_fences[index])
        f->glDeleteSync(m_fences[index]);
    m_fences[index] = f->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void TextureUploader::allocate(const FrameData& frame, QOpenGLFunctions_3_3_Core* f)
{
    const bool usable = frameUsable(frame) && frame.pixels;
    // A texture of the right size is kept: sources that show every exact
    // frame at once (export) would otherwise publish a new one each time.
    const bool keep = usable && m_sourceTexture != 0 && m_sourceWidth == textureWidthFor(frame.format, frame.width)
                      && m_sourceHeight == frame.height && m_allocated.format == frame.format;
    if (m_spareTexture != 0 && !keep) {
        f->glDeleteTextures(1, &m_spareTexture);
        m_spareTexture = 0;
    }
    if (m_sourceTexture != 0 && !keep) {
        f->glDeleteTextures(1, &m_sourceTexture);
        m_sourceTexture = 0;
        m_sourceWidth = m_sourceHeight = 0;
    }
    m_allocated = FrameData();
    if (!ov_verify(usable, OV_CHECK_MSG("src/core/textureuploader", QStringLiteral("Unusable frame format"))))
        return;

    m_passThrough = !isPackedPixelFormat(frame.format) && !m_externalOutput;
    if (!keep) {
        // Made from texels of the frames' own order, so that a driver free
        // to choose how it stores RGBA8 can keep them as they come and the
        // transfers copy them unchanged.
        const TexelTransfer texels = texelTransfer(m_passThrough ? frame.format : PixelFormat::RGBA);
        TextureDescription d;
        d.width = textureWidthFor(frame.format, frame.width);
        d.height = frame.height;
        d.internalFormat = GL_RGBA8;
        d.format = texels.format;
        d.type = texels.type;
        d.data = nullptr;
        d.mipmaps = false;
        d.multisample = false;
        d.linear = true;
        const QSize created = GLRenderTexture::createTexture(m_sourceTexture, d, f);
        if (!ov_verify(created == QSize(d.width, d.height),
                       OV_CHECK_MSG("src/core/textureuploader", QStringLiteral("Frame too large for a texture"))))
            return;
        m_sourceWidth = d.width;
        m_sourceHeight = d.height;
    }
    m_allocated = frame;

    if (!m_passThrough)
        m_converter->setFormat({frame.format, PixelFormat::RGBA, frame.width, frame.height}, f);

    const std::size_t bytes = std::size_t(textureRowBytes(frame)) * std::size_t(frame.height);
    if (bytes != m_bufferBytes) {
        deleteFences(f);
        for (GLuint buffer : m_buffers) {
            f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, buffer);
            f->glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
        }
        f->glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        m_bufferBytes = bytes;
        ++m_bufferAllocations;
    }
    // Both buffers hold the frame: whichever the next upload transfers shows
    // this frame, never uninitialised memory.
    fill(m_transferIndex, frame, f);
    fill(m_fillIndex, frame, f);
    transfer(m_fillIndex, f);
    if (!m_passThrough)
        m_converter->convert(m_sourceTexture, f);
}

void TextureUploader::upload(const FrameData& frame, QOpenGLFunctions_3_3_Core* f)
{
    // A frame of another size or layout than the allocated one would read
    // past the buffers: the source must allocate again.
    if (m_sourceTexture == 0 || frame.width != m_allocated.width || frame.height != m_allocated.height
        || frame.format != m_allocated.format || !frame.pixels || !frameUsable(frame)) {
        ov_verify(false, OV_CHECK_MSG("src/core/textureuploader", QStringLiteral("Frame does not match the allocated texture")));
        return;
    }
    if (!m_passThrough) {
        // The conversion drawn last reads the source texture: writing the
        // other one lets the transfer go ahead without waiting for that draw.
        if (m_spareTexture == 0) {
            TextureDescription d;
            d.width = m_sourceWidth;
            d.height = m_sourceHeight;
            d.internalFormat = GL_RGBA8;
            d.format = GL_RGBA;
            d.type = GL_UNSIGNED_BYTE;
            d.data = nullptr;
            d.mipmaps = false;
            d.multisample = false;
            d.linear = true;
            GLRenderTexture::createTexture(m_spareTexture, d, f);
        }
        if (m_spareTexture != 0)
            std::swap(m_sourceTexture, m_spareTexture);
    }
    transfer(m_transferIndex, f);
    if (!m_passThrough)
        m_converter->convert(m_sourceTexture, f);
    fill(m_fillIndex, frame, f);
}

GLuint TextureUploader::texture() const
{
    return m_passThrough ? m_sourceTexture : m_converter->texture();
}

void TextureUploader::setTexture(GLuint texture)
{
    if (m_passThrough && texture == m_sourceTexture)
        return;
    m_externalOutput = m_externalOutput || texture != 0;
    m_converter->setTexture(texture);
}

GLuint TextureUploader::framebuffer() const
{
    return m_converter->framebuffer();
}

void TextureUploader::setFramebuffer(GLuint framebuffer)
{
    m_externalOutput = m_externalOutput || framebuffer != 0;
    m_converter->setFramebuffer(framebuffer);
}

} // namespace OV2
