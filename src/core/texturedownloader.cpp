#include "src/core/texturedownloader.h"

#include "src/core/base/glcontextguard.h"
#include "src/core/textureconverter.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>

namespace OV2 {

namespace {
// Crash reports for a failed switch of context are filed under these tags.
const char* const kDownloaderUnit = "src/core/texturedownloader";
constexpr int kDownloaderInitLine = 26;
constexpr int kDownloaderFreeLine = 43;
constexpr int kResizeLine = 65;
constexpr int kDownloadLine = 100;
} // namespace

TextureDownloader::TextureDownloader() = default;

TextureDownloader::~TextureDownloader()
{
    free();
}

std::uint32_t TextureDownloader::frameBytes() const
{
    if (!m_converter)
        return 0;
    // What the output texture really holds: a packed destination falls back
    // to RGBA, and the read-back writes four bytes per pixel then.
    return frameByteSize(m_converter->effectiveDestination(), static_cast<std::uint32_t>(m_converter->format().width),
                         static_cast<std::uint32_t>(m_converter->format().height));
}

void TextureDownloader::init(QOpenGLContext* context, QSurface* surface, int width, int height, bool verticalFlip)
{
    if (isInitialized() || !context || !surface)
        return;
    m_context = context;
    m_surface = surface;
    m_verticalFlip = verticalFlip;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kDownloaderUnit, kDownloaderInitLine);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    if (!f)
        return;
    m_converter = std::make_unique<TextureConverter>(context, surface, verticalFlip);
    f->glGenBuffers(2, m_buffers);
    m_converter->setFormat({PixelFormat::RGBA, PixelFormat::RGBA, width, height}, f);
    resize(width, height);
}

void TextureDownloader::resize(int width, int height)
{
    if (!isInitialized())
        return;
    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kDownloaderUnit, kResizeLine);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    if (!f)
        return;
    m_width = width;
    m_height = height;
    const ConversionFormat& current = m_converter->format();
    m_converter->setFormat({current.source, current.destination, width, height}, f);
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(frameBytes());
    for (int i = 0; i < 2; ++i) {
        f->glBindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[i]);
        f->glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        // Freshly allocated storage holds nothing worth handing out.
        m_filled[i] = false;
    }
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void TextureDownloader::download(GLuint texture, PixelFormat source, PixelFormat destination,
                                 const Callback& callback)
{
    if (!isInitialized())
        return;
    const int previousRead = m_readIndex;
    m_writeIndex = previousRead;
    m_readIndex = 1 - previousRead;

    GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kDownloaderUnit, kDownloadLine);
    QOpenGLFunctions_3_3_Core* f = guard.functions();
    if (!f)
        return;

    const ConversionFormat& current = m_converter->format();
    if (current.source != source || current.destination != destination) {
        const bool destinationChanged = current.destination != destination;
        m_converter->setFormat({source, destination, m_width, m_height}, f);
        if (destinationChanged)
            resize(m_width, m_height);
    }

    // A straight copy needs no drawing: the texture itself is read when it
    // holds 8-bit RGBA texels of the output's size.
    GLuint readBack = 0;
    if (texture != 0 && source == PixelFormat::RGBA && destination == PixelFormat::RGBA && !m_verticalFlip) {
        GLint width = 0, height = 0, internalFormat = 0;
        f->glBindTexture(GL_TEXTURE_2D, texture);
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        f->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
        f->glBindTexture(GL_TEXTURE_2D, 0);
        if (width == m_width && height == m_height && internalFormat == GL_RGBA8)
            readBack = texture;
    }
    if (readBack == 0) {
        m_converter->convert(texture, f);
        readBack = m_converter->texture();
    }

    const GLsizeiptr bytes = static_cast<GLsizeiptr>(frameBytes());
    if (m_filled[m_readIndex] && bytes > 0) {
        f->glBindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[m_readIndex]);
        if (const void* pixels = f->glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, bytes, GL_MAP_READ_BIT)) {
            if (callback)
                callback(pixels, m_readIndex);
            f->glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
    }

    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[m_writeIndex]);
    f->glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    m_filled[m_writeIndex] = false;
    if (readBack != 0 && bytes > 0) {
        // RGBA8 rows are whole multiples of four bytes: the default pack
        // alignment leaves them tightly packed.
        f->glBindTexture(GL_TEXTURE_2D, readBack);
        f->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        f->glBindTexture(GL_TEXTURE_2D, 0);
        m_filled[m_writeIndex] = true;
    }
    f->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void TextureDownloader::free()
{
    if (!isInitialized())
        return;
    {
        GLContextGuard guard(m_context, m_surface, GLContextGuard::OnFailure::Fatal, kDownloaderUnit, kDownloaderFreeLine);
        if (QOpenGLFunctions_3_3_Core* f = guard.functions()) {
            f->glDeleteBuffers(2, m_buffers);
        }
        m_buffers[0] = m_buffers[1] = 0;
        m_filled[0] = m_filled[1] = false;
        // Deleted while its context is certainly alive: the owner may destroy
        // the context before this object.
        m_converter.reset();
    }
    m_context = nullptr;
    m_surface = nullptr;
    m_verticalFlip = false;
}

} // namespace OV2
